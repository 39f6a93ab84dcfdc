// Play-field figures: pixel-art maps drawn with the shared palette, every
// cell two (or four) pixels square, with an ink outline so each figure
// stands out on the checkered floor.
#include <algorithm>
#include <cmath>

#include "assets.h"

namespace {

// A symmetric map from its left half; the last column of each half row is
// the middle column.
Map Mirror(const Map& half) {
    // The last character of each half row is the centre column, and the rest of the row is
    // appended reversed. For example, "abc" becomes "abcba", so a 13-character half row yields 25
    // columns.
    Map out;
    for (const std::string& row : half) {
        std::string left = row.substr(0, row.size() - 1);
        out.push_back(row + std::string(left.rbegin(), left.rend()));
    }
    return out;
}

// Rows outside the map are ignored. A column past a row's end grows that row with '.' filler, so
// maps may be ragged and widen as cells are written.
void Set(Map& m, int x, int y, char ch) {
    if (y < 0 || y >= int(m.size())) return;
    if (int(m[size_t(y)].size()) <= x) m[size_t(y)].resize(size_t(x) + 1, '.');
    m[size_t(y)][size_t(x)] = ch;
}

// Lays map b over map a from row `dy` down (see-through cells of b keep a).
Map Overlay(Map a, const Map& b, int dx, int dy) {
    // Because a is taken by value, the caller's map is untouched. Both '.' and ' ' count as
    // see-through, and dx shifts b's columns.
    for (int y = 0; y < int(b.size()); ++y)
        for (int x = 0; x < int(b[size_t(y)].size()); ++x) {
            char ch = b[size_t(y)][size_t(x)];
            if (ch != '.' && ch != ' ') Set(a, x + dx, y + dy, ch);
        }
    return a;
}

Map Blank(int w, int h) { return Map(size_t(h), std::string(size_t(w), '.')); }

// ---- the player: a little witch, 25x30 cells ----
const Map kPlayerTop = Mirror({
    ".............",  // 0
    "............V",  // 1  hat tip
    "...........Vv",
    "...........Vm",
    "..........Vvm",
    "..........Vvv",
    ".........Vvvm",
    ".........Vvvv",
    "........Vyyyy",  // 8  hat band
    "...VVVVVVvvvv",  // 9  brim
    "..Vvvvvvvvvvm",
    "...VVVVVVVVVV",
    "....OooSsssss",  // 12 hair and face
    "....OoSssssss",
    "....OoSskksss",  // 14 eyes
    "....OoSskwsss",
    "....OoSpsssss",  // 16 cheeks
    "....OOSssssRR",  // 17 mouth
    ".....OOSSSSSS",
    "......VVwwwww",  // 19 collar
    ".....VvVoooow",
    "....VvvVooooo",
    "...sVvvVoOooo",  // 22 hands
    "....VvvVOoooo",
    "....VVVOooooo",
    ".....VOOOOOOO",  // 25 hem
});

// The legs are overlaid from row 25, so their blank first row lies over the hem row without hiding
// it. The legs then fill rows 26 to 28 of the 30-row frame.
const Map kLegsStride = {
    ".........................",
    ".........wr.....rw.......",
    "........rw.......wr......",
    ".......CCC.......CCC.....",
};
// For the passing frame the top is moved down one row (rows 1 to 26), and these shorter legs go in
// from row 26, ending on row 28 like the stride.
const Map kLegsPass = {
    ".........................",
    "...........wr.rw.........",
    "..........CCC.CCC........",
};

Map PlayerWalk(int frame) {
    Map m = Blank(25, 30);
    // Frame 0 is the stride; any other frame value gives the passing step.
    if (frame == 0) {
        m = Overlay(m, kPlayerTop, 0, 0);
        m = Overlay(m, kLegsStride, 0, 25);
    } else {
        m = Overlay(m, kPlayerTop, 0, 1);  // a bob down on the passing step
        m = Overlay(m, kLegsPass, 0, 26);
    }
    return m;
}

Map PlayerHurt() {
    Map m = PlayerWalk(0);
    // Squeezed eyes and an open mouth.
    for (int side = 0; side < 2; ++side) {
        // The eyes sit at columns 8–9 and, mirrored about centre column 12, at 15–16. Each 2×2 eye
        // is first cleared to skin, then three 'k' cells form a slant facing inward:
        // (8,13),(9,14),(8,15) on the left and (16,13),(15,14),(16,15) on the right.
        int x = side ? 15 : 8;
        for (int dx = 0; dx < 2; ++dx) Set(m, x + dx, 14, 's'), Set(m, x + dx, 15, 's');
        Set(m, side ? x + 1 : x, 13, 'k');
        Set(m, x + (side ? 0 : 1), 14, 'k');
        Set(m, side ? x + 1 : x, 15, 'k');
    }
    // The mouth cells 11–13 on row 17 are mirrored reds in the base map; here they become k R k,
    // over a row of 'k' below.
    Set(m, 11, 17, 'k'), Set(m, 12, 17, 'R'), Set(m, 13, 17, 'k');
    Set(m, 11, 18, 'k'), Set(m, 12, 18, 'k'), Set(m, 13, 18, 'k');
    // Impact stars beside the head.
    const int stars[2][2] = {{2, 14}, {22, 16}};
    // Each star is a plus sign: 'Y' at the centre with 'y' on its four neighbours. The centres
    // (2,14) and (22,16) keep all arms inside the 25-column width.
    for (const auto& s : stars) {
        Set(m, s[0], s[1], 'Y');
        Set(m, s[0] - 1, s[1], 'y'), Set(m, s[0] + 1, s[1], 'y');
        Set(m, s[0], s[1] - 1, 'y'), Set(m, s[0], s[1] + 1, 'y');
    }
    return m;
}

Map PlayerBurnt() {
    Map m = PlayerWalk(0);
    // Frazzled hair sticking out on both sides.
    const int spikes[][2] = {{3, 12}, {2, 13}, {3, 14}, {2, 16}, {3, 17}};
    // Each spike is mirrored to 24 − x, the same centre column Mirror uses.
    for (const auto& s : spikes) Set(m, s[0], s[1], 'h'), Set(m, 24 - s[0], s[1], 'h');
    // Smoke rising from the hat.
    const int smoke[][2] = {{15, 2}, {16, 1}, {17, 2}, {16, 3}, {18, 4}, {19, 3}};
    for (const auto& s : smoke) Set(m, s[0], s[1], 'W');
    // These two 'a' cells are written after the smoke; (16,2) replaces a 'W' cell.
    Set(m, 16, 2, 'a'), Set(m, 18, 3, 'a');
    return m;
}
const char* kSootSwap = "sAShpAoHOhvhVHmAyAwarARhCHkw";

// ---- kind-1 enemy: a bat, 25x25 cells ----
const Map kBatUp = Mirror({
    ".............",
    ".............",
    ".............",
    ".............",
    ".n...........",  // 4
    ".nn..........",
    ".nVn.........",
    ".nVVn.....n..",
    ".nVVVn....nn.",
    ".nVVVVn..nnnn",  // 9
    "..nVVVVnnNnnn",
    "..nVVVVVnynnn",
    "..nVVVVVnnnnn",
    "...nVVVVnnnwn",
    "...nVnVnnnnnn",  // 14
    "....n.n.nnnnn",
    ".........nnnn",
    "..........n..",
});
// Once mirrored, this frame has the same 25-column width as kBatUp but sits lower, with its ears
// on row 7 instead of row 4.
const Map kBatDown = Mirror({
    ".............",
    ".............",
    ".............",
    ".............",
    ".............",
    ".............",
    ".............",
    "..........n..",  // 7 ears
    "..........nn.",
    ".........nnnn",
    "....nnnnnnNnn",  // 10
    "..nnVVVVnynnn",
    ".nVVVVVVnnnnn",
    ".nVVVVVVnnnwn",
    ".nVVVVVnnnnnn",
    ".nVVnVVnnnnnn",  // 15
    ".nVn.nVnnnnnn",
    ".nn...n..nnn.",
    ".n........n..",
});

// ---- cookies, 15x15 cells ----
// A round cookie: dough with a baked rim, darker towards the lower right.
Map Disc(char fill, char rim, char shade, char light, float cx = 7.0f, float cy = 7.0f, float r = 6.6f) {
    // Cells within r of the centre are drawn. The outer 1.2-cell ring splits by dx + dy > 1 into
    // shade (lower right) and rim. Inside, cells farther than 0.45r and with dx + dy < −0.75r get
    // the highlight. With the defaults, (7,1) has d = 6 > 5.4, so it is rim; (4,4) has d ≈ 4.24
    // and dx + dy = −6 < −4.95, so it gets the highlight.
    Map m = Blank(15, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            float dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
            if (d > r) continue;
            char ch = fill;
            if (d > r - 1.2f) ch = (dx + dy > 1.0f) ? shade : rim;
            else if (d > r * 0.45f && dx + dy < -r * 0.75f) ch = light;
            Set(m, x, y, ch);
        }
    return m;
}

Map CookieChip() {
    // Rim and shade are both 'B', so the ring has one colour, and the upper left gets an 'e'
    // highlight.
    Map m = Disc('b', 'B', 'B', 'e');
    const int chips[][2] = {{5, 3}, {4, 4}, {5, 4}, {9, 4}, {8, 6}, {9, 6}, {8, 7}, {3, 8},
                            {4, 8}, {6, 9}, {11, 8}, {10, 10}, {11, 10}, {7, 11}, {6, 6}};
    for (const auto& c : chips) Set(m, c[0], c[1], 'c');
    Set(m, 5, 5, 'C'), Set(m, 9, 7, 'C'), Set(m, 4, 9, 'C'), Set(m, 11, 11, 'C');
    return m;
}

Map CookieIced() {
    // Because light equals the fill, this disc has no highlight patch.
    Map m = Disc('b', 'B', 'B', 'b');
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            float dx = x - 7.0f, dy = y - 7.0f, d = std::sqrt(dx * dx + dy * dy);
            // The icing is a disc of radius 4.7 inside the 5.4 ring; cells with dx + dy > 3.5 take
            // the darker 'P' on the lower right.
            if (d <= 4.7f) Set(m, x, y, (dx + dy > 3.5f) ? 'P' : 'p');
        }
    const struct { int x, y; char c; } sprinkles[] = {
        {5, 4, 'w'}, {8, 3, 'y'}, {10, 5, 'u'}, {4, 7, 'y'}, {7, 6, 'g'}, {9, 8, 'w'},
        {6, 9, 'u'}, {10, 9, 'g'}, {5, 10, 'w'}, {8, 11, 'y'}, {3, 5, 'g'},
    };
    for (const auto& s : sprinkles) Set(m, s.x, s.y, s.c);
    Set(m, 6, 4, 'w');
    return m;
}

