// The score page run headless: scripted keys over virtual time, the frames it
// presents, the sounds it plays and the high-score file it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/headless.h"
#include "platform/input.h"
#include "platform/video.h"
#include "shell/catalogue.h"
#include "shell/highscores.h"
#include "shell/pages.h"
#include "tests/support/headless_game.h"
#include "tests/support/named_calls.h"
#include "tests/support/scripted_input.h"

namespace {

// Two fades of 18 steps of 10 ms, then 150 ms: the loop's first pass.
constexpr int64_t kFirstPassMs = 510;
constexpr int kFadeFrames = 18;
const char kSavedFile[] = "[score]\r\n1st=120\r\n2nd=45\r\n3rd=0";
const char kZeroedFile[] = "[score]\r\n1st=0\r\n2nd=0\r\n3rd=0";

class ScorePageTest : public HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        FillMissingImages();  // stand-ins for any picture that failed to load
        HighScores = {{120, 45, 0}, 0};
        folder->Write("data/score.psf", kSavedFile);
        // The page as the fade-in ends, and any frame with the reset window.
        recorder.KeepPixels = [](const PresentedFrame& f) {
            return f.TimeMs == 350 || std::find(f.Draws.begin(), f.Draws.end(),
                             DrawCall(160, 140, AssetCatalogue.ResetWindowImage, 1)) != f.Draws.end();
        };
    }

    int32_t Run() {
        // The menu as the menu last presented it.
        SetBrightness(255, 255, 255);
        DrawImageAt(0, 0, AssetCatalogue.MenuBackImage, 0);
        DrawImageAt(20, 25, AssetCatalogue.TitleImage, 1);
        PresentFrame();
        menuHash = headless::HashPixels(headless::LastPresented().data());
        headless::ClearSoundLog();
        script.Start();
        recorder.Start();
        int32_t result = RunScorePage();
        returnMs = script.Elapsed();
        return result;
    }

    // The page as composed before the loop: the fade-in's last frame.
    uint64_t PageHash() const { return recorder.Frames.at(2 * kFadeFrames - 1).Hash; }

    const PresentedFrame* FrameAt(int64_t timeMs) const {
        for (const PresentedFrame& f : recorder.Frames)
            if (f.TimeMs == timeMs) return &f;
        return nullptr;
    }

    void ExpectTable(int first, int second, int third) const {
        EXPECT_EQ(HighScores.Score[0], first);
        EXPECT_EQ(HighScores.Score[1], second);
        EXPECT_EQ(HighScores.Score[2], third);
    }

    InputScript script;
    FrameRecorder recorder;
    uint64_t menuHash = 0;
    int64_t returnMs = -1;
};

// The four digit draws of DrawNumber(value, 290, y, 4, 0) for the shown text.
std::vector<std::string> DigitDraws(const char* digits, int y) {
    std::vector<std::string> draws;
    for (int i = 0; i < 4; ++i)
        draws.push_back(DrawCall(290 + 30 * i, y, AssetCatalogue.BigDigitTiles[digits[i] - '0'], 1));
    return draws;
}

bool HasRun(const std::vector<std::string>& calls, const std::vector<std::string>& run) {
    return std::search(calls.begin(), calls.end(), run.begin(), run.end()) != calls.end();
}

TEST_F(ScorePageTest, ShowsEachPlaceWithFourDigitsBesideItsLabel) {
    script.Holds = {{KEY_Z, 0, 600, kForever}};
    ASSERT_EQ(Run(), 0);
    // The composition lands in the first fade-in frame's calls.
    const std::vector<std::string>& composed = recorder.Frames.at(kFadeFrames).Draws;
    struct Row { int place; const char* digits; int y; };
    for (const Row& row : {Row{0, "0120", 170}, Row{1, "0045", 240}, Row{2, "0000", 310}}) {
        SCOPED_TRACE(row.digits);
        std::vector<std::string> run = {DrawCall(165, row.y, AssetCatalogue.RankLabelTiles[row.place], 1)};
        EXPECT_TRUE(HasRun(composed, run));
        EXPECT_TRUE(HasRun(composed, DigitDraws(row.digits, row.y)));
        EXPECT_TRUE(HasRun(composed, {DrawCall(430, row.y, AssetCatalogue.UnitTiles[0], 1)}));
    }
    EXPECT_NE(PageHash(), menuHash);
}

