// The round records and ResetGame, which the round start calls before the
// round's first picture. Every field gets its start value; WaveOn is left
// alone (the next UpdateEnemy2 clears it when no kind-2 slot is active).
#include "platform/system.h"
#include "playfield/playfield.h"

PlayerRecord Player;
Enemy1Record Enemy1;
Enemy2Record Enemy2;
CookieRecord Cookie;
HeartRecord Heart;
BombRecord Bomb;
RoundRecord Round;

void ResetGame() {
    Round.Life = 5;
    Player.X = 295;
    Player.Y = 210;
    Player.Speed = 5;
    Player.AnimPtn = 0;
    Player.AnimCount = 0;
    Player.NoDamage = 0;
    Player.NoDamageCount = 0;
    Player.Disp = 1;
    Player.BlinkCount = 0;
    Round.Score = 0;

    for (int k = 0; k < kCookieSlots; ++k) {
        Cookie.Active[k] = 0;
        Cookie.X[k] = -30;
        Cookie.Y[k] = 0;
        Cookie.VX[k] = 0;
        Cookie.VY[k] = 0;
        Cookie.Kind[k] = 0;
    }
    Cookie.CookieSpeed = 2;
    Cookie.CookieAmount = 15;
    Round.HeartCounter = 0;
    Round.BombCounter = 0;

    // The round's first random draw.
    Cookie.LuckyCookie = RandomUpTo(2);

    Cookie.LuckyCount = 0;
    Cookie.BurntHit = 0;
    Cookie.BurntHitCount = 0;
    Cookie.EnableTreatFever = 0;
    Cookie.FeverStartSecond = 0;
    Cookie.FeverBannerOn = 0;
    Cookie.FeverBannerBlinks = 0;
    Cookie.FeverBannerTimer = 0;

    Heart.Existence = 0;
    Heart.SpawnRequest = 0;
    Heart.X = -30;
    Heart.Y = 0;
    Heart.VX = 0;
    Heart.VY = 0;
    Heart.Speed = 3;

    Bomb.Existence = 0;
    Bomb.SpawnRequest = 0;
    Bomb.X = -32;
    Bomb.Y = 0;
    Bomb.VX = 0;
    Bomb.VY = 0;
    Bomb.Speed = 3;
    Bomb.Stock = 0;
    Bomb.BombLockCount = 0;
    Bomb.BombLock = 0;
    Bomb.AfterBombCount = 0;
    Bomb.AfterBomb = 0;

    for (int k = 0; k < kEnemy1Slots; ++k) {
        Enemy1.Active[k] = 0;
        Enemy1.X[k] = -50;
        Enemy1.Y[k] = 0;
        Enemy1.VX[k] = 0;
        Enemy1.VY[k] = 0;
        Enemy1.Frame[k] = 0;
    }
    Enemy1.Enemy1Speed = 1;
    Enemy1.Enemy1Amount = 10;
    Enemy1.BombAnimCount = 0;
    Enemy1.BombAnimStage = 0;

    for (int k = 0; k < kEnemy2Slots; ++k) {
        Enemy2.Active[k] = 0;
        Enemy2.X[k] = -200;
        Enemy2.Y[k] = 0;
        Enemy2.VX[k] = 0;
        Enemy2.VY[k] = 0;
        Enemy2.Gone[k] = 0;
        Enemy2.Frame[k] = 0;
    }
    Enemy2.Enemy2Count = 0;
    Enemy2.Enemy2Speed = 2;

    Round.SecondTick = 0;
    Round.Seconds = 0;
    Round.LastAmountRampSecond = 0;
    Round.LastWaveSecond = 0;
    Round.DebugShown = 1;
    Round.F1LockCount = 0;
    Round.F1Lock = 0;

    // Each enemy slot starts its walk cycle at its own point.
    for (int k = 0; k < kEnemy1Slots; ++k) Enemy1.FrameCount[k] = RandomUpTo(20);
    for (int k = 0; k < kEnemy2Slots; ++k) Enemy2.FrameCount[k] = RandomUpTo(35);
}
