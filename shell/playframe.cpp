// One frame of a round in play. The round scene calls RunPlayFrame once per
// frame, right after the ready blink (which set SecondTick), until the frame
// reports anything but PLAY_CONTINUE.
#include "shell/playframe.h"

#include <cstdint>

#include "platform/input.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/video.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"
#include "shell/screen.h"

namespace {

void PlayEffect(int entry) {
    PlaySoundHandle(AssetCatalogue.SoundEffects[entry], 1, 1);
}

// A key counts only when IsKeyDown reports exactly 1; the pad bits come from one read shared by
// all four directions.
bool Held(int scanCode, int pad, int padBit) {
    return IsKeyDown(scanCode) == 1 || (pad & padBit) != 0;
}

// Arrows or the pad's stick; Z or button 1 dashes unless invulnerable.
void MovePlayer() {
    const int pad = ReadJoypad(PAD_INPUT_1);
    // No dash while invulnerable; with Speed 5 a frame moves 5, a dash 10. Diagonals take the full
    // step on both axes.
    const bool dash = Held(KEY_Z, pad, PAD_BUTTON1) && Player.NoDamage != 1;
    const int32_t step = dash ? Player.Speed + 5 : Player.Speed;
    if (Held(KEY_UP, pad, PAD_UP)) Player.Y -= step;
    if (Held(KEY_DOWN, pad, PAD_DOWN)) Player.Y += step;
    if (Held(KEY_LEFT, pad, PAD_LEFT)) Player.X -= step;
    if (Held(KEY_RIGHT, pad, PAD_RIGHT)) Player.X += step;
}

bool BombKeyHeld() {
    return IsKeyDown(KEY_X) == 1 || (ReadJoypad(PAD_INPUT_1) & PAD_BUTTON2) != 0;
}

// A held F1 flips the overlay once every 21 frames: the lock count reaches 1 on the press pass and
// clears at 21.
void UpdateDebugSwitch() {
    if (IsKeyDown(KEY_F1) == 1 && Round.F1Lock == 0) {
        Round.DebugShown = Round.DebugShown == 1 ? 0 : 1;
        Round.F1Lock = 1;
    }
    if (Round.F1Lock == 1) {
        Round.F1LockCount += 1;
        if (Round.F1LockCount > 20) {
            Round.F1LockCount = 0;
            Round.F1Lock = 0;
        }
    }
}

// Burnt look, invulnerability, blink and walk cycle, in that order: the end of
// invulnerability resets the tile before the walk cycle looks at it.
void UpdatePlayerCounters() {
    if (Cookie.BurntHit == 1) {
        Cookie.BurntHitCount += 1;
        if (Cookie.BurntHitCount > 100) {
            Cookie.BurntHit = 0;
            Cookie.BurntHitCount = 0;
            Player.AnimPtn = 0;
        }
    }
    if (Player.NoDamage == 1) {
        Player.NoDamageCount += 1;
        // Ending invulnerability after 101 frames also resets speed, tile and any burnt look.
        if (Player.NoDamageCount > 100) {
            Player.NoDamageCount = 0;
            Player.NoDamage = 0;
            Player.Speed = 5;
            Player.AnimPtn = 0;
            Cookie.BurntHit = 0;
            Cookie.BurntHitCount = 0;
        }
    }
    if (Player.NoDamage == 1) {
        // Each branch zeroes BlinkCount, so the second cannot undo the first in one pass; each
        // shown or hidden phase lasts 6 frames.
        if (Player.Disp == 1 && Player.BlinkCount > 5) {
            Player.Disp = 0;
            Player.BlinkCount = 0;
        }
        if (Player.Disp == 0 && Player.BlinkCount > 5) {
            Player.Disp = 1;
            Player.BlinkCount = 0;
        }
        Player.BlinkCount += 1;
    }
    if (Player.NoDamage == 0) {
        Player.BlinkCount = 0;
        Player.Disp = 1;
    }
    // The hurt and burnt tiles are left alone, and AnimCount keeps growing
    // under them so the walk resumes at once when they end.
    if (Player.NoDamage == 0 && Player.AnimCount > 13) {
        // Tiles 0 and 1 alternate every 14 frames, as the count restarts at 0 and is raised to 1
        // at once.
        if (Player.AnimPtn == 0) {
            Player.AnimPtn = 1;
            Player.AnimCount = 0;
        } else if (Player.AnimPtn == 1) {
            Player.AnimPtn = 0;
            Player.AnimCount = 0;
        }
    }
    Player.AnimCount += 1;
}

// Any nonzero frame becomes 0. Reset then raised, the count makes a phase last threshold + 1
// passes: 21 for Enemy1, 36 for Enemy2.
void AdvanceTile(int32_t& frame, int32_t& count, int32_t threshold) {
    if (count > threshold) {
        frame = frame == 0 ? 1 : 0;
        count = 0;
    }
    count += 1;
}

void UpdateEnemyAnimation() {
    for (int k = 0; k < kEnemy1Slots && k < Enemy1.Enemy1Amount; ++k)
        AdvanceTile(Enemy1.Frame[k], Enemy1.FrameCount[k], 20);
    for (int k = 0; k < kEnemy2Slots; ++k)
        AdvanceTile(Enemy2.Frame[k], Enemy2.FrameCount[k], 35);
}

void ClampPlayer() {
    if (Player.X < 40) Player.X = 40;
    if (Player.X > 550) Player.X = 550;
    if (Player.Y < 40) Player.Y = 40;
    if (Player.Y > 380) Player.Y = 380;
}

// One second at most per frame, whatever time went by (pause, bomb, a slow
// frame); the surplus milliseconds are dropped.
void AdvanceClock() {
    // From second 999 on, the clock stands still.
    if (Round.Seconds >= 999) return;
    // Unsigned subtraction survives the counter wrapping: tick 0xFFFFFF00 and now 0x00000300 give
    // 0x400, which is 1024 ms.
    const int32_t elapsed = static_cast<int32_t>(
        static_cast<uint32_t>(GetMillisecondCount(0)) -
        static_cast<uint32_t>(Round.SecondTick));
    if (elapsed >= 1000) {
        // A fresh read, not SecondTick + 1000: at 1400 ms elapsed, the next second needs a full
        // 1000 ms from now.
        Round.SecondTick = GetMillisecondCount(0);
        Round.Seconds += 1;
    }
}

void RampEnemyAmount() {
    // LastAmountRampSecond counts each 10th second once over its many frames: seconds 10, 20 and
    // 30 add 3, up to 100.
    if (Round.Seconds > 0 && Round.Seconds % 10 == 0 &&
        Round.Seconds != Round.LastAmountRampSecond) {
        Round.LastAmountRampSecond = Round.Seconds;
        if (Enemy1.Enemy1Amount < 100) Enemy1.Enemy1Amount += 1;
    }
}

// The two normal kinds other than `from`: the lower on r = 0, else the higher.
int32_t NextLuckyKind(int32_t from, int r) {
    static const int32_t kNext[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    // An out-of-range kind is taken as 0; from 1 gives 0 on r = 0, else 2.
    if (from < 0 || from > 2) from = 0;
    return kNext[from][r == 0 ? 0 : 1];
}

void UpdateTreatFever() {
    if (Cookie.LuckyCount >= 30) {
        Cookie.EnableTreatFever = 1;
        Cookie.CookieAmount = kCookieSlots;
        Cookie.FeverBannerOn = 1;
        Cookie.LuckyCount = 0;
        Cookie.FeverStartSecond = Round.Seconds;
        PlayEffect(SE_CHANGE_LUCKY_COOKIE);
    }
    // Phases last 11 frames, since the timer is raised before the test; the third on-to-off turn
    // leaves the banner off and stops this block.
    if (Cookie.EnableTreatFever == 1 && Cookie.FeverBannerBlinks < 3) {
        Cookie.FeverBannerTimer += 1;
        if (Cookie.FeverBannerOn == 1 && Cookie.FeverBannerTimer > 10) {
            Cookie.FeverBannerOn = 0;
            Cookie.FeverBannerTimer = 0;
            Cookie.FeverBannerBlinks += 1;
        }
        if (Cookie.FeverBannerOn == 0 && Cookie.FeverBannerTimer > 10) {
            Cookie.FeverBannerOn = 1;
            Cookie.FeverBannerTimer = 0;
        }
        if (Cookie.FeverBannerBlinks == 3) {
            Cookie.FeverBannerOn = 0;
            Cookie.FeverBannerTimer = 0;
        }
    }
    // Started at second 40, the fever ends at 46; cookies return to 15 and the lucky kind moves to
    // one of the other two at random.
    if (Cookie.EnableTreatFever == 1 && Cookie.FeverStartSecond + 5 < Round.Seconds) {
        Cookie.CookieAmount = 15;
        Cookie.EnableTreatFever = 0;
        Cookie.FeverStartSecond = 0;
        Cookie.FeverBannerBlinks = 0;
        Cookie.LuckyCookie = NextLuckyKind(Cookie.LuckyCookie, RandomUpTo(1));
        PlayEffect(SE_CHANGE_LUCKY_COOKIE);
    }
}

// Start and warning share LastWaveSecond, so the warning sounds once in each
// second 31, 61, 91, ... whether or not a wave started the second before.
void UpdateWaves() {
    const int32_t s = Round.Seconds;
    // A wave still on at a 30th second is skipped, not deferred, so the next chance comes 30
    // seconds later.
    if (s > 0 && s % 30 == 0 && s != Round.LastWaveSecond && Enemy2.WaveOn == 0) {
        Round.LastWaveSecond = s;
        Enemy2.WaveOn = 1;
        for (int k = 0; k < kEnemy2Slots; ++k) Enemy2.Gone[k] = 0;
        Enemy2.Enemy2Count = RandomUpTo(2) + 1;
    }
    if (s - 1 > 0 && (s - 1) % 30 == 0 && s != Round.LastWaveSecond) {
        Round.LastWaveSecond = s;
        PlayEffect(SE_WARNING_E2);
    }
}

void RequestItems() {
    if (Round.HeartCounter >= 20) {
        Heart.SpawnRequest = 1;
        Round.HeartCounter = 0;
    }
    if (Round.BombCounter >= 50) {
        Bomb.SpawnRequest = 1;
        Round.BombCounter = 0;
    }
}

void CountAfterBomb() {
    // Enemy1 stays frozen in UpdatePools for 201 frames after a bomb.
    if (Bomb.AfterBomb == 1) {
        Bomb.AfterBombCount += 1;
        if (Bomb.AfterBombCount > 200) {
            Bomb.AfterBomb = 0;
            Bomb.AfterBombCount = 0;
        }
    }
}

void UpdatePools() {
    if (Bomb.AfterBomb == 0) UpdateEnemy1();
    if (Enemy2.WaveOn == 1) UpdateEnemy2();
    UpdateCookies();
    UpdateHeart();
    UpdateBombItem();
}

void ClampLifeAndScore() {
    // Life has an upper cap only; a value below 1 is left for the game-over test.
    if (Round.Life > 5) Round.Life = 5;
    if (Round.Score < 0) Round.Score = 0;
    if (Round.Score > 9999) Round.Score = 9999;
}

void CountBombLock() {
    // Until BombLock clears, on its 51st counted frame, the bomb key is ignored.
    if (Bomb.BombLock == 1) {
        Bomb.BombLockCount += 1;
        if (Bomb.BombLockCount > 50) {
            Bomb.BombLockCount = 0;
            Bomb.BombLock = 0;
        }
    }
}

// Nothing is drawn; P again ends it, R leaves for the menu.
PlayStep RunPause() {
    // The waits before and after give time to release P, so the key that opened the pause does not
    // close it at once.
    Sleep(200);
    for (;;) {
        if (IsKeyDown(KEY_P) == 1) break;
        if (CheckQuit()) return PLAY_QUIT;
        if (IsKeyDown(KEY_R) == 1) return PLAY_TO_MENU;
        Sleep(10);
    }
    Sleep(300);
    return PLAY_CONTINUE;
}

}  // namespace

// Input and the bomb come first, then counters, clock and spawns, then the pools and drawing. The
// pause and game-over tests follow the shown frame, so the frame with Life below 1 is seen.
PlayStep RunPlayFrame() {
    ClearDrawTarget();
    if (CheckQuit()) return PLAY_QUIT;

    MovePlayer();

    // A stock of exactly 1 and a clear lock fire the bomb; its sequence runs inside this frame,
    // and its -1 quits.
    if (Bomb.Stock == 1 && Bomb.BombLock == 0 && BombKeyHeld()) {
        PlayEffect(SE_BOMB);
        SubsceneResult = RunBombSequence();
        if (SubsceneResult == -1) return PLAY_QUIT;
    }

    // R leaves before anything updates or is drawn.
    if (IsKeyDown(KEY_R) == 1) return PLAY_TO_MENU;

    UpdateDebugSwitch();
    UpdatePlayerCounters();
    UpdateEnemyAnimation();
    ClampPlayer();
    AdvanceClock();
    RampEnemyAmount();
    UpdateTreatFever();
    UpdateWaves();
    RequestItems();
    CountAfterBomb();
    UpdatePools();
    ClampLifeAndScore();
    CountBombLock();

    DrawField();
    DrawHud();
    PresentFrame();

    if (IsKeyDown(KEY_P) == 1) {
        const PlayStep paused = RunPause();
        if (paused != PLAY_CONTINUE) return paused;
    }
    if (Round.Life < 1) return PLAY_GAME_OVER;
    Sleep(17);
    return PLAY_CONTINUE;
}
