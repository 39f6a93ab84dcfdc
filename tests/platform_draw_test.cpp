// Images and the software blitter, run on the headless back buffer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>
#include <cstdio>
#include <vector>

#include "platform/headless.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/run_folder.h"

namespace {

// The back buffer is read as W * H words of 0xRRGGBB in rows, and every test here assumes it is
// 640 by 480.
constexpr int W = 640, H = 480;

// Index is y * W + x, so (3, 2) reads word 1923; there is no bounds check, so callers keep 0 <= x
// < W and 0 <= y < H.
uint32_t Px(int x, int y) { return headless::BackBuffer()[y * W + x]; }

// Counts words that are not exactly 0, which is how the tests measure what a draw covered on a
// cleared buffer.
int CountNonBlack() {
    int n = 0;
    for (int i = 0; i < W * H; ++i) n += headless::BackBuffer()[i] != 0;
    return n;
}

// Writes a BMP whose pixel (x, y) is colour(x, y): 24-bit, or 8-bit with a
// palette entry per pixel (w * h <= 256).
template <typename F>
void WriteBmp(const char* path, int w, int h, F colour, int depth = 24) {
    // Any depth other than 8 gets the BGR24 format, whose bytes sit blue, green, red in memory,
    // matching the writes below.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, w, h, depth, depth == 8 ? SDL_PIXELFORMAT_INDEX8 : SDL_PIXELFORMAT_BGR24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            // Rows start at multiples of pitch, which can be larger than w * 3 bytes, so rows are
            // not packed back to back.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            if (depth == 8) {
                // Each pixel gets its own palette entry at index y * w + x, so a 5x3 image uses
                // entries 0 to 14; red, green and blue come from bits 16, 8 and 0.
                SDL_Color entry{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
                SDL_SetPaletteColors(s->format->palette, &entry, y * w + x, 1);
                p[x] = uint8_t(y * w + x);
            } else {
                p[x * 3] = uint8_t(c), p[x * 3 + 1] = uint8_t(c >> 8), p[x * 3 + 2] = uint8_t(c >> 16);
            }
        }
    // A failed save fails the test at once.
    ASSERT_EQ(SDL_SaveBMP(s, path), 0);
    SDL_FreeSurface(s);
}

// A solid image of w x h in one colour.
int Solid(int w, int h, uint32_t colour) {
    // Full brightness is set first so the rectangle lands unscaled, then the drawn area is
    // captured into a new image and the buffer is cleared again, so callers start from black.
    ClearDrawTarget();
    SetBrightness(255, 255, 255);
    // Right and bottom edges are exclusive (see the rectangle test), so 0, 0, w, h covers exactly
    // w * h pixels.
    DrawRectangle(0, 0, w, h, static_cast<int>(colour), 1);
    int image = CreateBlankImage(w, h, 0);
    GetDrawScreenGraph(0, 0, w, h, image, 1);
    ClearDrawTarget();
    return image;
}

class DrawTest : public HeadlessPlatformTest {};

TEST_F(DrawTest, LoadsBmpOfUsualDepthsAndRejectsBadFiles) {
    // Red is x * 40, green y * 60 and blue 0x0A, so all 15 pixels of a 5x3 image differ and a
    // shifted pixel shows; 15 entries also fit an 8-bit palette.
    auto pattern = [](int x, int y) { return uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | 0x0Au; };
    for (int depth : {24, 8}) {
        WriteBmp("p.bmp", 5, 3, pattern, depth);
        int image = LoadImageFile("p.bmp", 0);
        int w = 0, h = 0;
        ASSERT_TRUE(headless::ImageInfo(image, &w, &h)) << depth;
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(headless::ImagePixel(image, x, y), pattern(x, y)) << depth;
    }
    // The file starts with the BMP signature but has no valid header after it, and it must still
    // load as -1.
    folder.Write("junk.bmp", "BM this is not a picture");
    EXPECT_EQ(LoadImageFile("junk.bmp", 0), -1);
    EXPECT_EQ(LoadImageFile("missing.bmp", 0), -1);
    EXPECT_EQ(LoadImageFile(nullptr, 0), -1);
}

