// The pixel work of a present on the window-surface path, on plain buffers:
// which rows a present sends, the 640x480 picture letterboxed into a window
// surface of another size and pixel layout, and a present's changed rows
// written into exactly the surface rows they cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/present_pixels.h"

namespace {

using plat::Box;
using plat::PixelLayout;
using plat::SurfaceScaler;

constexpr int W = 640, H = 480;
constexpr PixelLayout Xrgb8888{4, 0xff0000, 0xff00, 0xff, 0};

// Every pixel its own colour, none of them black.
uint32_t Source(int x, int y) { return 0x800000u | static_cast<uint32_t>(y << 10 | x); }

std::vector<uint32_t> Picture() {
    std::vector<uint32_t> p(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) p[static_cast<size_t>(y * W + x)] = Source(x, y);
    return p;
}

std::string Describe(const std::vector<Box>& bands) {
    std::string s;
    for (const Box& b : bands)
        s += " " + std::to_string(b.w) + "x" + std::to_string(b.h) + "+" + std::to_string(b.x) + "+" +
             std::to_string(b.y);
    return s.empty() ? " none" : s;
}

// The bands a present sends, and the copies it makes in the same pass: the
// kept frame becomes the new one, and a window surface (rows a few bytes
// longer than the frame's) gets exactly each changed row's span, from its
// first changed pixel to its last, nothing else. An even row changes at
// columns 0 and 5, an odd one at 600 and 639.
TEST(CopyChangedSpans, EveryChangedSpanIsInABandAndCopiedNearbyOnesAreJoined) {
    struct Case {
        const char* name;
        std::vector<int> rows;   // rows that change
        std::vector<Box> bands;
    };
    std::vector<int> every20;   // 24 rows: more bands than the cap
    for (int y = 5; y < H; y += 20) every20.push_back(y);
    std::vector<int> allRows;
    for (int y = 0; y < H; ++y) allRows.push_back(y);
    std::vector<int> sixteen;   // exactly the cap
    for (int k = 0; k < 16; ++k) sixteen.push_back(10 + 20 * k);
    std::vector<Box> sixteenBands;
    for (int y : sixteen) sixteenBands.push_back({0, y, 6, 1});
    std::vector<Box> capped;
    for (int k = 0; k < 15; ++k) capped.push_back({600, 5 + 20 * k, 40, 1});
    capped.push_back({600, 305, 40, 161});
    const Case cases[] = {
        {"nothing changed", {}, {}},
        {"one row", {200}, {{0, 200, 6, 1}}},
        {"first and last rows", {0, 479}, {{0, 0, 6, 1}, {600, 479, 40, 1}}},
        {"a block of rows", {230, 231, 232, 233}, {{0, 230, 640, 4}}},
        {"two even rows joined", {300, 302}, {{0, 300, 6, 3}}},
        {"gaps of 7 and 8 rows joined", {100, 108, 117}, {{0, 100, 640, 18}}},
        {"a gap of 9 rows not joined", {100, 110}, {{0, 100, 6, 1}, {0, 110, 6, 1}}},
        {"joined, then a gap too wide", {40, 49, 60}, {{0, 40, 640, 10}, {0, 60, 6, 1}}},
        {"16 bands, the cap", sixteen, sixteenBands},
        {"24 rows: the 16th band takes the rest", every20, capped},
        {"every row", allRows, {{0, 0, 640, 480}}},
    };
    const std::vector<uint32_t> before = Picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> now = before;
        std::vector<std::pair<int, int>> spans(H, {0, 0});
        for (int y : c.rows) {
            const int first = y % 2 ? 600 : 0, last = y % 2 ? W - 1 : 5;
            now[static_cast<size_t>(y * W + first)] ^= 0x010101;
            now[static_cast<size_t>(y * W + last)] ^= 0x010101;
            spans[static_cast<size_t>(y)] = {first, last + 1};
        }
        std::vector<uint32_t> shown = before;
        constexpr int Pitch = (W + 3) * 4;
        constexpr uint32_t Untouched = 0xDEADBEEF;
        std::vector<uint32_t> surface(static_cast<size_t>(Pitch / 4 * H), Untouched);
        SurfaceScaler scaler;
        ASSERT_TRUE(scaler.TakeSurface({surface.data(), W, H, Pitch, Xrgb8888}));
        Box got[16];
        const int count = plat::CopyChangedSpans(shown.data(), now.data(), got, 16, &scaler);
        ASSERT_GE(count, 0);
        ASSERT_LE(count, 16);
        EXPECT_EQ(Describe(std::vector<Box>(got, got + count)), Describe(c.bands));
        EXPECT_TRUE(shown == now) << "the kept frame is not the new one";
        int wrong = 0;
        for (int y = 0; y < H; ++y) {
            const uint32_t* row = surface.data() + y * (Pitch / 4);
            const auto [first, end] = spans[static_cast<size_t>(y)];
            for (int x = 0; x < Pitch / 4; ++x) {
                const bool ours = x >= first && x < end;
                wrong += row[x] != (ours ? now[static_cast<size_t>(y * W + x)] : Untouched);
            }
        }
        EXPECT_EQ(wrong, 0) << "surface pixels that are neither a changed span's nor left alone";
    }
}

