// The measuring of scripts/bench, which builds, starts Xvfb and runs this:
// it starts the built programs on that display, prints the figures with their
// targets and, given a second build folder (another commit, built by the
// caller), measures both the same way, the runs of the two interleaved, and
// prints them side by side.
//
//   game_bench [--xvfb-pid <pid>] [--full-screen <display>=<xvfb pid>]...
//              <build dir> [<baseline build dir>]
//
// - frame_bench (headless play-frame work, drawing over bare blits, a present
//   in the window, headless start-up): the median of 5 runs; the peak memory
//   of a whole scripted headless game;
// - the play-frame period over 300 frames in the window (pace_probe), checked
//   by tests/tools/pacing_check.sh;
// - the real program over 15 s on the menu, then 15 s of a round with nothing
//   pressed (Z held only to start it): CPU (utime+stime of /proc/<pid>/stat,
//   % of one core; Xvfb's beside it), peak RSS (VmHWM) and the most threads;
//   in its window on the display of DISPLAY, then full screen (fullscreen=1)
//   on each display given with --full-screen (an Xvfb of that size without a
//   window manager), the builds interleaved display by display; full screen
//   over the window's CPU against the targets for 1920x1080 and 3840x2160;
// - start-up to the first picture (startup_probe) against bare_window on the
//   present path the game takes here, 10 rounds.
// A baseline's programs come from its own folder; a row it has no program for
// is skipped with a note.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/figures.h"
#include "tests/support/run_folder.h"

extern char** environ;

namespace {

using figures::Picture;

constexpr int kBenchRuns = 5;
constexpr int kPaceRuns = 2;  // per build
constexpr int kPaceFrames = 300;
constexpr int kWindowSeconds = 15;  // each CPU window
constexpr int kStartRounds = 10;
// The targets for this machine.
constexpr double kPeriodMaxMs = 17.85;  // 1.05 x the frame's 17 ms
constexpr double kMenuCpuMax = 8;
constexpr double kPlayCpuMax = 6;
constexpr double kRssMaxMiB = 64;
constexpr double kStartMaxRatio = 2.5;  // first picture over bare_window's
// Full screen's targets, by the screen's size: its CPU over the window's on
// the menu and in play, and its peak memory where it has one.
struct FullScreenTarget {
    int w, h;
    double menuRatio, playRatio, rssMiB;
};
constexpr FullScreenTarget kFullScreenTargets[] = {{1920, 1080, 1.5, 1.5, 0}, {3840, 2160, 2, 2.5, 64}};

int64_t NowNs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The real program while a session runs: killed when this tool is stopped.
volatile pid_t GamePid = 0;
void OnStop(int) {
    if (GamePid > 0) kill(GamePid, SIGKILL);
    _exit(130);
}

// Starts argv in the current folder, stderr to /dev/null, stdout into a pipe
// whose read end goes to *out, or to /dev/null without out. -1 on failure.
pid_t Start(const std::vector<std::string>& argv, int* out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (out && pipe2(fds, O_CLOEXEC) != 0) return -1;
    if (out) posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (out) {
        close(fds[1]);
        if (pid < 0) close(fds[0]);
        else *out = fds[0];
    }
    return pid;
}

// Runs argv to its end in the current folder; its stdout in *out. True when
// it exited 0.
bool Run(const std::vector<std::string>& argv, std::string* out = nullptr) {
    int fd = -1;
    const pid_t pid = Start(argv, &fd);
    if (pid < 0) return false;
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out) *out = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

struct Session {
    double menuCpu = 0, menuXvfb = 0, playCpu = 0, playXvfb = 0, rssMiB = 0;
    long long threads = 0;
    int lives = 0;
};

struct Build {
    Build(std::string l, std::string d) : label(std::move(l)), dir(std::move(d)) {}
    std::string label, dir;
    std::string RunDir() const { return dir + "/game"; }
    // The path of one of its programs, or "" when it has none.
    std::string Tool(const std::string& name) const {
        const std::string p = name == "treatfever" ? RunDir() + "/treatfever" : dir + "/" + name;
        return access(p.c_str(), X_OK) == 0 ? p : "";
    }
    // Whether it has the program; says once when it has not.
    bool Has(const std::string& tool, const char* row) {
        if (!Tool(tool).empty()) return true;
        if (told.insert(tool).second)
            std::printf("%-12s no %s in this build: no %s\n", (label + ":").c_str(), tool.c_str(), row);
        return false;
    }
    std::set<std::string> told;