TEST_F(DrawTest, TilesAreCutRowByRow) {
    // A 3x2 sheet of 4x3 tiles; tile k is filled with colour k+1 (and the
    // sheet has a spare column on the right).
    WriteBmp("sheet.bmp", 13, 6, [](int x, int y) { return x >= 12 ? 0xFFFFFFu : uint32_t((y / 3) * 3 + x / 4 + 1); });
    int handles[6];
    // Arguments are path, tile count, columns, rows, tile width, tile height, output array and a
    // flag; tile k sits at column k % 3 and row k / 3, so sheet pixel (9, 4) gives (4 / 3) * 3 + 9
    // / 4 + 1 = 6, the colour of tile 5.
    ASSERT_EQ(LoadImageTiles("sheet.bmp", 6, 3, 2, 4, 3, handles, 0), 0);
    for (int k = 0; k < 6; ++k) {
        int w = 0, h = 0;
        ASSERT_TRUE(headless::ImageInfo(handles[k], &w, &h));
        // Packs the size as w * 100 + h, so a 4x3 tile gives 403.
        EXPECT_EQ(w * 100 + h, 403);
        // Opposite corners (0, 0) and (3, 2) of each tile must both hold its colour, so no
        // neighbouring tile bleeds in.
        EXPECT_EQ(headless::ImagePixel(handles[k], 0, 0), uint32_t(k + 1));
        EXPECT_EQ(headless::ImagePixel(handles[k], 3, 2), uint32_t(k + 1));
    }
    // Fewer tiles than the grid holds are fine.
    ASSERT_EQ(LoadImageTiles("sheet.bmp", 4, 3, 2, 4, 3, handles, 0), 0);
    // Tile 3 begins the second row, at sheet (0, 3), whose colour is 4.
    EXPECT_EQ(headless::ImagePixel(handles[3], 1, 1), 4u);

    // The 5-wide grid needs 15 columns against the sheet's 13, and 3 rows of 3 need 9 rows against
    // 6.
    struct Bad { const char* path; int tiles, columns, rows, w, h; } bad[] = {
        {"sheet.bmp", 7, 3, 2, 4, 3},    // more tiles than the grid
        {"sheet.bmp", 6, 3, 2, 5, 3},    // grid wider than the sheet
        {"sheet.bmp", 6, 3, 3, 4, 3},    // grid taller than the sheet
        {"sheet.bmp", 6, 3, 2, 0, 3},
        {"sheet.bmp", 6, 0, 2, 4, 3},
        {"missing.bmp", 6, 3, 2, 4, 3},
    };
    for (const Bad& b : bad) {
        // Prefilled with 5 so the check below sees that each requested slot is set to -1 on
        // failure.
        int out[7] = {5, 5, 5, 5, 5, 5, 5};
        EXPECT_EQ(LoadImageTiles(b.path, b.tiles, b.columns, b.rows, b.w, b.h, out, 0), -1) << b.tiles << b.w;
        for (int k = 0; k < b.tiles; ++k) EXPECT_EQ(out[k], -1);
    }
}

TEST_F(DrawTest, ColourKeyLeavesOnlyPureBlackOut) {
    // Pixel 0 is pure black, pixel 1 differs from it only by a blue of 1, and pixel 2 is an
    // ordinary colour.
    WriteBmp("key.bmp", 3, 1, [](int x, int) { return std::vector<uint32_t>{0x000000, 0x000001, 0x102030}[x]; });
    int image = LoadImageFile("key.bmp", 0);
    DrawRectangle(0, 0, W, H, 0x777777, 1);
    // With key 1 only the pure black source pixel is skipped, so (10, 10) keeps the grey behind
    // it.
    DrawImageAt(10, 10, image, 1);
    EXPECT_EQ(Px(10, 10), 0x777777u);
    EXPECT_EQ(Px(11, 10), 0x000001u);
    EXPECT_EQ(Px(12, 10), 0x102030u);
    // With key 0 the black pixel is drawn as well.
    DrawImageAt(10, 10, image, 0);
    EXPECT_EQ(Px(10, 10), 0u);
}