Map CookieStar() {
    Map m = Blank(15, 15);
    // Five-pointed star, one point up.
    float px[10], py[10];
    for (int i = 0; i < 10; ++i) {
        // Ten vertices alternate between the outer radius 7.3 and the inner 3.6, every 36°
        // starting at −90°, so the first point is straight up (y grows downward). The centre is
        // (7, 7.6), slightly below the middle.
        float ang = -1.5707963f + float(i) * 3.14159265f / 5.0f;
        float r = (i % 2 == 0) ? 7.3f : 3.6f;
        px[i] = 7.0f + r * std::cos(ang);
        py[i] = 7.6f + r * std::sin(ang);
    }
    // This is an even-odd ray test: j trails i, so every edge, including 9 to 0, is checked. The
    // division runs only when the two endpoints lie on opposite sides of y, so the denominator is
    // never zero.
    auto inside = [&](float x, float y) {
        bool in = false;
        for (int i = 0, j = 9; i < 10; j = i++)
            if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
                in = !in;
        return in;
    };
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            if (!inside(x + 0.5f - 0.5f, y + 0.5f - 0.5f)) continue;
            // Only the right and lower neighbours are tested, so 'o' outlines appear on the
            // right-facing and bottom-facing edges, and upper-left edges stay 'y'.
            bool edge = !inside(x + 1.0f, y) || !inside(x, y + 1.0f);
            Set(m, x, y, edge ? 'o' : 'y');
        }
    // Jam in the middle, and a glint.
    for (int y = 7; y <= 9; ++y)
        for (int x = 6; x <= 8; ++x) Set(m, x, y, 'r');
    Set(m, 6, 7, 'p'), Set(m, 8, 9, 'R');
    Set(m, 5, 5, 'Y'), Set(m, 7, 3, 'Y');
    return m;
}