    std::vector<std::vector<figures::BenchRow>> benchRuns;
    std::vector<double> periods;
    std::string presentPath;
    // One for each screen, in the order of Screens: the window's first.
    std::vector<std::optional<Session>> sessions;
    std::vector<double> inMain, shown;  // ms from process start

    // The mean of the runs' periods: runs of the same length, so the mean
    // over all frames.
    std::optional<double> Period() const {
        if (periods.empty()) return std::nullopt;
        double sum = 0;
        for (double p : periods) sum += p;
        return sum / static_cast<double>(periods.size());
    }
};

// The source commit a build was made from.
std::string Describe(const Build& b) {
    const std::string cache = figures::ReadFile(b.dir + "/CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    const size_t at = cache.find(key);
    if (at == std::string::npos) return b.dir;
    const std::string src = cache.substr(at + key.size(), cache.find('\n', at) - at - key.size());
    std::string rev;
    if (!Run({"git", "-C", src, "rev-parse", "--short", "HEAD"}, &rev) || rev.empty()) return b.dir;
    rev.pop_back();
    if (!Run({"git", "-C", src, "diff", "--quiet", "HEAD"})) rev += " + uncommitted changes";
    return b.dir + " (source " + src + " at " + rev + ")";
}

// About the 3 significant digits Google Benchmark prints.
std::string Time(double v) {
    char s[32];
    std::snprintf(s, sizeof s, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
    return s;
}

// One benchmark's row: the median real time of each build, then the medians
// of its counters.
void PrintBenchmark(const std::vector<Build>& builds, const std::string& name) {
    char cell[128];
    std::snprintf(cell, sizeof cell, "%-48s", name.c_str());
    std::string line = cell, counters;
    for (const Build& b : builds) {
        std::vector<double> times;
        std::vector<std::pair<std::string, std::vector<double>>> values;
        std::string unit = "-";
        for (const auto& rows : b.benchRuns)
            for (const auto& row : rows) {
                if (row.name != name) continue;
                times.push_back(row.time);
                unit = row.unit;
                for (const auto& [k, v] : row.counters) {
                    auto it = std::find_if(values.begin(), values.end(), [&](auto& e) { return e.first == k; });
                    if (it == values.end()) it = values.insert(values.end(), {k, {}});
                    it->second.push_back(v);
                }
            }
        const std::string figure = times.empty() ? "-" : Time(figures::SpreadOf(times).median) + " " + unit;
        std::snprintf(cell, sizeof cell, "%-26s", (b.label + " " + figure).c_str());
        line += cell;
        if (values.empty()) continue;
        std::snprintf(cell, sizeof cell, "    %-12s ", (b.label + ":").c_str());
        counters += cell;
        for (const auto& [k, v] : values) {
            std::snprintf(cell, sizeof cell, "%s=%.4g ", k.c_str(), figures::SpreadOf(v).median);
            counters += cell;
        }
        counters += "\n";
    }
    std::printf("%s\n%s", line.c_str(), counters.c_str());
}

void Benchmarks(std::vector<Build>& builds) {
    std::printf("\n== benchmarks (median of %d runs, the builds' runs interleaved; real time, then the counters)\n",
                kBenchRuns);
    for (int run = 0; run < kBenchRuns; ++run)
        for (Build& b : builds) {
            if (!b.Has("frame_bench", "benchmarks")) continue;
            std::string out;
            Run({b.Tool("frame_bench"), "--benchmark_filter=-WholeGame"}, &out);
            std::vector<figures::BenchRow> rows;
            size_t from = 0;
            for (size_t end; (end = out.find('\n', from)) != std::string::npos; from = end + 1)
                if (auto row = figures::ParseBenchRow(out.substr(from, end - from))) rows.push_back(*row);
            b.benchRuns.push_back(rows);
        }
    std::vector<std::string> names;
    for (const Build& b : builds)
        for (const auto& rows : b.benchRuns)
            for (const auto& row : rows)
                if (std::find(names.begin(), names.end(), row.name) == names.end()) names.push_back(row.name);
    for (const std::string& name : names) PrintBenchmark(builds, name);

    std::printf("\n== peak memory over a whole scripted headless game (its own process)\n");
    for (Build& b : builds) {
        if (!b.Has("frame_bench", "benchmarks")) continue;
        std::string out;
        Run({b.Tool("frame_bench"), "--benchmark_filter=WholeGame"}, &out);
        const size_t at = out.find("\nBM_");
        std::string row = at == std::string::npos ? "no figures" : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
        row.erase(std::unique(row.begin(), row.end(), [](char a, char c) { return a == ' ' && c == ' '; }), row.end());
        std::printf("%-12s %s\n", (b.label + ":").c_str(), row.c_str());
    }
}

void Pacing(std::vector<Build>& builds) {
    std::printf("\n== play frames in the real window (Xvfb): %d x %d frames a build, interleaved\n", kPaceRuns,
                kPaceFrames);
    const std::string check = std::string(SourceDir()) + "/tests/tools/pacing_check.sh";
    for (int run = 0; run < kPaceRuns; ++run)
        for (Build& b : builds) {
            if (!b.Has("pace_probe", "pacing figures")) continue;
            ScratchRunFolder folder(ScratchRunFolder::WithAssets, true, b.RunDir());
            const std::string log = folder.path + "/pace.log";
            std::string out, figures;
            if (!Run({b.Tool("pace_probe"), log, std::to_string(kPaceFrames)}, &out)) {
                std::printf("%-12s pace_probe failed\n", (b.label + ":").c_str());
                continue;
            }
            // pace_probe prints the present path; an older build's may not.
            const size_t at = out.find("present path: ");
            if (at != std::string::npos && b.presentPath.empty())
                b.presentPath = out.substr(at + 14, out.find('\n', at) - at - 14);
            Run({"bash", check, log}, &figures);
            std::printf("%-12s %s\n", (b.label + ":").c_str(), OneLine(figures).c_str());
            const size_t gap = figures.find("mean gap ");
            if (gap != std::string::npos) b.periods.push_back(std::atof(figures.c_str() + gap + 9));
        }
    for (const Build& b : builds) {
        if (!b.Period()) continue;
        std::printf("%-12s period (mean gap between presents) %.2f ms, runs", (b.label + ":").c_str(), *b.Period());
        for (double p : b.periods) std::printf(" %.3f", p);
        std::printf("\n");
    }
}

// ---- the real program in the window ----------------------------------------

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The first window below root titled exactly title, or 0.
Window FindWindow(Display* d, Window root, const char* title) {
    char* name = nullptr;
    if (XFetchName(d, root, &name) && name) {
        const bool found = std::strcmp(name, title) == 0;
        XFree(name);
        if (found) return root;
    }
    Window parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) found = FindWindow(d, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

uint32_t Channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    const unsigned long v = (pixel & mask) >> __builtin_ctzl(mask);
    const unsigned long top = mask >> __builtin_ctzl(mask);
    return static_cast<uint32_t>(v * 255 / top);
}

// What the window shows now.
std::optional<Picture> Capture(Display* d, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return std::nullopt;
    XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    Picture p{a.width, a.height, {}};
    p.rgb.reserve(static_cast<size_t>(a.width) * static_cast<size_t>(a.height));
    // A 3840x2160 screen pixel by pixel through XGetPixel takes a while;
    // the usual 24-bit screen is read as it is.
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                       image->green_mask == 0xff00 && image->blue_mask == 0xff;
    for (int y = 0; y < a.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) *
                                                                              static_cast<size_t>(image->bytes_per_line));
        for (int x = 0; x < a.width; ++x) {
            if (plain) {
                p.rgb.push_back(row[x] & 0xffffff);
                continue;
            }
            const unsigned long px = XGetPixel(image, x, y);
            p.rgb.push_back(Channel(px, image->red_mask) << 16 | Channel(px, image->green_mask) << 8 |
                            Channel(px, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return p;
}

// The game's frame in the window: as it is in a 640x480 window, scaled back
// from a full-screen one; none when the window shows no whole frame.
std::optional<Picture> Frame(Display* d, Window w) {
    const std::optional<Picture> shot = Capture(d, w);
    return shot ? figures::Unletterbox(*shot) : std::nullopt;
}

using ScreenTest = bool (*)(const figures::ScreenPictures&, const Picture&);

bool WaitScreen(Display* d, Window w, const figures::ScreenPictures& pictures, ScreenTest shows, int seconds) {
    for (int64_t end = NowNs(CLOCK_MONOTONIC) + seconds * int64_t{1000000000}; NowNs(CLOCK_MONOTONIC) < end;
         Sleep(0.2)) {
        const std::optional<Picture> frame = Frame(d, w);
        if (frame && shows(pictures, *frame)) return true;
    }
    return false;
}

long long Ticks(pid_t pid) {
    return pid > 0 ? figures::CpuTicks(figures::ReadFile("/proc/" + std::to_string(pid) + "/stat")) : 0;
}

long long ProcStatus(pid_t pid, const char* field) {
    return figures::StatusField(figures::ReadFile("/proc/" + std::to_string(pid) + "/status"), field);
}

// % of one core the game and Xvfb used over the window; raises *threads to
// the most the game had at once.
std::pair<double, double> CpuWindow(pid_t pid, pid_t xvfb, long long* threads) {
    const long long g0 = Ticks(pid), x0 = Ticks(xvfb);
    const int64_t t0 = NowNs(CLOCK_MONOTONIC);
    while (NowNs(CLOCK_MONOTONIC) - t0 < kWindowSeconds * int64_t{1000000000}) {
        Sleep(0.25);
        *threads = std::max(*threads, ProcStatus(pid, "Threads:"));
    }
    const long long g1 = Ticks(pid), x1 = Ticks(xvfb);
    const double seconds = static_cast<double>(NowNs(CLOCK_MONOTONIC) - t0) / 1e9;
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    return {static_cast<double>(g1 - g0) / hz / seconds * 100, static_cast<double>(x1 - x0) / hz / seconds * 100};
}

// The window's close request, as a person closes it (x_close_window); a kill
// when the program has not gone 10 s later.
void EndGame(pid_t pid, Window w, const std::string& closer) {
    if (!w || closer.empty() || !Run({closer, std::to_string(w)})) kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i, Sleep(0.1))
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            GamePid = 0;
            return;
        }
    std::printf("(the program was still running 10 s after the close request: killed)\n");
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    GamePid = 0;
}

// A display the sessions run on: the window's, or one for full screen.
struct BenchScreen {
    std::string display;   // as DISPLAY names it
    pid_t xvfb = 0;
    Display* d = nullptr;
    bool fullScreen = false;
    int w = 0, h = 0;
    std::string Label() const {
        return fullScreen ? "full screen " + std::to_string(w) + "x" + std::to_string(h) : "window";
    }
};
std::vector<BenchScreen> Screens;

// One run of the real program on a screen. Sets *session, or sets *note and
// returns 1 when the round ended before the play window did (worth another
// try), 2 on anything else. *sized tells that the full-screen window was
// not the screen's size and the bench sized it, as a window manager would
// (a build that does not fill the screen by itself).
int RunSession(const BenchScreen& screen, const Build& b, const std::string& closer, std::optional<Session>* session,
               std::string* note, bool* sized) {
    Display* d = screen.d;
    const figures::ScreenPictures pictures = figures::LoadScreenPictures(b.RunDir());
    ScratchRunFolder folder(ScratchRunFolder::WithAssets, true, b.RunDir());
    if (screen.fullScreen) folder.Write("data/init.ini", "[settings]\r\nfullscreen=1\r\ndebugparams=0\r\n");
    setenv("DISPLAY", screen.display.c_str(), 1);   // for the game, xdotool and the closer
    const pid_t pid = Start({b.Tool("treatfever")}, nullptr);
    if (pid < 0) {
        *note = "the program did not start";
        return 2;
    }
    GamePid = pid;
    Window w = 0;
    for (int i = 0; i < 400 && !(w = FindWindow(d, DefaultRootWindow(d), "TREAT FEVER")); ++i) Sleep(0.05);
    const auto fail = [&](const char* why) {
        *note = why;
        EndGame(pid, w, closer);
        return 2;
    };
    if (!w) return fail("the window did not open");
    // A build that fills the screen does so right after its window shows;
    // one that does not gets it sized here, after 3 s.
    *sized = false;
    for (int i = 0; screen.fullScreen && !*sized; ++i, Sleep(0.05)) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, w, &a) && a.width == screen.w && a.height == screen.h) break;
        if (i < 60) continue;
        XMoveResizeWindow(d, w, 0, 0, static_cast<unsigned>(screen.w), static_cast<unsigned>(screen.h));
        XSync(d, False);
        *sized = true;
    }
    if (!WaitScreen(d, w, pictures, figures::IsMenu, 30)) return fail("the menu did not show within 30 s");
    Sleep(1);
    Session s;
    std::tie(s.menuCpu, s.menuXvfb) = CpuWindow(pid, screen.xvfb, &s.threads);
    std::optional<Picture> shot = Frame(d, w);
    if (!shot || !figures::IsMenu(pictures, *shot)) return fail("the menu was gone at the end of its window");
    // Z held from the menu starts a round; let go once play shows.
    Run({"xdotool", "keydown", "z"});
    const bool play = WaitScreen(d, w, pictures, figures::IsPlay, 30);
    Run({"xdotool", "keyup", "z"});
    if (!play) return fail("play did not show within 30 s of Z");
    Sleep(1);
    std::tie(s.playCpu, s.playXvfb) = CpuWindow(pid, screen.xvfb, &s.threads);
    // Play ends only at a game over (nothing else is pressed): still in play
    // now means in play all along.
    shot = Frame(d, w);
    const bool still = shot && figures::IsPlay(pictures, *shot);
    if (still) s.lives = figures::LivesShown(pictures, *shot);
    s.rssMiB = static_cast<double>(ProcStatus(pid, "VmHWM:")) / 1024;
    EndGame(pid, w, closer);
    if (!still) {
        *note = "the round ended inside the play window";
        return 1;
    }
    *session = s;
    return 0;
}

