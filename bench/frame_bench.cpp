// What one play frame costs at the heaviest state a round can reach, next to
// the 17 ms the frame sleeps; what our field and HUD drawing adds over bare
// blits of the same sprites; a present in the real window; start-up to the
// first presented frame; and the peak memory of a whole scripted game.
//
// Run by bench/game_bench.cpp, under the Xvfb that scripts/bench starts.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/figures.h"
#include "platform/headless.h"
#include "platform/probe.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/video.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/game.h"
#include "shell/playframe.h"
#include "shell/settings.h"
#include "tests/support/autopilot.h"
#include "tests/support/run_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameSleepSeconds = 0.017;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The headless platform in a scratch run folder with the real pictures and
// sounds, as the round finds it after the menu (which sets the font).
struct HeadlessRound {
    ScratchRunFolder folder;
    HeadlessRound() {
        headless::Enable();
        headless::Seed(7);
        StartLibrary();
        SelectDrawTarget(-2);
        LoadAssetCatalogue();
        ComposeBackgroundPictures();
        SetDefaultFontSize(14);
        SetDefaultFontThickness(3);
        SetBrightness(255, 255, 255);
    }
    ~HeadlessRound() { EndLibrary(); }
};

struct RoundSnapshot {
    PlayerRecord player;
    Enemy1Record enemy1;
    Enemy2Record enemy2;
    CookieRecord cookie;
    HeartRecord heart;
    BombRecord bomb;
    RoundRecord round;
};

RoundSnapshot Take() { return {Player, Enemy1, Enemy2, Cookie, Heart, Bomb, Round}; }

void Restore(const RoundSnapshot& s) {
    Player = s.player;
    Enemy1 = s.enemy1;
    Enemy2 = s.enemy2;
    Cookie = s.cookie;
    Heart = s.heart;
    Bomb = s.bomb;
    Round = s.round;
    // No clock tick in the measured frame: the clock rule is a compare.
    Round.SecondTick = GetMillisecondCount(0);
    headless::ClearSoundLog();
}

// The heaviest state: all 100 kind-1 enemies and 100 cookies in play (a
// TreatFever period, banner shown), a wave of three kind-2 enemies, heart and
// bomb item on the field, a bomb in stock, the debug overlay on. The pools
// spawn themselves in one frame; then every object is spread over the field
// so that each draw is a whole sprite and each collision test is a real one.
RoundSnapshot HeaviestState() {
    Settings.DebugParams = 1;
    ResetGame();
    Round.Life = 5;
    Round.Seconds = 500;
    Round.LastAmountRampSecond = 500;
    Round.LastWaveSecond = 500;
    Round.DebugShown = 1;
    Enemy1.Enemy1Amount = 100;
    Cookie.CookieAmount = 100;
    Cookie.EnableTreatFever = 1;
    Cookie.FeverStartSecond = 500;
    Cookie.FeverBannerOn = 1;
    Enemy2.WaveOn = 1;
    Enemy2.Enemy2Count = 3;
    for (int k = 0; k < kEnemy2Slots; ++k) Enemy2.Gone[k] = 0;
    Heart.SpawnRequest = 1;
    Bomb.SpawnRequest = 1;
    Bomb.Stock = 1;
    Player.NoDamage = 1;   // no hit while the pools fill
    Round.SecondTick = GetMillisecondCount(0);
    if (RunPlayFrame() != PLAY_CONTINUE) std::abort();

    for (int k = 0; k < kEnemy1Slots; ++k) {
        Enemy1.X[k] = 20 + (k * 97) % 560;
        Enemy1.Y[k] = 50 + (k * 53) % 380;
    }
    for (int k = 0; k < kCookieSlots; ++k) {
        Cookie.X[k] = 15 + (k * 131) % 590;
        Cookie.Y[k] = 45 + (k * 71) % 420;
    }
    for (int k = 0; k < kEnemy2Slots; ++k) {
        Enemy2.X[k] = 40 + k * 190;
        Enemy2.Y[k] = 80 + k * 90;
    }
    Heart.X = 500, Heart.Y = 100;
    Bomb.X = 120, Bomb.Y = 380;
    Player.X = 300, Player.Y = 220;
    Player.NoDamage = 0;
    Player.NoDamageCount = 0;
    Round.Life = 5;
    return Take();
}