// Window surfaces: exactly 640x480, twice it, wider than 4:3 (bars left and
// right), taller (bars above and below), sizes that are no whole multiple,
// and smaller. Every pixel: black outside the letterbox, inside it the
// source pixel under the target pixel's centre. A few bytes of padding after
// each row must be left alone.
TEST(SurfaceScaler, EveryPixelIsItsSourcePixelOrBlack) {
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
        SurfaceScaler scaler;
        ASSERT_TRUE(scaler.TakeSurface({surface.data(), c.w, c.h, stride * 4, Xrgb8888}));
        scaler.WriteWhole(picture.data());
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

// The source pixel under the centre of a picture pixel, worked out apart
// from the scaler: column sx of row sy.
int SourceOf(int at, int length, int of) { return static_cast<int>(std::floor((at + 0.5) * of / length)); }

// A present writes each changed row's span (first to last changed pixel)
// into exactly the surface pixels that show it (all of them, each pixel its
// own source pixel), and nothing else: the poison everywhere else stays, the
// bars and the padding included. The rectangles it sends are the bands'
// surface pixels. Surfaces at 1x, 2.25x and 4.5x (the picture in 1920x1080
// and 3840x2160), at scales with no whole number and smaller than the
// picture; whole rows and spans at either edge and inside.
TEST(CopyChangedSpans, ChangedSpansLandInExactlyTheirSurfacePixels) {
    struct Size {
        int w, h;
    };
    struct Change {
        std::vector<int> rows;
        int first, end;   // the columns that change in each
    };
    const Size sizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}, {1001, 751}, {700, 1000}, {333, 250}};
    const Change changes[] = {{{0}, 0, W},          {{479}, 0, W},        {{1, 2, 3}, 0, W},
                              {{100, 103, 250, 251, 478}, 0, W},            {{7}, 0, 1},
                              {{8, 9}, 639, 640},    {{200, 230}, 100, 140}, {{33}, 3, 637}};
    const std::vector<uint32_t> before = Picture();
    constexpr uint32_t Poison = 0xdeadbeef;
    constexpr int Padding = 5;
    for (const Size& size : sizes)
        for (const Change& change : changes) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + ", rows from " +
                         std::to_string(change.rows.front()) + ", columns " + std::to_string(change.first) + " to " +
                         std::to_string(change.end));
            std::vector<uint32_t> now = before;
            std::vector<bool> changed(H, false);
            for (int y : change.rows) {
                changed[static_cast<size_t>(y)] = true;
                for (int x = change.first; x < change.end; ++x) now[static_cast<size_t>(y * W + x)] ^= 0x030303;
            }
            const int stride = size.w + Padding;
            std::vector<uint32_t> surface(static_cast<size_t>(stride) * static_cast<size_t>(size.h), Poison);
            SurfaceScaler scaler;
            ASSERT_TRUE(scaler.TakeSurface({surface.data(), size.w, size.h, stride * 4, Xrgb8888}));
            std::vector<uint32_t> shown = before;
            Box bands[16];
            const int count = plat::CopyChangedSpans(shown.data(), now.data(), bands, 16, &scaler);
            const Box p = plat::Letterbox(size.w, size.h);
            int wrongPixels = 0, poisoned = 0, written = 0;
            std::vector<std::pair<int, int>> pixelsWritten;
            for (int y = 0; y < size.h; ++y) {
                const bool inBox = y >= p.y && y < p.y + p.h;
                const int sy = inBox ? SourceOf(y - p.y, p.h, H) : -1;
                for (int x = 0; x < stride; ++x) {
                    const uint32_t got = surface[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)];
                    const int sx = SourceOf(x - p.x, p.w, W);
                    if (inBox && changed[static_cast<size_t>(sy)] && x >= p.x && x < p.x + p.w && sx >= change.first &&
                        sx < change.end) {
                        ++written;
                        pixelsWritten.push_back({x, y});
                        wrongPixels += got != now[static_cast<size_t>(sy * W + sx)];
                    } else {
                        poisoned += got != Poison;
                    }
                }
            }
            if (p.w >= W) {
                EXPECT_GT(written, 0);
            }
            EXPECT_EQ(wrongPixels, 0) << "pixels of the changed spans that are not their source pixel";
            EXPECT_EQ(poisoned, 0) << "pixels written outside the changed spans' surface pixels";
            // The rectangles: from the first surface pixel of a band's first
            // column and row to the last of its last; every pixel written is
            // in one.
            std::vector<Box> sent;
            for (int i = 0; i < count; ++i) {
                const Box t = scaler.Target(bands[i]);
                const Box& b = bands[i];
                Box want{0, 0, 0, 0};
                for (int axis = 0; axis < 2; ++axis) {
                    const int from = axis ? b.y : b.x, to = from + (axis ? b.h : b.w);
                    const int start = axis ? p.y : p.x, length = axis ? p.h : p.w, of = axis ? H : W;
                    int first = -1, last = -1;
                    for (int at = 0; at < length; ++at) {
                        const int source = SourceOf(at, length, of);
                        if (source < from || source >= to) continue;
                        if (first < 0) first = at;
                        last = at;
                    }
                    (axis ? want.y : want.x) = first < 0 ? 0 : start + first;
                    (axis ? want.h : want.w) = first < 0 ? 0 : last + 1 - first;
                }
                const std::string band = Describe({b});
                if (want.w == 0 || want.h == 0) {
                    EXPECT_TRUE(t.w == 0 || t.h == 0) << "band" << band << " shows in no pixel here";
                    continue;
                }
                EXPECT_EQ(Describe({t}), Describe({want})) << "band" << band;
                sent.push_back(t);
            }
            int unsent = 0;
            for (const auto& [x, y] : pixelsWritten)
                unsent += std::none_of(sent.begin(), sent.end(), [x = x, y = y](const Box& r) {
                    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                });
            EXPECT_EQ(unsent, 0) << "pixels written but in no rectangle sent";
        }
}