// The chip cookie left in the oven: charred black-brown, scorched cracks
// with embers, and a plume of smoke rising from it.
Map CookieBurnt() {
    // The disc is smaller (r 5.9) and lower (cy 8.2), so it starts at row 2.3, leaving rows 0 to 2
    // free for the smoke; the rim and shade are both 'H'.
    Map m = Disc('c', 'H', 'H', 'C', 7.0f, 8.2f, 5.9f);
    const int soot[][2] = {{5, 6}, {6, 6}, {7, 7}, {8, 7}, {9, 8}, {4, 9}, {5, 10}, {9, 11}, {10, 10},
                           {6, 11}, {8, 5}, {3, 8}, {11, 8}, {7, 9}};
    for (const auto& c : soot) Set(m, c[0], c[1], 'H');
    // All four glowing cells fall on soot cells already set.
    Set(m, 6, 6, 'f'), Set(m, 8, 7, 'o'), Set(m, 5, 10, 'f'), Set(m, 10, 10, 'O');
    // Smoke: three puffs drifting up and to the right.
    const struct { int x, y; char c; } smoke[] = {
        {6, 1, 'W'}, {7, 1, 'a'}, {5, 0, 'W'}, {9, 0, 'W'}, {10, 0, 'a'}, {10, 1, 'W'},
        {8, 2, 'W'}, {7, 2, 'W'}, {11, 1, 'W'},
    };
    for (const auto& p : smoke) Set(m, p.x, p.y, p.c);
    return m;
}

