// Quit check, timed waits, fades, the pulse and the large numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/video.h"
#include "shell/catalogue.h"
#include "shell/screen.h"
#include "tests/support/headless_game.h"

namespace {

// Calls of the log whose text starts with prefix.
std::vector<std::string> CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    // rfind from position 0 can only match at the very start, so this keeps, in log order, the
    // calls whose text begins with prefix.
    for (const std::string& call : headless::CallLog())
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    return found;
}

// Compares only the low 24 bits of each of the 640*480 pixels, so the top byte never decides, and
// returns false at the first pixel that differs from rgb.
bool AllPixels(const uint32_t* pixels, uint32_t rgb) {
    for (int i = 0; i < 640 * 480; ++i)
        if ((pixels[i] & 0xFFFFFF) != rgb) return false;
    return true;
}

// The headless platform started afresh for one case, without assets.
struct FreshPlatform {
    // Headless mode is switched on before StartLibrary so the library starts on the headless
    // platform; the destructor ends it, so a closed window or a held key from one case does not
    // carry into the next.
    FreshPlatform() {
        headless::Enable();
        StartLibrary();
    }
    ~FreshPlatform() { EndLibrary(); }
};

TEST(QuitCheck, WindowClosedOrEscHeld) {
    struct Case {
        bool closed, esc, quit, escRead;
    } cases[] = {
        {false, false, false, true},
        {false, true, true, true},
        {true, false, true, false},   // a closed window: Esc is not read
        {true, true, true, false},
    };
    for (const Case& c : cases) {
        FreshPlatform platform;
        if (c.closed) headless::CloseWindow();
        headless::SetKey(KEY_ESCAPE, c.esc);
        // Logging starts only after the window and key are set up, so the log holds just what
        // CheckQuit itself calls.
        headless::LogCalls(true);
        EXPECT_EQ(CheckQuit(), c.quit);
        // Esc's read is counted by its log text; with a closed window the count must be 0, so the
        // close is seen first and the key is never read.
        EXPECT_EQ(CallsStartingWith("IsKeyDown(1)").size(), c.escRead ? 1u : 0u);
    }
}

TEST(WaitPolling, PollsEveryTenMsUntilAQuit) {
    struct Case {
        int n, quitAtPoll;  // -1: no quit
        bool quit;
        int polls, elapsedMs;
    } cases[] = {
        {51, -1, false, 51, 510},
        {101, 0, true, 1, 0},
        {201, 7, true, 8, 70},
    };
    for (const Case& c : cases) {
        FreshPlatform platform;
        // The hook gets each poll's index from 0; Esc pressed at poll k is seen by that same poll,
        // giving k+1 polls and k waits of 10 ms: k=7 gives 8 polls and 70 ms, and no quit gives n
        // polls and 10*n ms, 51 and 510.
        headless::SetPollHook([&](int poll, int64_t) {
            if (poll == c.quitAtPoll) headless::SetKey(KEY_ESCAPE, true);
        });
        const int64_t start = headless::Now();
        EXPECT_EQ(WaitPolling(c.n), c.quit);
        EXPECT_EQ(headless::PollCount(), c.polls);
        EXPECT_EQ(headless::Now() - start, c.elapsedMs);
    }
}

class Fades : public HeadlessGameTest {
protected:
    // A white picture presented, then captured: the fades' picture.
    void CaptureWhite() {
        ClearDrawTarget();
        DrawRectangle(0, 0, 640, 480, AssetCatalogue.White, 1);
        PresentFrame();
        // The capture is taken after the present, and it is the picture DrawCapturePicture draws
        // in every fade step below.
        CaptureScreen();
        // Clearing again leaves the captured white as the only white the fades can show.
        ClearDrawTarget();
    }
    void Record() {
        frames.clear();
        headless::SetPresentHook([this](int) {
            const std::vector<uint32_t>& f = headless::LastPresented();
            // One letter per present, so the string's length is the number of fade steps and its
            // ends are the first and last frames.
            frames.push_back(AllPixels(f.data(), 0) ? 'B' : AllPixels(f.data(), 0xFFFFFF) ? 'W' : '?');
        });
    }
    std::string frames;  // one letter per present: Black, White, other
};

TEST_F(Fades, EighteenStepsFromBlackToFullAndBack) {
    struct Case {
        int (*fade)(FadePicture, int);
        int waitMs;
        int firstLevel, lastLevel;
        char firstFrame, lastFrame;
    } cases[] = {
        {FadeIn, 10, 0, 255, 'B', 'W'},
        {FadeIn, 30, 0, 255, 'B', 'W'},
        {FadeOut, 10, 255, 0, 'W', 'B'},
    };
    for (const Case& c : cases) {
        CaptureWhite();
        Record();
        headless::LogCalls(true);
        headless::ClearCallLog();
        const int64_t start = headless::Now();
        EXPECT_EQ(c.fade(DrawCapturePicture, c.waitMs), 0);
        headless::LogCalls(false);

        ASSERT_EQ(frames.size(), 18u);
        EXPECT_EQ(frames.front(), c.firstFrame);
        EXPECT_EQ(frames.back(), c.lastFrame);
        // The elapsed time is one wait per step, the last step's included: 18 * 30 = 540 ms in the
        // second case.
        EXPECT_EQ(headless::Now() - start, 18 * c.waitMs);
        const std::vector<std::string> levels = CallsStartingWith("SetBrightness(");
        ASSERT_EQ(levels.size(), 18u);
        for (int i = 0; i < 18; ++i) {
            // Levels move 15 per step over 18 steps, so FadeIn runs 0, 15, ... 17*15 = 255 and
            // FadeOut runs 255 down to 0, each step reaching the exact end value.
            const int level = c.firstLevel + (c.lastLevel > c.firstLevel ? 15 : -15) * i;
            EXPECT_EQ(levels[i], "SetBrightness(" + std::to_string(level) + "," +
                                     std::to_string(level) + "," + std::to_string(level) + ")");
        }
        // Clear, brightness, picture, present, quit check, wait: per step.
        EXPECT_EQ(CallsStartingWith("ClearDrawTarget(").size(), 18u);
        // One full-screen draw of the captured picture per step, at the origin with the last
        // argument 0.
        EXPECT_EQ(CallsStartingWith("DrawImageAt(0,0,h" + std::to_string(AssetCatalogue.CaptureImage) + ",0)").size(), 18u);
        EXPECT_EQ(CallsStartingWith("PumpMessages(").size(), 18u);
        EXPECT_EQ(CallsStartingWith("Sleep(" + std::to_string(c.waitMs) + ")").size(), 18u);
    }
}

