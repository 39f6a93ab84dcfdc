// The pixel work of a present on the window-surface path, on plain buffers:
// which rows a present sends, and the 640x480 picture letterboxed into a
// window surface of another size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/present_pixels.h"

namespace {

using plat::Box;
using plat::RowBand;

constexpr int W = 640, H = 480;

// Every pixel its own colour, none of them black.
uint32_t Source(int x, int y) { return 0x800000u | static_cast<uint32_t>(y << 10 | x); }

std::vector<uint32_t> Picture() {
    std::vector<uint32_t> p(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) p[static_cast<size_t>(y * W + x)] = Source(x, y);
    return p;
}

std::string Describe(const std::vector<RowBand>& bands) {
    std::string s;
    for (const RowBand& b : bands) s += " " + std::to_string(b.y) + "+" + std::to_string(b.h);
    return s.empty() ? " none" : s;
}

// The bands a present sends, and the copies it makes in the same pass: the
// kept frame becomes the new one, and a window surface (rows a few bytes
// longer than the frame's) gets exactly the changed rows, nothing else.
TEST(TakeChangedRows, EveryChangedRowIsInABandAndCopiedNearbyOnesAreJoined) {
    struct Case {
        const char* name;
        std::vector<int> rows;   // rows in which one pixel changes
        std::vector<RowBand> bands;
    };
    std::vector<int> every20;   // 24 rows: more bands than the cap
    for (int y = 5; y < H; y += 20) every20.push_back(y);
    std::vector<int> allRows;
    for (int y = 0; y < H; ++y) allRows.push_back(y);
    std::vector<int> sixteen;   // exactly the cap
    for (int k = 0; k < 16; ++k) sixteen.push_back(10 + 20 * k);
    std::vector<RowBand> sixteenBands;
    for (int y : sixteen) sixteenBands.push_back({y, 1});
    std::vector<RowBand> capped;
    for (int k = 0; k < 15; ++k) capped.push_back({5 + 20 * k, 1});
    capped.push_back({305, 161});
    const Case cases[] = {
        {"nothing changed", {}, {}},
        {"one row", {200}, {{200, 1}}},
        {"first and last rows", {0, 479}, {{0, 1}, {479, 1}}},
        {"a block of rows", {230, 231, 232, 233}, {{230, 4}}},
        {"gaps of 7 and 8 rows joined", {100, 108, 117}, {{100, 18}}},
        {"a gap of 9 rows not joined", {100, 110}, {{100, 1}, {110, 1}}},
        {"joined, then a gap too wide", {40, 49, 60}, {{40, 10}, {60, 1}}},
        {"16 bands, the cap", sixteen, sixteenBands},
        {"24 rows: the 16th band takes the rest", every20, capped},
        {"every row", allRows, {{0, 480}}},
    };
    const std::vector<uint32_t> before = Picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> now = before;
        // The first pixel of an even row changes, the last of an odd one.
        for (int y : c.rows) now[static_cast<size_t>(y * W + (y % 2 ? W - 1 : 0))] ^= 0x010101;
        std::vector<uint32_t> shown = before;
        constexpr int Pitch = (W + 3) * 4;
        constexpr uint32_t Untouched = 0xDEADBEEF;
        std::vector<uint32_t> surface(static_cast<size_t>(Pitch / 4 * H), Untouched);
        RowBand got[16];
        const int count = plat::TakeChangedRows(shown.data(), now.data(), got, 16, surface.data(), Pitch);
        ASSERT_GE(count, 0);
        ASSERT_LE(count, 16);
        EXPECT_EQ(Describe(std::vector<RowBand>(got, got + count)), Describe(c.bands));
        EXPECT_TRUE(shown == now) << "the kept frame is not the new one";
        std::vector<int> copied;
        int wrong = 0;
        for (int y = 0; y < H; ++y) {
            const uint32_t* row = surface.data() + y * (Pitch / 4);
            if (row[0] != Untouched) copied.push_back(y);
            for (int x = 0; x < Pitch / 4; ++x) {
                const bool ours = x < W && row[0] != Untouched;
                wrong += row[x] != (ours ? now[static_cast<size_t>(y * W + x)] : Untouched);
            }
        }
        EXPECT_EQ(copied, c.rows) << "rows copied into the surface";
        EXPECT_EQ(wrong, 0) << "surface pixels that are neither a changed row's nor left alone";
    }
}

// Window surfaces: exactly 640x480, twice it, wider than 4:3 (bars left and
// right), taller (bars above and below), sizes that are no whole multiple,
// and smaller. Every pixel: black outside the letterbox, inside it the
// source pixel under the target pixel's centre. A few bytes of padding after
// each row must be left alone.
TEST(ScaleLetterboxed, EveryPixelIsItsSourcePixelOrBlack) {
    struct Case {
        int w, h;
        Box picture;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},     {1280, 960, {0, 0, 1280, 960}},
        {1600, 960, {160, 0, 1280, 960}}, {1366, 768, {171, 0, 1024, 768}},
        {1280, 1024, {0, 32, 1280, 960}}, {700, 1000, {0, 237, 700, 525}},
        {1000, 700, {33, 0, 933, 700}},   {641, 481, {0, 0, 641, 480}},
        {320, 240, {0, 0, 320, 240}},     {100, 300, {0, 112, 100, 75}},
    };
    const std::vector<uint32_t> picture = Picture();
    constexpr int Padding = 3;   // pixels after each row
    constexpr uint32_t Untouched = 0xdeadbeef;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const Box r = plat::Letterbox(c.w, c.h);
        EXPECT_EQ(r.x, c.picture.x);
        EXPECT_EQ(r.y, c.picture.y);
        EXPECT_EQ(r.w, c.picture.w);
        EXPECT_EQ(r.h, c.picture.h);
        const int stride = c.w + Padding;
        std::vector<uint32_t> surface(static_cast<size_t>(stride * c.h), Untouched);
        plat::ScaleLetterboxed(picture.data(), surface.data(), c.w, c.h, stride * 4);
        const Box p = c.picture;
        int wrongBars = 0, wrongPicture = 0, wrongPadding = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const uint32_t got = surface[static_cast<size_t>(y * stride + x)];
                if (x < p.x || x >= p.x + p.w || y < p.y || y >= p.y + p.h) {
                    wrongBars += got != 0;
                    continue;
                }
                const int sx = static_cast<int>(std::floor((x - p.x + 0.5) * W / p.w));
                const int sy = static_cast<int>(std::floor((y - p.y + 0.5) * H / p.h));
                wrongPicture += got != Source(sx, sy);
            }
            for (int x = c.w; x < stride; ++x) wrongPadding += surface[static_cast<size_t>(y * stride + x)] != Untouched;
        }
        EXPECT_EQ(wrongBars, 0) << "pixels around the picture that are not black";
        EXPECT_EQ(wrongPicture, 0) << "picture pixels that are not their source pixel";
        EXPECT_EQ(wrongPadding, 0) << "padding written";
    }
}

}  // namespace