// ---- items ----
const Map kHeart = {
    "...............",
    "...rrr...rrr...",
    "..rwwrr.rrrrr..",
    ".rwwrrrrrrrrrr.",
    ".rwrrrrrrrrrrr.",
    ".rrrrrrrrrrrRr.",
    ".rrrrrrrrrrrRr.",
    "..rrrrrrrrrRr..",
    "...rrrrrrrRr...",
    "....rrrrrRr....",
    ".....rrrRr.....",
    "......rRr......",
    ".......r.......",
    "...............",
    "...............",
};

Map BombMap(bool lit) {
    // The body is a disc of radius 5.7 around (7,9), reaching row 14 of 16. The lower-right outer
    // band is 'N' and the upper-left band is 'i'.
    Map m = Blank(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            float dx = x - 7.0f, dy = y - 9.0f, d = std::sqrt(dx * dx + dy * dy);
            if (d > 5.7f) continue;
            char ch = 'U';
            if (d > 4.3f && dx + dy > 1.0f) ch = 'N';
            else if (d > 2.2f && dx + dy < -3.5f) ch = 'i';
            Set(m, x, y, ch);
        }
    Set(m, 4, 7, 'w'), Set(m, 5, 6, 'w');
    // The cap spans rows 2–3 and the fuse row 1 at x 8–10. The lit version adds spark cells at x
    // 11–12 on rows 0–2.
    for (int x = 6; x <= 8; ++x) Set(m, x, 3, 'A'), Set(m, x, 2, 'a');
    Set(m, 8, 1, 'B'), Set(m, 9, 1, 'B'), Set(m, 10, 1, 'B');
    if (lit) {
        Set(m, 11, 1, 'Y'), Set(m, 12, 1, 'y'), Set(m, 11, 0, 'o'), Set(m, 11, 2, 'o'), Set(m, 12, 2, 'y');
    }
    return m;
}