void Sessions(std::vector<Build>& builds) {
    std::printf("\n== the real program: %d s on the menu, then %d s of a round with nothing pressed, in the window\n"
                "   and full screen (without a window manager), the builds interleaved screen by screen\n"
                "   (CPU: utime+stime of the process over the window, %% of one core; Xvfb's own beside it)\n",
                kWindowSeconds, kWindowSeconds);
    const std::string closer = builds[0].Tool("x_close_window");
    const char* display = std::getenv("DISPLAY");
    const std::string windowDisplay = display ? display : "";
    for (Build& b : builds) b.sessions.assign(Screens.size(), std::nullopt);
    for (size_t i = 0; i < Screens.size(); ++i)
        for (Build& b : builds) {
            if (!b.Has("treatfever", "session figures")) continue;
            const std::string who = b.label + ", " + Screens[i].Label() + ":";
            std::string note;
            bool sized = false;
            for (int attempt = 1; attempt <= 3; ++attempt) {
                if (RunSession(Screens[i], b, closer, &b.sessions[i], &note, &sized) != 1) break;
                std::printf("%-36s try %d: %s; again\n", who.c_str(), attempt, note.c_str());
            }
            if (!b.sessions[i]) {
                std::printf("%-36s no figures: %s\n", who.c_str(), note.c_str());
                continue;
            }
            const Session& s = *b.sessions[i];
            std::printf("%-36s menu %.1f%% (Xvfb %.1f%%)   play %.1f%% (Xvfb %.1f%%, %d lives left at the end)   "
                        "peak RSS %.1f MiB   threads %lld%s\n",
                        who.c_str(), s.menuCpu, s.menuXvfb, s.playCpu, s.playXvfb, s.lives, s.rssMiB, s.threads,
                        sized ? "   (its window sized to the screen by the bench)" : "");
        }
    setenv("DISPLAY", windowDisplay.c_str(), 1);
}