// Window surfaces of every packed layout the game may be given (X servers
// of depth 8, 15, 16, 24 and 30, and the byte orders SDL reports), each
// colour packed as worked out by hand: fewer bits keep the top ones, more
// repeat them; alpha bits are set. Checked pixel by pixel over a whole
// letterboxed write (bars on both sides, a scale of no whole number) and a
// present that changed two rows, on a picture of those colours only.
TEST(SurfaceScaler, EveryLayoutGetsEachColourPacked) {
    const uint32_t colours[] = {0x000000, 0xffffff, 0xff8040, 0x123456, 0x01fe7f};
    struct Case {
        const char* name;
        PixelLayout layout;
        uint32_t packed[5];   // colours[i] in the layout
    };
    const Case cases[] = {
        {"XRGB8888", {4, 0xff0000, 0xff00, 0xff, 0}, {0, 0xffffff, 0xff8040, 0x123456, 0x01fe7f}},
        {"ARGB8888", {4, 0xff0000, 0xff00, 0xff, 0xff000000},
         {0xff000000, 0xffffffff, 0xffff8040, 0xff123456, 0xff01fe7f}},
        {"XBGR8888", {4, 0xff, 0xff00, 0xff0000, 0}, {0, 0xffffff, 0x4080ff, 0x563412, 0x7ffe01}},
        {"ARGB2101010", {4, 0x3ff00000, 0xffc00, 0x3ff, 0xc0000000},
         {0xc0000000, 0xffffffff, 0xfff80901, 0xc4834159, 0xc04fedfd}},
        {"RGB24", {3, 0xff, 0xff00, 0xff0000, 0}, {0, 0xffffff, 0x4080ff, 0x563412, 0x7ffe01}},
        {"BGR24", {3, 0xff0000, 0xff00, 0xff, 0}, {0, 0xffffff, 0xff8040, 0x123456, 0x01fe7f}},
        {"RGB565", {2, 0xf800, 0x7e0, 0x1f, 0}, {0, 0xffff, 0xfc08, 0x11aa, 0x07ef}},
        {"RGB555", {2, 0x7c00, 0x3e0, 0x1f, 0}, {0, 0x7fff, 0x7e08, 0x08ca, 0x03ef}},
        {"RGB332", {1, 0xe0, 0x1c, 0x3, 0}, {0, 0xff, 0xf1, 0x05, 0x1d}},
    };
    const auto index = [](int x, int y) { return (x * 7 + y * 3) % 5; };
    std::vector<uint32_t> picture(W * H), changed(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            picture[static_cast<size_t>(y * W + x)] = colours[index(x, y)];
            changed[static_cast<size_t>(y * W + x)] = colours[index(x + 1, y)];
        }
    const int rows[] = {7, 300};
    constexpr int SW = 1000, SH = 700, Padding = 3;
    constexpr uint8_t Poison = 0xa5;
    const Box p = plat::Letterbox(SW, SH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bytes = c.layout.bytes, pitch = (SW + Padding) * bytes;
        std::vector<uint8_t> surface(static_cast<size_t>(pitch * SH), Poison);
        const auto at = [&](int x, int y) {
            uint32_t v = 0;
            std::memcpy(&v, &surface[static_cast<size_t>(y * pitch + x * bytes)], static_cast<size_t>(bytes));
            return v;
        };
        SurfaceScaler scaler;
        ASSERT_TRUE(scaler.TakeSurface({surface.data(), SW, SH, pitch, c.layout}));
        scaler.WriteWhole(picture.data());
        std::vector<uint32_t> shown = picture, now = picture;
        for (int y : rows)
            std::copy(changed.begin() + y * W, changed.begin() + (y + 1) * W, now.begin() + y * W);
        Box bands[16];
        plat::CopyChangedSpans(shown.data(), now.data(), bands, 16, &scaler);
        int wrong = 0, wrongPadding = 0;
        for (int y = 0; y < SH; ++y) {
            const int sy = SourceOf(y - p.y, p.h, H);
            const bool second = sy == rows[0] || sy == rows[1];
            for (int x = 0; x < SW; ++x) {
                const bool inBox = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
                const int sx = SourceOf(x - p.x, p.w, W);
                const uint32_t want = !inBox ? c.packed[0] : c.packed[index(second ? sx + 1 : sx, sy)];
                wrong += at(x, y) != want;
            }
            for (int b = SW * bytes; b < pitch; ++b) wrongPadding += surface[static_cast<size_t>(y * pitch + b)] != Poison;
        }
        EXPECT_EQ(wrong, 0) << "pixels not packed as their colour";
        EXPECT_EQ(wrongPadding, 0) << "padding bytes written";
    }
}