bool Heaviest() {
    int e1 = 0, c = 0, e2 = 0;
    for (int k = 0; k < kEnemy1Slots; ++k) e1 += Enemy1.Active[k];
    for (int k = 0; k < kCookieSlots; ++k) c += Cookie.Active[k];
    for (int k = 0; k < kEnemy2Slots; ++k) e2 += Enemy2.Active[k];
    return e1 == 100 && c == 100 && e2 == 3 && Heart.Existence == 1 && Bomb.Existence == 1;
}

// RunPlayFrame itself: in headless mode its Sleep(17) is virtual and returns at
// once, so the wall time is the frame's work: clear, input, counters, the five
// updates (with the hits and catches they find), DrawField, DrawHud and the
// present. The headless present copies the picture for the test log, which
// the real one does not do; a bare PresentFrame timed right after each frame
// takes it out again (the real present is measured on its own below). The
// records are put back each time, so every frame starts from the same
// heaviest state.
void BM_PlayFrameWork(benchmark::State& state) {
    HeadlessRound r;
    const RoundSnapshot heavy = HeaviestState();
    Restore(heavy);
    if (!Heaviest()) {
        state.SkipWithError("the pools did not fill");
        return;
    }
    Clock::duration frame{}, present{};
    int32_t frameNo = 0;
    for (auto _ : state) {
        Restore(heavy);
        // Lines of the overlay change from frame to frame as in play: the
        // player moves and the score runs.
        Player.X += frameNo % 40;
        Round.Score = frameNo % 9999;
        ++frameNo;
        const auto t0 = Clock::now();
        const PlayStep step = RunPlayFrame();
        const auto t1 = Clock::now();
        PresentFrame();
        const auto t2 = Clock::now();
        frame += t1 - t0;
        present += t2 - t1;
        if (step != PLAY_CONTINUE) {
            state.SkipWithError("the frame left the round");
            break;
        }
    }
    const double n = static_cast<double>(state.iterations());
    const double work = Seconds(frame - present) / n;
    state.counters["frame_ms"] = Seconds(frame) / n * 1e3;
    state.counters["work_ms"] = work * 1e3;
    state.counters["share_of_17ms"] = work / kFrameSleepSeconds;
}
BENCHMARK(BM_PlayFrameWork)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The drawing of that frame (DrawField, DrawHud with the overlay) against the
// same DrawImageAt calls, and the same text lines, replayed from a recorded
// list. Both run in each iteration, so the ratio comes from one run.
struct Blit {
    int x, y, image, key;
};
struct Line {
    int x, y, colour;
    std::string text;
};

void Record(std::vector<Blit>& blits, std::vector<Line>& lines) {
    headless::ClearCallLog();
    headless::LogCalls(true);
    DrawField();
    DrawHud();
    headless::LogCalls(false);
    for (const std::string& call : headless::CallLog()) {
        Blit b{};
        Line l{};
        int consumed = 0;
        if (std::sscanf(call.c_str(), "DrawImageAt(%d,%d,h%d,%d)", &b.x, &b.y, &b.image, &b.key) == 4) {
            blits.push_back(b);
        } else if (std::sscanf(call.c_str(), "DrawFormattedText(%d,%d,%d,%n", &l.x, &l.y, &l.colour,
                               &consumed) == 3 && consumed > 0) {
            l.text = call.substr(static_cast<size_t>(consumed), call.size() - consumed - 1);
            lines.push_back(l);
        }
    }
    headless::ClearCallLog();
}