struct QuitCase {
    int (*fade)(FadePicture, int);
    bool close;  // else Esc
    int atPresent;
};
// Lets gtest print a case as, for example, "out Esc at 17" instead of raw bytes.
void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << (c.fade == FadeIn ? "in" : "out") << (c.close ? " close" : " Esc") << " at " << c.atPresent;
}

class FadeQuit : public Fades, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(FadeQuit, EndsTheFadeBeforeItsWait) {
    const QuitCase& c = GetParam();
    CaptureWhite();
    int presents = 0;
    headless::SetPresentHook([&](int) {
        // presents is compared before it is incremented, so the quit comes on present number
        // atPresent+1 and presents ends at atPresent+1 when the fade stops there.
        if (presents++ == c.atPresent) c.close ? headless::CloseWindow() : headless::SetKey(KEY_ESCAPE, true);
    });
    const int64_t start = headless::Now();
    EXPECT_EQ(c.fade(DrawCapturePicture, 10), -1);
    EXPECT_EQ(presents, c.atPresent + 1);
    // atPresent waits of 10 ms have passed: the step that sees the quit returns -1 before its own
    // wait, so even a quit at FadeOut's 18th present costs 170 ms, not 180.
    EXPECT_EQ(headless::Now() - start, 10 * c.atPresent);
}

INSTANTIATE_TEST_SUITE_P(Cases, FadeQuit,
                         ::testing::Values(QuitCase{FadeIn, false, 0}, QuitCase{FadeIn, true, 4},
                                           QuitCase{FadeOut, false, 17}, QuitCase{FadeOut, true, 9}));

TEST(Pulse, LevelsFromTheStartValues) {
    PulseLevel = 255;
    PulseStep = 5;
    std::vector<int> levels;
    for (int i = 0; i < 47; ++i) {
        AdvancePulse();
        levels.push_back(PulseLevel);
    }
    // From 255 with step 5 the first pass rises to 260, the top; the level then falls 5 per pass
    // to 145 at index 23 (260 - 23*5), climbs back to 255 at index 45 and 260 at index 46.
    const std::vector<int> start = {260, 255, 250, 245};
    EXPECT_EQ(std::vector<int>(levels.begin(), levels.begin() + 4), start);
    EXPECT_EQ(levels[23], 145);  // the bottom, 23 passes down from 260
    EXPECT_EQ(levels[24], 150);
    EXPECT_EQ(levels[45], 255);
    EXPECT_EQ(levels[46], 260);  // one period is 46 passes
    for (int level : levels) {
        EXPECT_GE(level, 145);
        EXPECT_LE(level, 260);
    }
}

using LargeNumbers = HeadlessGameTest;

TEST_F(LargeNumbers, DigitsTilesAndStyles) {
    // Style 0 uses tile index d and style 1 uses d+10 for digit d; only the lowest n digits show
    // (12345 as 2345); negatives draw as zeros; styles other than 0 and 1 draw nothing.
    struct Case {
        int value, n, style;
        std::vector<int> tiles;  // BigDigitTiles indexes, left to right
    } cases[] = {
        {7, 3, 0, {0, 0, 7}},
        {120, 4, 0, {0, 1, 2, 0}},
        {9999, 4, 1, {19, 19, 19, 19}},
        {305, 3, 1, {13, 10, 15}},
        {12345, 4, 0, {2, 3, 4, 5}},
        {2147483647, 3, 0, {6, 4, 7}},
        {0, 4, 1, {10, 10, 10, 10}},
        {-5, 3, 0, {0, 0, 0}},
        {-2147483647 - 1, 4, 1, {10, 10, 10, 10}},
        {123, 3, 2, {}},
        {123, 3, -1, {}},
    };
    for (const Case& c : cases) {
        headless::LogCalls(true);
        headless::ClearCallLog();
        DrawNumber(c.value, 100, 50, c.n, c.style);
        headless::LogCalls(false);
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.tiles.size(); ++i)
            expected.push_back("DrawImageAt(" + std::to_string(100 + 30 * i) + ",50,h" +
                               std::to_string(AssetCatalogue.BigDigitTiles[c.tiles[i]]) + ",1)");
        EXPECT_EQ(headless::CallLog(), expected) << "value " << c.value << " style " << c.style;
    }
}

}  // namespace
