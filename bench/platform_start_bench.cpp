// StartLibrary to its return, and EndLibrary, on the real SDL platform with
// the dummy video driver and SDL's own choice of audio driver
// (SDL_AUDIODRIVER unset), as the game starts and ends on a machine without
// a sound device. Each start is a fresh process, as the game's is, and the
// library stays up for a while before it ends, as in a game: a driver's
// hotplug thread is then in its steady state.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/headless.h"
#include "platform/probe.h"
#include "platform/system.h"
#include "tests/support/child_run.h"
#include "tests/support/run_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Times {
    double start = 0, end = 0;
};

// Nothing when StartLibrary failed.
std::optional<Times> InFreshProcess(const std::string& title, int heldMs) {
    return ValueFromChild<Times>(
        [&title, heldMs] {
            headless::Disable();
            SetMainWindowTitle(title.c_str());
            ChangeWindowMode(1);
            const auto t0 = Clock::now();
            if (StartLibrary() != 0) _exit(1);
            const auto t1 = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
            const auto t2 = Clock::now();
            EndLibrary();
            const auto t3 = Clock::now();
            return Times{std::chrono::duration<double>(t1 - t0).count(),
                         std::chrono::duration<double>(t3 - t2).count()};
        },
        60);
}

// Reported time: StartLibrary. Counter end_ms: EndLibrary after the library
// was up for range(0) ms and a few more: a hotplug thread that sleeps in
// 100 ms steps keeps EndLibrary waiting for whatever is left of its step, so
// the holds are spread over one step.
void BM_StartLibraryNoSoundDevice(benchmark::State& state) {
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("SDL_AUDIODRIVER");
    setenv("XDG_RUNTIME_DIR", folder.path.c_str(), 1);
    const std::string title = "tf-start-bench-" + std::to_string(getpid());
    double end = 0;
    int run = 0;
    for (auto _ : state) {
        const int held = static_cast<int>(state.range(0)) + (run++ * 37) % 100;
        const std::optional<Times> t = InFreshProcess(title, held);
        if (!t) {
            state.SkipWithError("StartLibrary failed");
            break;
        }
        state.SetIterationTime(t->start);
        end += t->end;
    }
    SetMainWindowTitle(title.c_str());
    probe::RemoveTmpInstanceLock();   // the children's, the title ours alone
    state.counters["end_ms"] = end * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartLibraryNoSoundDevice)->Arg(500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
