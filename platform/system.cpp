// Start and end of the platform, the recorded screen requests, the clock,
// random numbers, Sleep and the single-instance lock.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/headless.h"
#include "platform/probe.h"
#include "platform/state.h"
#include "platform/system.h"

namespace plat {

Requests Req;
bool Started = false;
std::mt19937 Rng{1};
static bool SdlUp = false;
static int LockFds[2] = {-1, -1};
static std::chrono::steady_clock::time_point StartTime = std::chrono::steady_clock::now();

static void DropInstanceLock() {
    for (int& fd : LockFds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

// The window title as a file name: letters, digits, '-', '_' and '.' kept,
// anything else as '_'.
static std::string LockName() {
    std::string name;
    for (char c : Req.title) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        name += plain ? c : '_';
    }
    return name;
}

static std::string TmpLockPath() {
    return "/tmp/" + LockName() + "-" + std::to_string(geteuid()) + ".lock";
}

// A lock file opened (created 0600 when missing), or -1 when it cannot be
// opened or another user owns it: another user must not decide whether we
// run. O_CLOEXEC keeps a child process from inheriting the lock; O_NOFOLLOW
// keeps a planted symbolic link from making us create or lock another file.
static int OpenLockFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_uid == geteuid()) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// StartLibrary's check for a running copy, one per window title and user.
// Every copy locks /tmp/<title>-<user id>.lock, whatever its environment
// says, so that a copy started without $XDG_RUNTIME_DIR (from cron, su or an
// ssh shell) still meets one started with it. It also locks <title>.lock in
// $XDG_RUNTIME_DIR when that is absolute (as the XDG rules ask), which a copy
// with a /tmp of its own (a service's private /tmp) still shares. Either one
// held by another copy refuses the start. The /tmp one is taken first by
// every copy, so that of two copies starting at once one always runs. A file
// passed over by OpenLockFile is no lock; with neither the game starts
// unlocked.
static bool TakeInstanceLock() {
    std::string paths[2] = {TmpLockPath(), ""};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') paths[1] = std::string(runtime) + "/" + LockName() + ".lock";
    for (int i = 0; i < 2; ++i) {
        if (paths[i].empty()) continue;
        LockFds[i] = OpenLockFile(paths[i]);
        if (LockFds[i] >= 0 && flock(LockFds[i], LOCK_EX | LOCK_NB) != 0) {
            DropInstanceLock();
            return false;
        }
    }
    return true;
}

// SIGINT, SIGTERM, a hang-up (the terminal went away) and SIGQUIT all take
// the game's one way out: this flag, which PumpWindow reads as a close.
// StartLibrary takes them for the real window before SDL starts (SDL is told
// to install none of its own), each one unless it is ignored: under nohup or
// a script's "cmd &" an ignored signal stays ignored. They are never given
// back: a signal late in the exit path must not end the process with another
// status (exec gives a child the defaults again). Each start forgets a signal
// that came before it.
static volatile sig_atomic_t QuitSignal = 0;

static void OnQuitSignal(int) { QuitSignal = 1; }

static void TakeQuitSignals() {
    QuitSignal = 0;
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaction(sig, &sa, nullptr);
    }
}

bool QuitSignalled() { return QuitSignal != 0; }

// SDL's drivers in SDL's own order, less those that show nothing to a person
// (offscreen, dummy: SDL falls back to "offscreen" by itself when no display
// answers). Wayland is skipped where it cannot connect: without
// XDG_RUNTIME_DIR libwayland prints its own complaint on stderr. A driver
// named in SDL_VIDEODRIVER is used as SDL documents it.
static bool StartVideo() {
    const Uint32 rest = SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return SDL_Init(SDL_INIT_VIDEO | rest) == 0;
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    const bool waylandReachable = (runtime && *runtime) || (wayland && wayland[0] == '/');
    bool up = false;
    for (int i = 0; i < SDL_GetNumVideoDrivers() && !up; ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || !std::strcmp(name, "offscreen") || !std::strcmp(name, "dummy") ||
            !std::strcmp(name, "evdev"))
            continue;
        if (!std::strcmp(name, "wayland") && !waylandReachable) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
        up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!up) return false;
    if (SDL_InitSubSystem(rest) == 0) return true;
    SDL_Quit();
    return false;
}

// The one line a person sees when the game cannot show its window.
static void SayNoDisplay() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        std::fprintf(stderr, "%s: cannot start the video driver SDL_VIDEODRIVER=%s (%s)\n", Req.title.c_str(),
                     asked, SDL_GetError());
        return;
    }
    std::string where;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = SDL_getenv(name); v && *v) where += std::string(" ") + name + "=" + v;
    if (where.empty())
        std::fprintf(stderr,
                     "%s: no display found: neither DISPLAY nor WAYLAND_DISPLAY is set; start the game from "
                     "a desktop session\n",
                     Req.title.c_str());
    else
        std::fprintf(stderr,
                     "%s: no display found at%s; start the game from a desktop session, with DISPLAY or "
                     "WAYLAND_DISPLAY set\n",
                     Req.title.c_str(), where.c_str());
}

}  // namespace plat

