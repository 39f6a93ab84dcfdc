// The collision rule as each routine applies it: an object resting at
// (ox, oy) with the player at (295, 210). Every inner box touches at both
// ends of its range on both axes and not one pixel beyond.
#include "tests/support/field_rules.h"

namespace {

enum Object { Kind1, Kind2, CookieObject, HeartItem, BombItem };

// Puts one object at (x, y) without velocity, runs its update, and says
// whether it touched the player (a hit or a catch).
bool TouchedAt(Object object, int x, int y) {
    ResetGame();
    headless::ClearRandomLog();
    switch (object) {
        case Kind1:
            Enemy1.Enemy1Amount = 1;
            Enemy1.Active[0] = 1; Enemy1.X[0] = x; Enemy1.Y[0] = y;
            UpdateEnemy1();
            return Round.Life == 4;
        case Kind2:
            Enemy2.Enemy2Count = 1; Enemy2.WaveOn = 1;
            Enemy2.Active[0] = 1; Enemy2.X[0] = x; Enemy2.Y[0] = y;
            UpdateEnemy2();
            return Round.Life == 4;
        case CookieObject:
            Cookie.CookieAmount = 1;
            Cookie.Active[0] = 1; Cookie.X[0] = x; Cookie.Y[0] = y; Cookie.Kind[0] = 0;
            UpdateCookies();
            return Round.Score == 1;
        case HeartItem:
            Heart.Existence = 1; Heart.X = x; Heart.Y = y;
            UpdateHeart();
            return Round.Life == 6;
        case BombItem:
            Bomb.Existence = 1; Bomb.X = x; Bomb.Y = y;
            UpdateBombItem();
            return Bomb.Stock == 1;
    }
    return false;
}

struct BoxCase {
    const char* name;
    Object object;
    int xLow, xHigh, yLow, yHigh;  // object positions that touch, inclusive
};

const BoxCase kBoxes[] = {
    {"kind-1 enemy", Kind1, 265, 325, 180, 250},
    {"kind-2 enemy", Kind2, 135, 305, 90, 240},
    {"cookie", CookieObject, 270, 340, 185, 265},
    {"heart", HeartItem, 270, 340, 185, 265},
    {"bomb item", BombItem, 268, 340, 183, 265},
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class CollisionBoxTest : public FieldRulesTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(CollisionBoxTest, TouchesAtBothEndsAndNotBeyond) {
    const BoxCase& c = GetParam();
    const int midX = (c.xLow + c.xHigh) / 2, midY = (c.yLow + c.yHigh) / 2;
    struct Point { int x, y; bool touch; };
    const Point points[] = {
        {c.xLow, c.yLow, true},      {c.xHigh, c.yHigh, true},
        {c.xLow, c.yHigh, true},     {c.xHigh, c.yLow, true},
        {c.xLow - 1, midY, false},   {c.xHigh + 1, midY, false},
        {midX, c.yLow - 1, false},   {midX, c.yHigh + 1, false},
    };
    for (const Point& p : points)
        EXPECT_EQ(TouchedAt(c.object, p.x, p.y), p.touch) << c.name << " at " << p.x << "," << p.y;
    EXPECT_TRUE(Draws().empty());
}

INSTANTIATE_TEST_SUITE_P(Boxes, CollisionBoxTest, ::testing::ValuesIn(kBoxes));

// The rule itself, with the player anywhere: a kind-1 box at (100, 100).
TEST_F(FieldRulesTest, PlayerBoxIncludesItsFarEdges) {
    struct Case { int px, py; bool touch; };
    const Case cases[] = {
        {70, 100, true}, {130, 100, true}, {69, 100, false}, {131, 100, false},
        {100, 60, true}, {100, 130, true}, {100, 59, false}, {100, 131, false},
    };
    for (const Case& c : cases) {
        Player.X = c.px;
        Player.Y = c.py;
        EXPECT_EQ(TouchesPlayer(100, 100, 20, 30, 20, 30), c.touch) << c.px << "," << c.py;
    }
}

}  // namespace
