// What a present costs the game on the window-surface path at full-screen
// sizes, beside the floor that memory speed sets: finding the changed rows
// of a frame and writing their scaled rows into a window surface in memory
// (no X server), for a tenth of the rows changed (the menu) and half of
// them (play). The floor reads both frames once and writes the changed
// rows' surface bytes with memcpy: what no present that finds and scales
// the changed rows can go below.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/present_pixels.h"

namespace {

constexpr int W = 640, H = 480;

struct Frames {
    std::vector<uint32_t> a, b, shown;
    std::vector<uint32_t> surface;
    int w, h;
    // Frames a and b differ in every `every`-th row.
    Frames(int sw, int sh, int every) : a(W * H), b(W * H), surface(static_cast<size_t>(sw) * sh), w(sw), h(sh) {
        for (int i = 0; i < W * H; ++i) a[static_cast<size_t>(i)] = b[static_cast<size_t>(i)] = 0x102030u + static_cast<uint32_t>(i);
        for (int y = 0; y < H; y += every)
            for (int x = 0; x < W; ++x) b[static_cast<size_t>(y * W + x)] ^= 0x00ff00;
        shown = a;
    }
};

void Sizes(benchmark::internal::Benchmark* b) {
    for (const auto& [w, h] : {std::pair{640, 480}, {1920, 1080}, {3840, 2160}})
        for (int every : {10, 2}) b->Args({w, h, every});
}

// args: surface width, height, every how many rows one changed.
void BM_PresentChangedRows(benchmark::State& state) {
    Frames f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    plat::SurfaceScaler scaler;
    scaler.Prepare({f.surface.data(), f.w, f.h, f.w * 4, {4, 0xff0000, 0xff00, 0xff, 0}});
    scaler.WriteWhole(f.a.data());
    plat::Box bands[16];
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        benchmark::DoNotOptimize(
            plat::TakeChangedRows(f.shown.data(), odd ? f.b.data() : f.a.data(), bands, 16, &scaler));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentChangedRows)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

void BM_PresentFloor(benchmark::State& state) {
    Frames f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const plat::Box box = plat::Letterbox(f.w, f.h);
    const int every = static_cast<int>(state.range(2));
    // The surface rows of the changed rows, and a source as long as one.
    std::vector<int> rows;
    for (int y = 0; y < box.h; ++y)
        if (((2 * y + 1) * H / (2 * box.h)) % every == 0) rows.push_back(box.y + y);
    std::vector<uint32_t> source(static_cast<size_t>(box.w), 0x405060);
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        const std::vector<uint32_t>& now = odd ? f.b : f.a;
        benchmark::DoNotOptimize(std::memcmp(f.shown.data(), now.data(), W * H * 4));
        for (int y : rows)
            std::memcpy(f.surface.data() + static_cast<size_t>(y) * static_cast<size_t>(f.w) + box.x, source.data(),
                        static_cast<size_t>(box.w) * 4);
        benchmark::ClobberMemory();
    }
    state.counters["surface_rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_PresentFloor)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
