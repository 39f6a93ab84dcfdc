// Kind-1 and kind-2 enemies: spawn tables with their random draws, the pass
// order of the updates, lifetimes across the field, and the enemy hit.
#include "tests/support/field_rules.h"

#include <algorithm>

namespace {

struct SpawnCase {
    int speed;
    std::vector<int> script;  // scripted RandomUpTo results
    int x, y, vx, vy;
    std::vector<int> draws;   // the n of every RandomUpTo call, in order
};

// Edge 0 top, 1 left, 2 bottom, 3 right; then the place along the edge,
// the pattern 0..4, and the lean r for pattern 1 only.
const SpawnCase kEnemy1Spawns[] = {
    {2, {0, 0, 0}, 0, -90, -1, 2, {3, 610, 4}},
    {1, {0, 610, 1, 1}, 610, -90, 1, 1, {3, 610, 4, 1}},
    {3, {0, 17, 2}, 17, -90, 1, 3, {3, 610, 4}},
    {1, {0, 300, 3}, 300, -90, -1, 1, {3, 610, 4}},
    {2, {0, 300, 4}, 300, -90, 2, 2, {3, 610, 4}},
    {3, {1, 0, 0}, -90, 0, 3, -1, {3, 450, 4}},
    {3, {1, 450, 1, 3}, -90, 450, 3, 3, {3, 450, 4, 3}},
    {2, {1, 200, 2}, -90, 200, 2, 1, {3, 450, 4}},
    {1, {1, 200, 3}, -90, 200, 1, -1, {3, 450, 4}},
    {1, {1, 200, 4}, -90, 200, 1, 1, {3, 450, 4}},
    {1, {2, 610, 0}, 610, 540, 0, -1, {3, 610, 4}},
    {1, {2, 5, 1, 0}, 5, 540, 0, -1, {3, 610, 4, 1}},
    {2, {2, 5, 2}, 5, 540, 1, -2, {3, 610, 4}},
    {3, {2, 5, 3}, 5, 540, -3, -3, {3, 610, 4}},
    {1, {2, 5, 4}, 5, 540, 1, -1, {3, 610, 4}},
    {2, {3, 450, 0}, 700, 450, -2, -1, {3, 450, 4}},
    {2, {3, 0, 1, 2}, 700, 0, -2, 2, {3, 450, 4, 2}},
    {3, {3, 9, 2}, 700, 9, -3, 1, {3, 450, 4}},
    {2, {3, 9, 3}, 700, 9, -2, -2, {3, 450, 4}},
    {1, {3, 9, 4}, 700, 9, -1, 1, {3, 450, 4}},
};

TEST_F(FieldRulesTest, SpawnEnemy1PlacesByEdgeAndPattern) {
    for (const SpawnCase& c : kEnemy1Spawns) {
        SCOPED_TRACE(::testing::Message() << "script " << ::testing::PrintToString(c.script)
                                          << " speed " << c.speed);
        Enemy1.Enemy1Speed = c.speed;
        headless::ClearRandomLog();
        headless::ScriptRandom(c.script);
        SpawnEnemy1(7);
        EXPECT_EQ(Enemy1.X[7], c.x);
        EXPECT_EQ(Enemy1.Y[7], c.y);
        EXPECT_EQ(Enemy1.VX[7], c.vx);
        EXPECT_EQ(Enemy1.VY[7], c.vy);
        EXPECT_EQ(Enemy1.Active[7], 0);  // the caller sets it
        EXPECT_EQ(Draws(), c.draws);
    }
}

const SpawnCase kEnemy2Spawns[] = {
    {2, {0, 0}, 0, -300, 0, 2, {3, 440}},
    {2, {0, 440}, 440, -300, 0, 2, {3, 440}},
    {2, {1, 0}, -400, 0, 2, 0, {3, 280}},
    {2, {1, 280}, -400, 280, 2, 0, {3, 280}},
    {2, {2, 440}, 440, 630, 0, -2, {3, 440}},
    {2, {3, 280}, 840, 280, -2, 0, {3, 280}},
};

TEST_F(FieldRulesTest, SpawnEnemy2PlacesByEdge) {
    for (const SpawnCase& c : kEnemy2Spawns) {
        SCOPED_TRACE(::testing::PrintToString(c.script));
        Enemy2.Enemy2Speed = c.speed;
        headless::ClearRandomLog();
        headless::ScriptRandom(c.script);
        SpawnEnemy2(2);
        EXPECT_EQ(Enemy2.X[2], c.x);
        EXPECT_EQ(Enemy2.Y[2], c.y);
        EXPECT_EQ(Enemy2.VX[2], c.vx);
        EXPECT_EQ(Enemy2.VY[2], c.vy);
        EXPECT_EQ(Enemy2.Active[2], 0);
        EXPECT_EQ(Draws(), c.draws);
    }
}

// Only free slots below Enemy1Amount spawn, in slot order, each moving once
// in its spawn pass.
TEST_F(FieldRulesTest, UpdateEnemy1RefillsFreeSlotsBelowTheAmountInOrder) {
    Enemy1.Enemy1Amount = 4;
    for (int k : {0, 2}) {
        Enemy1.Active[k] = 1;
        Enemy1.X[k] = 100 * k;
        Enemy1.Y[k] = 100;
        Enemy1.VX[k] = 1;
    }
    headless::ScriptRandom({1, 100, 1, 1, /* slot 3: */ 0, 50, 3});
    UpdateEnemy1();
    EXPECT_EQ(Draws(), (std::vector<int>{3, 450, 4, 1, 3, 610, 4}));
    const int expected[5][3] = {  // Active, X, Y after the pass
        {1, 1, 100}, {1, -89, 101}, {1, 201, 100}, {1, 49, -89}, {0, -50, 0}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(Enemy1.Active[k], expected[k][0]) << "slot " << k;
        EXPECT_EQ(Enemy1.X[k], expected[k][1]) << "slot " << k;
        EXPECT_EQ(Enemy1.Y[k], expected[k][2]) << "slot " << k;
    }
    EXPECT_EQ(Round.Life, 5);
}

struct Enemy1Life {
    std::vector<int> spawn, draws;
    int leavePass, x, y;  // the pass that leaves, and where
};

const Enemy1Life kEnemy1Lives[] = {
    {{0, 300, 0}, {3, 610, 4}, 631, 300, 541},      // straight down from the top
    {{1, 200, 2}, {3, 450, 4}, 791, 701, 200},      // straight across from the left
    {{2, 0, 4}, {3, 610, 4}, 631, 631, -91},        // diagonal up from the bottom
    {{3, 0, 1, 1}, {3, 450, 4, 1}, 541, 159, 541},  // from the right leaning down
};

// Invulnerable, so the enemy passes through the player at (295, 210).
TEST_F(FieldRulesTest, Enemy1CrossesLeavesAndRespawnsInTheNextPass) {
    for (const Enemy1Life& c : kEnemy1Lives) {
        SCOPED_TRACE(::testing::PrintToString(c.spawn));
        ResetGame();
        Enemy1.Enemy1Amount = 1;
        Player.NoDamage = 1;
        headless::ClearRandomLog();
        headless::ScriptRandom(c.spawn);
        int pass = 0;
        do {
            UpdateEnemy1();
            ++pass;
        } while (Enemy1.Active[0] == 1 && pass < 2000);
        EXPECT_EQ(pass, c.leavePass);
        EXPECT_EQ(Enemy1.X[0], c.x);
        EXPECT_EQ(Enemy1.Y[0], c.y);
        EXPECT_EQ(Draws(), c.draws);  // no respawn before it left
        headless::ScriptRandom({0, 10, 0});
        UpdateEnemy1();
        EXPECT_EQ(Enemy1.Active[0], 1);
        EXPECT_EQ(Enemy1.X[0], 10);
        EXPECT_EQ(Enemy1.Y[0], -89);
        EXPECT_EQ(Round.Life, 5);
    }
    EXPECT_TRUE(Effects().empty());
}

struct Wave {
    int count;
    std::vector<int> spawns;      // edge and place, slot by slot
    std::vector<int> draws;
    std::vector<int> leavePass;   // per slot
    std::vector<std::pair<int, int>> leftAt;
};

const Wave kWaves[] = {
    {2, {0, 100, 1, 50}, {3, 440, 3, 280}, {466, 621}, {{100, 632}, {842, 50}}},
    {3, {2, 440, 3, 280, 0, 0}, {3, 440, 3, 280, 3, 440}, {466, 621, 466},
     {{440, -302}, {-402, 280}, {0, 632}}},
};

// Each enemy of a wave crosses once; WaveOn ends in the pass in which the
// last one leaves.
TEST_F(FieldRulesTest, WaveEnemiesCrossOnceAndEndTheWave) {
    for (const Wave& w : kWaves) {
        SCOPED_TRACE(w.count);
        ResetGame();
        Player.NoDamage = 1;
        Enemy2.Enemy2Count = w.count;
        Enemy2.WaveOn = 1;
        headless::ClearRandomLog();
        headless::ScriptRandom(w.spawns);
        std::vector<int> left(3, 0);
        int pass = 0;
        while (Enemy2.WaveOn == 1 && pass < 1000) {
            UpdateEnemy2();
            ++pass;
            for (int k = 0; k < w.count; ++k)
                if (left[k] == 0 && Enemy2.Active[k] == 0) left[k] = pass;
        }
        EXPECT_EQ(pass, *std::max_element(w.leavePass.begin(), w.leavePass.end()));
        for (int k = 0; k < w.count; ++k) {
            EXPECT_EQ(left[k], w.leavePass[k]) << "slot " << k;
            EXPECT_EQ(Enemy2.X[k], w.leftAt[k].first) << "slot " << k;
            EXPECT_EQ(Enemy2.Y[k], w.leftAt[k].second) << "slot " << k;
            EXPECT_EQ(Enemy2.Gone[k], 1);
            EXPECT_EQ(Enemy2.VX[k] | Enemy2.VY[k], 0);
        }
        for (int k = w.count; k < 3; ++k) EXPECT_EQ(Enemy2.X[k], -200) << "slot " << k;
        // Visited but not placed again during the wave.
        UpdateEnemy2();
        EXPECT_EQ(Draws(), w.draws);
    }
}

// A round that ended during a wave leaves WaveOn at 1; the next round's first
// UpdateEnemy2 clears it without placing anything. Slots beyond the wave
// size are never updated, but an active one keeps the wave on.
TEST_F(FieldRulesTest, WaveEndsOnlyWhenNoSlotIsActive) {
    Enemy2.Enemy2Count = 3;
    Enemy2.WaveOn = 1;
    Enemy2.Active[1] = 1;
    Enemy2.X[1] = 300;
    ResetGame();
    headless::ClearRandomLog();
    UpdateEnemy2();
    EXPECT_EQ(Enemy2.WaveOn, 0);
    EXPECT_TRUE(Draws().empty());
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Enemy2.X[k], -200);

