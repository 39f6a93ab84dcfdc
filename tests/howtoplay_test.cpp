// The how-to-play pages run headless: scripted arrows and Z over virtual
// time, the slides' frames, the page shown on each pass and the sounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/input.h"
#include "platform/video.h"
#include "shell/catalogue.h"
#include "shell/pages.h"
#include "tests/support/headless_game.h"
#include "tests/support/named_calls.h"
#include "tests/support/scripted_input.h"

namespace {

constexpr int kFadeFrames = 18;
constexpr int64_t kFirstPassMs = 510;  // two fades of 18 x 10 ms, then 150 ms

class HowToPlayTest : public HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        FillMissingImages();  // stand-ins for any picture that failed to load
    }

    int32_t Run() {
        // The menu as the menu last presented it.
        SetBrightness(255, 255, 255);
        DrawImageAt(0, 0, AssetCatalogue.MenuBackImage, 0);
        PresentFrame();
        menuHash = headless::HashPixels(headless::LastPresented().data());
        headless::ClearSoundLog();
        script.Start();
        recorder.Start();
        int32_t result = RunHowToPlay();
        returnMs = script.Elapsed();
        return result;
    }

    // Page 1's x in every slide frame (a frame drawing both page pictures,
    // and nothing else); page 2 must sit 640 to its right.
    std::vector<int> SlideOffsets() const {
        std::vector<int> xs;
        for (const PresentedFrame& f : recorder.Frames) {
            if (f.Draws.size() != 2) continue;
            int x1 = 0, x2 = 0;
            if (!Parse(f.Draws[0], AssetCatalogue.HowToPlay1Image, &x1) ||
                !Parse(f.Draws[1], AssetCatalogue.HowToPlay2Image, &x2))
                continue;
            EXPECT_EQ(x2, x1 + 640);
            xs.push_back(x1);
        }
        return xs;
    }

    // "DrawImageAt(x,0,h<image>,0)" -> x.
    static bool Parse(const std::string& call, int image, int* x) {
        int y = 0, h = 0, key = 0;
        if (std::sscanf(call.c_str(), "DrawImageAt(%d,%d,h%d,%d)", x, &y, &h, &key) != 4) return false;
        return y == 0 && h == image && key == 0;
    }

    // The page shown by a page pass or a fade-in step: 0, 1, or -1 for neither.
    static int PageOf(const PresentedFrame& f) {
        if (f.Draws.size() < 6) return -1;
        if (f.Draws[f.Draws.size() - 6] == DrawCall(0, 0, AssetCatalogue.HowToPlay1Image, 0) &&
            f.Draws[f.Draws.size() - 5] == DrawCall(10, 5, AssetCatalogue.PageTitle2Tiles[0], 1) &&
            f.Draws.back() == DrawCall(215, 440, AssetCatalogue.MenuHelpTiles[2], 1))
            return 0;
        if (f.Draws[f.Draws.size() - 6] == DrawCall(0, 0, AssetCatalogue.HowToPlay2Image, 0) &&
            f.Draws[f.Draws.size() - 5] == DrawCall(10, 5, AssetCatalogue.PageTitle2Tiles[1], 1) &&
            f.Draws.back() == DrawCall(215, 440, AssetCatalogue.MenuHelpTiles[2], 1))
            return 1;
        return -1;
    }

    InputScript script;
    FrameRecorder recorder;
    uint64_t menuHash = 0;
    int64_t returnMs = -1;
};

