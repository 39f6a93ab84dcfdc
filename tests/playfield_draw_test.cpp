// DrawField and DrawHud: what they draw, where and in which order, read from
// the headless call log with catalogue names; a few pixel checks; and no
// allocation in a round start or a frame's drawing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/video.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/settings.h"
#include "tests/support/headless_game.h"
#include "tests/support/named_calls.h"

// Counts allocations made while armed. GCC cannot see that the replaced new
// and delete below pair malloc with free, hence the pragma.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<bool> gCountNew{false};
// Counts the allocations made while gCountNew is armed; the test reads it after disarming.
static std::atomic<int> gNews{0};
// Each allocation is counted only while armed and served by malloc. A zero size is raised to 1 so
// that a new of zero bytes still gets its own non-null pointer. When malloc fails, bad_alloc is
// thrown, as operator new must.
void* operator new(std::size_t size) {
    if (gCountNew) ++gNews;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both deletes free, matching the malloc in operator new above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Calls = std::vector<std::string>;

// Each test starts from a reset round with lucky kind 1, which is why the fresh HUD shows
// CookieTiles[1]. It also starts with the debug overlay off.
class DrawTest : public HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        // FillMissingImages comes before any drawing, so every catalogue image that is drawn has
        // something to draw.
        FillMissingImages();
        Settings.DebugParams = 0;
        // ScriptRandom is set just before ResetGame, which makes the one scripted draw the lucky
        // cookie's kind.
        headless::ScriptRandom({1});  // lucky kind 1
        ResetGame();
    }
    void TearDown() override {
        // Logging is switched off before the base teardown runs, so nothing that teardown does
        // reaches a call log.
        headless::LogCalls(false);
        HeadlessGameTest::TearDown();
    }
    // Only the one routine's calls are logged: the log is cleared, and logging is on just around
    // draw(). The calls come back as catalogue names from NamedCalls.
    Calls Logged(void (*draw)()) {
        headless::ClearCallLog();
        headless::LogCalls(true);
        draw();
        headless::LogCalls(false);
        return NamedCalls();
    }
};

// The HUD as a list of steps, from the digits and slots it should show
// ("0042", "007", "11100": 1 a full life slot).
struct Hud {
    // Each character maps to one tile index. In slots, '1' gives LifeSlotTiles[1] and '0' gives
    // LifeSlotTiles[0].
    std::string score = "0000", time = "000", slots = "11111";
    int bombIcon = 0;
    bool banner = false;
    int luckyTile = 1;  // -1: the frame stays empty
};

// The order matters, because the test compares whole lists. The banner, when shown, comes first,
// then the backing, the labels, four score digits, three time digits, five slots, the bomb icon,
// the frame and the lucky tile. Positions step by a fixed pitch: score digit 3 sits at x = 50 +
// 23*3 = 119, and slot 4 at x = 365 + 42*4 = 533. A digit character minus '0' gives the tile
// index, so '7' becomes HudDigitTiles[7].
Calls ExpectedHud(const Hud& h) {
    Calls c;
    if (h.banner) c.push_back(Img(220, 220, "GameTextTiles[1]", 1));
    c.push_back(Img(0, 0, "HudBackImage", 1));
    c.push_back(Img(10, 7, "HudScoreImage", 1));
    c.push_back(Img(170, 7, "HudTimeImage", 1));
    for (int i = 0; i < 4; ++i) c.push_back(Img(50 + 23 * i, 7, Tile("HudDigitTiles", h.score[i] - '0'), 1));
    for (int i = 0; i < 3; ++i) c.push_back(Img(210 + 23 * i, 7, Tile("HudDigitTiles", h.time[i] - '0'), 1));
    for (int i = 0; i < 5; ++i) c.push_back(Img(365 + 42 * i, 7, Tile("LifeSlotTiles", h.slots[i] - '0'), 1));
    c.push_back(Img(590, 5, Tile("BombIconTiles", h.bombIcon), 1));
    c.push_back(Img(295, 3, "LuckyFrameImage", 1));
    if (h.luckyTile >= 0) c.push_back(Img(305, 17, Tile("CookieTiles", h.luckyTile), 1));
    return c;
}

