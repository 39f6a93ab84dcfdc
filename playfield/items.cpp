// The heart and bomb items: twins that differ only in their constants and
// the effect of a catch. The play frame sets SpawnRequest after enough
// cookie catches and calls UpdateHeart, then UpdateBombItem, once per frame.
#include "platform/sound.h"
#include "platform/system.h"
#include "playfield/playfield.h"
#include "shell/catalogue.h"

namespace {

struct ItemRules {
    int parkedX;   // parked at (parkedX, 0), just left of the screen
    int boxHigh;   // inner box boxLow..boxHigh across and down
    int sound;     // SoundEffects entry of the catch
    void (*effect)();
};
constexpr int kBoxLow = 5;

// Enters on a leave bound of a random edge and crosses at the item's Speed.
template <class Item>
void PlaceItem(Item& item) {
    const int edge = RandomUpTo(3);
    const int v = item.Speed;
    switch (edge) {
        case 0: item.X = RandomUpTo(290) + 160; item.Y = -90; item.VX = 0; item.VY = v; break;
        case 1: item.X = -90; item.Y = RandomUpTo(210) + 120; item.VX = v; item.VY = 0; break;
        case 2: item.X = RandomUpTo(290) + 160; item.Y = 540; item.VX = 0; item.VY = -v; break;
        default: item.X = 700; item.Y = RandomUpTo(210) + 120; item.VX = -v; item.VY = 0; break;
    }
}

template <class Item>
void UpdateItem(Item& item, const ItemRules& rules, void (*place)()) {
    if (item.Existence == 0 && item.SpawnRequest == 1) {
        place();
        item.Existence = 1;
        item.SpawnRequest = 0;
    }
    if (item.Existence == 1) {
        item.X += item.VX;
        item.Y += item.VY;
    }
    // Runs whether the item is on the field or not: an absent item lies
    // parked or beyond a leave bound, out of the player's reach. Any player
    // state catches, invulnerable or not.
    if (TouchesPlayer(item.X, item.Y, kBoxLow, rules.boxHigh, kBoxLow, rules.boxHigh)) {
        PlaySoundHandle(AssetCatalogue.SoundEffects[rules.sound], 1, 1);
        rules.effect();
        item.Existence = 0;
        item.X = rules.parkedX;
        item.Y = 0;
    }
    // An uncaught item rests where it left until it is placed again.
    if (item.X < -90 || item.X > 700 || item.Y < -90 || item.Y > 540) item.Existence = 0;
}

// Life may reach 6 here; the play frame caps it at 5 after the updates.
void HeartEffect() { Round.Life += 1; }

// One bomb at most. The lock count is left alone: a pick-up during a running
// lock does not extend it.
void BombEffect() {
    Bomb.Stock = 1;
    Bomb.BombLock = 1;
}

constexpr ItemRules kHeartRules = {-30, 25, SE_GET_HEART, HeartEffect};
constexpr ItemRules kBombRules = {-32, 27, SE_GET_BOMB, BombEffect};

}  // namespace

void SpawnHeart() { PlaceItem(Heart); }
void SpawnBombItem() { PlaceItem(Bomb); }
void UpdateHeart() { UpdateItem(Heart, kHeartRules, SpawnHeart); }
void UpdateBombItem() { UpdateItem(Bomb, kBombRules, SpawnBombItem); }