std::vector<int> Forward() {
    std::vector<int> xs;
    for (int x = 0; x >= -630; x -= 15) xs.push_back(x);
    xs.push_back(-640);
    return xs;
}
std::vector<int> Backward() {
    std::vector<int> xs;
    for (int x = 0; x <= 630; x += 15) xs.push_back(x - 640);
    return xs;
}
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(HowToPlayTest, FadesMenuOutAndPageOneInAndLeavesOnAZHeldFromTheMenu) {
    script.Holds = {{KEY_Z, 0, 0, kForever}};
    ASSERT_EQ(Run(), 0);
    const auto& frames = recorder.Frames;
    ASSERT_EQ(frames.size(), 3u * kFadeFrames + 1);  // one page pass between the fades
    EXPECT_EQ(frames[0].Hash, menuHash);
    EXPECT_EQ(frames[kFadeFrames - 1].Hash, HashBlack());
    EXPECT_EQ(frames[kFadeFrames].Hash, HashBlack());
    for (int i = kFadeFrames; i < 2 * kFadeFrames; ++i) EXPECT_EQ(PageOf(frames[i]), 0) << i;
    const PresentedFrame& pass = frames[2 * kFadeFrames];
    EXPECT_EQ(pass.TimeMs, kFirstPassMs);
    EXPECT_EQ(frames[2 * kFadeFrames - 1].TimeMs + 10 + 150, kFirstPassMs);
    EXPECT_EQ(PageOf(pass), 0);
    EXPECT_EQ(pass.Hash, frames[2 * kFadeFrames - 1].Hash);  // the fade-in ends on the whole page
    EXPECT_EQ(frames[2 * kFadeFrames + 1].Hash, pass.Hash);  // leaving fades out what was shown
    EXPECT_EQ(frames.back().Hash, HashBlack());
    EXPECT_EQ(script.EffectTimes(SE_PICO3), std::vector<int64_t>{kFirstPassMs});
    EXPECT_TRUE(script.EffectTimes(SE_GET_BOMB).empty());
    EXPECT_EQ(returnMs, kFirstPassMs + kFadeFrames * 10);
}

TEST_F(HowToPlayTest, ForwardSlideEndsOnPageTwoAndBackwardSlideStopsTenShort) {
    script.Holds = {{KEY_RIGHT, 0, kFirstPassMs, kFirstPassMs + 5},
                    {KEY_LEFT, 0, 1200, 1205},
                    {KEY_Z, 0, 2000, kForever}};
    recorder.KeepPixels = [](const PresentedFrame& f) { return f.Draws.size() == 2; };
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(SlideOffsets(), Join(Forward(), Backward()));
    EXPECT_EQ(script.EffectTimes(SE_GET_BOMB), (std::vector<int64_t>{kFirstPassMs, 1200}));

    const auto& frames = recorder.Frames;
    int forwardLast = -1, backwardLast = -1;
    for (int i = 0; i + 1 < static_cast<int>(frames.size()); ++i)
        if (frames[i].Draws.size() == 2 && frames[i + 1].Draws.size() != 2)
            (forwardLast < 0 ? forwardLast : backwardLast) = i;
    ASSERT_GE(backwardLast, 0);

    // Forward: page 2 exactly at (0, 0), then page 2's passes.
    EXPECT_EQ(frames[forwardLast].Hash, HashImage(AssetCatalogue.HowToPlay2Image));
    EXPECT_EQ(frames[forwardLast].TimeMs, kFirstPassMs + 43 * 10);
    EXPECT_EQ(PageOf(frames[forwardLast + 1]), 1);

    // Backward: page 1 at x = -10 and a 10-pixel strip of page 2; the next
    // pass jumps to page 1 at (0, 0).
    const std::vector<uint32_t>& last = frames[backwardLast].Pixels;
    ASSERT_EQ(last.size(), 640u * 480u);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint32_t want = x < 630
                ? headless::ImagePixel(AssetCatalogue.HowToPlay1Image, x + 10, y)
                : headless::ImagePixel(AssetCatalogue.HowToPlay2Image, x - 630, y);
            ASSERT_EQ(last[y * 640 + x] & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
        }
    EXPECT_EQ(PageOf(frames[backwardLast + 1]), 0);
    EXPECT_EQ(frames[backwardLast + 1].Hash, frames[2 * kFadeFrames - 1].Hash);
    EXPECT_EQ(HowToPlayPage, 0);
}

