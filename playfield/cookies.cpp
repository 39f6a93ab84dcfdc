// The cookie pool. The play frame calls UpdateCookies once per frame after
// the enemy updates; it refills the slots below CookieAmount from the edges,
// moves every slot and applies catches.
#include "platform/sound.h"
#include "platform/system.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"

namespace {

constexpr int kCookieBox[4] = {5, 25, 5, 25};

// Kind by roll: the normal mix (one in ten burnt) and the TreatFever mix.
constexpr int32_t kNormalKinds[10] = {0, 1, 2, 0, 2, BurntCookie, 1, 2, 0, 1};
constexpr int32_t kFeverKinds[9] = {0, 1, 2, 0, 2, 1, 0, 2, 1};

constexpr int kCatchSound[4] = {SE_GET_COOKIE1, SE_GET_COOKIE2, SE_GET_COOKIE3, SE_GET_KOGE};

enum Edge { Top = 0, Left = 1, Bottom = 2, Right = 3 };

// Kind is always 0..3: only SpawnCookie and ClearCookie write it.
void ApplyCatch(int32_t kind) {
    PlaySoundHandle(AssetCatalogue.SoundEffects[kCatchSound[kind]], 1, 1);
    if (kind == BurntCookie) {
        Round.Score -= 10;
        Round.HeartCounter += 1;
        Round.BombCounter += 1;
        // No burnt look while invulnerable after an enemy hit.
        if (Player.NoDamage == 0) {
            Player.AnimPtn = 3;
            Cookie.BurntHit = 1;
        }
        return;
    }
    // Catches during the TreatFever period do not count toward the next one.
    if (Cookie.LuckyCookie == kind && Cookie.EnableTreatFever == 0) Cookie.LuckyCount += 1;
    Round.Score += 1;
    Round.HeartCounter += 1;
    Round.BombCounter += 1;
}

}  // namespace

void ClearCookie(int k) {
    Cookie.X[k] = -30;
    Cookie.Y[k] = 0;
    Cookie.VX[k] = 0;
    Cookie.VY[k] = 0;
    Cookie.Kind[k] = 0;
}

void SpawnCookie(int k) {
    ClearCookie(k);
    Cookie.Kind[k] = Cookie.EnableTreatFever == 1 ? kFeverKinds[RandomUpTo(8)]
                                                  : kNormalKinds[RandomUpTo(9)];
    const int edge = RandomUpTo(3);
    // X is drawn before Y; on the entry side the draw is how many cookie
    // widths further out the cookie starts.
    int x = 0, y = 0;
    switch (edge) {
        case Top: x = RandomUpTo(610); y = -(30 * RandomUpTo(2) + 30); break;
        case Left: x = -(30 * RandomUpTo(2) + 30); y = RandomUpTo(450); break;
        case Bottom: x = RandomUpTo(610); y = 30 * RandomUpTo(2) + 480; break;
        default: x = 30 * RandomUpTo(2) + 640; y = RandomUpTo(450); break;
    }
    const int pattern = RandomUpTo(2);
    const int s = Cookie.CookieSpeed;
    const int h = s / 2;
    const int drift = pattern == 0 ? -h : pattern == 1 ? RandomUpTo(s) : h;
    int vx = 0, vy = 0;
    switch (edge) {
        case Top: vx = drift; vy = s; break;
        case Left: vx = s; vy = drift; break;
        case Bottom: vx = drift; vy = -s; break;
        default: vx = -s; vy = drift; break;
    }
    Cookie.X[k] = x;
    Cookie.Y[k] = y;
    Cookie.VX[k] = vx;
    Cookie.VY[k] = vy;
}

void UpdateCookies() {
    for (int k = 0; k < kCookieSlots; ++k) {
        if (k < Cookie.CookieAmount && Cookie.Active[k] == 0) {
            SpawnCookie(k);
            Cookie.Active[k] = 1;
        }
        Cookie.X[k] += Cookie.VX[k];
        Cookie.Y[k] += Cookie.VY[k];
        if (TouchesPlayer(Cookie.X[k], Cookie.Y[k], kCookieBox[0], kCookieBox[1],
                          kCookieBox[2], kCookieBox[3])) {
            ApplyCatch(Cookie.Kind[k]);
            ClearCookie(k);
            Cookie.Active[k] = 0;
        }
        if (Cookie.X[k] < -90 || Cookie.X[k] > 700 || Cookie.Y[k] < -90 || Cookie.Y[k] > 540) {
            ClearCookie(k);
            Cookie.Active[k] = 0;
        }
    }
}
