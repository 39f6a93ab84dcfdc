// ResetGame: the round's first random draws and every start value, whatever
// the previous round left in the records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "platform/system.h"
#include "playfield/playfield.h"

namespace {

// Headless mode is enabled before StartLibrary so that the start uses it. The random log is
// cleared after the start, so it holds only this test's draws.
class ResetGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Enable();
        ASSERT_EQ(StartLibrary(), 0);
        headless::ClearRandomLog();
    }
    void TearDown() override { EndLibrary(); }
};

// Every byte of all seven records is overwritten, which leaves nothing from the previous round or
// test.
void FillRecords(unsigned char byte) {
    std::memset(&Player, byte, sizeof Player);
    std::memset(&Enemy1, byte, sizeof Enemy1);
    std::memset(&Enemy2, byte, sizeof Enemy2);
    std::memset(&Cookie, byte, sizeof Cookie);
    std::memset(&Heart, byte, sizeof Heart);
    std::memset(&Bomb, byte, sizeof Bomb);
    std::memset(&Round, byte, sizeof Round);
}

// The same draws fed to every reset: lucky kind 1, then 0..20 cycling for the
// kind-1 slots, then 35, 0, 17 for the kind-2 slots.
std::vector<int> ScriptedDraws() {
    // The list holds 1 + kEnemy1Slots + 3 values. The k % 21 cycle covers 0..20, and 35 and 17 are
    // the extremes and middle of the kind-2 range.
    std::vector<int> v{1};
    for (int k = 0; k < kEnemy1Slots; ++k) v.push_back(k % 21);
    v.insert(v.end(), {35, 0, 17});
    return v;
}

TEST_F(ResetGameTest, DrawsOnceFromThreeThenPerKind1SlotThenPerKind2Slot) {
    headless::ScriptRandom(ScriptedDraws());
    ResetGame();

    // The log holds each draw's upper bound, not its result. One draw up to 2 picks the lucky
    // kind, 100 draws up to 20 serve the kind-1 slots, and 3 draws up to 35 the kind-2 slots, in
    // that order.
    std::vector<int> expected{2};
    expected.insert(expected.end(), 100, 20);
    expected.insert(expected.end(), 3, 35);
    EXPECT_EQ(headless::RandomLog(), expected);

    EXPECT_EQ(Cookie.LuckyCookie, 1);
    // Each scripted value lands unchanged in its slot's FrameCount. Slot 23, for example, gets 23
    // % 21 = 2.
    for (int k = 0; k < kEnemy1Slots; ++k) ASSERT_EQ(Enemy1.FrameCount[k], k % 21) << k;
    EXPECT_EQ(Enemy2.FrameCount[0], 35);
    EXPECT_EQ(Enemy2.FrameCount[1], 0);
    EXPECT_EQ(Enemy2.FrameCount[2], 17);
}

TEST_F(ResetGameTest, UnscriptedDrawsStayInRange) {
    // Real draws from seed 7 are checked against the inclusive ranges 0..2, 0..20 and 0..35,
    // starting from junk records.
    headless::Seed(7);
    FillRecords(0x7f);
    ResetGame();
    EXPECT_GE(Cookie.LuckyCookie, 0);
    EXPECT_LE(Cookie.LuckyCookie, 2);
    for (int k = 0; k < kEnemy1Slots; ++k) {
        ASSERT_GE(Enemy1.FrameCount[k], 0);
        ASSERT_LE(Enemy1.FrameCount[k], 20);
    }
    for (int k = 0; k < kEnemy2Slots; ++k) {
        EXPECT_GE(Enemy2.FrameCount[k], 0);
        EXPECT_LE(Enemy2.FrameCount[k], 35);
    }
}

// A field is given as a name for messages, a pointer to the live global, and the value ResetGame
// must leave there.
struct Scalar {
    const char* name;
    const int32_t* field;
    int32_t start;
};

