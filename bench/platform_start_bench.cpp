// StartLibrary to its return and EndLibrary, the real SDL platform with the
// dummy video driver and SDL's own choice of audio driver (SDL_AUDIODRIVER
// unset), as the game starts on a machine without a sound device.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/headless.h"
#include "platform/system.h"
#include "tests/support/run_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_StartAndEndLibrary(benchmark::State& state) {
    ScratchRunFolder folder(ScratchRunFolder::WithoutAssets);
    headless::Disable();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("SDL_AUDIODRIVER");
    setenv("XDG_RUNTIME_DIR", folder.path.c_str(), 1);
    const std::string title = "tf-start-bench-" + std::to_string(getpid());
    SetMainWindowTitle(title.c_str());
    ChangeWindowMode(1);
    Clock::duration start{}, end{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (StartLibrary() != 0) {
            state.SkipWithError("StartLibrary failed");
            break;
        }
        const auto t1 = Clock::now();
        EndLibrary();
        const auto t2 = Clock::now();
        start += t1 - t0;
        end += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["start_ms"] = std::chrono::duration<double, std::milli>(start).count() / n;
    state.counters["end_ms"] = std::chrono::duration<double, std::milli>(end).count() / n;
    headless::Enable();
}
BENCHMARK(BM_StartAndEndLibrary)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