    Enemy2.Enemy2Count = 1;
    Enemy2.WaveOn = 1;
    Enemy2.Gone[0] = 1;
    Enemy2.Active[2] = 1;
    Enemy2.X[2] = 100;
    Enemy2.VX[2] = 2;
    UpdateEnemy2();
    EXPECT_EQ(Enemy2.WaveOn, 1);
    EXPECT_EQ(Enemy2.X[2], 100);
    EXPECT_TRUE(Draws().empty());
}

struct HitCase {
    int kind1Touching;   // kind-1 slots 0.. resting on the player
    bool kind2Touching;
    int noDamage, life;
    int lifeAfter, damageSounds;
};

const HitCase kHits[] = {
    {3, false, 0, 5, 4, 1},
    {1, true, 0, 5, 4, 1},
    {0, true, 0, 5, 4, 1},
    {2, true, 1, 5, 5, 0},
    {1, false, 0, 1, 0, 1},
};

// One frame's enemy updates: at most one hit, however many enemies touch.
TEST_F(FieldRulesTest, AtMostOneHitPerFrame) {
    for (const HitCase& c : kHits) {
        SCOPED_TRACE(::testing::Message() << c.kind1Touching << " kind-1, kind-2 " << c.kind2Touching
                                          << ", NoDamage " << c.noDamage);
        ResetGame();
        headless::ClearSoundLog();
        headless::ClearRandomLog();
        Round.Life = c.life;
        Player.NoDamage = c.noDamage;
        Enemy1.Enemy1Amount = c.kind1Touching;
        for (int k = 0; k < c.kind1Touching; ++k) {
            Enemy1.Active[k] = 1;
            Enemy1.X[k] = 290 + k;
            Enemy1.Y[k] = 200;
        }
        if (c.kind2Touching) {
            Enemy2.Enemy2Count = 1;
            Enemy2.Active[0] = 1;
            Enemy2.X[0] = 200;
            Enemy2.Y[0] = 150;
        }
        UpdateEnemy1();
        UpdateEnemy2();
        const bool hit = c.damageSounds == 1;
        EXPECT_EQ(Round.Life, c.lifeAfter);
        EXPECT_EQ(Effects(), std::vector<int>(c.damageSounds, SE_DAMAGE));
        EXPECT_EQ(Player.NoDamage, 1);
        EXPECT_EQ(Player.AnimPtn, hit ? 2 : 0);
        EXPECT_EQ(Player.Speed, hit ? 2 : 5);
        EXPECT_EQ(Player.NoDamageCount, 0);
        EXPECT_EQ(Round.Score, 0);
        EXPECT_TRUE(Draws().empty());
    }
}

}  // namespace
