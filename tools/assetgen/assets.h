// The generator's pictures, sounds and tunes, by file. main.cpp writes them;
// the builders below make them in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

// Sprites (sprites.cpp): the play-field figures, each the size the game
// draws it at, on a see-through background.
Image PlayerSheet();        // 4 tiles of 50x60: walk, walk, hurt, burnt
Image Enemy1Sheet();        // 2 tiles of 50x50
Image Enemy2Sheet();        // 2 tiles of 200x150
Image CookieSheet();        // 4 tiles of 30x30: three kinds and the burnt one
Image HeartItem();          // 30x30
Image BombItem();           // 32x32
Image ExplosionSheet();     // 6 tiles of 50x50
Image LifeSheet();          // 2 tiles of 32x32: empty, full
Image BombIconSheet();      // 2 tiles of 32x36: none held, held
Image MapChipSheet();       // 10 tiles of 40x40 (opaque)
Image KeyGlyphSheet();      // 6 tiles of 30x30
Image PlayerLarge(int scale);  // the player's first walk tile, enlarged
Image Icon32();             // the window icon
Image SmallPumpkin();       // the kind-2 enemy at a quarter size, for the help page
void KeyCap(Image& img, int x, int y, int w, int h);  // a blank key cap

// Texts and windows (texts.cpp).
Image TitlePicture();
Image HudNumbers();         // 10 tiles of 23x30
Image BigNumbers();         // 20 tiles of 30x38
Image RankLabels();         // 3 tiles of 60x38
Image GameTexts();          // 3 tiles of 200x30
Image MenuButtons();        // 2x4 tiles of 210x30
Image MenuButtonBackings(); // 4 tiles of 210x30
Image MenuHelp();           // 5 tiles of 150x30
Image ResultLabels();       // 3 tiles of 140x30
Image Units();              // 2 tiles of 50x38
Image PageTitles1();        // 2 tiles of 260x80
Image PageTitles2();        // 2 tiles of 370x60
Image HudScoreLabel();
Image HudTimeLabel();
Image HudBack();
Image LuckyFrame();
Image ErrorWindow();
Image ResetWindow();
Image Logo();
Image CopyrightNotice();
Image VersionLabel();

// Whole screens and the menu's figure (pages.cpp).
Image MenuBack();
Image MenuChar();
Image MenuCharBack();
Image HowToPlay1();
Image HowToPlay2();

// Sound (sound.cpp): mono 16-bit samples at kRate.
constexpr int kRate = 44100;
using Samples = std::vector<int16_t>;
struct Effect {
    const char* name;  // file name under sound/
    Samples (*make)();
};
const std::vector<Effect>& Effects();
bool WriteWav(const std::string& path, const Samples& s);

// Music (music.cpp): the four tunes and their MP3 encoding.
struct Tune {
    const char* name;
    Samples (*make)();
};
const std::vector<Tune>& Tunes();
bool WriteMp3(const std::string& path, const Samples& s);

// A fixed pseudo-random sequence, so every run makes the same bytes.
struct Lcg {
    uint32_t s;
    explicit Lcg(uint32_t seed) : s(seed) {}
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    float Unit() { return float(Next() >> 8) / float(1u << 24); }  // 0..1
};
