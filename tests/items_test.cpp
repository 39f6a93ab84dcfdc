// The heart and bomb items: placing with its random draws, crossing and
// leaving, catches with their effects, and pending requests.
#include "tests/support/field_rules.h"

namespace {

// The twins seen through one set of handles, so each table runs on both.
struct Item {
    const char* name;
    int32_t *Existence, *SpawnRequest, *X, *Y, *VX, *VY;
    void (*update)();
    void (*spawn)();
    int parkedX, sound;
};
const Item kHeart = {"heart", &Heart.Existence, &Heart.SpawnRequest, &Heart.X, &Heart.Y,
                     &Heart.VX, &Heart.VY, UpdateHeart, SpawnHeart, -30, SE_GET_HEART};
const Item kBomb = {"bomb item", &Bomb.Existence, &Bomb.SpawnRequest, &Bomb.X, &Bomb.Y,
                    &Bomb.VX, &Bomb.VY, UpdateBombItem, SpawnBombItem, -32, SE_GET_BOMB};

struct Placing {
    const Item* item;
    std::vector<int> script;
    int x, y, vx, vy;
    std::vector<int> draws;
};

const Placing kPlacings[] = {
    {&kHeart, {0, 0}, 160, -90, 0, 3, {3, 290}},
    {&kHeart, {0, 290}, 450, -90, 0, 3, {3, 290}},
    {&kHeart, {1, 0}, -90, 120, 3, 0, {3, 210}},
    {&kHeart, {1, 210}, -90, 330, 3, 0, {3, 210}},
    {&kHeart, {3, 210}, 700, 330, -3, 0, {3, 210}},
    {&kBomb, {2, 290}, 450, 540, 0, -3, {3, 290}},
    {&kBomb, {2, 0}, 160, 540, 0, -3, {3, 290}},
    {&kBomb, {3, 0}, 700, 120, -3, 0, {3, 210}},
    {&kBomb, {0, 7}, 167, -90, 0, 3, {3, 290}},
};

TEST_F(FieldRulesTest, PlacingPutsTheItemOnTheBoundOfARandomEdge) {
    for (const Placing& c : kPlacings) {
        SCOPED_TRACE(::testing::Message() << c.item->name << " " << ::testing::PrintToString(c.script));
        headless::ClearRandomLog();
        headless::ScriptRandom(c.script);
        c.item->spawn();
        EXPECT_EQ(*c.item->X, c.x);
        EXPECT_EQ(*c.item->Y, c.y);
        EXPECT_EQ(*c.item->VX, c.vx);
        EXPECT_EQ(*c.item->VY, c.vy);
        EXPECT_EQ(*c.item->Existence, 0);  // the update sets it
        EXPECT_EQ(Draws(), c.draws);
    }
}

struct Crossing {
    const Item* item;
    std::vector<int> script;
    int firstX, firstY;    // after the update that places it
    int leaveUpdate, x, y; // the update in which it leaves, and where
};

// Paths that never meet the player, who waits in the top-left corner.
const Crossing kCrossings[] = {
    {&kHeart, {0, 290}, 450, -87, 211, 450, 543},
    {&kBomb, {2, 290}, 450, 537, 211, 450, -93},
    {&kBomb, {1, 210}, -87, 330, 264, 702, 330},
    {&kHeart, {3, 210}, 697, 330, 264, -92, 330},
};

TEST_F(FieldRulesTest, UncaughtItemCrossesAndRestsWhereItLeft) {
    for (const Crossing& c : kCrossings) {
        SCOPED_TRACE(c.item->name);
        ResetGame();
        headless::ClearRandomLog();
        Player.X = 40;
        Player.Y = 40;
        *c.item->SpawnRequest = 1;
        headless::ScriptRandom(c.script);
        c.item->update();
        EXPECT_EQ(*c.item->SpawnRequest, 0);
        EXPECT_EQ(*c.item->X, c.firstX);
        EXPECT_EQ(*c.item->Y, c.firstY);
        int updates = 1;
        while (*c.item->Existence == 1 && updates < 1000) {
            c.item->update();
            ++updates;
        }
        EXPECT_EQ(updates, c.leaveUpdate);
        EXPECT_EQ(*c.item->X, c.x);
        EXPECT_EQ(*c.item->Y, c.y);
        const int vx = *c.item->VX, vy = *c.item->VY;
        EXPECT_NE(vx | vy, 0);
        c.item->update();  // absent: no move, no placing
        EXPECT_EQ(*c.item->X, c.x);
        EXPECT_EQ(*c.item->Y, c.y);
        EXPECT_EQ(*c.item->VX, vx);
        EXPECT_EQ(*c.item->VY, vy);
        EXPECT_EQ(Draws().size(), 2u);
    }
    EXPECT_TRUE(Effects().empty());
}

struct CatchCase {
    const Item* item;
    int life, stock, lock, lockCount, noDamage;
    int lifeAfter, stockAfter, lockAfter, lockCountAfter;
};

const CatchCase kCatches[] = {
    // The play frame caps Life at 5 after the updates.
    {&kHeart, 5, 0, 0, 0, 0, 6, 0, 0, 0},
    {&kHeart, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {&kHeart, 3, 1, 1, 9, 1, 4, 1, 1, 9},
    {&kBomb, 5, 0, 0, 0, 0, 5, 1, 1, 0},
    {&kBomb, 5, 1, 0, 0, 0, 5, 1, 1, 0},   // held and unlocked: locked again
    {&kBomb, 5, 1, 1, 30, 1, 5, 1, 1, 30}, // running lock: not extended
};

TEST_F(FieldRulesTest, CatchAppliesTheItemsEffect) {
    for (const CatchCase& c : kCatches) {
        SCOPED_TRACE(::testing::Message() << c.item->name << " life " << c.life << " stock "
                                          << c.stock << " lock " << c.lock);
        ResetGame();
        headless::ClearRandomLog();
        headless::ClearSoundLog();
        Round.Life = c.life;
        Bomb.Stock = c.stock;
        Bomb.BombLock = c.lock;
        Bomb.BombLockCount = c.lockCount;
        Player.NoDamage = c.noDamage;
        *c.item->Existence = 1;
        *c.item->X = 300;
        *c.item->Y = 220;
        *c.item->VX = 3;
        c.item->update();
        EXPECT_EQ(Round.Life, c.lifeAfter);
        EXPECT_EQ(Bomb.Stock, c.stockAfter);
        EXPECT_EQ(Bomb.BombLock, c.lockAfter);
        EXPECT_EQ(Bomb.BombLockCount, c.lockCountAfter);
        EXPECT_EQ(Effects(), std::vector<int>{c.item->sound});
        EXPECT_EQ(*c.item->Existence, 0);
        EXPECT_EQ(*c.item->X, c.item->parkedX);
        EXPECT_EQ(*c.item->Y, 0);
        EXPECT_TRUE(Draws().empty());
    }
}

// A request made while the item is on the field waits until the item is
// gone and is served by the next update; a second request adds nothing.
TEST_F(FieldRulesTest, RequestWaitsWhileTheItemIsOnTheField) {
    for (const Item* item : {&kHeart, &kBomb}) {
        SCOPED_TRACE(item->name);
        ResetGame();
        headless::ClearRandomLog();
        *item->Existence = 1;
        *item->X = 450;
        *item->Y = 100;
        *item->VY = 3;
        *item->SpawnRequest = 1;
        item->update();
        EXPECT_EQ(*item->Existence, 1);
        EXPECT_EQ(*item->Y, 103);
        EXPECT_EQ(*item->SpawnRequest, 1);
        *item->X = 300;
        *item->Y = 210;
        item->update();  // caught; still pending
        EXPECT_EQ(*item->Existence, 0);
        EXPECT_EQ(*item->SpawnRequest, 1);
        EXPECT_TRUE(Draws().empty());
        *item->SpawnRequest = 1;
        headless::ScriptRandom({0, 100, 0, 100});
        item->update();
        item->update();
        EXPECT_EQ(*item->Existence, 1);
        EXPECT_EQ(*item->SpawnRequest, 0);
        EXPECT_EQ(*item->X, 260);
        EXPECT_EQ(*item->Y, -84);
        EXPECT_EQ(Draws(), (std::vector<int>{3, 290}));
    }
}

}  // namespace
