// The one collision rule: enemies, cookies and items all ask it whether they
// touch the player. The player's box runs from X to X + 50 and Y to Y + 60,
// both ends included, so boxes that meet along an edge or a corner touch.
#include "playfield/playfield.h"

bool TouchesPlayer(int ox, int oy, int a, int b, int c, int d) {
    // Wide arithmetic: a slot far beyond a leave bound must not overflow.
    const int64_t px = Player.X, py = Player.Y;
    return px + 50 >= int64_t{ox} + a && int64_t{ox} + b >= px &&
           py + 60 >= int64_t{oy} + c && int64_t{oy} + d >= py;
}