// ---- start-up ------------------------------------------------------------------

// One start of a program that prints CLOCK_REALTIME in ns on entering main
// and at its first picture: adds both as ms from process start.
void StartRun(const std::vector<std::string>& argv, const std::string& runDir, std::vector<double>* inMain,
              std::vector<double>* shown) {
    ScratchRunFolder folder(ScratchRunFolder::WithAssets, true, runDir);
    const int64_t t0 = NowNs(CLOCK_REALTIME);
    std::string out;
    Run(argv, &out);
    long long entered = 0, first = 0;
    if (std::sscanf(out.c_str(), "%lld %lld", &entered, &first) != 2) return;
    inMain->push_back(static_cast<double>(entered - t0) / 1e6);
    shown->push_back(static_cast<double>(first - t0) / 1e6);
}

void PrintStarts(const std::string& label, const std::vector<double>& inMain, const std::vector<double>& shown) {
    if (shown.empty()) {
        std::printf("%-12s no figures (the program failed)\n", (label + ":").c_str());
        return;
    }
    const figures::Spread a = figures::SpreadOf(inMain), f = figures::SpreadOf(shown);
    std::printf("%-12s main() entered %7.1f %7.1f %7.1f   first picture %7.1f %7.1f %7.1f  (%zu runs)\n",
                (label + ":").c_str(), a.min, a.median, a.max, f.min, f.median, f.max, shown.size());
}