// ---- kind-2 enemy: a pumpkin monster, 50x37 cells ----
Map Pumpkin(int frame) {
    Map m = Blank(50, 37);
    // Frame 1 is wider and flatter (rx 22, ry 13 instead of 21, 14) and centred one row lower.
    // Pixel centres are tested against the ellipse, with e ≤ 1 inside.
    float cx = 24.5f, cy = frame ? 20.0f : 19.0f;
    float rx = frame ? 22.0f : 21.0f, ry = frame ? 13.0f : 14.0f;
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 50; ++x) {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            float e = dx * dx + dy * dy;
            if (e > 1.0f) continue;
            char ch = 'o';
            // Ribs: lines that follow the bulge of the pumpkin.
            float bulge = std::sqrt(std::max(0.0f, 1.0f - dy * dy));
            for (float s : {-0.72f, -0.3f, 0.3f, 0.72f})
                if (std::fabs(dx - s * bulge) < 0.035f) ch = 'O';
            if (e > 0.78f && (dx * 0.4f + dy) > 0.35f) ch = 'O';
            if (e > 0.55f && e < 0.8f && dx < -0.2f && dy < -0.3f) ch = 'y';
            Set(m, x, y, ch);
        }
    // Stem and a leaf.
    int top = int(cy - ry);
    for (int y = top - 4; y <= top + 1; ++y) Set(m, 23, y, 'G'), Set(m, 24, y, 'g'), Set(m, 25, y, 'G');
    Set(m, 26, top - 4, 'G'), Set(m, 27, top - 5, 'G');
    for (int x = 27; x <= 31; ++x) Set(m, x, top - 1, 'g');
    for (int x = 28; x <= 30; ++x) Set(m, x, top - 2, 'g'), Set(m, x, top, 'G');
    // Angry triangular eyes and a jagged grin, carved and glowing.
    char glow = frame ? 'Y' : 'y', deep = frame ? 'y' : 'o';
    for (int side = 0; side < 2; ++side) {
        // Row j of each eye holds j + 2 cells. The left eye grows rightward from x 15 and the
        // right eye leftward from x 33, on rows int(cy) − 6 to int(cy) − 1, with a 'C' border.
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i <= j + 1; ++i) {
                int x = side ? 33 - i : 15 + i;
                int y = int(cy) - 6 + j;
                bool rim = j == 0 || i == 0 || i == j + 1 || j == 5;
                Set(m, x, y, rim ? 'C' : glow);
            }
    }
    // The grin runs from x 13 to 36 with t in about [−1, 1]. The upper edge rises by round(3t²)
    // and the lower edge by round((depth + 1)t²). For frame 0 (base 22, depth 5) at x = 36, t = 1,
    // so the grin covers rows 19 to 21; the clamp keeps at least one row.
    int base = int(cy) + 3, depth = frame ? 7 : 5;
    for (int x = 13; x <= 36; ++x) {
        float t = (x - 24.5f) / 11.5f;
        int y0 = base - int(std::lround(3.0f * t * t));
        int y1 = base + depth - int(std::lround((depth + 1.0f) * t * t));
        if (y1 < y0) y1 = y0;
        for (int y = y0; y <= y1; ++y) {
            bool rim = y == y0 || y == y1 || x == 13 || x == 36;
            // The row just above the lower edge takes the deeper colour.
            Set(m, x, y, rim ? 'C' : (y == y1 - 1 ? deep : glow));
        }
    }
    // Teeth: pumpkin flesh left standing in the grin.
    for (int x : {18, 30}) {
        // The teeth reuse the upper-edge formula. At x = 18, t ≈ −0.565 and 3t² ≈ 0.96, which
        // rounds to 1, so the 2×2 tooth fills base and base + 1.
        int y0 = base - int(std::lround(3.0f * ((x - 24.5f) / 11.5f) * ((x - 24.5f) / 11.5f)));
        Set(m, x, y0 + 1, 'o'), Set(m, x + 1, y0 + 1, 'o'), Set(m, x, y0 + 2, 'o'), Set(m, x + 1, y0 + 2, 'o');
    }
    // The middle tooth rises from the lower lip at columns 24–25, on rows base + depth − 2 and
    // base + depth − 1.
    Set(m, 24, base + depth - 1, 'o'), Set(m, 25, base + depth - 1, 'o'), Set(m, 24, base + depth - 2, 'o'),
        Set(m, 25, base + depth - 2, 'o');
    return m;
}