// The field after ResetGame: every slot and item parked, the player on top.
Calls ParkedField(bool player) {
    // The background is the only call whose last argument is 0. The X positions -50, -30, -30 and
    // -32 are the start values that ResetGame gives. No Enemy2 slot appears, because Enemy2Count
    // starts at 0. With the player the list holds 1 + 100 + 100 + 3 = 204 calls.
    Calls c{Img(0, 0, "BackgroundImage", 0)};
    c.insert(c.end(), 100, Img(-50, 0, "Enemy1Tiles[0]", 1));
    c.insert(c.end(), 100, Img(-30, 0, "CookieTiles[0]", 1));
    c.push_back(Img(-30, 0, "HeartImage", 1));
    c.push_back(Img(-32, 0, "BombItemImage", 1));
    if (player) c.push_back(Img(295, 210, "PlayerTiles[0]", 1));
    return c;
}

TEST_F(DrawTest, RoundStartShowsParkedFieldAndFreshHud) {
    EXPECT_EQ(Logged(DrawField), ParkedField(true));
    EXPECT_EQ(Logged(DrawHud), ExpectedHud({}));
}

TEST_F(DrawTest, RoundStartPictureIsBackgroundAndPlayerOnly) {
    // Starting from a cleared target means every pixel read below comes from DrawField alone.
    ClearDrawTarget();
    DrawField();
    const uint32_t* px = headless::BackBuffer();
    int playerPixels = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint32_t bg = headless::ImagePixel(AssetCatalogue.BackgroundImage, x, y);
            // The player's box is 50 by 60 at (295, 210). Outside it, every pixel must equal the
            // background, so no parked sprite at a negative X shows. Inside it, more than 500 of
            // the 3000 pixels must differ.
            bool inPlayer = x >= 295 && x < 345 && y >= 210 && y < 270;
            if (!inPlayer) ASSERT_EQ(px[y * 640 + x], bg) << x << "," << y;
            else if (px[y * 640 + x] != bg) ++playerPixels;
        }
    EXPECT_GT(playerPixels, 500);
}

TEST_F(DrawTest, HiddenPlayerIsLeftOut) {
    // Disp 0 removes only the last call, the player. Everything else stays.
    Player.Disp = 0;
    EXPECT_EQ(Logged(DrawField), ParkedField(false));
}

TEST_F(DrawTest, FieldDrawsSlotsWhereTheyStandWithTheirTiles) {
    Enemy1.X[0] = 100; Enemy1.Y[0] = 120; Enemy1.Frame[0] = 1;
    // Slot 99 is still drawn although Active is 0. The draw list does not depend on Active.
    Enemy1.X[99] = 700; Enemy1.Y[99] = -91; Enemy1.Active[99] = 0;
    Cookie.X[5] = 10; Cookie.Y[5] = 20; Cookie.Kind[5] = BurntCookie;
    Heart.X = 300; Heart.Y = 301;
    Bomb.X = 400; Bomb.Y = 401;
    Player.AnimPtn = 3; Player.X = 550; Player.Y = 380;
    Calls c = Logged(DrawField);
    // Index layout: 0 is the background, 1..100 the Enemy1 slots, 101..200 the cookies, then 201
    // the heart, 202 the bomb and 203 the player.
    ASSERT_EQ(c.size(), 204u);
    EXPECT_EQ(c[1], Img(100, 120, "Enemy1Tiles[1]", 1));
    EXPECT_EQ(c[100], Img(700, -91, "Enemy1Tiles[0]", 1));
    // BurntCookie chooses CookieTiles[3] through Kind.
    EXPECT_EQ(c[101 + 5], Img(10, 20, "CookieTiles[3]", 1));
    EXPECT_EQ(c[201], Img(300, 301, "HeartImage", 1));
    EXPECT_EQ(c[202], Img(400, 401, "BombItemImage", 1));
    EXPECT_EQ(c[203], Img(550, 380, "PlayerTiles[3]", 1));
}

