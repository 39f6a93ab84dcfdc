// Contact sheet of the generated pictures, for looking at them together:
//   contact_sheet <run dir> <out.bmp>
// Lays out mock screens (play field with HUD, bomb flash, menu, results,
// score page with its reset window, both help pages, logo and game over)
// at the positions the game draws things, in a 3x3 grid of 640x480 screens.
#include <SDL.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The run folder given on the command line; Pic reads img/<name>.bmp below it.
std::string gRun;
// Loaded surfaces by name; a missing picture is stored as nullptr, so it is reported only once.
std::map<std::string, SDL_Surface*> gCache;

SDL_Surface* Pic(const std::string& name) {
    auto it = gCache.find(name);
    if (it != gCache.end()) return it->second;
    SDL_Surface* s = SDL_LoadBMP((gRun + "/img/" + name + ".bmp").c_str());
    if (!s) {
        std::fprintf(stderr, "missing %s\n", name.c_str());
        return gCache[name] = nullptr;
    }
    // Black becomes transparent here; Draw and Tile set the key again at each use.
    SDL_SetColorKey(s, SDL_TRUE, SDL_MapRGB(s->format, 0, 0, 0));
    return gCache[name] = s;
}

SDL_Surface* gScreen = nullptr;
// Top-left corner of the current 640x480 cell; Screen sets it, and every draw is offset by it.
int gOx = 0, gOy = 0;

void Draw(const std::string& name, int x, int y, bool keyed = true) {
    SDL_Surface* s = Pic(name);
    if (!s) return;
    SDL_SetColorKey(s, keyed ? SDL_TRUE : SDL_FALSE, SDL_MapRGB(s->format, 0, 0, 0));
    // Clipping to the cell keeps a picture that overhangs its screen from spilling into a
    // neighbouring one.
    SDL_Rect clip{gOx, gOy, 640, 480};
    SDL_SetClipRect(gScreen, &clip);
    SDL_Rect d{gOx + x, gOy + y, s->w, s->h};
    SDL_BlitSurface(s, nullptr, gScreen, &d);
}

void Tile(const std::string& name, int cols, int tw, int th, int k, int x, int y, bool keyed = true) {
    SDL_Surface* s = Pic(name);
    if (!s) return;
    SDL_SetColorKey(s, keyed ? SDL_TRUE : SDL_FALSE, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_Rect clip{gOx, gOy, 640, 480};
    SDL_SetClipRect(gScreen, &clip);
    // Tile k of a sheet laid out row by row with cols tiles a row; e.g. keyimgs with 6 columns of
    // 30x30 and k = 4 takes the rectangle at (120, 0).
    SDL_Rect src{(k % cols) * tw, (k / cols) * th, tw, th};
    SDL_Rect d{gOx + x, gOy + y, tw, th};
    SDL_BlitSurface(s, &src, gScreen, &d);
}

void Screen(int col, int row) {
    gOx = col * 640, gOy = row * 480;
    SDL_Rect r{gOx, gOy, 640, 480};
    // The clip is reset first because SDL_FillRect honours it, and it still holds the previous
    // cell.
    SDL_SetClipRect(gScreen, nullptr);
    SDL_FillRect(gScreen, &r, SDL_MapRGB(gScreen->format, 0, 0, 0));
}

// Scales each channel of the current cell by level/255, e.g. level 150 turns 255 into 150; it
// reads pixels as 32-bit values, which the surface made in main provides.
void Dim(int level) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // pitch is in bytes, so pitch / 4 is the row length in 32-bit pixels.
            uint32_t* p = static_cast<uint32_t*>(gScreen->pixels) + (gOy + y) * (gScreen->pitch / 4) + gOx + x;
            uint8_t r, g, b;
            SDL_GetRGB(*p, gScreen->format, &r, &g, &b);
            *p = SDL_MapRGB(gScreen->format, uint8_t(r * level / 255), uint8_t(g * level / 255),
                            uint8_t(b * level / 255));
        }
}

// mapchip indices for a 16x12 field of 40-pixel tiles, which fills 640x480; the outer ring has its
// own indices and the inside alternates 0 and 1.
const int kMap[12][16] = {
    {2, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3}, {8, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 9},
    {8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 9}, {8, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 9},
    {8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 9}, {8, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 9},
    {8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 9}, {8, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 9},
    {8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 9}, {8, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 9},
    {8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 9}, {4, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 5},
};

