// Text pictures: the title, labels, digits, menu buttons, windows and the
// logo. Everything here is drawn colour-keyed, so text carries an ink
// outline that reads on any background.
#include <cmath>

#include "assets.h"

namespace {

const Rgba kGoldTop = C(255, 240, 140), kGoldBottom = C(255, 150, 40);
const Rgba kPaper = C(252, 246, 232), kPurple = C(70, 44, 110), kPurpleText = C(60, 36, 96);

// Vertical gold gradient from kGoldTop to kGoldBottom, with an outline `outline` pixels wide.
TextStyle Gold(int size, int outline = 2) {
    TextStyle st;
    st.size = size;
    st.top = kGoldTop;
    st.bottom = kGoldBottom;
    st.outlinePx = outline;
    return st;
}

TextStyle Whiteish(int size, int outline = 2) {
    TextStyle st;
    st.size = size;
    st.top = C(255, 255, 255);
    st.bottom = C(214, 226, 255);
    st.outlinePx = outline;
    return st;
}

// Single-colour text: top and bottom are the same colour, so there is no gradient; only size and
// boldness are set beyond that.
TextStyle Plain(int size, Rgba c, bool bold = true) {
    TextStyle st;
    st.size = size;
    st.bold = bold;
    st.top = st.bottom = c;
    return st;
}

// One text per tile, tiles stacked in a column (or laid in a row).
Image TextColumn(int tw, int th, const std::vector<std::string>& texts, const TextStyle& st, int align = 0,
                 bool row = false) {
    // The image is n tiles long along the chosen axis. For ten 23×30 digits in a row it is 230×30,
    // with digit k at x = 23k. A negative align insets each tile's text 2 pixels from its left
    // edge and narrows it to match.
    int n = int(texts.size());
    Image img(row ? tw * n : tw, row ? th : th * n);
    for (int k = 0; k < n; ++k) {
        int x = row ? tw * k : 0, y = row ? 0 : th * k;
        int pad = align < 0 ? 2 : 0;
        DrawTextIn(img, x + pad, y, tw - pad, th, texts[size_t(k)], st, align);
    }
    return img;
}

void Sparkle(Image& img, float x, float y, float r, Rgba c) {
    // An eight-point star: tips at distance r on the axes and inner corners at r/4 on the
    // diagonals, listed clockwise from the top.
    FillPolygon(img, {x, y - r, x + r * 0.25f, y - r * 0.25f, x + r, y, x + r * 0.25f, y + r * 0.25f, x, y + r,
                      x - r * 0.25f, y + r * 0.25f, x - r, y, x - r * 0.25f, y - r * 0.25f},
                c);
}

// A window of the game: paper panel with a coloured title bar.
Image Window(const std::string& title, Rgba bar, const std::vector<std::string>& lines) {
    // Layers are drawn outside-in: the ink frame, a 3-pixel rim in the title-bar colour, then the
    // paper panel from y 42, which leaves 6 to 40 for the title. Body lines sit 30 pixels apart
    // from y 54, so four lines end by y 172, inside the panel's bottom at 192.
    Image img(320, 200);
    FillRoundRect(img, 0, 0, 320, 200, 16, kInk);
    FillRoundRect(img, 3, 3, 314, 194, 13, bar);
    FillRoundRect(img, 8, 42, 304, 150, 9, kPaper);
    DrawTextIn(img, 10, 6, 300, 34, title, Whiteish(22, 2));
    int y = 54;
    for (const std::string& line : lines) {
        DrawTextIn(img, 16, y, 288, 28, line, Plain(17, kPurpleText));
        y += 30;
    }
    return img;
}

// A key cap with a letter, the size of the key glyph tiles.
void LetterKey(Image& img, int x, int y, const std::string& letter) {
    KeyCap(img, x, y, 28, 28);
    DrawTextIn(img, x + 2, y + 2, 24, 21, letter, Plain(18, kPurple));
}

}  // namespace

Image TitlePicture() {
    Image img(600, 100);
    TextStyle st = Gold(76, 5);
    st.shadow = 5;
    DrawTextIn(img, 0, 2, 600, 96, "TREAT FEVER", st);
    // Sparkles go at the top-left and bottom-right corners of the 600×100 strip.
    Sparkle(img, 18, 22, 12, C(255, 250, 200));
    Sparkle(img, 584, 76, 10, C(255, 250, 200));
    return img;
}

Image HudNumbers() {
    std::vector<std::string> d;
    for (int k = 0; k < 10; ++k) d.push_back(std::to_string(k));
    TextStyle st = Whiteish(24, 2);
    st.bottom = C(255, 236, 160);
    return TextColumn(23, 30, d, st, 0, true);
}

Image BigNumbers() {
    Image img(300, 76);
    // Two rows of 30×38 cells: white digits on top, and below them at y 38 gold digits with a dark
    // red outline. Digit k is at x = 30k in both rows.
    for (int k = 0; k < 10; ++k) {
        TextStyle normal = Whiteish(34, 3);
        DrawTextIn(img, 30 * k, 0, 30, 38, std::to_string(k), normal);
        TextStyle hi = Gold(34, 3);
        hi.outline = C(120, 20, 40);
        DrawTextIn(img, 30 * k, 38, 30, 38, std::to_string(k), hi);
    }
    return img;
}