TEST_F(DrawTest, OnlyKind2SlotsBelowEnemy2CountAreDrawn) {
    for (int i = 0; i < kEnemy2Slots; ++i) {
        // Frame alternates 0, 1, 0, so each drawn slot shows which tile it got.
        Enemy2.X[i] = 10 * i; Enemy2.Y[i] = 100 + i; Enemy2.Frame[i] = i % 2;
    }
    const std::string slot[3] = {Img(0, 100, "Enemy2Tiles[0]", 1), Img(10, 101, "Enemy2Tiles[1]", 1),
                           Img(20, 102, "Enemy2Tiles[0]", 1)};
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        Enemy2.Enemy2Count = count;
        Calls c = Logged(DrawField);
        // The Enemy2 slots go between the background and Enemy1, and there is one call per counted
        // slot. With count 3 the list holds 207 calls, and Enemy1 slot 0 moves to index 4.
        ASSERT_EQ(c.size(), 204u + count);
        for (int i = 0; i < count; ++i) EXPECT_EQ(c[1 + i], slot[i]);
        EXPECT_EQ(c[1 + count], Img(-50, 0, "Enemy1Tiles[0]", 1));
    }
}

TEST_F(DrawTest, HudShowsRoundValues) {
    struct Case {
        const char* name;
        int score, seconds, life, stock, fever, banner;
        Hud hud;
    };
    // A life count outside 0..5, whether 6 or -1, shows all five slots empty. Fever hides the
    // lucky tile but keeps its frame, and the banner appears only while FeverBannerOn is set. The
    // "mixed" case fills Hud in member order.
    const Case cases[] = {
        {"score 42", 42, 0, 5, 0, 0, 0, {.score = "0042"}},
        {"score 9999", 9999, 0, 5, 0, 0, 0, {.score = "9999"}},
        {"7 seconds", 0, 7, 5, 0, 0, 0, {.time = "007"}},
        {"999 seconds", 0, 999, 5, 0, 0, 0, {.time = "999"}},
        {"3 lives", 0, 0, 3, 0, 0, 0, {.slots = "11100"}},
        {"1 life", 0, 0, 1, 0, 0, 0, {.slots = "10000"}},
        {"no lives", 0, 0, 0, 0, 0, 0, {.slots = "00000"}},
        {"6 lives", 0, 0, 6, 0, 0, 0, {.slots = "00000"}},
        {"negative lives", 0, 0, -1, 0, 0, 0, {.slots = "00000"}},
        {"bomb held", 0, 0, 5, 1, 0, 0, {.bombIcon = 1}},
        {"fever, banner shown", 0, 0, 5, 0, 1, 1, {.banner = true, .luckyTile = -1}},
        {"fever, banner off", 0, 0, 5, 0, 1, 0, {.luckyTile = -1}},
        {"mixed", 1234, 56, 2, 1, 0, 0, {"1234", "056", "11000", 1, false, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Round.Score = k.score; Round.Seconds = k.seconds; Round.Life = k.life;
        Bomb.Stock = k.stock; Cookie.EnableTreatFever = k.fever; Cookie.FeverBannerOn = k.banner;
        EXPECT_EQ(Logged(DrawHud), ExpectedHud(k.hud));
    }
}

TEST_F(DrawTest, DebugOverlayNeedsDebugParamsOneAndDebugShown) {
    struct Case { int debugParams, debugShown, lines; };
    // The overlay appears only for DebugParams exactly 1 with DebugShown nonzero; DebugParams 2
    // does not count. It then adds 11 text lines after the unchanged HUD list.
    for (Case k : {Case{1, 1, 11}, Case{1, 0, 0}, Case{0, 1, 0}, Case{2, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << k.debugParams << "," << k.debugShown);
        Settings.DebugParams = k.debugParams;
        Round.DebugShown = k.debugShown;
        Calls c = Logged(DrawHud);
        Calls hud = ExpectedHud({});
        ASSERT_EQ(c.size(), hud.size() + k.lines);
        EXPECT_EQ(Calls(c.begin(), c.begin() + hud.size()), hud);
        for (int i = 0; i < k.lines; ++i) {
            const std::string& line = c[hud.size() + i];
            // Line i starts at y = 260 + 20*i, so the last of 11 is at 460, always at x 5 and in
            // the catalogue's black.
            std::string at = "DrawFormattedText(5," + std::to_string(260 + 20 * i) + "," +
                             std::to_string(AssetCatalogue.Black) + ",";
            EXPECT_EQ(line.rfind(at, 0), 0u) << line;
        }
    }
}

TEST_F(DrawTest, DebugOverlayShowsTheRoundValues) {
    Settings.DebugParams = 1;
    Round.Score = 42;
    Player.X = 123;
    Bomb.Stock = 1;
    Calls c = Logged(DrawHud);
    std::string all;
    for (const std::string& s : c) all += s + "\n";
    // Values not set here come from ResetGame's start values: Y 210, Speed 5 and Life 5, for
    // example.
    for (const char* text :
         {"[Global] FullScr:0, DebugParams:1",
          "[Player] X:123, Y:210, Speed:5, AnimPtn:0, NoDamage:0, Disp:1", "[Score] 42",
          "[Time] 0sec", "[Life] 5", "[Enemy1] Speed:1, Amount:10", "[Enemy2] Speed:2",
          "[Cookie] Speed:2, Amount:15, LuckyCookie:1, EnableTreatFever:0",
          "[Bomb] Speed:3, Existence:0, Stock:1", "[Heart] Speed:3, Existence:0"})
        EXPECT_NE(all.find(text), std::string::npos) << text;
}

TEST_F(DrawTest, NeitherRoutineClearsPresentsOrSetsDrawState) {
    Settings.DebugParams = 1;
    Cookie.FeverBannerOn = 1;
    Enemy2.Enemy2Count = 3;
    int presents = headless::PresentCount();
    // Each logged call must be an image or a text draw. Any clear, present or state call would
    // fail here, and the present count must not move.
    for (auto draw : {DrawField, DrawHud})
        for (const std::string& call : Logged(draw))
            EXPECT_TRUE(call.rfind("DrawImageAt(", 0) == 0 || call.rfind("DrawFormattedText(", 0) == 0)
                << call;
    EXPECT_EQ(headless::PresentCount(), presents);
}

// The game-over picture: the caller dims, the routines draw at that level.
TEST_F(DrawTest, GameOverPictureComesOutDimmed) {
    Round.Life = 0;
    ClearDrawTarget();
    // Brightness is set by the caller around the two routines, then put back to full.
    SetBrightness(150, 150, 150);
    DrawField();
    DrawHud();
    SetBrightness(255, 255, 255);
    auto dim = [](uint32_t c) {
        // Each channel is scaled by 150/255. For example, 255 becomes 150 and 100 becomes 58, with
        // integer division.
        uint32_t r = (c >> 16 & 255) * 150 / 255, g = (c >> 8 & 255) * 150 / 255, b = (c & 255) * 150 / 255;
        return r << 16 | g << 8 | b;
    };
    auto near = [](uint32_t a, uint32_t b) {
        // A difference of up to 1 per channel is allowed for rounding between this formula and the
        // renderer.
        for (int s : {0, 8, 16})
            if (std::abs(int(a >> s & 255) - int(b >> s & 255)) > 1) return false;
        return true;
    };
    const uint32_t* px = headless::BackBuffer();
    // A field point away from HUD and player, and the player's pixels.
    EXPECT_TRUE(near(px[400 * 640 + 100], dim(headless::ImagePixel(AssetCatalogue.BackgroundImage, 100, 400))));
    int checked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 50; ++x) {
            uint32_t p = headless::ImagePixel(AssetCatalogue.PlayerTiles[0], x, y);
            // A player pixel of 0 in the source is skipped, since the background shows through
            // there. More than 500 other pixels must be checked.
            if (p == 0) continue;
            ++checked;
            ASSERT_TRUE(near(px[(210 + y) * 640 + 295 + x], dim(p))) << x << "," << y;
        }
    EXPECT_GT(checked, 500);
}

TEST_F(DrawTest, RoundStartAndFrameDrawingAllocateNothing) {
    Settings.DebugParams = 1;
    // Let the platform's random log reach its size before counting.
    ResetGame();
    headless::ClearRandomLog();
    gNews = 0;
    gCountNew = true;
    // The counted window covers a whole round start and one frame of both routines, with the
    // overlay on.
    ResetGame();
    DrawField();
    DrawHud();
    gCountNew = false;
    EXPECT_EQ(gNews, 0);
}

}  // namespace