// Layouts the scaler cannot write are refused, so that the window takes the
// renderer instead: no bytes, more than four, a mask that is not one run of
// bits, masks that overlap, a mask past the pixel's bytes, no bits for a
// channel, and a surface of no size.
TEST(SurfaceScaler, LayoutsItCannotWriteAreRefused) {
    struct Case {
        const char* name;
        PixelLayout layout;
        int w, h;
    };
    const Case cases[] = {
        {"no bytes", {0, 0xe0, 0x1c, 0x3, 0}, 640, 480},
        {"five bytes", {5, 0xff0000, 0xff00, 0xff, 0}, 640, 480},
        {"red in two runs", {4, 0xf0f000, 0xf00, 0xff, 0}, 640, 480},
        {"green over red", {4, 0xff0000, 0x1ff00, 0xff, 0}, 640, 480},
        {"alpha over blue", {4, 0xff0000, 0xff00, 0xff, 0x80}, 640, 480},
        {"red past two bytes", {2, 0xff0000, 0xff00, 0xff, 0}, 640, 480},
        {"no green", {4, 0xff0000, 0, 0xff, 0}, 640, 480},
        {"wider than 16 bits", {4, 0x1ffff00, 0xf0, 0xf, 0}, 640, 480},
        {"no width", {4, 0xff0000, 0xff00, 0xff, 0}, 0, 480},
    };
    uint32_t pixel = 0;
    for (const Case& c : cases) {
        SurfaceScaler scaler;
        EXPECT_FALSE(scaler.TakeSurface({&pixel, c.w, c.h, 4 * 640, c.layout})) << c.name;
    }
    SurfaceScaler scaler;
    EXPECT_TRUE(scaler.TakeSurface({&pixel, 640, 480, 4 * 640, Xrgb8888})) << "the one it writes most";
}

}  // namespace