TEST_F(DrawTest, BrightnessScalesEachChannelClamped) {
    const uint32_t colour = 0xFF8040;
    int image = Solid(2, 2, colour);
    // Each channel is scaled by value / 255 in integers: at 150 red gives 150, green 128 * 150 /
    // 255 = 75 and blue 9600 / 255 = 37; values outside 0 to 255 are clamped first.
    struct Case { int r, g, b; uint32_t want; } cases[] = {
        {255, 255, 255, 0xFF8040},
        {150, 150, 150, uint32_t(255 * 150 / 255) << 16 | uint32_t(128 * 150 / 255) << 8 | uint32_t(64 * 150 / 255)},
        {0, 255, 100, 0x0080 << 8 | uint32_t(64 * 100 / 255)},
        {260, 300, -5, 0xFF8000},     // clamped to 255, 255, 0
        {0, 0, 0, 0x000000},
    };
    for (const Case& c : cases) {
        SetBrightness(c.r, c.g, c.b);
        // The key only tests source pixels, which are never black here, so a pixel scaled to black
        // is still written and both modes agree.
        for (int key : {0, 1}) {
            DrawImageAt(100, 100, image, key);
            EXPECT_EQ(Px(101, 101), c.want) << c.r << "," << c.g << "," << c.b << " key " << key;
        }
    }
    // A cleared buffer keeps the brightness for later draws.
    SetBrightness(0, 0, 0);
    // Clearing the buffer must not reset the zero brightness, so the draw after it leaves every
    // pixel black.
    ClearDrawTarget();
    DrawImageAt(0, 0, image, 0);
    EXPECT_EQ(CountNonBlack(), 0);
}

TEST_F(DrawTest, BlendMixesAtTheGivenAlpha) {
    int red = Solid(4, 4, 0xFF0000);
    DrawRectangle(0, 0, W, H, 0x0000FF, 1);
    // Allows 1 either way per channel for rounding in the blend.
    auto close = [](uint32_t got, int r, int g, int b) {
        auto near = [](int a, int want) { return a >= want - 1 && a <= want + 1; };
        return near(int(got >> 16 & 255), r) && near(int(got >> 8 & 255), g) && near(int(got & 255), b);
    };
    // At alpha 150 red becomes 255 * 150 / 255 = 150 and the blue background keeps 255 * 105 / 255
    // = 105.
    SetBlendMode(1, 150);
    DrawImageAt(0, 0, red, 1);
    EXPECT_TRUE(close(Px(2, 2), 150, 0, 105)) << std::hex << Px(2, 2);
    // Brightness 128 scales red to 128 first, and blending then gives 128 * 150 / 255, about 75.
    SetBrightness(128, 128, 128);   // brightness first, then blending
    DrawImageAt(10, 0, red, 0);
    EXPECT_TRUE(close(Px(12, 2), 75, 0, 105)) << std::hex << Px(12, 2);
    SetBrightness(255, 255, 255);
    // Mode 0 turns blending off again, so the image lands at full strength.
    SetBlendMode(0, 0);
    DrawImageAt(20, 0, red, 1);
    EXPECT_EQ(Px(22, 2), 0xFF0000u);
}

TEST_F(DrawTest, DrawingIsClippedAtEveryEdge) {
    // A 10x8 image covers 80 pixels when fully on screen.
    int image = Solid(10, 8, 0x123456);
    // At (-3, -2) 7 columns and 6 rows stay visible, at (-9, 0) one column of 8, and at (635, 475)
    // a 5x5 corner; INT_MAX - 5 plus the width of 10 goes beyond int range, and that case must
    // still draw nothing.
    struct Case { int x, y, visible; } cases[] = {
        {0, 0, 80},        {-3, -2, 7 * 6},    {635, 475, 5 * 5},  {-9, 0, 8},
        {639, 479, 1},     {-10, 0, 0},        {640, 0, 0},        {0, 480, 0},
        {-100000, 5, 0},   {INT_MAX - 5, 0, 0}, {INT_MIN + 5, INT_MIN + 5, 0},
    };
    for (const Case& c : cases) {
        ClearDrawTarget();
        for (int key : {0, 1}) {
            // A fully or partly off-screen draw still returns 0; the second key pass redraws the
            // same spot, so the count is unchanged.
            EXPECT_EQ(DrawImageAt(c.x, c.y, image, key), 0);
            EXPECT_EQ(CountNonBlack(), c.visible) << c.x << "," << c.y;
        }
        if (c.visible) {
            // The first visible pixel is the clipped origin.
            int x = std::max(c.x, 0), y = std::max(c.y, 0);
            EXPECT_EQ(Px(x, y), 0x123456u);
        }
    }
}

