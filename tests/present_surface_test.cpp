// The window surface path without a display (SDL's dummy video driver): which
// path a window gets, the back buffer letterboxed into window surfaces of
// other sizes as SDL_RenderSetLogicalSize would place it, black around it,
// and the last presented frame redrawn when the window is uncovered.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/headless.h"
#include "platform/input.h"
#include "platform/probe.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/run_folder.h"

namespace {

using PresentSurfaceTest = DummySdlPlatformTest;

SDL_Window* GameWindow() {
    for (Uint32 id = 1; id < 100000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// The picture: 8x8 blocks of distinct colours inside a two-pixel white frame
// (two, so that it stays on the edges at half the size too).
uint32_t Block(int bx, int by) { return static_cast<uint32_t>(((bx * 3) << 16) | ((by * 4) << 8) | 0x40); }
uint32_t Source(int x, int y) {
    if (x < 2 || y < 2 || x > 637 || y > 477) return 0xffffff;
    return Block(x / 8, y / 8);
}
void DrawPicture() {
    for (int by = 0; by < 60; ++by)
        for (int bx = 0; bx < 80; ++bx)
            DrawRectangle(bx * 8, by * 8, bx * 8 + 8, by * 8 + 8, Block(bx, by), 1);
    DrawRectangle(0, 0, 640, 480, 0xffffff, 0);
    DrawRectangle(1, 1, 639, 479, 0xffffff, 0);
}

uint32_t At(SDL_Surface* s, int x, int y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    return row[x] & 0xffffff;
}

struct Rect { int x, y, w, h; };

// Checks a surface holding the picture in r, black elsewhere. Every pixel
// outside r is black; the frame lies on r's edges; the middle of every block
// shows that block's colour.
void ExpectLetterboxed(SDL_Surface* s, Rect r) {
    ASSERT_EQ(s->format->format, SDL_PIXELFORMAT_RGB888);
    int wrong = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (!inside && At(s, x, y) != 0) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "pixels outside the picture are not black";
    for (int x = r.x; x < r.x + r.w; ++x) {
        EXPECT_EQ(At(s, x, r.y), 0xffffffu) << x;
        EXPECT_EQ(At(s, x, r.y + r.h - 1), 0xffffffu) << x;
    }
    for (int y = r.y; y < r.y + r.h; ++y) {
        EXPECT_EQ(At(s, r.x, y), 0xffffffu) << y;
        EXPECT_EQ(At(s, r.x + r.w - 1, y), 0xffffffu) << y;
    }
    wrong = 0;
    for (int by = 0; by < 60; ++by)
        for (int bx = 0; bx < 80; ++bx) {
            const int x = r.x + (bx * 8 + 4) * r.w / 640, y = r.y + (by * 8 + 4) * r.h / 480;
            if (At(s, x, y) != Block(bx, by)) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "blocks not where they belong";
}

TEST_F(PresentSurfaceTest, PathIsTheSurfaceUnlessSdlRenderDriverAsksForARenderer) {
    struct Case { const char* renderDriver; const char* path; };
    const Case cases[] = {{nullptr, "surface"}, {"software", "renderer software"}};
    for (const Case& c : cases) {
        if (c.renderDriver) setenv("SDL_RENDER_DRIVER", c.renderDriver, 1);
        else unsetenv("SDL_RENDER_DRIVER");
        ASSERT_EQ(StartLibrary(), 0) << SDL_GetError();
        EXPECT_STREQ(probe::PresentPath(), c.path);
        DrawPicture();
        EXPECT_EQ(PresentFrame(), 0);
        EndLibrary();
        EXPECT_STREQ(probe::PresentPath(), "");
    }
}

// Window sizes: the same (rows copied as they are), integer scales with and
// without bars, scales that are not whole numbers, and smaller than 640x480.
TEST_F(PresentSurfaceTest, BackBufferIsLetterboxedIntoTheWindowSurface) {
    struct Case { int w, h; Rect picture; };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},      {1280, 960, {0, 0, 1280, 960}},
        {1600, 960, {160, 0, 1280, 960}},  {1280, 1024, {0, 32, 1280, 960}},
        {1000, 700, {33, 0, 933, 700}},    {700, 1000, {0, 237, 700, 525}},
        {1366, 768, {171, 0, 1024, 768}},  {320, 240, {0, 0, 320, 240}},
    };
    ASSERT_EQ(StartLibrary(), 0) << SDL_GetError();
    ASSERT_STREQ(probe::PresentPath(), "surface");
    SDL_Window* window = GameWindow();
    ASSERT_NE(window, nullptr);
    DrawPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_SetWindowSize(window, c.w, c.h);
        ASSERT_EQ(PresentFrame(), 0);
        SDL_Surface* s = SDL_GetWindowSurface(window);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->w, c.w);
        ASSERT_EQ(s->h, c.h);
        ExpectLetterboxed(s, c.picture);
    }
    // At twice the size every pixel is the source pixel it covers; also after
    // a present that changed a few rows only, at the same size.
    SDL_SetWindowSize(window, 1600, 960);
    const Rect change{100, 50, 40, 10};
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a few rows changed" : "resized");
        if (changed) DrawRectangle(change.x, change.y, change.x + change.w, change.y + change.h, 0x00ff00, 1);
        ASSERT_EQ(PresentFrame(), 0);
        SDL_Surface* s = SDL_GetWindowSurface(window);
        int wrong = 0;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 1280; ++x) {
                const int sx = x / 2, sy = y / 2;
                const bool inChange = changed && sx >= change.x && sx < change.x + change.w && sy >= change.y &&
                                      sy < change.y + change.h;
                if (At(s, 160 + x, y) != (inChange ? 0x00ff00u : Source(sx, sy))) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
    // The back buffer keeps its picture after a present.
    DrawPicture();
    SDL_SetWindowSize(window, 640, 480);
    ASSERT_EQ(PresentFrame(), 0);
    SDL_Surface* s = SDL_GetWindowSurface(window);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (At(s, x, y) != Source(x, y)) ++wrong;
    EXPECT_EQ(wrong, 0);
}

