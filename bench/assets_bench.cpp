// What loading the pictures costs at start-up: LoadAssetCatalogue (every
// picture, tile sheet and sound the game loads) and every BMP in img/ read as
// one whole picture, headless. The real start-up loads them once into a fresh
// process, whose pages are all new; so each measured load runs in a forked
// child that reports its time and page faults. The "Warm" variants load again
// and again in this process, where the allocator reuses freed pages.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/system.h"
#include "platform/video.h"
#include "shell/catalogue.h"
#include "tests/support/child_run.h"
#include "tests/support/run_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Pictures() {
    std::vector<std::string> names;
    if (DIR* d = opendir("img")) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0) names.push_back("img/" + name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void LoadEveryPicture(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (LoadImageFile(name.c_str(), 0) < 0) std::abort();
}

struct Sample {
    double seconds = 0;
    long minorFaults = 0;
};

// Runs load() in a forked child between a headless StartLibrary and
// EndLibrary; the child sends back its wall time and minor page faults.
template <typename Load>
Sample InFreshProcess(Load load) {
    const std::optional<Sample> s = ValueFromChild<Sample>(
        [&load] {
            headless::Enable();
            StartLibrary();
            rusage r0{}, r1{};
            getrusage(RUSAGE_SELF, &r0);
            const auto t0 = Clock::now();
            load();
            const auto t1 = Clock::now();
            getrusage(RUSAGE_SELF, &r1);
            return Sample{std::chrono::duration<double>(t1 - t0).count(), r1.ru_minflt - r0.ru_minflt};
        },
        60);
    if (!s) std::abort();
    return *s;
}

template <typename Load>
void Cold(benchmark::State& state, Load load) {
    ScratchRunFolder folder;
    double faults = 0;
    for (auto _ : state) {
        const Sample s = InFreshProcess(load);
        state.SetIterationTime(s.seconds);
        faults += static_cast<double>(s.minorFaults);
    }
    state.counters["minor_faults"] = faults / static_cast<double>(state.iterations());
}

template <typename Load>
void Warm(benchmark::State& state, Load load) {
    ScratchRunFolder folder;
    headless::Enable();
    for (auto _ : state) {
        state.PauseTiming();
        StartLibrary();
        state.ResumeTiming();
        load();
        state.PauseTiming();
        EndLibrary();
        state.ResumeTiming();
    }
}

void BM_CatalogueCold(benchmark::State& state) { Cold(state, [] { LoadAssetCatalogue(); }); }
BENCHMARK(BM_CatalogueCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_EveryPictureCold(benchmark::State& state) {
    ScratchRunFolder probe;
    const std::vector<std::string> names = Pictures();
    if (names.empty()) {
        state.SkipWithError("no pictures in img/");
        return;
    }
    Cold(state, [&names] { LoadEveryPicture(names); });
    state.counters["pictures"] = static_cast<double>(names.size());
}
BENCHMARK(BM_EveryPictureCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_CatalogueWarm(benchmark::State& state) { Warm(state, [] { LoadAssetCatalogue(); }); }
BENCHMARK(BM_CatalogueWarm)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EveryPictureWarm(benchmark::State& state) {
    ScratchRunFolder probe;
    const std::vector<std::string> names = Pictures();
    Warm(state, [&names] { LoadEveryPicture(names); });
}
BENCHMARK(BM_EveryPictureWarm)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