// ---- explosion, 25x25 cells ----
Image ExplosionStage(int stage) {
    Image img(25, 25);
    // The seed depends only on the stage: 1234 + 77 × stage, for example 1388 for stage 2.
    Lcg rng(1234u + uint32_t(stage) * 77u);
    // The n puffs are spread around the centre, with each angle offset by up to 0.6 of its step
    // via Unit(). Each distance is scaled by 0.8 + 0.4·Unit(), and each radius is taken between r0
    // and r1.
    auto puffRing = [&](int n, float dist, float r0, float r1, Rgba c) {
        for (int i = 0; i < n; ++i) {
            float a = 6.2831853f * (float(i) + rng.Unit() * 0.6f) / float(n);
            float d = dist * (0.8f + 0.4f * rng.Unit());
            FillCircle(img, 12.5f + d * std::cos(a), 12.5f + d * std::sin(a), r0 + (r1 - r0) * rng.Unit(), c);
        }
    };
    const Rgba white = C(255, 255, 236), yellow = PaletteColour('y'), orange = PaletteColour('o'),
               red = PaletteColour('r'), deep = PaletteColour('R'), grey = PaletteColour('a'),
               dark = PaletteColour('A'), pale = PaletteColour('W');
    switch (stage) {
        case 0:
            // Eight rays at 45° steps alternate between lengths 9 and 5, drawn under a yellow core
            // and a white centre.
            for (int i = 0; i < 8; ++i) {
                float a = 0.785398f * float(i);
                float len = (i % 2) ? 5.0f : 9.0f;
                ThickLine(img, 12.5f, 12.5f, 12.5f + len * std::cos(a), 12.5f + len * std::sin(a), 1.6f, yellow);
            }
            FillCircle(img, 12.5f, 12.5f, 4.0f, yellow);
            FillCircle(img, 12.5f, 12.5f, 2.6f, white);
            break;
        case 1:
            FillCircle(img, 12.5f, 12.5f, 8.5f, orange);
            puffRing(7, 7.0f, 2.0f, 3.0f, orange);
            FillCircle(img, 12.5f, 12.5f, 6.0f, yellow);
            FillCircle(img, 12.5f, 12.5f, 3.5f, white);
            break;
        case 2:
            puffRing(9, 9.0f, 2.5f, 3.5f, deep);
            FillCircle(img, 12.5f, 12.5f, 10.5f, red);
            puffRing(8, 6.5f, 2.5f, 3.5f, orange);
            FillCircle(img, 12.5f, 12.5f, 7.0f, orange);
            FillCircle(img, 12.5f, 12.5f, 4.5f, yellow);
            FillCircle(img, 12.0f, 12.0f, 2.0f, white);
            break;
        case 3:
            puffRing(8, 8.5f, 3.0f, 4.0f, dark);
            puffRing(8, 6.0f, 3.0f, 3.8f, red);
            FillCircle(img, 12.5f, 12.5f, 6.0f, orange);
            puffRing(5, 3.0f, 1.5f, 2.5f, yellow);
            break;
        case 4:
            puffRing(7, 8.0f, 3.0f, 4.0f, grey);
            puffRing(6, 5.0f, 3.0f, 3.8f, dark);
            FillCircle(img, 12.5f, 12.5f, 4.5f, grey);
            puffRing(4, 4.0f, 0.8f, 1.2f, orange);
            break;
        // Any stage number from 5 up gives this last, pale smoke stage.
        default:
            puffRing(6, 7.0f, 2.0f, 3.0f, pale);
            FillCircle(img, 12.5f, 12.5f, 3.5f, pale);
            puffRing(3, 9.0f, 0.6f, 1.0f, orange);
            break;
    }
    // Pixel-art edges: every cell either covered or clear.
    for (Rgba& p : img.px) p.a = p.a >= 110 ? 255 : 0;
    Outline(img, kInk);
    return img;
}

Image Tiles(int cols, int rows, int tw, int th) { return Image(cols * tw, rows * th); }

}  // namespace

Image PlayerSheet() {
    // The four 50×60 frames (25×30 cells at scale 2) are, left to right: stride, passing step,
    // hurt and burnt.
    Image img = Tiles(4, 1, 50, 60);
    DrawMap(img, PlayerWalk(0), 0, 0, 2);
    DrawMap(img, PlayerWalk(1), 50, 0, 2);
    {
        // Hurt: flushed red all over.
        Image hurt(50, 60);
        DrawMap(hurt, PlayerHurt(), 0, 0, 2);
        // The tint is done in its own image so only the hurt frame changes. Exact ink-coloured
        // pixels are skipped. For example, (200,160,120) becomes (240,120,90); red is capped at
        // 255.
        for (Rgba& p : hurt.px)
            if (p.a && !(p.r == kInk.r && p.g == kInk.g && p.b == kInk.b))
                p = C(std::min(255, p.r + 40), p.g * 3 / 4, p.b * 3 / 4);
        Blit(img, hurt, 100, 0);
    }
    DrawMapSwapped(img, PlayerBurnt(), 150, 0, 2, kSootSwap);
    SealHoles(img, 50, 60);
    return img;
}

Image PlayerLarge(int scale) {
    Map m = PlayerWalk(0);
    // The image is sized from MapWidth of the map and its row count, times the scale.
    Image img(MapWidth(m) * scale, int(m.size()) * scale);
    DrawMap(img, m, 0, 0, scale);
    return img;
}

Image Enemy1Sheet() {
    Image img = Tiles(2, 1, 50, 50);
    DrawMap(img, kBatUp, 0, 4, 2);
    DrawMap(img, kBatDown, 50, 4, 2);
    SealHoles(img, 50, 50);
    return img;
}

Image Enemy2Sheet() {
    Image img = Tiles(2, 1, 200, 150);
    // 37 rows × 4 = 148 pixels, so the 2-pixel offset fills the 150-pixel tile exactly.
    DrawMap(img, Pumpkin(0), 0, 2, 4);
    DrawMap(img, Pumpkin(1), 200, 2, 4);
    SealHoles(img, 200, 150);
    return img;
}

Image SmallPumpkin() {
    Image img(50, 37);
    // Drawn at scale 1 with DrawMap's extra false argument, then outlined here directly.
    DrawMap(img, Pumpkin(0), 0, 0, 1, false);
    Outline(img, kInk);
    return img;
}