TEST_F(DrawTest, RectanglesExcludeRightAndBottomEdges) {
    // (10, 10, 12, 13) fills 2 x 3 = 6, (-5, -5, 2, 1) clips to 2 x 1, a zero or negative width
    // fills nothing, and a 4x4 outline has 16 - 4 = 12 border pixels.
    struct Case { int x1, y1, x2, y2, fill, count; } cases[] = {
        {0, 0, 640, 480, 1, W * H},
        {10, 10, 12, 13, 1, 6},
        {-5, -5, 2, 1, 1, 2},
        {630, 470, 700, 900, 1, 100},
        {10, 10, 10, 20, 1, 0},
        {10, 10, 5, 20, 1, 0},
        {10, 10, 14, 14, 0, 12},   // outline of a 4x4 square
    };
    for (const Case& c : cases) {
        ClearDrawTarget();
        DrawRectangle(c.x1, c.y1, c.x2, c.y2, MakeColorValue(255, 255, 255), c.fill);
        EXPECT_EQ(CountNonBlack(), c.count) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
    ClearDrawTarget();
    // Channels are clamped to 255, 128 and 0, giving 0xFF8000; the next two checks confirm that
    // column 12 and row 13 stay empty.
    DrawRectangle(10, 10, 12, 13, MakeColorValue(300, 128, -1), 1);
    EXPECT_EQ(Px(11, 12), 0xFF8000u);
    EXPECT_EQ(Px(12, 12), 0u);
    EXPECT_EQ(Px(11, 13), 0u);
}

TEST_F(DrawTest, ScreenCaptureAndBmpRoundTrip) {
    // Each row gets its own colour from y, so a swapped or shifted row shows in the checks.
    for (int y = 0; y < H; ++y)
        DrawRectangle(0, y, W, y + 1, MakeColorValue(y % 256, (y * 3) % 256, 255 - y % 256), 1);
    // A single distinct pixel marks the corner that part.bmp must start with.
    DrawRectangle(17, 30, 18, 31, 0x010203, 1);
    std::vector<uint32_t> before(headless::BackBuffer(), headless::BackBuffer() + W * H);

    int capture = CreateBlankImage(W, H, 0);
    ASSERT_EQ(GetDrawScreenGraph(0, 0, W, H, capture, 1), 0);
    ASSERT_EQ(SaveScreenToFile(0, 0, W, H, "whole.bmp", 0, 80, 1, -1), 0);
    // The region is 3x2; 3 pixels of 3 bytes make 9 bytes a row, which BMP pads to 12.
    ASSERT_EQ(SaveScreenToFile(17, 30, 20, 32, "part.bmp", 0, 80, 1, -1), 0);   // rows need padding
    // Capturing and saving must leave the back buffer as it was.
    EXPECT_EQ(std::vector<uint32_t>(headless::BackBuffer(), headless::BackBuffer() + W * H), before);
    // A 54-byte header plus 640 * 480 * 3 bytes, with no row padding because 1920 is a multiple of
    // 4.
    EXPECT_EQ(folder.Read("whole.bmp").size(), 54u + W * H * 3);

    int whole = LoadImageFile("whole.bmp", 0);
    int part = LoadImageFile("part.bmp", 0);
    int w = 0, h = 0;
    ASSERT_TRUE(headless::ImageInfo(part, &w, &h));
    EXPECT_EQ(w * 100 + h, 302);
    // Samples every 7th row and 5th column instead of all 307200 pixels.
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 5) {
            ASSERT_EQ(headless::ImagePixel(capture, x, y), before[y * W + x]);
            ASSERT_EQ(headless::ImagePixel(whole, x, y), before[y * W + x]);
        }
    EXPECT_EQ(headless::ImagePixel(part, 0, 0), 0x010203u);
    // Part pixel (2, 1) is screen pixel (19, 31).
    EXPECT_EQ(headless::ImagePixel(part, 2, 1), before[31 * W + 19]);

    // Redrawn opaque, the capture gives the same picture back.
    ClearDrawTarget();
    // Key 0 draws black pixels too, so the whole capture comes back word for word.
    DrawImageAt(0, 0, capture, 0);
    EXPECT_EQ(std::vector<uint32_t>(headless::BackBuffer(), headless::BackBuffer() + W * H), before);

    EXPECT_EQ(SaveScreenToFile(0, 0, W, H, "no-such-dir/x.bmp", 0, 80, 1, -1), -1);
    // x1 equal to x2 makes an empty region, which is refused.
    EXPECT_EQ(SaveScreenToFile(5, 5, 5, 9, "empty.bmp", 0, 80, 1, -1), -1);
}