void Field() {
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 16; ++i) Tile("mapchip", 10, 40, 40, kMap[j][i], 40 * i, 40 * j, false);
}

void Hud(int score, int seconds, int lives, bool bomb, int lucky) {
    Draw("hud_back", 0, 0);
    Draw("hud_score", 10, 7);
    Draw("hud_time", 170, 7);
    // Digits from the thousands down, e.g. 42 gives 0, 0, 4, 2; digits above the fourth are
    // dropped.
    for (int i = 0, v = score, d = 1000; i < 4; ++i, d /= 10) Tile("numbers1", 10, 23, 30, (v / d) % 10, 50 + 23 * i, 7);
    for (int i = 0, v = seconds, d = 100; i < 3; ++i, d /= 10) Tile("numbers1", 10, 23, 30, (v / d) % 10, 210 + 23 * i, 7);
    // Five slots; the first `lives` of them use frame 1.
    for (int i = 0; i < 5; ++i) Tile("hud_life", 2, 32, 32, i < lives ? 1 : 0, 365 + 42 * i, 7);
    Tile("hud_bomb", 2, 32, 36, bomb ? 1 : 0, 590, 5);
    Draw("hud_lucky_cookie_f", 295, 3);
    // A negative lucky draws the frame without a cookie.
    if (lucky >= 0) Tile("item_cookie", 4, 30, 30, lucky, 305, 17);
}

// Draws n digits from the highest; style moves to the next row of ten in numbers2; e.g. v = 87
// with n = 4 draws 0, 0, 8, 7.
void Number(int v, int x, int y, int n, int style) {
    int d = 1;
    for (int i = 1; i < n; ++i) d *= 10;
    for (int i = 0; i < n; ++i, d /= 10) Tile("numbers2", 10, 30, 38, (v / d) % 10 + 10 * style, x + 30 * i, y);
}

void Menu(int cursor) {
    Draw("menu_back", 0, 0, false);
    Draw("menu_char_bg", 275, 125);
    Draw("title", 20, 25);
    for (int k = 0; k < 4; ++k) Tile("txt_menubutton_white", 1, 210, 30, k, 65, 210 + 50 * k);
    // Each button has two frames side by side, and the cursor row takes the second one; e.g.
    // cursor 1 draws tiles 0, 3, 4, 6.
    for (int k = 0; k < 4; ++k) Tile("txt_menubutton", 2, 210, 30, 2 * k + (k == cursor), 65, 210 + 50 * k);
    Tile("keyimgs", 6, 30, 30, 0, 15, 440);
    Tile("keyimgs", 6, 30, 30, 1, 50, 440);
    Tile("txt_menuhelp", 1, 150, 30, 0, 85, 440);
    Tile("keyimgs", 6, 30, 30, 4, 200, 440);
    Tile("txt_menuhelp", 1, 150, 30, 1, 235, 440);
    Draw("menu_char", 275, 125);
    Draw("txt_copyright", 430, 445);
    Draw("txt_version", 568, 8);
}

void HowTo(int page) {
    Draw(page ? "howtoplay2" : "howtoplay1", 0, 0, false);
    Tile("txt_pagetitle2", 1, 370, 60, page, 10, 5);
    Tile("keyimgs", 6, 30, 30, page ? 2 : 3, 15, 440);
    Tile("txt_menuhelp", 1, 150, 30, 4, 50, 440);
    Tile("keyimgs", 6, 30, 30, 4, 180, 440);
    Tile("txt_menuhelp", 1, 150, 30, 2, 215, 440);
}

void ScorePage() {
    Draw("menu_back", 0, 0, false);
    Tile("txt_pagetitle1", 1, 260, 80, 0, 20, 10);
    const int scores[3] = {120, 45, 0};
    for (int k = 0; k < 3; ++k) {
        Tile("numbers3", 3, 60, 38, k, 165, 170 + 70 * k);
        Number(scores[k], 290, 170 + 70 * k, 4, 0);
        Tile("txt_unit", 2, 50, 38, 0, 430, 170 + 70 * k);
    }
    Tile("keyimgs", 6, 30, 30, 4, 15, 440);
    Tile("txt_menuhelp", 1, 150, 30, 2, 50, 440);
    Tile("keyimgs", 6, 30, 30, 5, 210, 440);
    Tile("txt_menuhelp", 1, 150, 30, 3, 245, 440);
}

