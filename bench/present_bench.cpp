// What a present costs the game on the window-surface path at full-screen
// sizes, beside the floor that memory speed sets: finding the changed rows
// of a frame and writing their scaled rows into a window surface in memory
// (no X server), for a tenth of the rows changed (the menu) and half of
// them (play), each changed row whole or in a sprite's width (40 pixels in
// the middle). The floor compares the frames row by row and writes the
// changed pixels' surface bytes with memcpy: what no present that finds and
// scales the changes can go below.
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
    int first, end;   // the columns that change
    // Frames a and b differ in every `every`-th row, in `span` columns.
    Frames(int sw, int sh, int every, int span)
        : a(W * H), b(W * H), surface(static_cast<size_t>(sw) * sh), w(sw), h(sh), first((W - span) / 2),
          end(first + span) {
        for (int i = 0; i < W * H; ++i) a[static_cast<size_t>(i)] = b[static_cast<size_t>(i)] = 0x102030u + static_cast<uint32_t>(i);
        for (int y = 0; y < H; y += every)
            for (int x = first; x < end; ++x) b[static_cast<size_t>(y * W + x)] ^= 0x00ff00;
        shown = a;
    }
};

void Sizes(benchmark::internal::Benchmark* b) {
    for (const auto& [w, h] : {std::pair{640, 480}, {1920, 1080}, {3840, 2160}})
        for (int every : {10, 2})
            for (int span : {640, 40}) b->Args({w, h, every, span});
}

Frames Make(const benchmark::State& state) {
    return Frames(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                  static_cast<int>(state.range(3)));
}

// args: surface width, height, every how many rows one changed, how many
// columns of it.
void BM_PresentChangedRows(benchmark::State& state) {
    Frames f = Make(state);
    plat::SurfaceScaler scaler;
    scaler.TakeSurface({f.surface.data(), f.w, f.h, f.w * 4, {4, 0xff0000, 0xff00, 0xff, 0}});
    scaler.WriteWhole(f.a.data());
    plat::Box bands[16];
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        benchmark::DoNotOptimize(
            plat::CopyChangedSpans(f.shown.data(), odd ? f.b.data() : f.a.data(), bands, 16, &scaler));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentChangedRows)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

void BM_PresentFloor(benchmark::State& state) {
    Frames f = Make(state);
    const plat::Box box = plat::Letterbox(f.w, f.h);
    const int every = static_cast<int>(state.range(2));
    // The surface rows of the changed rows and their changed columns, and
    // a source as long as those.
    std::vector<int> rows;
    for (int y = 0; y < box.h; ++y)
        if (((2 * y + 1) * H / (2 * box.h)) % every == 0) rows.push_back(box.y + y);
    const int x0 = box.x + (f.first * 2 * box.w + W - 1) / (2 * W), x1 = box.x + (f.end * 2 * box.w + W - 1) / (2 * W);
    std::vector<uint32_t> source(static_cast<size_t>(x1 - x0), 0x405060);
    int same = 0;
    for (auto _ : state) {
        for (int y = 0; y < H; ++y)
            same += std::memcmp(f.a.data() + y * W, f.b.data() + y * W, W * 4) == 0;
        for (int y : rows)
            std::memcpy(f.surface.data() + static_cast<size_t>(y) * static_cast<size_t>(f.w) + x0, source.data(),
                        source.size() * 4);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(same);
    state.counters["surface_px"] = static_cast<double>(rows.size() * source.size());
}
BENCHMARK(BM_PresentFloor)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
