// The cookie pool: the spawn tables with their random draws, refills, catches
// with their effects and sounds, and the leave bounds.
#include "tests/support/field_rules.h"

namespace {

// Roll r, scripted as the first draw, picks entry r. The normal table has ten entries with burnt
// at roll 5; the TreatFever table has nine and none burnt. The first logged value, 9 or 8, is the
// highest roll.
TEST_F(FieldRulesTest, KindRollFollowsTheNormalAndTreatFeverTables) {
    struct Table { int fever, drawn; std::vector<int> kinds; };
    const Table tables[] = {
        {0, 9, {0, 1, 2, 0, 2, BurntCookie, 1, 2, 0, 1}},
        {1, 8, {0, 1, 2, 0, 2, 1, 0, 2, 1}},
    };
    for (const Table& t : tables) {
        Cookie.EnableTreatFever = t.fever;
        for (int r = 0; r < int(t.kinds.size()); ++r) {
            headless::ClearRandomLog();
            // Only the first value is the kind roll; the rest let the edge, position and pattern
            // draws finish.
            headless::ScriptRandom({r, 0, 0, 0, 0});
            SpawnCookie(4);
            EXPECT_EQ(Cookie.Kind[4], t.kinds[r]) << "fever " << t.fever << " roll " << r;
            EXPECT_EQ(Draws().front(), t.drawn);
        }
    }
}

struct CookieSpawn {
    int fever;
    std::vector<int> script;  // kind roll, edge, X draw, Y draw, pattern, [drift]
    int kind, x, y, vx, vy;
    std::vector<int> draws;
};

// Edge 0 to 3 is top, left, bottom or right. The along-edge coordinate is drawn up to 610 for x or
// 450 for y, and a depth d from 0 to 2 puts the cookie off screen in steps of 30: top y = -30 -
// 30d, left x = -30 - 30d, bottom y = 480 + 30d, right x = 640 + 30d. Only pattern 1 draws a sixth
// value. For example, {2, 1, 2, 0, 1, 0} gives kind 2 at (-90, 0) moving (2, 0).
const CookieSpawn kCookieSpawns[] = {
    {0, {0, 0, 610, 0, 0}, 0, 610, -30, -1, 2, {9, 3, 610, 2, 2}},
    {0, {5, 0, 0, 2, 1, 2}, BurntCookie, 0, -90, 2, 2, {9, 3, 610, 2, 2, 2}},
    {0, {1, 1, 1, 450, 2}, 1, -60, 450, 2, 1, {9, 3, 2, 450, 2}},
    {0, {2, 1, 2, 0, 1, 0}, 2, -90, 0, 2, 0, {9, 3, 2, 450, 2, 2}},
    {0, {4, 1, 0, 9, 0}, 2, -30, 9, 2, -1, {9, 3, 2, 450, 2}},
    {0, {8, 2, 5, 1, 0}, 0, 5, 510, -1, -2, {9, 3, 610, 2, 2}},
    {1, {8, 2, 300, 0, 2}, 1, 300, 480, 1, -2, {8, 3, 610, 2, 2}},
    {1, {7, 2, 300, 2, 1, 1}, 2, 300, 540, 1, -2, {8, 3, 610, 2, 2, 2}},
    {1, {6, 3, 2, 0, 0}, 0, 700, 0, -2, -1, {8, 3, 2, 450, 2}},
    {0, {9, 3, 1, 450, 1, 2}, 1, 670, 450, -2, 2, {9, 3, 2, 450, 2, 2}},
    {0, {3, 3, 0, 7, 2}, 0, 640, 7, -2, 1, {9, 3, 2, 450, 2}},
};

TEST_F(FieldRulesTest, SpawnCookiePlacesByEdgeDepthAndPattern) {
    for (const CookieSpawn& c : kCookieSpawns) {
        SCOPED_TRACE(::testing::PrintToString(c.script));
        Cookie.EnableTreatFever = c.fever;
        // Clearing the log leaves only this spawn's draws in Draws().
        headless::ClearRandomLog();
        headless::ScriptRandom(c.script);
        SpawnCookie(9);
        EXPECT_EQ(Cookie.Kind[9], c.kind);
        EXPECT_EQ(Cookie.X[9], c.x);
        EXPECT_EQ(Cookie.Y[9], c.y);
        EXPECT_EQ(Cookie.VX[9], c.vx);
        EXPECT_EQ(Cookie.VY[9], c.vy);
        EXPECT_EQ(Cookie.Active[9], 0);  // the caller sets it
        EXPECT_EQ(Draws(), c.draws);
    }
}

// Free slots below CookieAmount refill in slot order and move once; a slot
// in flight above the amount moves on and is never refilled.
TEST_F(FieldRulesTest, UpdateCookiesRefillsFreeSlotsBelowTheAmount) {
    // Slot 3 is active but above CookieAmount 2, so it only moves, y 100 to 102. The free slots 0
    // and 1 spawn in that order.
    Cookie.CookieAmount = 2;
    Cookie.Active[3] = 1;
    Cookie.X[3] = 100;
    Cookie.Y[3] = 100;
    Cookie.VY[3] = 2;
    // Slot 0 is kind 0 on the top edge at x 100, depth 0, pattern 1 with drift 2, and after one
    // move sits at (102, -28). Slot 1 is burnt on the right edge, depth 1, at y 200 with pattern
    // 0, and moves to (668, 199).
    headless::ScriptRandom({0, 0, 100, 0, 1, 2, /* slot 1: */ 5, 3, 1, 200, 0});
    UpdateCookies();
    EXPECT_EQ(Draws(), (std::vector<int>{9, 3, 610, 2, 2, 2, 9, 3, 2, 450, 2}));
    const int expected[5][4] = {  // Active, X, Y, Kind after the update
        {1, 102, -28, 0}, {1, 668, 199, BurntCookie}, {0, -30, 0, 0}, {1, 100, 102, 0}, {0, -30, 0, 0}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(Cookie.Active[k], expected[k][0]) << "slot " << k;
        EXPECT_EQ(Cookie.X[k], expected[k][1]) << "slot " << k;
        EXPECT_EQ(Cookie.Y[k], expected[k][2]) << "slot " << k;
        EXPECT_EQ(Cookie.Kind[k], expected[k][3]) << "slot " << k;
    }
}

// The first frame of the TreatFever period: every free slot of 0..99 enters
// at once from the TreatFever table; cookies in flight keep their kinds.
TEST_F(FieldRulesTest, TreatFeverFillsEveryFreeSlotAtOnce) {
    // With 15 slots in flight, each of the 85 other free slots below 100 rolls once on the
    // TreatFever table in this frame. That makes 85 draws logged as 8 and none as 9.
    for (int k = 0; k < 15; ++k) {
        Cookie.Active[k] = 1;
        Cookie.X[k] = 100;
        Cookie.Y[k] = 100 + k;
    }
    Cookie.Kind[3] = BurntCookie;
    Cookie.CookieAmount = 100;
    Cookie.EnableTreatFever = 1;
    UpdateCookies();
    int feverRolls = 0, normalRolls = 0;
    for (int n : Draws()) {
        feverRolls += n == 8;
        normalRolls += n == 9;
    }
    EXPECT_EQ(feverRolls, 85);
    EXPECT_EQ(normalRolls, 0);
    for (int k = 0; k < kCookieSlots; ++k) {
        EXPECT_EQ(Cookie.Active[k], 1) << "slot " << k;
        if (k >= 15) {
            // The TreatFever table has no burnt kind, while slot 3 keeps the burnt kind it had.
            EXPECT_NE(Cookie.Kind[k], BurntCookie) << "slot " << k;
        }
    }
    EXPECT_EQ(Cookie.Kind[3], BurntCookie);
}

// Inputs are kind, LuckyCookie, TreatFever, NoDamage and AnimPtn, followed by the expected
// results. LuckyCount rises only when the kind equals LuckyCookie outside TreatFever. A burnt
// cookie takes 10 from the score (7 to -3) and, unless NoDamage is set, sets AnimPtn 3 and
// BurntHit. Other kinds add 1 to the score, and every catch adds 1 to both item counters.
struct CatchCase {
    int kind, lucky, fever, noDamage, animPtn;
    int score, luckyCount, animPtnAfter, burntHit, sound;
};

// Score starts at 7, LuckyCount at 12, the item counters at 19 and 49, the
// burnt look's frame count at 40.
const CatchCase kCatches[] = {
    {0, 0, 0, 0, 0, 8, 13, 0, 0, SE_GET_COOKIE1},
    {1, 0, 0, 0, 1, 8, 12, 1, 0, SE_GET_COOKIE2},
    {1, 1, 0, 0, 0, 8, 13, 0, 0, SE_GET_COOKIE2},
    {2, 2, 1, 0, 0, 8, 12, 0, 0, SE_GET_COOKIE3},
    {BurntCookie, 0, 0, 0, 0, -3, 12, 3, 1, SE_GET_KOGE},
    {BurntCookie, 0, 0, 1, 2, -3, 12, 2, 0, SE_GET_KOGE},
};

TEST_F(FieldRulesTest, CatchAppliesTheEffectsOfItsKind) {
    for (const CatchCase& c : kCatches) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " lucky " << c.lucky << " fever "
                                          << c.fever << " NoDamage " << c.noDamage);
        ResetGame();
        headless::ClearRandomLog();
        headless::ClearSoundLog();
        Round.Score = 7;
        Round.HeartCounter = 19;
        Round.BombCounter = 49;
        Cookie.LuckyCookie = c.lucky;
        Cookie.LuckyCount = 12;
        Cookie.EnableTreatFever = c.fever;
        Cookie.BurntHitCount = 40;
        Player.NoDamage = c.noDamage;
        Player.AnimPtn = c.animPtn;
        Cookie.CookieAmount = 1;
        Cookie.Active[0] = 1;
        // (290, 200) overlaps the player, so this update catches the cookie.
        Cookie.X[0] = 290;
        Cookie.Y[0] = 200;
        Cookie.VX[0] = 1;
        Cookie.Kind[0] = c.kind;
        UpdateCookies();
        EXPECT_EQ(Round.Score, c.score);
        EXPECT_EQ(Cookie.LuckyCount, c.luckyCount);
        EXPECT_EQ(Round.HeartCounter, 20);
        EXPECT_EQ(Round.BombCounter, 50);
        EXPECT_EQ(Player.AnimPtn, c.animPtnAfter);
        EXPECT_EQ(Cookie.BurntHit, c.burntHit);
        EXPECT_EQ(Cookie.BurntHitCount, 40);
        EXPECT_EQ(Effects(), std::vector<int>{c.sound});
        // A caught slot is reset to its parked values: inactive at (-30, 0), with no velocity and
        // kind 0.
        EXPECT_EQ(Cookie.Active[0], 0);
        EXPECT_EQ(Cookie.X[0], -30);
        EXPECT_EQ(Cookie.Y[0], 0);
        EXPECT_EQ(Cookie.VX[0], 0);
        EXPECT_EQ(Cookie.Kind[0], 0);
        EXPECT_TRUE(Draws().empty());  // refilled in the next frame, not this one
    }
}