Image RankLabels() {
    Image img(180, 38);
    // tops, bottoms and names are indexed together: rank k gets the gradient tops[k] to bottoms[k]
    // in the 60-pixel cell at x = 60k.
    const Rgba tops[3] = {C(255, 244, 150), C(240, 244, 255), C(255, 206, 160)};
    const Rgba bottoms[3] = {C(240, 170, 30), C(160, 170, 196), C(200, 110, 50)};
    const char* names[3] = {"1st", "2nd", "3rd"};
    for (int k = 0; k < 3; ++k) {
        TextStyle st = Gold(30, 3);
        st.top = tops[k], st.bottom = bottoms[k];
        DrawTextIn(img, 60 * k, 0, 60, 38, names[k], st);
    }
    return img;
}

Image GameTexts() {
    // Three 200×30 strips stacked. Each is a differently tinted copy of a base style.
    Image img(200, 90);
    TextStyle ready = Gold(26, 3);
    DrawTextIn(img, 0, 0, 200, 30, "READY?", ready);
    TextStyle fever = Gold(26, 3);
    fever.top = C(255, 190, 230), fever.bottom = C(255, 90, 150);
    fever.outline = C(80, 10, 60);
    DrawTextIn(img, 0, 30, 200, 30, "TreatFever!", fever);
    TextStyle over = Whiteish(26, 3);
    over.top = C(255, 150, 150), over.bottom = C(200, 30, 50);
    DrawTextIn(img, 0, 60, 200, 30, "GAME OVER", over);
    return img;
}

namespace {
const char* kMenuItems[4] = {"GAME START", "HIGH SCORES", "HOW TO PLAY", "EXIT"};
}

Image MenuButtons() {
    Image img(420, 120);
    // Each 30-pixel row holds the item twice: plain at x 20, and from x 230 the highlighted
    // version. The highlighted one is flanked by arrows at x 214 to 226 and 404 to 416, centred on
    // the row's y + 15.
    for (int r = 0; r < 4; ++r) {
        DrawTextIn(img, 20, 30 * r + 2, 170, 26, kMenuItems[r], Plain(19, kPurpleText));
        TextStyle sel = Gold(19, 2);
        sel.top = C(255, 120, 70), sel.bottom = C(220, 30, 60);
        sel.outline = C(90, 10, 30);
        DrawTextIn(img, 230, 30 * r + 2, 170, 26, kMenuItems[r], sel);
        // Arrows either side of the chosen item.
        float y = 30.0f * float(r) + 15.0f;
        FillPolygon(img, {214, y - 7, 226, y, 214, y + 7}, C(230, 40, 70));
        FillPolygon(img, {416, y - 7, 404, y, 416, y + 7}, C(230, 40, 70));
    }
    return img;
}

Image MenuButtonBackings() {
    Image img(210, 120);
    for (int k = 0; k < 4; ++k) {
        // Four 30-pixel backings: an ink shape, a light face inset 2 pixels, and a faint band
        // across its lower part from y + 19.
        FillRoundRect(img, 0, 30 * k, 210, 30, 13, kInk);
        FillRoundRect(img, 2, 30 * k + 2, 206, 26, 11, C(250, 250, 255));
        FillRoundRect(img, 6, 30 * k + 19, 198, 7, 3, C(232, 226, 246));
    }
    return img;
}

// Captions sit between key glyphs: the menu's first one and the page-turn
// one have the next glyph 115 and 130 pixels on, so every caption keeps
// within 112 pixels.
Image MenuHelp() {
    Image img(150, 150);
    const char* texts[5] = {"Select", "Choose", "Back", "Reset", "Turn page"};
    // Captions start at x 2 and are 110 wide, so they end at x 112 as the note above requires.
    for (int k = 0; k < 5; ++k) DrawTextIn(img, 2, 30 * k, 110, 30, texts[k], Whiteish(17, 2), -1);
    return img;
}

Image ResultLabels() { return TextColumn(140, 30, {"SCORE", "TIME", "HIGH SCORES"}, Gold(22, 2)); }

// Units sit low, on the large digits' baseline.
Image Units() {
    Image img(100, 38);
    // Drawn 12 pixels down in a 38-pixel image, the same height as a BigNumbers cell.
    DrawTextIn(img, 0, 12, 50, 24, "pts", Whiteish(20, 2));
    DrawTextIn(img, 50, 12, 50, 24, "sec", Whiteish(20, 2));
    return img;
}

Image PageTitles1() {
    TextStyle st = Gold(40, 3);
    st.shadow = 3;
    return TextColumn(260, 80, {"HIGH SCORES", "RESULTS"}, st);
}

Image PageTitles2() {
    TextStyle st = Gold(32, 3);
    st.shadow = 3;
    return TextColumn(370, 60, {"HOW TO PLAY 1/2", "HOW TO PLAY 2/2"}, st, -1);
}