void BM_DrawingOverBareBlits(benchmark::State& state) {
    HeadlessRound r;
    Restore(HeaviestState());
    std::vector<Blit> blits;
    std::vector<Line> lines;
    Record(blits, lines);
    if (blits.size() < 200 || lines.empty()) {
        state.SkipWithError("too few draws recorded");
        return;
    }
    Clock::duration ours{}, bare{}, text{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        DrawField();
        DrawHud();
        auto t1 = Clock::now();
        for (const Blit& b : blits) DrawImageAt(b.x, b.y, b.image, b.key);
        auto t2 = Clock::now();
        for (const Line& l : lines) DrawFormattedText(l.x, l.y, l.colour, "%s", l.text.c_str());
        auto t3 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
        text += t3 - t2;
        benchmark::DoNotOptimize(headless::BackBuffer()[0]);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["blits"] = static_cast<double>(blits.size());
    state.counters["text_lines"] = static_cast<double>(lines.size());
    state.counters["ours_us"] = Seconds(ours) / n * 1e6;
    state.counters["bare_blits_us"] = Seconds(bare) / n * 1e6;
    state.counters["bare_text_us"] = Seconds(text) / n * 1e6;
    // Our drawing over the bare calls it makes: 1.0 means no overhead.
    state.counters["ours_over_bare"] = Seconds(ours) / Seconds(bare + text);
}
BENCHMARK(BM_DrawingOverBareBlits)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Start-up of the headless game: GameMain from its call to the first
// presented frame (settings, every picture and sound loaded, the background
// composed through its temporary file, the high-score file). Each run gets a
// fresh run folder, so the settings and high-score files are created anew.
void BM_StartupHeadless(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<ScratchRunFolder>();
        headless::Enable();
        headless::Seed(1);
        Clock::time_point shown{};
        headless::SetPresentHook([&shown](int present) {
            if (present == 0) shown = Clock::now();
        });
        // The first poll after the first present closes the window.
        headless::SetPollHook([](int, int64_t) {
            if (headless::PresentCount() > 0) headless::CloseWindow();
        });
        state.ResumeTiming();
        const auto t0 = Clock::now();
        GameMain(nullptr, nullptr, "", 1);
        state.SetIterationTime(Seconds(shown - t0));
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupHeadless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A present in the real window (SDL texture upload and render), against the
// frame's 17 ms; needs a display, e.g. Xvfb.
void BM_PresentWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under Xvfb (scripts/bench does)");
        return;
    }
    headless::Disable();
    const std::string title = "tf-present-bench-" + std::to_string(getpid());
    SetMainWindowTitle(title.c_str());
    ChangeWindowMode(1);
    if (StartLibrary() != 0) {
        state.SkipWithError("the window did not open");
        return;
    }
    SelectDrawTarget(-2);
    for (int y = 0; y < 480; y += 40)
        for (int x = 0; x < 640; x += 40) DrawRectangle(x, y, x + 40, y + 40, (x * 7 + y * 13) & 0xFFFFFF, 1);
    Clock::duration spent{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PresentFrame();
        spent += Clock::now() - t0;
        PumpMessages();
    }
    const double perPresent = Seconds(spent) / static_cast<double>(state.iterations());
    state.counters["present_ms"] = perPresent * 1e3;
    state.counters["share_of_17ms"] = perPresent / kFrameSleepSeconds;
    EndLibrary();
    probe::RemoveTmpInstanceLock();   // the title's own, ours alone
    headless::Enable();
}
BENCHMARK(BM_PresentWindow)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Peak memory over a whole scripted game (start, a round through a TreatFever
// period, a bomb and a wave, results, exit), headless. The peak is the
// process's, so run it alone: --benchmark_filter=WholeGame (game_bench
// does).
long StatusKb(const char* field) {
    return static_cast<long>(figures::StatusField(figures::ReadFile("/proc/self/status"), field));
}

void BM_WholeGameMemory(benchmark::State& state) {
    GamePlan plan;
    plan.Seed = 2;
    plan.FoldWhenSeen = true;
    const long before = StatusKb("VmHWM:");
    GameOutcome out;
    for (auto _ : state) out = RunWholeGame(plan);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["presents"] = out.Presents;
    state.counters["peak_rss_MiB"] = static_cast<double>(StatusKb("VmHWM:")) / 1024.0;
    state.counters["peak_before_MiB"] = static_cast<double>(before) / 1024.0;
    state.counters["maxrss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_WholeGameMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