// The median first picture of bare_window, in ms (0 when none).
double StartUp(std::vector<Build>& builds, const std::string& bareMode) {
    std::printf("\n== start-up under Xvfb, ms from process start, %d rounds interleaved (min median max)\n",
                kStartRounds);
    const std::string bare = builds[0].Tool("bare_window");
    std::vector<double> bareInMain, bareShown;
    for (int round = 0; round < kStartRounds; ++round) {
        for (Build& b : builds)
            if (b.Has("startup_probe", "start-up figures"))
                StartRun({b.Tool("startup_probe")}, b.RunDir(), &b.inMain, &b.shown);
        if (!bare.empty()) StartRun({bare, bareMode}, builds[0].RunDir(), &bareInMain, &bareShown);
    }
    for (const Build& b : builds)
        if (!b.Tool("startup_probe").empty()) PrintStarts(b.label, b.inMain, b.shown);
    PrintStarts("bare SDL2", bareInMain, bareShown);
    std::printf("   (bare SDL2: bare_window %s, the present path of this build)\n", bareMode.c_str());
    return figures::SpreadOf(bareShown).median;
}

// ---- the summary -----------------------------------------------------------------

void Row(const std::vector<Build>& builds, const std::string& label, const std::string& target, double limit,
         const char* format, const std::function<std::optional<double>(const Build&)>& figure) {
    std::printf("%-42s %-22s", label.c_str(), target.c_str());
    for (const Build& b : builds) {
        char cell[64] = "-";
        if (const std::optional<double> v = figure(b)) {
            const int n = std::snprintf(cell, sizeof cell, format, *v);
            std::snprintf(cell + n, sizeof cell - static_cast<size_t>(n), " %s", *v <= limit ? "met" : "NOT MET");
        }
        std::printf(" %-25s", cell);
    }
    std::printf("\n");
}