using namespace plat;

void OpenStandardDescriptors() {
    // open() takes the lowest free descriptor: each call fills one gap below
    // 3, and the first one above 2 shows there is none left.
    for (;;) {
        const int fd = open("/dev/null", O_RDWR);
        if (fd < 0) return;
        if (fd > 2) {
            close(fd);
            return;
        }
    }
}

void KeepFileSizeSignalAway() {
    struct sigaction now {};
    if (sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL && !(now.sa_flags & SA_SIGINFO))
        signal(SIGXFSZ, SIG_IGN);
}

std::string probe::TmpInstanceLockPath() { return TmpLockPath(); }
void probe::RemoveTmpInstanceLock() { unlink(TmpLockPath().c_str()); }

int SetWindowIconResource(int resourceId) {
    if (Logging()) Log("SetWindowIconResource(%d)", resourceId);
    Req.iconId = resourceId;
    return 0;
}

int SetMainWindowTitle(const char* title) {
    if (Logging()) Log("SetMainWindowTitle(%s)", title ? title : "");
    if (!title) return -1;
    Req.title = title;
    return 0;
}

int SetScreenMode(int width, int height, int colourBits, int refreshHz) {
    if (Logging()) Log("SetScreenMode(%d,%d,%d,%d)", width, height, colourBits, refreshHz);
    Req.width = width;
    Req.height = height;
    Req.bits = colourBits;
    Req.hz = refreshHz;
    return 0;
}

int ChangeWindowMode(int windowed) {
    if (Logging()) Log("ChangeWindowMode(%d)", windowed);
    Req.windowed = windowed != 0;
    return 0;
}

int StartLibrary() {
    if (Logging()) Log("StartLibrary()");
    if (Started) return 0;
    KeepFileSizeSignalAway();
    ResetDrawState();
    std::fill(std::begin(Back), std::end(Back), 0u);
    if (HL.enabled) {
        if (HL.failStart) {
            HL.failStart = false;
            return -1;
        }
        Rng.seed(HL.seed);
        KeysWaited();
        Started = true;
        return 0;
    }
    if (!TakeInstanceLock()) {
        std::fprintf(stderr, "%s is already running: only one copy at a time\n", Req.title.c_str());
        return -1;
    }
    TakeQuitSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The pad is read only while the game runs in front anyway (PumpMessages
    // waits while the window is in the background); no window manager, no
    // focus must not mean no pad.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (!StartVideo()) {
        SayNoDisplay();
        SDL_Quit();
        DropInstanceLock();
        return -1;
    }
    SdlUp = true;
    if (!OpenWindow()) {
        std::fprintf(stderr, "%s: cannot open its window (%s)\n", Req.title.c_str(), SDL_GetError());
        SDL_Quit();
        SdlUp = false;
        DropInstanceLock();
        return -1;
    }
    // Every frame ends in Sleep(17): the kernel's default timer slack (50 us)
    // would lengthen each of those waits; ask for them as given.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    OpenPads();
    OpenSound();
    KeysWaited();
    StartTime = std::chrono::steady_clock::now();
    Rng.seed(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
             static_cast<uint32_t>(getpid()));
    Started = true;
    return 0;
}

int EndLibrary() {
    if (Logging()) Log("EndLibrary()");
    CloseSound();
    ReleaseImages();
    ReleaseFonts();
    ResetDrawState();
    if (SdlUp) {
        ClosePads();
        CloseWindow();
        SDL_Quit();
        SdlUp = false;
    }
    DropInstanceLock();
    Started = false;
    return 0;
}

int ShowMouseCursor(int show) {
    if (Logging()) Log("ShowMouseCursor(%d)", show);
    Req.cursorShown = show != 0;
    if (SdlUp) ApplyCursor();
    return 0;
}

int GetMillisecondCount(int unused) {
    if (Logging()) Log("GetMillisecondCount(%d)", unused);
    int64_t ms = HL.enabled ? HL.now
                            : std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - StartTime)
                                  .count();
    return static_cast<int>(static_cast<uint32_t>(ms));
}

int RandomUpTo(int n) {
    if (Logging()) Log("RandomUpTo(%d)", n);
    if (HL.enabled) {
        HeadlessRandom(n);
        int value = 0;
        if (HeadlessScripted(n, &value)) return value;
    }
    if (n < 0) return 0;
    const uint64_t r = Rng();
    return static_cast<int>((r * (static_cast<uint64_t>(n) + 1)) >> 32);
}

void Sleep(int milliseconds) {
    if (Logging()) Log("Sleep(%d)", milliseconds);
    if (milliseconds <= 0) return;
    KeysWaited();
    if (HL.enabled) {
        HL.now += milliseconds;
        HeadlessSlept();
        return;
    }
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