// Ways of leaving from the loop: the page fades out what it composed.
TEST_F(ScorePageTest, LeavingKeysFadeThePageOutOnTheirPass) {
    struct Case { const char* name; std::vector<Hold> holds; int64_t leaveMs; };
    const Case cases[] = {
        {"Z", {{KEY_Z, 0, 600, kForever}}, 600},
        {"pad button 1", {{0, PAD_BUTTON1, 600, kForever}}, 600},
        {"Z and R together", {{KEY_Z, 0, 600, kForever}, {KEY_R, 0, 600, kForever}}, 600},
        {"Z held from the menu's choice", {{KEY_Z, 0, 0, kForever}}, kFirstPassMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.Holds = c.holds;
        ASSERT_EQ(Run(), 0);
        const auto& frames = recorder.Frames;
        ASSERT_EQ(frames.size(), 3u * kFadeFrames);  // no confirmation window
        EXPECT_EQ(frames[0].Hash, menuHash);
        EXPECT_EQ(frames[kFadeFrames - 1].Hash, HashBlack());
        EXPECT_EQ(frames[kFadeFrames].Hash, HashBlack());
        EXPECT_EQ(frames[2 * kFadeFrames].Hash, PageHash());
        EXPECT_EQ(frames[2 * kFadeFrames].TimeMs, c.leaveMs);
        EXPECT_EQ(frames.back().Hash, HashBlack());
        EXPECT_EQ(script.EffectTimes(SE_PICO3), std::vector<int64_t>{c.leaveMs});
        EXPECT_TRUE(script.EffectTimes(SE_BOMB).empty());
        EXPECT_EQ(returnMs, c.leaveMs + kFadeFrames * 10);
        ExpectTable(120, 45, 0);
    }
}

TEST_F(ScorePageTest, ResetWindowThenNoBringsThePageBackUnchanged) {
    script.Holds = {{KEY_R, 0, 600, 605}, {KEY_N, 0, 700, 1400}, {KEY_Z, 0, 1400, kForever}};
    ASSERT_EQ(Run(), 0);

    const PresentedFrame* window = FrameAt(600);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->Pixels.empty());
    EXPECT_NE(window->Hash, PageHash());
    // The window at full brightness, the page around it dimmed to 150/255.
    const PresentedFrame& shown = recorder.Frames.at(2 * kFadeFrames - 1);
    ASSERT_FALSE(shown.Pixels.empty());
    int w = 0, h = 0;
    ASSERT_TRUE(headless::ImageInfo(AssetCatalogue.ResetWindowImage, &w, &h));
    int windowPixels = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint32_t got = window->Pixels[y * 640 + x] & 0xFFFFFF;
            const bool inWindow = x >= 160 && x < 160 + w && y >= 140 && y < 140 + h;
            const uint32_t key = inWindow ? headless::ImagePixel(AssetCatalogue.ResetWindowImage, x - 160, y - 140) & 0xFFFFFF : 0;
            if (key != 0) {
                ASSERT_EQ(got, key) << x << "," << y;
                ++windowPixels;
                continue;
            }
            for (int shift : {0, 8, 16}) {
                const int was = (shown.Pixels[y * 640 + x] >> shift) & 0xFF;
                const int now = (got >> shift) & 0xFF;
                ASSERT_NEAR(now, was * 150 / 255, 1) << x << "," << y;
            }
        }
    EXPECT_GT(windowPixels, 0);

    const PresentedFrame* answered = FrameAt(700);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->Hash, PageHash());
    // For 500 ms after N nothing is read: the next quit check comes 510 ms on.
    auto afterN = std::upper_bound(script.PollTimes.begin(), script.PollTimes.end(), 700);
    ASSERT_NE(afterN, script.PollTimes.end());
    EXPECT_EQ(*afterN, 1210);

    EXPECT_TRUE(script.EffectTimes(SE_BOMB).empty());
    ExpectTable(120, 45, 0);
    EXPECT_EQ(folder->Read("data/score.psf"), kSavedFile);
    EXPECT_EQ(script.EffectTimes(SE_PICO3), std::vector<int64_t>{1400});
}

