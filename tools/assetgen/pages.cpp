// Whole-screen pictures (menu background, the two how-to-play pages) and the
// menu's big figure with its backdrop.
#include <cmath>

#include "assets.h"

namespace {

// Draws the full-screen menu background, the two how-to-play pages and the menu's figure layer and
// moon backdrop by combining the shared drawing helpers with sprites built by other generator
// functions. Sky fills the shared evening-sky backdrop; Card, Key, LetterKey and Line lay out the
// help pages' paper card, key pictures and left-aligned text rows. The full-screen images are
// built opaque (not colour-keyed), while the menu figure and its backdrop keep the colour key.
const Rgba kPaper = C(252, 246, 232), kText = C(56, 34, 92), kAccent = C(200, 40, 80);

// The evening sky shared by the menu and the help pages.
void Sky(Image& img) {
    VGradient(img, 0, 0, 640, 480, C(40, 28, 84), C(150, 72, 130));
    // A fixed seed picks the positions and brightness of the 70 stars, which all fall in the top
    // 300 rows.
    Lcg rng(99u);
    for (int i = 0; i < 70; ++i) {
        int x = int(rng.Next() % 640u), y = int(rng.Next() % 300u);
        int b = 150 + int(rng.Next() % 100u);
        Plot(img, x, y, C(255, 250, b), 0.5f + 0.5f * rng.Unit());
    }
    // Soft dots in a loose diagonal pattern.
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 12; ++i) {
            // Odd rows shift by 28, half the 56-pixel spacing, giving the staggered diagonal
            // layout.
            float x = 30.0f + 56.0f * float(i) + (j % 2) * 28.0f, y = 20.0f + 56.0f * float(j);
            FillCircle(img, x, y, 9.0f, C(255, 255, 255, 14));
        }
    // Darker strip under the help row.
    VGradient(img, 0, 428, 640, 52, C(24, 16, 48, 120), C(24, 16, 48, 200));
}

// A text style with one flat colour, since top and bottom of the gradient are the same.
TextStyle Body(int size, Rgba c = kText) {
    TextStyle st;
    st.size = size;
    st.bold = true;
    st.top = st.bottom = c;
    return st;
}

void Card(Image& img, int x, int y, int w, int h) {
    // A translucent copy offset by (3, 4) gives the drop shadow; the paper is inset 2 pixels
    // inside an ink shape, leaving a 2-pixel ink border.
    FillRoundRect(img, x + 3, y + 4, w, h, 12, C(20, 10, 40, 90));
    FillRoundRect(img, x, y, w, h, 12, kInk);
    FillRoundRect(img, x + 2, y + 2, w - 4, h - 4, 10, kPaper);
}

// The glyph sheet holds 30 × 30 cells side by side, and k picks the cell.
void Key(Image& img, const Image& glyphs, int k, int x, int y) { BlitPart(img, glyphs, 30 * k, 0, 30, 30, x, y); }

void LetterKey(Image& img, int x, int y, int w, const std::string& label) {
    KeyCap(img, x, y, w, 28);
    // Wide keys such as Esc (40 px) get 13-point text, narrower ones 17-point; DrawTextIn shrinks
    // it further if it does not fit.
    TextStyle st = Body(w > 30 ? 13 : 17, C(60, 40, 100));
    DrawTextIn(img, x + 2, y + 2, w - 4, 21, label, st);
}

// One line of help text, left-aligned in a row of the given height.
void Line(Image& img, int x, int y, int w, int h, const std::string& text, int size = 19, Rgba c = kText) {
    DrawTextIn(img, x, y, w, h, text, Body(size, c), -1);
}

}  // namespace

Image MenuBack() {
    // Not colour-keyed, so WriteBmp lays its colours over black and no pixel becomes see-through.
    Image img(640, 480, false);
    Sky(img);
    return img;
}

Image MenuCharBack() {
    Image img(340, 310);
    // A full moon with a soft glow ring.
    FillCircle(img, 170, 150, 150, C(110, 80, 160));
    FillCircle(img, 170, 150, 140, C(150, 110, 190));
    FillCircle(img, 170, 150, 128, C(255, 240, 186));
    FillCircle(img, 112, 96, 20, C(240, 222, 166));
    FillCircle(img, 222, 200, 28, C(240, 222, 166));
    FillCircle(img, 216, 88, 12, C(240, 222, 166));
    FillCircle(img, 100, 196, 10, C(240, 222, 166));
    return img;
}

Image MenuChar() {
    Image img(340, 310);
    Image girl = PlayerLarge(7);  // 175x210
    // Centred horizontally and 4 pixels above the bottom: with a 175 × 210 figure that puts it at
    // (82, 96).
    Blit(img, girl, (340 - girl.w) / 2, 310 - girl.h - 4);
    Image cookies = CookieSheet();
    const struct { int k, x, y; } around[] = {{0, 14, 40}, {1, 262, 30}, {2, 20, 170}, {0, 270, 160}, {1, 60, 250},
                                             {2, 240, 250}};
    // Each 30 × 30 cookie cell is drawn at double scale, so 60 × 60, and kinds 0 to 2 each appear
    // twice.
    for (const auto& c : around) BlitPart(img, cookies, 30 * c.k, 0, 30, 30, c.x, c.y, 2);
    Image bat = Enemy1Sheet();
    // Only the first 50 × 50 frame of the sheet is used.
    BlitPart(img, bat, 0, 0, 50, 50, 110, 0);
    return img;
}