// Uncovered after a size change, before the game presents again: the window
// shows the last presented picture, scaled to its new size, although the
// back buffer was cleared for the next frame meanwhile (as a play frame does
// before its quit check handles the messages).
TEST_F(PresentSurfaceTest, ExposedWindowIsRedrawnAtItsNewSize) {
    ASSERT_EQ(StartLibrary(), 0) << SDL_GetError();
    SDL_Window* window = GameWindow();
    ASSERT_NE(window, nullptr);
    DrawPicture();
    ASSERT_EQ(PresentFrame(), 0);
    ClearDrawTarget();
    SDL_SetWindowSize(window, 1280, 1024);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = SDL_GetWindowID(window);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_EQ(PumpMessages(), 0);
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 1280);
    ExpectLetterboxed(s, {0, 32, 1280, 960});
}

// Full screen takes the display's size; the picture is letterboxed into it.
TEST_F(PresentSurfaceTest, FullScreenIsLetterboxed) {
    ChangeWindowMode(0);
    ASSERT_EQ(StartLibrary(), 0) << SDL_GetError();
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    SDL_Window* window = GameWindow();
    ASSERT_NE(window, nullptr);
    DrawPicture();
    ASSERT_EQ(PresentFrame(), 0);
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, mode.w);
    ASSERT_EQ(s->h, mode.h);
    Rect r{0, 0, mode.w, mode.h};
    if (mode.w * 3 > mode.h * 4) r = {(mode.w - mode.h * 4 / 3) / 2, 0, mode.h * 4 / 3, mode.h};
    if (mode.w * 3 < mode.h * 4) r = {0, (mode.h - mode.w * 3 / 4) / 2, mode.w, mode.w * 3 / 4};
    ExpectLetterboxed(s, r);
}

}  // namespace