// CookieAmount 0 stops refills, so the three catches act in slot order. Score goes 10 + 1 - 10 + 1
// = 2, LuckyCount rises only from the kind-1 catch, and each item counter reaches 3.
TEST_F(FieldRulesTest, SeveralCatchesInOneFrameEachTakeEffectInSlotOrder) {
    Cookie.CookieAmount = 0;
    Cookie.LuckyCookie = 1;
    Round.Score = 10;
    const int slots[3][2] = {{0, 0}, {5, BurntCookie}, {20, 1}};
    for (const auto& s : slots) {
        Cookie.Active[s[0]] = 1;
        Cookie.X[s[0]] = 300;
        Cookie.Y[s[0]] = 220;
        Cookie.Kind[s[0]] = s[1];
    }
    UpdateCookies();
    EXPECT_EQ(Effects(), (std::vector<int>{SE_GET_COOKIE1, SE_GET_KOGE, SE_GET_COOKIE2}));
    EXPECT_EQ(Round.Score, 2);
    EXPECT_EQ(Cookie.LuckyCount, 1);
    EXPECT_EQ(Round.HeartCounter, 3);
    EXPECT_EQ(Round.BombCounter, 3);
    EXPECT_EQ(Cookie.BurntHit, 1);
}

// The bounds are strict: on -90, 700 or 540 a cookie is still in play. A slot
// above CookieAmount that leaves is parked and stays so.
TEST_F(FieldRulesTest, CookieLeavesOnlyBeyondTheBounds) {
    // Each cookie moves once before the bounds test: -88 - 2 = -90 stays, while -89 - 2 = -91
    // leaves. The same applies at 700 and 540.
    struct Case { int x, y, vx, vy; bool stays; };
    const Case cases[] = {
        {-88, 100, -2, 0, true},  {-89, 100, -2, 0, false},
        {698, 100, 2, 0, true},   {699, 100, 2, 0, false},
        {100, -88, 0, -2, true},  {100, -89, 0, -2, false},
        {100, 538, 0, 2, true},   {100, 539, 0, 2, false},
    };
    // Slot 50 lies above the amount of 15, so a cookie that leaves is never respawned.
    Cookie.CookieAmount = 15;
    for (const Case& c : cases) {
        Cookie.Active[50] = 1;
        Cookie.X[50] = c.x;
        Cookie.Y[50] = c.y;
        Cookie.VX[50] = c.vx;
        Cookie.VY[50] = c.vy;
        Cookie.Kind[50] = 2;
        UpdateCookies();
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(Cookie.Active[50], c.stays ? 1 : 0);
        EXPECT_EQ(Cookie.X[50], c.stays ? c.x + c.vx : -30);
        EXPECT_EQ(Cookie.Y[50], c.stays ? c.y + c.vy : 0);
        EXPECT_EQ(Cookie.VX[50], c.stays ? c.vx : 0);
        EXPECT_EQ(Cookie.Kind[50], c.stays ? 2 : 0);
        // A second update confirms that the parked slot stays parked.
        if (!c.stays) {
            UpdateCookies();
            EXPECT_EQ(Cookie.Active[50], 0);
            EXPECT_EQ(Cookie.X[50], -30);
        }
    }
}

}  // namespace