Image HowToPlay1() {
    Image img(640, 480, false);
    Sky(img);
    Image keys = KeyGlyphSheet();
    Card(img, 20, 72, 600, 352);
    const int x0 = 44, tx = 180, tw = 270;
    // Arrow keys in their usual cluster.
    Key(img, keys, 0, x0 + 34, 84);
    Key(img, keys, 2, x0 + 2, 116);
    Key(img, keys, 1, x0 + 34, 116);
    Key(img, keys, 3, x0 + 66, 116);
    Line(img, tx, 98, tw, 24, "Move");
    Line(img, tx, 122, tw, 22, "Arrow keys or the pad's stick", 15, C(110, 90, 140));

    LetterKey(img, x0 + 34, 166, 28, "Z");
    Line(img, tx, 158, tw, 24, "Dash (hold) and choose", 19);
    Line(img, tx, 182, tw, 22, "Z or pad button 1", 15, C(110, 90, 140));

    LetterKey(img, x0 + 34, 222, 28, "X");
    Line(img, tx, 214, tw, 24, "Fire a bomb", 19);
    Line(img, tx, 238, tw, 22, "X or pad button 2", 15, C(110, 90, 140));

    LetterKey(img, x0 + 34, 278, 28, "P");
    Line(img, tx, 280, tw, 26, "Pause");
    LetterKey(img, x0 + 34, 322, 28, "R");
    Line(img, tx, 324, tw, 26, "Back to the menu");
    LetterKey(img, x0 + 28, 366, 40, "Esc");
    Line(img, tx, 368, tw, 26, "Quit the game");

    // Pictures: the witch dashing, and a bomb going off.
    Image player = PlayerSheet();
    for (int i = 0; i < 3; ++i)
        FillRoundRect(img, 452 + 8 * i, 112 + 16 * i, 40 - 8 * i, 5, 2, C(150, 200, 240));
    // The first 50 × 60 frame at double scale covers 100 × 120 pixels from (486, 80).
    BlitPart(img, player, 0, 0, 50, 60, 486, 80, 2);
    Image bomb = BombItem();
    Blit(img, bomb, 446, 244, 2);
    Image boom = ExplosionSheet();
    // Source x 100 picks the third 50-pixel frame of the explosion sheet.
    BlitPart(img, boom, 100, 0, 50, 50, 506, 226, 2);
    return img;
}

Image HowToPlay2() {
    Image img(640, 480, false);
    Sky(img);
    Card(img, 20, 72, 600, 352);
    Image cookies = CookieSheet();
    const int tx = 160, tw = 440;
    // Cookies.
    for (int k = 0; k < 3; ++k) BlitPart(img, cookies, 30 * k, 0, 30, 30, 36 + 36 * k, 86);
    Line(img, tx, 86, tw, 30, "Catch a cookie: 1 point");
    // The fourth cookie cell (source x 90) is shown beside the burnt-cookie line.
    BlitPart(img, cookies, 90, 0, 30, 30, 72, 134);
    Line(img, tx, 134, tw, 30, "Burnt cookie: minus 10 points", 19, kAccent);
    // Enemies.
    Image bats = Enemy1Sheet();
    BlitPart(img, bats, 0, 0, 50, 50, 26, 170);
    Blit(img, SmallPumpkin(), 84, 178);
    Line(img, tx, 174, tw, 24, "An enemy's touch costs a life.");
    Line(img, tx, 196, tw, 22, "You have 5 lives; none left ends the game.", 16, C(110, 90, 140));
    // Heart.
    Blit(img, HeartItem(), 72, 228);
    Line(img, tx, 228, tw, 30, "A heart gives one life back");
    // Bomb.
    Blit(img, BombItem(), 71, 272);
    Line(img, tx, 268, tw, 24, "Take a bomb, then press X:");
    Line(img, tx, 290, tw, 22, "it clears every small enemy.", 16, C(110, 90, 140));
    // Lucky cookie and the TreatFever shower.
    Blit(img, LuckyFrame(), 60, 330);
    // The cookie is drawn over the lucky frame, offset into it by (10, 14).
    BlitPart(img, cookies, 0, 0, 30, 30, 70, 344);
    Line(img, tx, 328, tw, 24, "Catch 30 of the lucky cookie", 19);
    Line(img, tx, 350, tw, 22, "(shown at the top of the screen) and", 16, C(110, 90, 140));
    Image texts = GameTexts();
    // The second 30-pixel row of GameTexts is placed inline, with the rest of the sentence drawn
    // 196 pixels further right.
    BlitPart(img, texts, 0, 30, 200, 30, tx - 6, 374);
    Line(img, tx + 196, 376, 240, 26, "showers cookies!", 16, C(110, 90, 140));
    return img;
}
