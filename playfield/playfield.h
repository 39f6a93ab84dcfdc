// The play field: the state of one round and the rules applied to it.
// All state is static, zero at program start, reset by ResetGame at every
// round start. The shell's play frame reads and writes these records too.
#pragma once
#include <cstdint>

constexpr int kEnemy1Slots = 100;
constexpr int kEnemy2Slots = 3;
constexpr int kCookieSlots = 100;
constexpr int32_t BurntCookie = 3;   // Cookie.Kind of the burnt cookie

struct PlayerRecord {
    int32_t X, Y, Speed, AnimPtn, AnimCount, NoDamage, NoDamageCount, Disp,
        BlinkCount;
};

struct Enemy1Record {
    int32_t Active[kEnemy1Slots], X[kEnemy1Slots], Y[kEnemy1Slots],
        VX[kEnemy1Slots], VY[kEnemy1Slots], Frame[kEnemy1Slots],
        FrameCount[kEnemy1Slots];
    int32_t Enemy1Speed, Enemy1Amount, BombAnimCount, BombAnimStage;
};

struct Enemy2Record {
    int32_t WaveOn;
    int32_t Active[kEnemy2Slots], X[kEnemy2Slots], Y[kEnemy2Slots],
        VX[kEnemy2Slots], VY[kEnemy2Slots], Gone[kEnemy2Slots],
        Frame[kEnemy2Slots], FrameCount[kEnemy2Slots];
    int32_t Enemy2Count, Enemy2Speed;
};

struct CookieRecord {
    int32_t Active[kCookieSlots], X[kCookieSlots], Y[kCookieSlots],
        VX[kCookieSlots], VY[kCookieSlots], Kind[kCookieSlots];
    int32_t CookieSpeed, CookieAmount, LuckyCookie, LuckyCount, BurntHit,
        BurntHitCount, EnableTreatFever, FeverStartSecond, FeverBannerOn,
        FeverBannerBlinks, FeverBannerTimer;
};

struct HeartRecord {
    int32_t Existence, SpawnRequest, X, Y, VX, VY, Speed;
};

struct BombRecord {
    int32_t Existence, SpawnRequest, X, Y, VX, VY, Speed, Stock, BombLockCount,
        BombLock, AfterBombCount, AfterBomb;
};

struct RoundRecord {
    int32_t Life, Score, HeartCounter, BombCounter, SecondTick, Seconds,
        LastAmountRampSecond, LastWaveSecond, DebugShown, F1LockCount, F1Lock;
};

extern PlayerRecord Player;
extern Enemy1Record Enemy1;
extern Enemy2Record Enemy2;
extern CookieRecord Cookie;
extern HeartRecord Heart;
extern BombRecord Bomb;
extern RoundRecord Round;

// Round start: every field to its start value; 104 random draws.
void ResetGame();

// The collision rule: an object at (ox, oy) whose inner box spans offsets
// a..b across and c..d down touches the player (both ends included).
bool TouchesPlayer(int ox, int oy, int a, int b, int c, int d);

// Per-frame updates, called by the play frame in this order.
void UpdateEnemy1();
void SpawnEnemy1(int slot);
void UpdateEnemy2();
void SpawnEnemy2(int slot);
void UpdateCookies();
void SpawnCookie(int k);
void ClearCookie(int k);
void UpdateHeart();
void SpawnHeart();
void UpdateBombItem();
void SpawnBombItem();

// The blocking bomb sequence: 0 when done, -1 on a quit.
int RunBombSequence();

// Drawing; never clear, present, or set brightness or blend mode.
void DrawField();
void DrawHud();
void DrawScoreDigits(int value);
void DrawTimeDigits(int value);
void DrawLifeSlots(int lives);
