// RunBombSequence: 42 drawn frames through the stage table, the white
// flashes, the quit check on every pass, and the kind-1 pool parked at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/input.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/settings.h"
#include "tests/support/headless_game.h"
#include "tests/support/named_calls.h"

namespace {

using Calls = std::vector<std::string>;

// Each test starts from one scene: ResetGame runs before the placements so they survive, and
// `before` keeps the kind-1 record as placed, for positions, frames and frame counts the sequence
// must not change.
class BombSequenceTest : public HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        FillMissingImages();
        Settings.DebugParams = 0;
        ResetGame();
        // Ten kind-1 enemies on screen, one kind-2 enemy, a cookie, a held bomb.
        for (int i = 0; i < 10; ++i) {
            Enemy1.Active[i] = 1;
            Enemy1.X[i] = 60 + 50 * i;
            Enemy1.Y[i] = 100;
            Enemy1.VX[i] = 1;
            Enemy1.VY[i] = -1;
            Enemy1.Frame[i] = i % 2;
        }
        Enemy2.Enemy2Count = 1;
        Enemy2.Active[0] = 1;
        Enemy2.X[0] = 200;
        Enemy2.Y[0] = 250;
        Enemy2.Frame[0] = 1;
        Cookie.Active[0] = 1;
        Cookie.X[0] = 500;
        Cookie.Y[0] = 60;
        Cookie.Kind[0] = 2;
        Bomb.Stock = 1;
        // Seeded at 37 so the run can be shown to leave it unchanged; only AfterBomb and the stock
        // change.
        Bomb.AfterBombCount = 37;
        before = Enemy1;
    }
    // Some hooks capture locals of the test body by reference, so they are cleared here before
    // those locals go away.
    void TearDown() override {
        headless::LogCalls(false);
        headless::SetPollHook(nullptr);
        headless::SetPresentHook(nullptr);
        HeadlessGameTest::TearDown();
    }
    Enemy1Record before;
};

// A full run draws 42 frames and checks for quit 43 times, once before each frame and once after
// the last. It advances the clock 17 per frame, 714 in all, then parks every kind-1 slot at (-50,
// 0) with no velocity while keeping its frame and frame count.
TEST_F(BombSequenceTest, RunsFortyTwoFramesThenParksKind1Enemies) {
    const int polls = headless::PollCount(), presents = headless::PresentCount();
    const int64_t start = headless::Now();
    const Enemy2Record enemy2 = Enemy2;

    EXPECT_EQ(RunBombSequence(), 0);

    EXPECT_EQ(headless::PollCount() - polls, 43);
    EXPECT_EQ(headless::PresentCount() - presents, 42);
    EXPECT_EQ(headless::Now() - start, 42 * 17);
    for (int i = 0; i < kEnemy1Slots; ++i) {
        ASSERT_EQ(Enemy1.Active[i], 0) << i;
        ASSERT_EQ(Enemy1.X[i], -50) << i;
        ASSERT_EQ(Enemy1.Y[i], 0) << i;
        ASSERT_EQ(Enemy1.VX[i], 0) << i;
        ASSERT_EQ(Enemy1.VY[i], 0) << i;
        ASSERT_EQ(Enemy1.Frame[i], before.Frame[i]) << i;
        ASSERT_EQ(Enemy1.FrameCount[i], before.FrameCount[i]) << i;
    }
    EXPECT_EQ(Bomb.AfterBomb, 1);
    EXPECT_EQ(Bomb.AfterBombCount, 37);
    EXPECT_EQ(Bomb.Stock, 0);
    EXPECT_EQ(Enemy1.BombAnimCount, 0);
    EXPECT_EQ(Enemy1.BombAnimStage, 0);
    EXPECT_EQ(Enemy2.Active[0], enemy2.Active[0]);
    EXPECT_EQ(Enemy2.X[0], enemy2.X[0]);
    EXPECT_EQ(Cookie.X[0], 500);
}

// Frame f belongs to stage f / 6.
struct Stage {
    bool enemies;    // kind-1 enemies drawn under the explosions
    int explosion;   // ExplosionTiles index at every kind-1 slot, -1 none
    bool flash;
};
// Seven stages of six frames cover frames 0 to 41. Frame 13 gives 13 / 6 = 2: explosion tile 2 at
// each kind-1 slot, no enemies under it, and a flash. Stage 6 draws only the flash.
const Stage kStages[7] = {
    {true, 0, false}, {false, 1, true}, {false, 2, true}, {false, 3, false},
    {false, 4, false}, {false, 5, true}, {false, -1, true},
};

// rfind at position 0 is a prefix test, so a logged call matches by name whatever its arguments.
bool IsDrawing(const std::string& call) {
    for (const char* p : {"ClearDrawTarget", "DrawImageAt", "SetBlendMode", "SetBrightness",
                          "DrawFormattedText", "PresentFrame"})
        if (call.rfind(p, 0) == 0) return true;
    return false;
}