Image CookieSheet() {
    Image img = Tiles(4, 1, 30, 30);
    DrawMap(img, CookieChip(), 0, 0, 2);
    DrawMap(img, CookieIced(), 30, 0, 2);
    DrawMap(img, CookieStar(), 60, 0, 2);
    DrawMap(img, CookieBurnt(), 90, 0, 2);
    SealHoles(img, 30, 30);
    return img;
}

Image HeartItem() {
    Image img(30, 30);
    // The heart's 15 rows give 30 pixels; the 1-pixel shift only moves its two empty bottom rows
    // past the edge.
    DrawMap(img, kHeart, 0, 1, 2);
    SealHoles(img, 30, 30);
    return img;
}

Image BombItem() {
    Image img(32, 32);
    DrawMap(img, BombMap(true), 0, 0, 2);
    SealHoles(img, 32, 32);
    return img;
}

Image ExplosionSheet() {
    Image img = Tiles(6, 1, 50, 50);
    // Each 25×25 stage is blitted at scale 2 into its own 50-pixel cell.
    for (int s = 0; s < 6; ++s) Blit(img, ExplosionStage(s), 50 * s, 0, 2);
    SealHoles(img, 50, 50);
    return img;
}

Image LifeSheet() {
    Image img = Tiles(2, 1, 32, 32);
    // The left cell gets the letter-swapped heart and the right the normal one, each 30 pixels
    // wide and set 1 pixel into its 32-pixel cell.
    DrawMapSwapped(img, kHeart, 1, 2, 2, "rARhwapa");
    DrawMap(img, kHeart, 33, 2, 2);
    SealHoles(img, 32, 32);
    return img;
}

Image BombIconSheet() {
    Image img = Tiles(2, 1, 32, 36);
    DrawMapSwapped(img, BombMap(false), 0, 2, 2, "UANHiAwaBA");
    DrawMap(img, BombMap(true), 32, 2, 2);
    SealHoles(img, 32, 36);
    return img;
}

// ---- the map tiles: checkered floor and a brick wall with an icing rim ----
namespace {
Rgba BrickAt(int x, int y) {
    // Bricks are 20×10 and odd rows shift by 10. Each brick's bottom row and right column are dark
    // mortar and its top row and left column light; inside, n == 0 picks the darker shade. For
    // example, (5,13) gives row 1, bx 15 and n = 79 % 11 = 2, so the base colour.
    int row = y / 10, by = y % 10;
    int bx = (x + (row % 2) * 10) % 20;
    if (by == 9 || bx == 19) return C(70, 38, 28);
    if (by == 0 || bx == 0) return C(160, 96, 60);
    int n = (x * 7 + y * 13 + row * 5) % 11;
    return n == 0 ? C(112, 62, 40) : C(128, 72, 46);
}
// Icing rim along the field side; `d` is the distance from the field in pixels.
bool Icing(int d, int along, Rgba& out) {
    // Four of every 13 positions along the rim get a drip 3 pixels deeper. For along = 2, the
    // icing reaches d = 10, its edge colour is at d = 10, and brick shows from d = 11.
    int drip = (along % 13 < 4) ? 3 : 0;
    if (d < 2) { out = C(84, 48, 34); return true; }  // shadow line at the edge
    if (d < 8 + drip) { out = (d < 4) ? C(236, 214, 190) : C(252, 240, 222); return true; }
    if (d < 9 + drip) { out = C(200, 170, 150); return true; }
    return false;
}
}  // namespace

