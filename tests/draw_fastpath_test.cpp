// The play frame's fast paths: colour-keyed rows drawn several pixels at a
// time, and text lines kept once rendered. Each must draw exactly what the
// plain path draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/system.h"
#include "platform/video.h"
#include "tests/support/run_folder.h"

namespace {

constexpr int W = 640, H = 480;

std::vector<uint32_t> Screen() { return {headless::BackBuffer(), headless::BackBuffer() + W * H}; }

class FastPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Enable();
        ASSERT_EQ(StartLibrary(), 0);
        SetBrightness(255, 255, 255);
    }
    void TearDown() override { EndLibrary(); }
    ScratchRunFolder folder{ScratchRunFolder::WithoutAssets};
};

// Sprites of every width from 1 to 13 with holes of pure black at irregular
// places, drawn over a pattern at places clipped on every side, against a
// pixel-by-pixel reference of the colour-key rule.
TEST_F(FastPathTest, KeyedDrawsMatchThePixelRule) {
    struct Place { int x, y; };
    const Place places[] = {{5, 7}, {-3, 2}, {634, 470}, {-5, -4}, {630, 100}, {300, 476}};
    for (int w = 1; w <= 13; ++w) {
        const int h = 5;
        // The sprite, made on the back buffer and captured.
        ClearDrawTarget();
        std::vector<uint32_t> sprite(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = (x * 7 + y * 3 + w) % 5 == 0 ? 0u : 0x010000u * (x + 1) + 0x100u * (y + 1) + 1u;
                sprite[static_cast<size_t>(y * w + x)] = c;
                DrawRectangle(x, y, x + 1, y + 1, static_cast<int>(c), 1);
            }
        const int image = CreateBlankImage(w, h, 0);
        ASSERT_EQ(GetDrawScreenGraph(0, 0, w, h, image, 1), 0);
        for (const Place& p : places) {
            for (int y = 0; y < H; ++y) DrawRectangle(0, y, W, y + 1, 0x203040 + y, 1);
            std::vector<uint32_t> expected = Screen();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int sx = p.x + x, sy = p.y + y;
                    const uint32_t c = sprite[static_cast<size_t>(y * w + x)];
                    if (sx >= 0 && sx < W && sy >= 0 && sy < H && c != 0) expected[static_cast<size_t>(sy * W + sx)] = c;
                }
            DrawImageAt(p.x, p.y, image, 1);
            ASSERT_EQ(Screen(), expected) << "width " << w << " at " << p.x << "," << p.y;
        }
    }
}

// A line drawn again comes out the same, also after many other lines have
// pushed it out of the kept set, and at another place and colour.
TEST_F(FastPathTest, KeptTextLinesDrawAsFirstRendered) {
    SetDefaultFontSize(14);
    SetDefaultFontThickness(3);
    auto draw = [](int x, int y, int colour, const std::string& text) {
        DrawRectangle(0, 0, W, H, 0x808080, 1);
        DrawFormattedText(x, y, colour, "%s", text.c_str());
        return Screen();
    };
    const std::string line = "[Player] X:300, Y:220, Speed:5, AnimPtn:1, NoDamage:0, Disp:1";
    const std::vector<uint32_t> first = draw(5, 300, 0x000000, line);
    const std::vector<uint32_t> firstWhite = draw(630, 470, 0xFFFFFF, line);   // clipped
    EXPECT_NE(first, draw(5, 300, 0x000000, ""));
    EXPECT_NE(firstWhite, draw(5, 300, 0x000000, ""));
    EXPECT_EQ(draw(5, 300, 0x000000, line), first);
    EXPECT_EQ(draw(630, 470, 0xFFFFFF, line), firstWhite);
    for (int i = 0; i < 100; ++i) draw(5, 10, 0xFFFFFF, "[Score] " + std::to_string(i));
    EXPECT_EQ(draw(630, 470, 0xFFFFFF, line), firstWhite);
    // Another size is another font: the same text must not reuse the line.
    SetDefaultFontSize(20);
    EXPECT_NE(draw(630, 470, 0xFFFFFF, line), firstWhite);
    SetDefaultFontSize(14);
    EXPECT_EQ(draw(630, 470, 0xFFFFFF, line), firstWhite);
}

}  // namespace
