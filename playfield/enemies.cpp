// Kind-1 and kind-2 enemies. The play frame calls UpdateEnemy1 (unless the
// after-bomb suspension is on) and then UpdateEnemy2 (while a wave is on);
// only those two call the spawn routines.
#include "platform/sound.h"
#include "platform/system.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"

namespace {

// Inner boxes for the collision rule: a..b across, c..d down.
constexpr int kEnemy1Box[4] = {20, 30, 20, 30};
constexpr int kEnemy2Box[4] = {40, 160, 30, 120};

enum Edge { Top = 0, Left = 1, Bottom = 2, Right = 3 };

// Costs a life and makes the player invulnerable. Callers test NoDamage
// first, so at most one hit lands per frame.
void HitPlayer() {
    PlaySoundHandle(AssetCatalogue.SoundEffects[SE_DAMAGE], 1, 1);
    Player.AnimPtn = 2;
    Player.Speed = 2;
    Round.Life -= 1;
    Player.NoDamage = 1;
}

bool Touches(int x, int y, const int (&box)[4]) {
    return TouchesPlayer(x, y, box[0], box[1], box[2], box[3]);
}

}  // namespace

void SpawnEnemy1(int slot) {
    const int edge = RandomUpTo(3);
    int x = 0, y = 0;
    switch (edge) {
        case Top: x = RandomUpTo(610); y = -90; break;
        case Left: x = -90; y = RandomUpTo(450); break;
        case Bottom: x = RandomUpTo(610); y = 540; break;
        default: x = 700; y = RandomUpTo(450); break;
    }
    const int pattern = RandomUpTo(4);
    const int s = Enemy1.Enemy1Speed;
    const int h = s / 2;
    // Every pattern moves inward at s; the pattern sets the sideways lean
    // along the edge (toward the larger coordinate when positive).
    int lean = 0;
    switch (pattern) {
        case 0: lean = -h; break;
        case 1: lean = RandomUpTo(s); break;
        case 2: lean = h; break;
        case 3: lean = -s; break;
        default: lean = s; break;
    }
    int vx = 0, vy = 0;
    switch (edge) {
        case Top: vx = lean; vy = s; break;
        case Left: vx = s; vy = lean; break;
        case Bottom: vx = lean; vy = -s; break;
        default: vx = -s; vy = lean; break;
    }
    Enemy1.X[slot] = x;
    Enemy1.Y[slot] = y;
    Enemy1.VX[slot] = vx;
    Enemy1.VY[slot] = vy;
}

void UpdateEnemy1() {
    for (int k = 0; k < kEnemy1Slots; ++k) {
        if (k < Enemy1.Enemy1Amount && Enemy1.Active[k] == 0) {
            SpawnEnemy1(k);
            Enemy1.Active[k] = 1;
        }
        Enemy1.X[k] += Enemy1.VX[k];
        Enemy1.Y[k] += Enemy1.VY[k];
        if (Player.NoDamage == 0 && Touches(Enemy1.X[k], Enemy1.Y[k], kEnemy1Box))
            HitPlayer();
        if (Enemy1.X[k] < -90 || Enemy1.X[k] > 700 || Enemy1.Y[k] < -90 ||
            Enemy1.Y[k] > 540)
            Enemy1.Active[k] = 0;
    }
}

void SpawnEnemy2(int slot) {
    const int edge = RandomUpTo(3);
    const int v = Enemy2.Enemy2Speed;
    int x = 0, y = 0, vx = 0, vy = 0;
    switch (edge) {
        case Top: x = RandomUpTo(440); y = -300; vy = v; break;
        case Left: x = -400; y = RandomUpTo(280); vx = v; break;
        case Bottom: x = RandomUpTo(440); y = 630; vy = -v; break;
        default: x = 840; y = RandomUpTo(280); vx = -v; break;
    }
    Enemy2.X[slot] = x;
    Enemy2.Y[slot] = y;
    Enemy2.VX[slot] = vx;
    Enemy2.VY[slot] = vy;
}

void UpdateEnemy2() {
    // The wave size never exceeds the three slots.
    const int count = Enemy2.Enemy2Count < kEnemy2Slots ? Enemy2.Enemy2Count : kEnemy2Slots;
    for (int k = 0; k < count; ++k) {
        if (Enemy2.Active[k] == 0 && Enemy2.Gone[k] == 0) {
            SpawnEnemy2(k);
            Enemy2.Active[k] = 1;
        }
        Enemy2.X[k] += Enemy2.VX[k];
        Enemy2.Y[k] += Enemy2.VY[k];
        if (Player.NoDamage == 0 && Touches(Enemy2.X[k], Enemy2.Y[k], kEnemy2Box))
            HitPlayer();
        if (Enemy2.X[k] < -400 || Enemy2.X[k] > 840 || Enemy2.Y[k] < -300 ||
            Enemy2.Y[k] > 630) {
            Enemy2.VX[k] = 0;
            Enemy2.VY[k] = 0;
            Enemy2.Active[k] = 0;
            Enemy2.Gone[k] = 1;
        }
    }
    // All three slots, whatever the wave size: a round that ended during a
    // wave leaves WaveOn set, and this clears it in the next round.
    bool anyActive = false;
    for (int k = 0; k < kEnemy2Slots; ++k) anyActive = anyActive || Enemy2.Active[k] != 0;
    if (!anyActive) Enemy2.WaveOn = 0;
}