Image MapChipSheet() {
    Image img(400, 40, false);
    // The lambda fills all 1600 pixels of tile k, which starts at x = 40k, from pixel(x, y).
    auto tile = [&](int k, auto pixel) {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) img.at(40 * k + x, y) = pixel(x, y);
    };
    for (int k = 0; k < 2; ++k) {
        // Tiles 0 and 1 are the two floor shades. Each has a light top and left edge, a dark
        // bottom and right edge, and a three-pixel glint near (8,8).
        Rgba base = k ? C(190, 218, 228) : C(222, 240, 242);
        Rgba light = k ? C(206, 230, 238) : C(236, 248, 250);
        Rgba dark = k ? C(170, 200, 214) : C(204, 226, 232);
        tile(k, [&](int x, int y) {
            if (x == 0 || y == 0) return light;
            if (x == 39 || y == 39) return dark;
            if ((x == 8 && y == 8) || (x == 9 && y == 8) || (x == 8 && y == 9)) return light;
            return base;
        });
    }
    // Distance to the field for each wall tile: dx/dy say which sides face it.
    struct Wall { int k; int fieldRight, fieldBelow, fieldLeft, fieldAbove; };
    // Tiles 2 to 5 start as plain brick and get their corners below; tiles 6 to 9 each face the
    // field on one side.
    const Wall walls[] = {
        {2, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {5, 0, 0, 0, 0},
        {6, 0, 1, 0, 0}, {7, 0, 0, 0, 1}, {8, 1, 0, 0, 0}, {9, 0, 0, 1, 0},
    };
    for (const Wall& w : walls) {
        tile(w.k, [&](int x, int y) {
            Rgba out = BrickAt(x, y);
            Rgba ice;
            // The first side that applies wins. The above and left sides shift along by 5, so
            // their drips fall at different spots from the below and right sides.
            if (w.fieldBelow && Icing(39 - y, x, ice)) return ice;
            if (w.fieldAbove && Icing(y, x + 5, ice)) return ice;
            if (w.fieldRight && Icing(39 - x, y, ice)) return ice;
            if (w.fieldLeft && Icing(x, y + 5, ice)) return ice;
            return out;
        });
    }
    // Corners: a cookie stud, and the rim's inner corner so the frame closes.
    for (int k = 2; k <= 5; ++k) {
        Image stud(30, 30);
        DrawMap(stud, CookieChip(), 0, 0, 2);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                Rgba p = stud.at(x, y);
                if (p.a >= 128) img.at(40 * k + 5 + x, 5 + y) = C(p.r, p.g, p.b);
            }
        // right and below pick the iced corner: tile 2 is bottom right, 3 bottom left, 4 top
        // right, 5 top left. max(dx, dy) measures the distance from that corner, and along = 0
        // always takes the 3-pixel drip, so the 12×12 patch is fully iced.
        bool right = (k == 2 || k == 4), below = (k == 2 || k == 3);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                int dx = right ? 39 - x : x, dy = below ? 39 - y : y;
                Rgba ice;
                if (std::max(dx, dy) < 40 && Icing(std::max(dx, dy), 0, ice) && dx < 12 && dy < 12)
                    img.at(40 * k + x, y) = ice;
            }
    }
    return img;
}

// ---- key glyphs: a key cap with an arrow or a letter ----
void KeyCap(Image& img, int x, int y, int w, int h) {
    // The shape is an ink border, then a grey inset, then a light face inset by 2 at the sides and
    // 1 at the top but only h − 5 tall, so three grey rows show below the face.
    FillRoundRect(img, x, y, w, h, 5, kInk);
    FillRoundRect(img, x + 1, y + 1, w - 2, h - 2, 4, C(150, 146, 170));
    FillRoundRect(img, x + 2, y + 1, w - 4, h - 5, 3, C(244, 242, 250));
}

Image KeyGlyphSheet() {
    Image img = Tiles(6, 1, 30, 30);
    const Rgba mark = C(60, 40, 100);
    for (int k = 0; k < 6; ++k) {
        int ox = 30 * k;
        KeyCap(img, ox + 1, 1, 28, 28);
        float cx = ox + 15.0f, cy = 13.5f;
        // Keys 0 to 3 are triangles pointing up, down, left and right; keys 4 and 5 show the
        // letters Z and R.
        switch (k) {
            case 0: FillPolygon(img, {cx, cy - 6, cx + 7, cy + 5, cx - 7, cy + 5}, mark); break;
            case 1: FillPolygon(img, {cx - 7, cy - 5, cx + 7, cy - 5, cx, cy + 6}, mark); break;
            case 2: FillPolygon(img, {cx - 7, cy, cx + 5, cy - 7, cx + 5, cy + 7}, mark); break;
            case 3: FillPolygon(img, {cx + 7, cy, cx - 5, cy - 7, cx - 5, cy + 7}, mark); break;
            default: {
                TextStyle st;
                st.size = 18;
                st.top = st.bottom = mark;
                DrawTextIn(img, ox + 3, 3, 24, 21, k == 4 ? "Z" : "R", st);
            }
        }
    }
    return img;
}

Image Icon32() {
    Image img(32, 32);
    // The 30-pixel cookie sits 1 pixel in from each side, so it is centred in the 32-pixel icon.
    DrawMap(img, CookieChip(), 1, 1, 2);
    return img;
}