TEST_F(DrawTest, InvalidHandlesDoNothing) {
    int image = Solid(4, 4, 0xFFFFFF);
    DrawRectangle(0, 0, 4, 4, 0x101010, 1);
    // The hash taken here shows that none of the failing calls below draws anything.
    const uint64_t before = headless::HashPixels(headless::BackBuffer());
    // None of these values is a handle that was issued.
    for (int handle : {-1, -2, image + 1, 1000, INT_MAX}) {
        EXPECT_EQ(DrawImageAt(0, 0, handle, 0), -1);
        EXPECT_EQ(GetDrawScreenGraph(0, 0, 4, 4, handle, 1), -1);
        EXPECT_FALSE(headless::ImageInfo(handle, nullptr, nullptr));
    }
    // A zero or negative size gives no image.
    EXPECT_EQ(CreateBlankImage(0, 10, 0), -1);
    EXPECT_EQ(CreateBlankImage(10, -1, 0), -1);
    EXPECT_EQ(headless::HashPixels(headless::BackBuffer()), before);
    // After EndLibrary no earlier handle is valid any more.
    EndLibrary();
    ASSERT_EQ(StartLibrary(), 0);
    EXPECT_FALSE(headless::ImageInfo(image, nullptr, nullptr));
    EXPECT_EQ(DrawImageAt(0, 0, image, 0), -1);
}

TEST_F(DrawTest, TextIsDrawnInTheColourAndBoldIsHeavier) {
    // Clears the buffer, draws "<text> 42" in pure green at the given thickness and returns how
    // many pixels it covered.
    auto draw = [](int thickness, const char* text) {
        ClearDrawTarget();
        SetDefaultFontSize(14);
        SetDefaultFontThickness(thickness);
        EXPECT_EQ(DrawFormattedText(100, 100, MakeColorValue(0, 255, 0), "%s %d", text, 42), 0);
        return CountNonBlack();
    };
    int regular = draw(1, "Score");
    int bold = draw(3, "Score");
    EXPECT_GT(regular, 50);
    EXPECT_GT(bold, regular);
    // Green only, inside a box right of and below (100, 100).
    int strongest = 0;
    // The buffer still holds the bold drawing from the last call.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (uint32_t p = Px(x, y)) {
                // Red and blue must be 0 everywhere, so any shading only changes the green
                // channel.
                EXPECT_EQ(p & 0xFF00FFu, 0u);
                EXPECT_TRUE(x >= 100 && x < 200 && y >= 100 && y < 125) << x << "," << y;
                strongest = std::max(strongest, int(p >> 8 & 255));
            }
    // At least one pixel reaches full green.
    EXPECT_EQ(strongest, 255);
    // The formatted values change the picture.
    draw(3, "Score");
    uint64_t a = headless::HashPixels(headless::BackBuffer());
    // One changed letter must change the pixels.
    draw(3, "Scare");
    EXPECT_NE(headless::HashPixels(headless::BackBuffer()), a);
}

}  // namespace