// frames starts with one empty list so calls before the first present fall in frame 0, and each
// PresentFrame opens the next list. 42 presents give 43 lists, and the last must stay empty
// because nothing is drawn after the final present.
TEST_F(BombSequenceTest, EachFrameFollowsTheStageTable) {
    headless::ClearCallLog();
    headless::LogCalls(true);
    ASSERT_EQ(RunBombSequence(), 0);
    headless::LogCalls(false);

    std::vector<Calls> frames(1);
    for (const std::string& call : NamedCalls()) {
        if (!IsDrawing(call)) continue;
        if (call.rfind("PresentFrame", 0) == 0) frames.emplace_back();
        else frames.back().push_back(call);
    }
    ASSERT_EQ(frames.size(), 43u);
    EXPECT_TRUE(frames.back().empty());

    for (int f = 0; f < 42; ++f) {
        SCOPED_TRACE(f);
        const Stage& s = kStages[f / 6];
        Calls want{"ClearDrawTarget()", Img(0, 0, "BackgroundImage", 0),
                   Img(200, 250, "Enemy2Tiles[1]", 1)};
        // Enemies and explosions use the positions and frames from `before`, so they are drawn
        // where the enemies stood and are never moved while drawing.
        if (s.enemies)
            for (int i = 0; i < kEnemy1Slots; ++i)
                want.push_back(Img(before.X[i], before.Y[i], Tile("Enemy1Tiles", before.Frame[i]), 1));
        if (s.explosion >= 0)
            for (int i = 0; i < kEnemy1Slots; ++i)
                want.push_back(Img(before.X[i], before.Y[i], Tile("ExplosionTiles", s.explosion), 1));
        want.push_back(Img(500, 60, "CookieTiles[2]", 1));
        // After the active cookie come 99 draws of tile 0 at (-30, 0), then the heart, the bomb
        // item and the player, in every frame.
        want.insert(want.end(), 99, Img(-30, 0, "CookieTiles[0]", 1));
        want.push_back(Img(-30, 0, "HeartImage", 1));
        want.push_back(Img(-32, 0, "BombItemImage", 1));
        want.push_back(Img(295, 210, "PlayerTiles[0]", 1));
        // The flash lies over the player and under the HUD, between blend mode 1 at 150 and a
        // reset to (0, 0).
        if (s.flash) {
            want.push_back("SetBlendMode(1,150)");
            want.push_back(Img(0, 0, "WhiteScreenImage", 0));
            want.push_back("SetBlendMode(0,0)");
        }
        // The HUD on top, already showing the empty bomb stock.
        const Calls& got = frames[f];
        // The HUD adds 18 calls: its back image first and bomb icon tile 0 sixteenth.
        ASSERT_EQ(got.size(), want.size() + 18);
        EXPECT_EQ(Calls(got.begin(), got.begin() + want.size()), want);
        EXPECT_EQ(got[want.size()], Img(0, 0, "HudBackImage", 1));
        EXPECT_EQ(got[want.size() + 15], Img(590, 5, "BombIconTiles[0]", 1));
    }
}

// Flash frames lay white over the field at 150 of 255.
TEST_F(BombSequenceTest, FlashFramesAreWhitenedOnScreen) {
    const int x = 100, y = 400;  // plain floor, nothing drawn over it
    const uint32_t floor = headless::ImagePixel(AssetCatalogue.BackgroundImage, x, y);
    std::vector<uint32_t> seen;
    // Runs once per present and samples the floor pixel of a 640-wide frame, so seen gets one
    // value per frame.
    headless::SetPresentHook([&](int) { seen.push_back(headless::LastPresented()[y * 640 + x]); });
    ASSERT_EQ(RunBombSequence(), 0);
    ASSERT_EQ(seen.size(), 42u);
    for (int f = 0; f < 42; ++f) {
        SCOPED_TRACE(f);
        for (int shift : {0, 8, 16}) {
            int c = floor >> shift & 255;
            // Each channel mixes 150 parts white with 105 parts floor: 0 gives 150, and 255 stays
            // 255. A tolerance of 2 allows for rounding.
            int want = kStages[f / 6].flash ? (255 * 150 + c * 105) / 255 : c;
            EXPECT_NEAR(int(seen[f] >> shift & 255), want, 2);
        }
    }
}

struct Quit {
    int pass;    // the quit check that sees it, 0 for the first
    bool close;  // window closed, else Esc held
};

class BombQuitTest : public BombSequenceTest, public testing::WithParamInterface<Quit> {};

TEST_P(BombQuitTest, ReturnsAtOnceWithNothingParked) {
    const Quit k = GetParam();
    const int base = headless::PollCount(), presents = headless::PresentCount();
    // poll - base numbers the quit checks from 0; only the chosen check closes the window or holds
    // Esc.
    headless::SetPollHook([&](int poll, int64_t) {
        if (poll - base != k.pass) return;
        if (k.close) headless::CloseWindow();
        else headless::SetKey(KEY_ESCAPE, true);
    });
    EXPECT_EQ(RunBombSequence(), -1);
    // Quitting at check k returns after k + 1 checks and k presents, so each check comes before
    // its frame. At check 42 every frame is drawn but nothing is parked yet.
    EXPECT_EQ(headless::PollCount() - base, k.pass + 1);
    EXPECT_EQ(headless::PresentCount() - presents, k.pass);
    // The stock is spent before the first check, while AfterBomb is set only when the sequence
    // finishes.
    EXPECT_EQ(Bomb.Stock, 0);
    EXPECT_EQ(Bomb.AfterBomb, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Enemy1.Active[i], 1);
        EXPECT_EQ(Enemy1.X[i], before.X[i]);
    }
}

// The 43rd check comes after the last frame, just before the clearing.
INSTANTIATE_TEST_SUITE_P(Passes, BombQuitTest,
                         testing::Values(Quit{0, false}, Quit{20, true}, Quit{42, false},
                                         Quit{42, true}));

}  // namespace