void Results() {
    Draw("menu_back", 0, 0, false);
    Tile("txt_pagetitle1", 1, 260, 80, 1, 20, 10);
    Tile("txt_result", 1, 140, 30, 0, 60, 150);
    Number(87, 50, 200, 4, 0);
    Tile("txt_unit", 2, 50, 38, 0, 200, 200);
    Tile("txt_result", 1, 140, 30, 1, 60, 290);
    Number(93, 80, 335, 3, 0);
    Tile("txt_unit", 2, 50, 38, 1, 200, 335);
    Tile("txt_result", 1, 140, 30, 2, 410, 140);
    const int table[3] = {120, 87, 45};
    for (int k = 0; k < 3; ++k) {
        Tile("numbers3", 3, 60, 38, k, 340, 205 + 70 * k);
        // Style 1 marks the table's middle row, the one holding 87, the same value as the score
        // above.
        Number(table[k], 420, 205 + 70 * k, 4, k == 1);
        Tile("txt_unit", 2, 50, 38, 0, 550, 205 + 70 * k);
    }
    Tile("keyimgs", 6, 30, 30, 4, 15, 440);
    Tile("txt_menuhelp", 1, 150, 30, 2, 50, 440);
}

void PlayScene(bool withBanner) {
    Field();
    Tile("enemy2", 2, 200, 150, 0, 380, 250);
    Tile("enemy2", 2, 200, 150, 1, 60, 270);
    for (int i = 0; i < 6; ++i) Tile("enemy1", 2, 50, 50, i % 2, 80 + 90 * i, 90 + (i % 3) * 40);
    for (int i = 0; i < 12; ++i) Tile("item_cookie", 4, 30, 30, i % 4, 60 + 45 * i, 200 + (i % 2) * 30);
    Draw("item_heart", 500, 80);
    Draw("item_bomb", 540, 80);
    for (int k = 0; k < 4; ++k) Tile("player", 4, 50, 60, k, 240 + 60 * k, 330);
    for (int k = 0; k < 6; ++k) Tile("explosion", 6, 50, 50, k, 50 + 55 * k, 380);
    if (withBanner) Tile("txt_game", 1, 200, 30, 1, 220, 220);
    Hud(42, 7, 3, true, 1);
}

}  // namespace

// Draws nine mock screens into a 3x3 sheet, each cell cleared by Screen before drawing, then saves
// the sheet as a BMP.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contact_sheet <run dir> <out.bmp>\n");
        return 2;
    }
    gRun = argv[1];
    // XRGB8888 keeps every pixel 32 bits wide, which Dim relies on.
    gScreen = SDL_CreateRGBSurfaceWithFormat(0, 640 * 3, 480 * 3, 32, SDL_PIXELFORMAT_XRGB8888);
    Screen(0, 0);
    PlayScene(true);
    Screen(1, 0);
    Menu(1);
    Screen(2, 0);
    Results();
    Screen(0, 1);
    HowTo(0);
    Screen(1, 1);
    HowTo(1);
    Screen(2, 1);
    ScorePage();
    // The score page is dimmed first, so the reset window drawn next stays at full brightness.
    Dim(150);
    Draw("window_score_init", 160, 140);
    Screen(0, 2);
    Field();
    Tile("player", 4, 50, 60, 0, 295, 210);
    Tile("txt_game", 1, 200, 30, 0, 220, 170);
    // The first banner is dimmed with the field, and the second, drawn after, is not.
    Dim(150);
    Tile("txt_game", 1, 200, 30, 2, 220, 220);
    Screen(1, 2);
    Draw("pwlogo", 225, 175);
    Screen(2, 2);
    Draw("window_error", 160, 140);
    // HUD extremes: the largest values its digits show, no lives, no bomb and no lucky cookie.
    Hud(9999, 999, 0, false, -1);
    SDL_SetClipRect(gScreen, nullptr);
    int rc = SDL_SaveBMP(gScreen, argv[2]);
    SDL_FreeSurface(gScreen);
    // Exit 2 for wrong usage, 1 when the BMP cannot be written.
    return rc == 0 ? 0 : 1;
}