Image HudScoreLabel() {
    Image img(40, 30);
    DrawTextIn(img, 0, 0, 40, 30, "SCORE", Gold(11, 1));
    return img;
}

Image HudTimeLabel() {
    Image img(40, 30);
    DrawTextIn(img, 0, 0, 40, 30, "TIME", Gold(13, 1));
    return img;
}

Image HudBack() {
    Image img(640, 44);
    // A 40-pixel gradient bar, then a 2-pixel gold line and a 2-pixel ink line fill the rest of
    // the 44-pixel height.
    VGradient(img, 0, 0, 640, 40, C(58, 40, 98), C(34, 24, 64));
    FillRect(img, 0, 40, 640, 2, C(250, 196, 80));
    FillRect(img, 0, 42, 640, 2, kInk);
    // Soft separators between the HUD's groups.
    for (int x : {156, 286, 354, 578}) FillRect(img, x, 6, 2, 30, C(90, 70, 140));
    return img;
}

Image LuckyFrame() {
    Image img(50, 50);
    FillRoundRect(img, 0, 0, 50, 50, 8, kInk);
    FillRoundRect(img, 2, 2, 46, 46, 6, C(250, 196, 80));
    FillRoundRect(img, 4, 4, 42, 42, 5, C(58, 40, 98));
    // A label strip 11 pixels high across the frame's top, above the dark well drawn next at y 13
    // that fills the rest.
    DrawTextIn(img, 4, 3, 42, 11, "LUCKY", Gold(8, 0));
    FillRoundRect(img, 8, 13, 34, 33, 4, C(26, 20, 48));
    return img;
}

Image ErrorWindow() {
    Image img = Window("ERROR", C(200, 50, 60),
                       {"The high scores could", "not be saved.", "", "Press Z to go on."});
    return img;
}

Image ResetWindow() {
    // The three empty lines only reserve space; the keys and their answers go at y 128, within the
    // paper panel.
    Image img = Window("RESET SCORES", C(110, 70, 180), {"Reset the high scores?", "", "", ""});
    LetterKey(img, 70, 128, "Y");
    DrawTextIn(img, 102, 128, 50, 28, "Yes", Plain(18, kPurpleText), -1);
    LetterKey(img, 180, 128, "N");
    DrawTextIn(img, 212, 128, 50, 28, "No", Plain(18, kPurpleText), -1);
    return img;
}

Image Logo() {
    Image img(190, 130);
    // A round badge with a star cookie, sparkles and a ribbon: no name.
    const float cx = 95, cy = 56;
    FillCircle(img, cx, cy, 54, kInk);
    FillCircle(img, cx, cy, 51, C(250, 196, 80));
    FillCircle(img, cx, cy, 45, C(70, 44, 120));
    Ring(img, cx, cy, 41, 2, C(250, 226, 150));
    Image sheet = CookieSheet();
    BlitPart(img, sheet, 60, 0, 30, 30, int(cx) - 30, int(cy) - 32, 2);
    for (int i = 0; i < 10; ++i) {
        // 0.6283185 is 2π/10, so ten sparkles are spaced 36° apart on a circle of radius 34,
        // offset by 0.31 radians. Even indices get the larger 5.5 radius.
        float a = 0.6283185f * float(i) + 0.31f;
        Sparkle(img, cx + 34 * std::cos(a), cy + 34 * std::sin(a), i % 2 ? 3.5f : 5.5f, C(255, 250, 210));
    }
    // Ribbon across the bottom.
    FillPolygon(img, {6, 94, 32, 94, 26, 107, 32, 120, 2, 120, 10, 107}, kInk);
    // Each tail is an ink polygon with a red one 2 to 3 pixels inside it. The right tail mirrors
    // the left about x 95, the badge centre.
    FillPolygon(img, {9, 96, 30, 96, 24, 107, 30, 118, 6, 118, 13, 107}, C(150, 20, 50));
    FillPolygon(img, {184, 94, 158, 94, 164, 107, 158, 120, 188, 120, 180, 107}, kInk);
    FillPolygon(img, {181, 96, 160, 96, 166, 107, 160, 118, 184, 118, 177, 107}, C(150, 20, 50));
    // The band spans x 22 to 168, centred on x 95. The five sparkles at x 47 to 143 are centred on
    // it too.
    FillRoundRect(img, 22, 88, 146, 28, 4, kInk);
    FillRoundRect(img, 24, 90, 142, 24, 3, C(220, 50, 80));
    FillRect(img, 26, 92, 138, 2, C(240, 110, 130));
    for (int i = 0; i < 5; ++i) Sparkle(img, 47 + 24 * float(i), 102, 7, C(255, 236, 150));
    return img;
}

Image CopyrightNotice() {
    Image img(200, 24);
    DrawTextIn(img, 0, 0, 200, 24, "\u00A9 TREAT FEVER TEAM", Whiteish(13, 1));
    return img;
}

Image VersionLabel() {
    Image img(64, 20);
    DrawTextIn(img, 0, 0, 64, 20, "Ver 1.0", Whiteish(13, 1));
    return img;
}