// The pointers aim at the globals themselves, so each check reads the values after the reset. Life
// starts at 5 and DebugShown at 1.
const Scalar kScalars[] = {
    {"Life", &Round.Life, 5}, {"Score", &Round.Score, 0},
    {"HeartCounter", &Round.HeartCounter, 0}, {"BombCounter", &Round.BombCounter, 0},
    {"SecondTick", &Round.SecondTick, 0}, {"Seconds", &Round.Seconds, 0},
    {"LastAmountRampSecond", &Round.LastAmountRampSecond, 0},
    {"LastWaveSecond", &Round.LastWaveSecond, 0}, {"DebugShown", &Round.DebugShown, 1},
    {"F1LockCount", &Round.F1LockCount, 0}, {"F1Lock", &Round.F1Lock, 0},
    {"Player.X", &Player.X, 295}, {"Player.Y", &Player.Y, 210},
    {"Player.Speed", &Player.Speed, 5}, {"AnimPtn", &Player.AnimPtn, 0},
    {"AnimCount", &Player.AnimCount, 0}, {"NoDamage", &Player.NoDamage, 0},
    {"NoDamageCount", &Player.NoDamageCount, 0}, {"Disp", &Player.Disp, 1},
    {"BlinkCount", &Player.BlinkCount, 0},
    {"Enemy1Speed", &Enemy1.Enemy1Speed, 1}, {"Enemy1Amount", &Enemy1.Enemy1Amount, 10},
    {"BombAnimCount", &Enemy1.BombAnimCount, 0}, {"BombAnimStage", &Enemy1.BombAnimStage, 0},
    {"Enemy2Count", &Enemy2.Enemy2Count, 0}, {"Enemy2Speed", &Enemy2.Enemy2Speed, 2},
    {"CookieSpeed", &Cookie.CookieSpeed, 2}, {"CookieAmount", &Cookie.CookieAmount, 15},
    {"LuckyCount", &Cookie.LuckyCount, 0}, {"BurntHit", &Cookie.BurntHit, 0},
    {"BurntHitCount", &Cookie.BurntHitCount, 0},
    {"EnableTreatFever", &Cookie.EnableTreatFever, 0},
    {"FeverStartSecond", &Cookie.FeverStartSecond, 0},
    {"FeverBannerOn", &Cookie.FeverBannerOn, 0},
    {"FeverBannerBlinks", &Cookie.FeverBannerBlinks, 0},
    {"FeverBannerTimer", &Cookie.FeverBannerTimer, 0},
    {"Heart.Existence", &Heart.Existence, 0}, {"Heart.SpawnRequest", &Heart.SpawnRequest, 0},
    {"Heart.X", &Heart.X, -30}, {"Heart.Y", &Heart.Y, 0}, {"Heart.VX", &Heart.VX, 0},
    {"Heart.VY", &Heart.VY, 0}, {"Heart.Speed", &Heart.Speed, 3},
    {"Bomb.Existence", &Bomb.Existence, 0}, {"Bomb.SpawnRequest", &Bomb.SpawnRequest, 0},
    {"Bomb.X", &Bomb.X, -32}, {"Bomb.Y", &Bomb.Y, 0}, {"Bomb.VX", &Bomb.VX, 0},
    {"Bomb.VY", &Bomb.VY, 0}, {"Bomb.Speed", &Bomb.Speed, 3}, {"Stock", &Bomb.Stock, 0},
    {"BombLockCount", &Bomb.BombLockCount, 0}, {"BombLock", &Bomb.BombLock, 0},
    {"AfterBombCount", &Bomb.AfterBombCount, 0}, {"AfterBomb", &Bomb.AfterBomb, 0},
};

// The field points to the first element of a slot array, and slots counts the elements to check.
struct Pool {
    const char* name;
    const int32_t* field;
    int slots;
    int32_t start;
};