double BareFirstMs = 0;

// A figure of a build's session on screen i, if it had one.
std::optional<double> SessionFigure(const Build& b, size_t i, double Session::*field) {
    if (i >= b.sessions.size() || !b.sessions[i]) return std::nullopt;
    return *b.sessions[i].*field;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    pid_t xvfb = 0;
    std::vector<Build> builds;
    std::vector<std::pair<std::string, pid_t>> fullScreens;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string next = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--xvfb-pid" && i + 1 < argc) xvfb = std::atoi(argv[++i]);
        else if (arg == "--full-screen" && next.find('=') != std::string::npos && ++i)
            fullScreens.emplace_back(next.substr(0, next.find('=')), std::atoi(next.c_str() + next.find('=') + 1));
        else if (arg[0] != '-' && builds.size() < 2)
            builds.emplace_back(builds.empty() ? "this build" : "baseline",
                                std::filesystem::absolute(arg).lexically_normal().string());
        else builds.clear(), i = argc;
    }
    if (builds.empty()) {
        std::fprintf(stderr, "usage: game_bench [--xvfb-pid <pid>] [--full-screen <display>=<xvfb pid>]... <build dir> "
                             "[<baseline build dir>]\n");
        return 2;
    }
    for (const Build& b : builds)
        if (!std::filesystem::is_directory(b.dir)) {
            std::fprintf(stderr, "game_bench: %s is not a folder\n", b.dir.c_str());
            return 2;
        }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "game_bench: no X display (DISPLAY)\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXError);  // a window that closes under a capture
    const char* display = std::getenv("DISPLAY");
    Screens.push_back({display ? display : "", xvfb, d, false, 0, 0});
    for (const auto& [name, pid] : fullScreens) {
        Display* other = XOpenDisplay(name.c_str());
        if (!other) {
            std::fprintf(stderr, "game_bench: cannot open the display %s\n", name.c_str());
            return 1;
        }
        const BenchScreen screen{name, pid, other, true, DisplayWidth(other, DefaultScreen(other)),
                            DisplayHeight(other, DefaultScreen(other))};
        Screens.push_back(screen);
    }
    std::signal(SIGINT, OnStop);
    std::signal(SIGTERM, OnStop);
    std::signal(SIGHUP, OnStop);

    char when[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%MZ", std::gmtime(&now));
    const std::string load = figures::ReadFile("/proc/loadavg");
    std::printf("TREAT FEVER measurements, %s, %ld cores, load %s\n", when, sysconf(_SC_NPROCESSORS_ONLN),
                load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1)).c_str());
    for (const Build& b : builds) std::printf("%-12s %s\n", (b.label + ":").c_str(), Describe(b).c_str());

    Benchmarks(builds);
    Pacing(builds);
    Sessions(builds);
    // bare_window shows its frame the way this build's game does here.
    const std::string bareMode = builds[0].presentPath.rfind("renderer", 0) == 0 ? "renderer" : "surface";
    BareFirstMs = StartUp(builds, bareMode);

    std::printf("\n== present path\n");
    for (const Build& b : builds)
        std::printf("%-12s %s\n", (b.label + ":").c_str(),
                    b.presentPath.empty() ? "not told (its pace_probe does not print it)" : b.presentPath.c_str());

    std::printf("\n== against the targets\n%-42s %-22s", "figure", "target");
    for (const Build& b : builds) std::printf(" %-25s", b.label.c_str());
    std::printf("\n");
    char target[64];
    std::snprintf(target, sizeof target, "<= %.2f ms", kPeriodMaxMs);
    Row(builds, "play-frame period", target, kPeriodMaxMs, "%.2f ms", [](const Build& b) { return b.Period(); });
    std::snprintf(target, sizeof target, "<= %.0f %%", kMenuCpuMax);
    Row(builds, "CPU on the menu (% of a core)", target, kMenuCpuMax, "%.1f %%",
        [](const Build& b) { return SessionFigure(b, 0, &Session::menuCpu); });
    std::snprintf(target, sizeof target, "<= %.0f %%", kPlayCpuMax);
    Row(builds, "CPU in play (% of a core)", target, kPlayCpuMax, "%.1f %%",
        [](const Build& b) { return SessionFigure(b, 0, &Session::playCpu); });
    std::snprintf(target, sizeof target, "<= %.0f MiB", kRssMaxMiB);
    Row(builds, "peak RSS of the session", target, kRssMaxMiB, "%.1f MiB",
        [](const Build& b) { return SessionFigure(b, 0, &Session::rssMiB); });
    // Full screen: its CPU over the window's in the same run, its memory.
    for (size_t i = 1; i < Screens.size(); ++i) {
        const BenchScreen& screen = Screens[i];
        const auto t = std::find_if(std::begin(kFullScreenTargets), std::end(kFullScreenTargets),
                                    [&](const FullScreenTarget& f) { return f.w == screen.w && f.h == screen.h; });
        const bool has = t != std::end(kFullScreenTargets);
        const auto ratio = [i](double Session::*field) {
            return [i, field](const Build& b) -> std::optional<double> {
                const std::optional<double> full = SessionFigure(b, i, field), window = SessionFigure(b, 0, field);
                if (!full || !window || *window <= 0) return std::nullopt;
                return *full / *window;
            };
        };
        const std::string name = screen.Label();
        std::snprintf(target, sizeof target, has ? "<= %.1f x" : "-", has ? t->menuRatio : 0);
        Row(builds, "CPU on the menu, " + name + " / window's", target, has ? t->menuRatio : 1e9, "%.2f x",
            ratio(&Session::menuCpu));
        std::snprintf(target, sizeof target, has ? "<= %.1f x" : "-", has ? t->playRatio : 0);
        Row(builds, "CPU in play, " + name + " / window's", target, has ? t->playRatio : 1e9, "%.2f x",
            ratio(&Session::playCpu));
        const bool rss = has && t->rssMiB > 0;
        std::snprintf(target, sizeof target, rss ? "<= %.0f MiB" : "-", rss ? t->rssMiB : 0);
        Row(builds, "peak RSS, " + name, target, rss ? t->rssMiB : 1e9, "%.1f MiB",
            [i](const Build& b) { return SessionFigure(b, i, &Session::rssMiB); });
    }
    std::snprintf(target, sizeof target, "<= %.1f x (%.1f ms)", kStartMaxRatio, BareFirstMs);
    Row(builds, "first picture / bare SDL2's", target, kStartMaxRatio, "%.2f x",
        [](const Build& b) -> std::optional<double> {
            if (b.shown.empty() || BareFirstMs <= 0) return std::nullopt;
            return figures::SpreadOf(b.shown).median / BareFirstMs;
        });
    for (const BenchScreen& screen : Screens) XCloseDisplay(screen.d);
    return 0;
}