TEST_F(ScorePageTest, ResetWindowThenYesZeroesFileAndTableAndRedrawsAtOnce) {
    script.Holds = {{KEY_R, 0, 600, 605}, {KEY_Y, 0, 700, 705}, {KEY_Z, 0, 1000, kForever}};
    ASSERT_EQ(Run(), 0);

    EXPECT_EQ(script.EffectTimes(SE_BOMB), std::vector<int64_t>{700});
    ExpectTable(0, 0, 0);
    EXPECT_EQ(folder->Read("data/score.psf"), kZeroedFile);

    // Window at 600, the zeroed page at 700 with no fade between, then the
    // leaving fade-out at 1000 starting from that zeroed page.
    const auto& frames = recorder.Frames;
    ASSERT_EQ(frames.size(), 3u * kFadeFrames + 2);
    const PresentedFrame& window = frames[2 * kFadeFrames];
    const PresentedFrame& zeroed = frames[2 * kFadeFrames + 1];
    EXPECT_EQ(window.TimeMs, 600);
    EXPECT_EQ(zeroed.TimeMs, 700);
    EXPECT_NE(zeroed.Hash, PageHash());
    for (int y : {170, 240, 310}) EXPECT_TRUE(HasRun(zeroed.Draws, DigitDraws("0000", y))) << y;
    EXPECT_EQ(frames[2 * kFadeFrames + 2].TimeMs, 1000);
    EXPECT_EQ(frames[2 * kFadeFrames + 2].Hash, zeroed.Hash);
    EXPECT_EQ(frames.back().Hash, HashBlack());
}

TEST_F(ScorePageTest, ResetThatCannotWriteTheFileTakesTheExitPathSilently) {
    std::filesystem::remove_all(std::filesystem::path(folder->path) / "data");
    script.Holds = {{KEY_R, 0, 600, 605}, {KEY_Y, 0, 700, kForever}};
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(returnMs, 700);
    EXPECT_EQ(recorder.Frames.back().TimeMs, 600);  // the window; no message after
    EXPECT_EQ(script.EffectTimes(SE_BOMB), std::vector<int64_t>{700});
    ExpectTable(120, 45, 0);
}

// Keys held while the reset window waits for Y or N.
TEST_F(ScorePageTest, OnlyYNAndQuitCountInTheConfirmation) {
    struct Case { const char* name; int key; int pad; int32_t result; bool zeroed; int64_t returnMs; };
    const Case cases[] = {
        {"Esc", KEY_ESCAPE, 0, -1, false, 700},
        {"Z", KEY_Z, 0, 0, false, 1500 + 180},
        {"pad button 1", 0, PAD_BUTTON1, 0, false, 1500 + 180},
        {"Y and N together", KEY_Y, 0, 0, true, 1500 + 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HighScores = {{120, 45, 0}, 0};
        folder->Write("data/score.psf", kSavedFile);
        script.Holds = {{KEY_R, 0, 600, 605}, {c.key, c.pad, 700, 800}, {KEY_N, 0, 900, 905},
                        {KEY_Z, 0, 1500, kForever}};
        if (c.zeroed) script.Holds.push_back({KEY_N, 0, 700, 800});
        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(returnMs, c.returnMs);
        if (c.zeroed) {
            ExpectTable(0, 0, 0);
            EXPECT_EQ(folder->Read("data/score.psf"), kZeroedFile);
        } else {
            ExpectTable(120, 45, 0);
            EXPECT_EQ(folder->Read("data/score.psf"), kSavedFile);
        }
    }
}

// A quit anywhere returns -1 at once: no frame and no wait after it.
TEST_F(ScorePageTest, QuitAnywhereReturnsAtOnce) {
    struct Case { const char* name; std::vector<Hold> holds; int64_t escMs; int64_t closeMs; };
    const Case cases[] = {
        {"Esc in the entry fade-out", {}, 50, -1},
        {"window closed in the fade-in", {}, -1, 250},
        {"Esc in the loop", {}, 600, -1},
        {"window closed in the reset window", {{KEY_R, 0, 600, 605}}, -1, 650},
        {"Esc in the leaving fade-out", {{KEY_Z, 0, 600, kForever}}, 650, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.Holds = c.holds;
        if (c.escMs >= 0) script.Holds.push_back({KEY_ESCAPE, 0, c.escMs, kForever});
        script.CloseAtMs = c.closeMs;
        const int64_t quitMs = c.escMs >= 0 ? c.escMs : c.closeMs;
        EXPECT_EQ(Run(), -1);
        EXPECT_EQ(returnMs, quitMs);
        EXPECT_LE(recorder.Frames.back().TimeMs, quitMs);
        ExpectTable(120, 45, 0);
        // A closed window stays closed: start the next case from a new platform.
        TearDown();
        SetUp();
    }
}

}  // namespace