// The parked X values differ by kind: -50 for Enemy1, -200 for Enemy2 and -30 for cookies.
const Pool kPools[] = {
    {"Enemy1.Active", Enemy1.Active, kEnemy1Slots, 0}, {"Enemy1.X", Enemy1.X, kEnemy1Slots, -50},
    {"Enemy1.Y", Enemy1.Y, kEnemy1Slots, 0}, {"Enemy1.VX", Enemy1.VX, kEnemy1Slots, 0},
    {"Enemy1.VY", Enemy1.VY, kEnemy1Slots, 0}, {"Enemy1.Frame", Enemy1.Frame, kEnemy1Slots, 0},
    {"Enemy2.Active", Enemy2.Active, kEnemy2Slots, 0}, {"Enemy2.X", Enemy2.X, kEnemy2Slots, -200},
    {"Enemy2.Y", Enemy2.Y, kEnemy2Slots, 0}, {"Enemy2.VX", Enemy2.VX, kEnemy2Slots, 0},
    {"Enemy2.VY", Enemy2.VY, kEnemy2Slots, 0}, {"Enemy2.Gone", Enemy2.Gone, kEnemy2Slots, 0},
    {"Enemy2.Frame", Enemy2.Frame, kEnemy2Slots, 0},
    {"Cookie.Active", Cookie.Active, kCookieSlots, 0}, {"Cookie.X", Cookie.X, kCookieSlots, -30},
    {"Cookie.Y", Cookie.Y, kCookieSlots, 0}, {"Cookie.VX", Cookie.VX, kCookieSlots, 0},
    {"Cookie.VY", Cookie.VY, kCookieSlots, 0}, {"Cookie.Kind", Cookie.Kind, kCookieSlots, 0},
};

// Two resets from different junk, fed the same draws, must leave every byte
// alike (so no field is left over from before), and the values must be the
// start values; only WaveOn is carried over.
TEST_F(ResetGameTest, EveryFieldGetsItsStartValueWhateverWasLeft) {
    // Three junk patterns, including all zeros and all ones, must all end at the same start
    // values.
    for (unsigned char junk : {0x00, 0xA5, 0xFF}) {
        SCOPED_TRACE(int(junk));
        FillRecords(junk);
        // WaveOn is set before the reset and must still be 1 afterwards, as the one carried-over
        // field.
        Enemy2.WaveOn = 1;
        headless::ScriptRandom(ScriptedDraws());
        ResetGame();
        for (const Scalar& s : kScalars) EXPECT_EQ(*s.field, s.start) << s.name;
        for (const Pool& p : kPools)
            for (int k = 0; k < p.slots; ++k) ASSERT_EQ(p.field[k], p.start) << p.name << k;
        EXPECT_EQ(Enemy2.WaveOn, 1);
    }

    FillRecords(0x11);
    headless::ScriptRandom(ScriptedDraws());
    ResetGame();
    // WaveOn is zeroed after each reset so that the carried-over junk byte does not make the two
    // snapshots differ.
    Enemy2.WaveOn = 0;
    PlayerRecord p1 = Player; Enemy1Record e1 = Enemy1; Enemy2Record e2 = Enemy2;
    CookieRecord c1 = Cookie; HeartRecord h1 = Heart; BombRecord b1 = Bomb; RoundRecord r1 = Round;
    FillRecords(0xEE);
    headless::ScriptRandom(ScriptedDraws());
    ResetGame();
    Enemy2.WaveOn = 0;
    // Comparing whole records byte by byte catches any field that the scalar and pool tables above
    // do not list.
    EXPECT_EQ(std::memcmp(&p1, &Player, sizeof p1), 0);
    EXPECT_EQ(std::memcmp(&e1, &Enemy1, sizeof e1), 0);
    EXPECT_EQ(std::memcmp(&e2, &Enemy2, sizeof e2), 0);
    EXPECT_EQ(std::memcmp(&c1, &Cookie, sizeof c1), 0);
    EXPECT_EQ(std::memcmp(&h1, &Heart, sizeof h1), 0);
    EXPECT_EQ(std::memcmp(&b1, &Bomb, sizeof b1), 0);
    EXPECT_EQ(std::memcmp(&r1, &Round, sizeof r1), 0);
}

}  // namespace