// Arrow keys and Z on the page loop, held from the first pass: which slides
// run, where the page is when Z leaves, and when.
TEST_F(HowToPlayTest, ArrowKeysTurnOnlyTheWayThePageAllows) {
    struct Case { const char* name; std::vector<Hold> holds; std::vector<int> slides; size_t turns; int page; int64_t leaveMs; };
    const int64_t t = kFirstPassMs;
    const Case cases[] = {
        {"right held on page 1 turns once; held on page 2 it does nothing",
         {{KEY_RIGHT, 0, t, 1500}}, Forward(), 1, 1, 1500},
        {"pad right turns", {{0, PAD_RIGHT, t, t + 5}}, Forward(), 1, 1, 1500},
        {"left on page 1 does nothing", {{KEY_LEFT, 0, t, 1500}}, {}, 0, 0, 1500},
        // Left still held when the forward slide ends (its last frame is at 940).
        {"right and left together: there and back in one pass",
         {{KEY_RIGHT, 0, t, t + 5}, {KEY_LEFT, 0, t, 945}}, Join(Forward(), Backward()), 2, 0, 1500},
        {"pad left turns back from page 2",
         {{KEY_RIGHT, 0, t, t + 5}, {0, PAD_LEFT, 1000, 1005}}, Join(Forward(), Backward()), 2, 0, 1500},
        {"Z before an arrow", {{KEY_RIGHT, 0, t, kForever}, {KEY_Z, 0, t, kForever}}, {}, 0, 0, t},
        {"pad button 1 leaves", {{KEY_RIGHT, 0, t, kForever}, {0, PAD_BUTTON1, t, kForever}}, {}, 0, 0, t},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.Holds = c.holds;
        script.Holds.push_back({KEY_Z, 0, 1500, kForever});
        ASSERT_EQ(Run(), 0);
        EXPECT_EQ(SlideOffsets(), c.slides);
        EXPECT_EQ(HowToPlayPage, c.page);
        EXPECT_EQ(script.EffectTimes(SE_GET_BOMB).size(), c.turns);
        EXPECT_EQ(script.EffectTimes(SE_PICO3), std::vector<int64_t>{c.leaveMs});
        // The last page pass before leaving shows the page Z left from.
        const auto& frames = recorder.Frames;
        ASSERT_GT(frames.size(), static_cast<size_t>(kFadeFrames));
        EXPECT_EQ(PageOf(frames[frames.size() - kFadeFrames - 1]), c.page);
    }
}

TEST_F(HowToPlayTest, EveryVisitBeginsOnPageOne) {
    script.Holds = {{KEY_RIGHT, 0, kFirstPassMs, kFirstPassMs + 5}, {KEY_Z, 0, 1200, kForever}};
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(HowToPlayPage, 1);

    script.Holds = {{KEY_Z, 0, 0, kForever}};
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(HowToPlayPage, 0);
    ASSERT_EQ(recorder.Frames.size(), 3u * kFadeFrames + 1);
    EXPECT_EQ(PageOf(recorder.Frames[2 * kFadeFrames - 1]), 0);
    EXPECT_EQ(PageOf(recorder.Frames[2 * kFadeFrames]), 0);
}

// A quit returns -1 at once: the last frame is the one just before the quit
// check that saw it, and nothing is waited for after it.
TEST_F(HowToPlayTest, QuitAnywhereReturnsAtOnce) {
    struct Case { const char* name; std::vector<Hold> holds; int64_t escMs; int64_t closeMs; int slideFrames; size_t leaveSounds; };
    const int64_t t = kFirstPassMs;
    const Case cases[] = {
        {"Esc in the menu's fade-out", {}, 50, -1, 0, 0},
        {"window closed in page 1's fade-in", {}, -1, 250, 0, 0},
        {"Esc in the page loop", {}, 700, -1, 0, 0},
        {"Esc during the forward slide", {{KEY_RIGHT, 0, t, t + 5}}, 600, -1, 10, 0},
        {"window closed during the backward slide",
         {{KEY_RIGHT, 0, t, t + 5}, {KEY_LEFT, 0, 1200, 1205}}, -1, 1300, 44 + 11, 0},
        {"Esc in the leaving fade-out", {{KEY_Z, 0, 700, kForever}}, 750, -1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.Holds = c.holds;
        if (c.escMs >= 0) script.Holds.push_back({KEY_ESCAPE, 0, c.escMs, kForever});
        script.CloseAtMs = c.closeMs;
        const int64_t quitMs = c.escMs >= 0 ? c.escMs : c.closeMs;
        EXPECT_EQ(Run(), -1);
        EXPECT_EQ(returnMs, quitMs);
        ASSERT_FALSE(recorder.Frames.empty());
        EXPECT_EQ(recorder.Frames.back().TimeMs, quitMs);
        EXPECT_EQ(static_cast<int>(SlideOffsets().size()), c.slideFrames);
        EXPECT_EQ(script.EffectTimes(SE_PICO3).size(), c.leaveSounds);
        // A closed window stays closed: the next case gets a new platform.
        TearDown();
        SetUp();
    }
}

}  // namespace
