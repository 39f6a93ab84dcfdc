// Cost of one play frame's drawing on the software back buffer, and of a
// present (headless; the real window too when DISPLAY is set).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/headless.h"
#include "platform/probe.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/video.h"

namespace {

// An image of w x h: a filled ellipse on pure black, like a sprite.
int Sprite(int w, int h, int colour) {
    // Sprite draws on the current draw target and then copies its top-left w x h into a new image,
    // so the target is cleared first; otherwise earlier drawing would end up in the sprite.
    ClearDrawTarget();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // dx and dy map each pixel centre-relative to -1..1 on each axis, so dx² + dy² < 1 is
            // the ellipse filling the w x h box.
            const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            // The colour grows by the column index, so the sprite is not one flat colour: a
            // 50-wide sprite at 0x804020 runs from 0x804020 to 0x804051.
            if (dx * dx + dy * dy < 1.0) DrawRectangle(x, y, x + 1, y + 1, colour + x, 1);
        }
    const int image = CreateBlankImage(w, h, 0);
    GetDrawScreenGraph(0, 0, w, h, image, 1);
    return image;
}

struct Scene {
    int background, kind1, kind2, cookie, hud;
};

Scene MakeScene() {
    Scene s{};
    s.kind1 = Sprite(50, 50, 0x804020);
    s.kind2 = Sprite(200, 150, 0x206040);
    s.cookie = Sprite(30, 30, 0xC08040);
    s.hud = Sprite(30, 40, 0xE0E0E0);
    // The background is drawn the same way as the sprites: on the cleared target, then captured
    // into a 640x480 image.
    ClearDrawTarget();
    for (int y = 0; y < 480; y += 40)
        for (int x = 0; x < 640; x += 40)
            DrawRectangle(x, y, x + 40, y + 40, ((x + y) / 40) % 2 ? 0x707880 : 0x606870, 1);
    s.background = CreateBlankImage(640, 480, 0);
    GetDrawScreenGraph(0, 0, 640, 480, s.background, 1);
    return s;
}

// Background, 207 colour-keyed sprites (100 of 50x50, 104 of 30x30, 3 of
// 200x150, some partly off the screen), 20 HUD tiles.
void DrawFrame(const Scene& s) {
    DrawImageAt(0, 0, s.background, 0);
    // (i * 97) % 680 - 20 ranges over -20..659, so some 50x50 sprites start left of or above the
    // screen, or run past its right and bottom edges.
    for (int i = 0; i < 100; ++i) DrawImageAt((i * 97) % 680 - 20, (i * 53) % 520 - 20, s.kind1, 1);
    for (int i = 0; i < 104; ++i) DrawImageAt((i * 131) % 660 - 10, (i * 71) % 500 - 10, s.cookie, 1);
    for (int i = 0; i < 3; ++i) DrawImageAt(60 + i * 180, 100 + i * 90, s.kind2, 1);
    for (int i = 0; i < 20; ++i) DrawImageAt(10 + i * 30, 440, s.hud, 1);
}

void StartHeadless() {
    headless::Enable();
    StartLibrary();
}

void BM_PlayFrame(benchmark::State& state) {
    StartHeadless();
    const Scene s = MakeScene();
    // state.range(0) is the brightness level the benchmark is registered with, 255 or 150.
    const int level = static_cast<int>(state.range(0));
    SetBrightness(level, level, level);
    for (auto _ : state) {
        DrawFrame(s);
        // Reading a back-buffer pixel through DoNotOptimize keeps the frame's drawing from being
        // treated as unused.
        benchmark::DoNotOptimize(headless::BackBuffer()[0]);
    }
    EndLibrary();
}
BENCHMARK(BM_PlayFrame)->Arg(255)->Arg(150)->Unit(benchmark::kMicrosecond);

void BM_BlendedFrame(benchmark::State& state) {
    StartHeadless();
    const Scene s = MakeScene();
    SetBlendMode(1, 150);
    for (auto _ : state) {
        DrawFrame(s);
        benchmark::DoNotOptimize(headless::BackBuffer()[0]);
    }
    EndLibrary();
}
BENCHMARK(BM_BlendedFrame)->Unit(benchmark::kMicrosecond);

void BM_TextLine(benchmark::State& state) {
    StartHeadless();
    SetDefaultFontSize(14);
    SetDefaultFontThickness(3);
    int n = 0;
    // n++ changes the X figure on each call, so every iteration formats a new string.
    for (auto _ : state) DrawFormattedText(10, 10, 0xFFFFFF, "X:%d Y:%d Speed:%d", n++, 40, 5);
    EndLibrary();
}
BENCHMARK(BM_TextLine)->Unit(benchmark::kMicrosecond);

void BM_PresentHeadless(benchmark::State& state) {
    StartHeadless();
    for (auto _ : state) PresentFrame();
    EndLibrary();
}
BENCHMARK(BM_PresentHeadless)->Unit(benchmark::kMicrosecond);

// The real window; only with a display (e.g. under Xvfb).
void BM_PresentWindow(benchmark::State& state) {
    headless::Disable();
    const std::string title = "tf-bench-" + std::to_string(getpid());
    SetMainWindowTitle(title.c_str());
    ChangeWindowMode(1);
    // Without a usable display StartLibrary returns nonzero, and the benchmark is skipped rather
    // than timed.
    if (StartLibrary() != 0) {
        state.SkipWithError("no window");
        return;
    }
    const Scene s = MakeScene();
    for (auto _ : state) {
        DrawFrame(s);
        PresentFrame();
        PumpMessages();
    }
    EndLibrary();
    probe::RemoveTmpInstanceLock();   // the title's own, ours alone
}

}  // namespace

int main(int argc, char** argv) {
    // Registered before Initialize so that --benchmark_filter also applies to it; without DISPLAY
    // it is not listed at all.
    if (std::getenv("DISPLAY")) benchmark::RegisterBenchmark("BM_PlayFramePresentWindow", BM_PresentWindow)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
