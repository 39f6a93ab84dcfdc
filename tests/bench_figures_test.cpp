// What scripts/bench's measuring tool (bench/game_bench.cpp) makes of its
// readings: statistics, /proc text, Google Benchmark rows and the game's
// screens told apart by their pixels.
#include <gtest/gtest.h>

#include "bench/figures.h"

using namespace figures;

TEST(BenchFigures, SpreadOf) {
    const struct {
        std::vector<double> values;
        Spread want;
    } cases[] = {
        {{}, {0, 0, 0}},
        {{7}, {7, 7, 7}},
        {{3, 1, 2}, {1, 2, 3}},
        {{4, 1, 3, 2}, {1, 2.5, 4}},
    };
    for (const auto& c : cases) {
        const Spread s = SpreadOf(c.values);
        EXPECT_EQ(s.min, c.want.min);
        EXPECT_EQ(s.median, c.want.median);
        EXPECT_EQ(s.max, c.want.max);
    }
}

TEST(BenchFigures, CpuTicksAfterTheCommandName) {
    const struct {
        const char* stat;
        long long want;
    } cases[] = {
        {"42 (treatfever) S 1 1 1 0 -1 4194304 10 0 0 0 100 23 0 0 20 0 2 0", 123},
        {"42 (a) b) c) S 1 1 1 0 -1 4194304 10 0 0 0 7 5 0 0 20 0 2 0", 12},
        {"42 (treatfever) S 1 1 1", -1},
        {"no name here", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(CpuTicks(c.stat), c.want) << c.stat;
}

TEST(BenchFigures, StatusField) {
    const std::string status = "Name:\ttreatfever\nVmPeak:\t  40000 kB\nVmHWM:\t   29900 kB\nThreads:\t2\n";
    EXPECT_EQ(StatusField(status, "VmHWM:"), 29900);
    EXPECT_EQ(StatusField(status, "Threads:"), 2);
    EXPECT_EQ(StatusField(status, "VmRSS:"), -1);
}

TEST(BenchFigures, BenchRows) {
    auto row = ParseBenchRow(
        "BM_PresentWindow/real_time        62.0 us         60.1 us        11234 present_ms=0.0580687 "
        "share_of_17ms=3.41581m");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, "BM_PresentWindow/real_time");
    EXPECT_EQ(row->time, 62.0);
    EXPECT_EQ(row->unit, "us");
    ASSERT_EQ(row->counters.size(), 2u);
    EXPECT_EQ(row->counters[0].first, "present_ms");
    EXPECT_DOUBLE_EQ(row->counters[0].second, 0.0580687);
    EXPECT_DOUBLE_EQ(row->counters[1].second, 0.00341581);

    row = ParseBenchRow("BM_WholeGameMemory/iterations:1   618 ms   615 ms   1 presents=2.622k peak_rss_MiB=25.88");
    ASSERT_TRUE(row);
    EXPECT_DOUBLE_EQ(row->counters[0].second, 2622);
    EXPECT_DOUBLE_EQ(row->counters[1].second, 25.88);

    for (const char* other : {"Benchmark                 Time             CPU   Iterations",
                              "---------------------------------------------------",
                              "BM_PresentWindow/real_time   ERROR OCCURRED: 'no DISPLAY'",
                              "BM_PlayFrameWork/real_time  563 us  560 us  1000 frame_ms=fast"})
        EXPECT_FALSE(ParseBenchRow(other)) << other;
}

namespace {

Picture Filled(int w, int h, uint32_t colour) { return {w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), colour)}; }

void Put(Picture& shot, int x, int y, const Picture& img, Crop crop) {
    for (int j = 0; j < crop.h; ++j)
        for (int i = 0; i < crop.w; ++i)
            shot.rgb[static_cast<size_t>((y + j) * shot.w + x + i)] = img.At(crop.x + i, crop.y + j);
}

}  // namespace

TEST(BenchFigures, KeyedMatch) {
    // Black is the colour key: what shows under it does not count.
    const Picture img{2, 1, {0x000000, 0x80a0c0}};
    const struct {
        uint32_t under, over;
        bool want;
    } cases[] = {
        {0x123456, 0x80a0c0, true},
        {0xffffff, 0x86a0c0, true},   // 6 levels off
        {0x000000, 0x87a0c0, false},  // 7 levels off in red
        {0x000000, 0x80a0b9, false},  // 7 levels off in blue
        {0x000000, 0x000000, false},
    };
    for (const auto& c : cases) {
        Picture shot = Filled(4, 3, 0);
        shot.rgb[1 * 4 + 2] = c.under;
        shot.rgb[1 * 4 + 3] = c.over;
        EXPECT_EQ(KeyedMatch(shot, 2, 1, img, {0, 0, 2, 1}), c.want) << std::hex << c.over;
    }
    const Picture shot = Filled(4, 3, 0x80a0c0);
    EXPECT_FALSE(KeyedMatch(shot, 0, 0, img, {0, 0, 1, 1})) << "nothing but the key";
    EXPECT_FALSE(KeyedMatch(shot, 3, 0, img, {0, 0, 2, 1})) << "past the shot's edge";
    EXPECT_FALSE(KeyedMatch(shot, 0, 0, img, {1, 0, 2, 1})) << "past the picture's edge";
}

TEST(BenchFigures, MenuAndPlayScreens) {
    ScreenPictures p{Filled(300, 80, 0x00ff00), Filled(40, 30, 0xffffff), Filled(64, 32, 0)};
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x) p.hudLife.rgb[static_cast<size_t>(y * 64 + x)] = 0xff0000;  // a full slot

    const Picture black = Filled(640, 480, 0);
    Picture menu = black;
    Put(menu, 20, 45, p.title, {0, 20, 300, 60});
    Picture ready = black;  // the score label without the lives
    Put(ready, 10, 7, p.hudScore, {0, 0, 40, 30});
    Picture play = ready;
    for (int slot = 0; slot < 3; ++slot) Put(play, 365 + 42 * slot, 7, p.hudLife, {32, 0, 32, 32});

    const struct {
        const char* name;
        const Picture& shot;
        bool menu, play;
        int lives;
    } cases[] = {
        {"black", black, false, false, 0},
        {"menu", menu, true, false, 0},
        {"ready", ready, false, false, 0},
        {"play", play, false, true, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsMenu(p, c.shot), c.menu) << c.name;
        EXPECT_EQ(IsPlay(p, c.shot), c.play) << c.name;
        EXPECT_EQ(LivesShown(p, c.shot), c.lives) << c.name;
    }
}

namespace {

// Every pixel its own colour, none black.
Picture Frame() {
    Picture f = Filled(640, 480, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) f.rgb[static_cast<size_t>(y * 640 + x)] = 0x800000u | static_cast<uint32_t>(y << 10 | x);
    return f;
}

// The frame as full screen shows it in w x h: the box given, each pixel the
// frame pixel under its centre, black around.
Picture Letterboxed(const Picture& frame, int w, int h, Crop box) {
    Picture shot = Filled(w, h, 0);
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
            shot.rgb[static_cast<size_t>(y * w + x)] =
                frame.At(static_cast<int>((x - box.x + 0.5) * 640 / box.w), static_cast<int>((y - box.y + 0.5) * 480 / box.h));
    return shot;
}

}  // namespace

// The frame back from a full-screen shot: at 1x, 2x, 2.25x with bars left
// and right, bars above and below, 6x; none from a shot with a lit bar
// pixel, the picture a pixel off its place, a pixel that is not the one it
// covers, the corner of a larger picture in a 640x480 window on the screen
// (what a full-screen window shows where nothing sizes it), or a screen
// smaller than the frame.
TEST(BenchFigures, Unletterbox) {
    const Picture frame = Frame();
    struct Case {
        const char* name;
        Picture shot;
        bool found;
    };
    std::vector<Case> cases = {
        {"1x", Letterboxed(frame, 640, 480, {0, 0, 640, 480}), true},
        {"2x", Letterboxed(frame, 1280, 960, {0, 0, 1280, 960}), true},
        {"1920x1080", Letterboxed(frame, 1920, 1080, {240, 0, 1440, 1080}), true},
        {"1280x1024", Letterboxed(frame, 1280, 1024, {0, 32, 1280, 960}), true},
        {"3840x2160", Letterboxed(frame, 3840, 2160, {480, 0, 2880, 2160}), true},
        {"smaller", Letterboxed(frame, 320, 240, {0, 0, 320, 240}), false},
    };
    Picture lit = Letterboxed(frame, 1920, 1080, {240, 0, 1440, 1080});
    lit.rgb[1080 * 1920 - 1] = 0x010000;
    cases.push_back({"a bar pixel lit", lit, false});
    cases.push_back({"a pixel to the right", Letterboxed(frame, 1920, 1080, {241, 0, 1440, 1080}), false});
    cases.push_back({"a pixel down", Letterboxed(frame, 1280, 1024, {0, 33, 1280, 960}), false});
    Picture other = Letterboxed(frame, 1920, 1080, {240, 0, 1440, 1080});
    other.rgb[500 * 1920 + 700] ^= 0x10;
    cases.push_back({"a pixel not its frame pixel", other, false});
    const Picture large = Letterboxed(frame, 1920, 1080, {240, 0, 1440, 1080});
    Picture corner = Filled(1920, 1080, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) corner.rgb[static_cast<size_t>((300 + y) * 1920 + 640 + x)] = large.At(x, y);
    cases.push_back({"a fragment in a 640x480 window", corner, false});
    for (const Case& c : cases) {
        const std::optional<Picture> got = Unletterbox(c.shot);
        EXPECT_EQ(got.has_value(), c.found) << c.name;
        if (got && c.found) {
            EXPECT_TRUE(got->rgb == frame.rgb) << c.name << ": not the frame";
        }
    }
}
