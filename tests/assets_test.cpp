// The generated asset set in the run folder: every file the game loads
// exists in the format and size the game relies on, sprites are see-through
// where they must be, and the generator makes the same bytes every time.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/limiter.h"
#include "tests/support/decoded_sound.h"
#include "tests/support/run_folder.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// A picture as plain RGB rows, read from our own BMP parse.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    bool Black(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
};

// Reads an uncompressed 24-bit BMP; fails the test for anything else.
Picture ReadBmp24(const std::string& relative) {
    Picture pic;
    std::string b = Slurp(fs::path(RunDir()) / relative);
    EXPECT_GE(b.size(), 54u) << relative;
    if (b.size() < 54) return pic;
    EXPECT_EQ(b.substr(0, 2), "BM") << relative;
    EXPECT_EQ(Le16(b, 28), 24) << relative << ": bits per pixel";
    EXPECT_EQ(Le32(b, 30), 0u) << relative << ": compression";
    pic.w = int(Le32(b, 18));
    int32_t h = int32_t(Le32(b, 22));
    pic.h = h < 0 ? -h : h;
    size_t offset = Le32(b, 10), row = (size_t(pic.w) * 3 + 3) & ~size_t(3);
    EXPECT_GE(b.size(), offset + row * size_t(pic.h)) << relative;
    if (b.size() < offset + row * size_t(pic.h)) return pic;
    pic.rgb.resize(size_t(pic.w) * size_t(pic.h) * 3);
    for (int y = 0; y < pic.h; ++y) {
        size_t src = offset + row * size_t(h < 0 ? y : pic.h - 1 - y);
        for (int x = 0; x < pic.w; ++x)
            for (int c = 0; c < 3; ++c)
                pic.rgb[(size_t(y) * size_t(pic.w) + size_t(x)) * 3 + size_t(c)] = uint8_t(b[src + size_t(x) * 3 + size_t(2 - c)]);
    }
    return pic;
}

struct PictureCase {
    const char* path;
    int w, h;
};

// Every picture of the catalogue with the size the game draws or cuts it at.
const PictureCase kPictures[] = {
    {"img/item_heart.bmp", 30, 30},         {"img/item_bomb.bmp", 32, 32},
    {"img/title.bmp", 600, 100},            {"img/window_error.bmp", 320, 200},
    {"img/window_score_init.bmp", 320, 200}, {"img/hud_score.bmp", 40, 30},
    {"img/hud_time.bmp", 40, 30},           {"img/hud_back.bmp", 640, 44},
    {"img/hud_lucky_cookie_f.bmp", 50, 50}, {"img/howtoplay1.bmp", 640, 480},
    {"img/howtoplay2.bmp", 640, 480},       {"img/pwlogo.bmp", 190, 130},
    {"img/menu_back.bmp", 640, 480},        {"img/menu_char.bmp", 340, 310},
    {"img/menu_char_bg.bmp", 340, 310},     {"img/txt_copyright.bmp", 200, 24},
    {"img/txt_version.bmp", 64, 20},        {"img/player.bmp", 200, 60},
    {"img/enemy1.bmp", 100, 50},            {"img/enemy2.bmp", 400, 150},
    {"img/item_cookie.bmp", 120, 30},       {"img/numbers1.bmp", 230, 30},
    {"img/numbers2.bmp", 300, 76},          {"img/numbers3.bmp", 180, 38},
    {"img/keyimgs.bmp", 180, 30},           {"img/hud_life.bmp", 64, 32},
    {"img/hud_bomb.bmp", 64, 36},           {"img/mapchip.bmp", 400, 40},
    {"img/explosion.bmp", 300, 50},         {"img/txt_game.bmp", 200, 90},
    {"img/txt_menubutton.bmp", 420, 120},   {"img/txt_menubutton_white.bmp", 210, 120},
    {"img/txt_menuhelp.bmp", 150, 150},     {"img/txt_result.bmp", 140, 90},
    {"img/txt_unit.bmp", 100, 38},          {"img/txt_pagetitle1.bmp", 260, 160},
    {"img/txt_pagetitle2.bmp", 370, 120},
};

TEST(AssetPictures, EveryPictureIsA24BitBmpOfItsSize) {
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.path);
        Picture pic = ReadBmp24(c.path);
        EXPECT_EQ(pic.w, c.w);
        EXPECT_EQ(pic.h, c.h);
        SDL_Surface* s = SDL_LoadBMP((std::string(RunDir()) + "/" + c.path).c_str());
        ASSERT_NE(s, nullptr) << SDL_GetError();
        EXPECT_EQ(s->w, c.w);
        EXPECT_EQ(s->h, c.h);
        SDL_FreeSurface(s);
    }
}

struct SheetCase {
    const char* path;
    int cols, rows, tw, th;
};

// Figures drawn colour-keyed on the field: each tile's corners are see-through
// and its middle is covered.
const SheetCase kSprites[] = {
    {"img/player.bmp", 4, 1, 50, 60},    {"img/enemy1.bmp", 2, 1, 50, 50},
    {"img/enemy2.bmp", 2, 1, 200, 150},  {"img/item_cookie.bmp", 4, 1, 30, 30},
    {"img/item_heart.bmp", 1, 1, 30, 30}, {"img/item_bomb.bmp", 1, 1, 32, 32},
    {"img/explosion.bmp", 6, 1, 50, 50}, {"img/hud_life.bmp", 2, 1, 32, 32},
    {"img/hud_bomb.bmp", 2, 1, 32, 36},
};

// Black pixels that cannot be reached from the tile's border through black:
// holes in a figure, where the floor would show through.
int EnclosedBlack(const Picture& pic, int x0, int y0, int w, int h) {
    std::vector<char> seen(size_t(w) * size_t(h), 0);
    std::vector<std::pair<int, int>> stack;
    for (int x = 0; x < w; ++x) stack.push_back({x, 0}), stack.push_back({x, h - 1});
    for (int y = 0; y < h; ++y) stack.push_back({0, y}), stack.push_back({w - 1, y});
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        if (x < 0 || y < 0 || x >= w || y >= h || seen[size_t(y) * size_t(w) + size_t(x)]) continue;
        if (!pic.Black(x0 + x, y0 + y)) continue;
        seen[size_t(y) * size_t(w) + size_t(x)] = 1;
        stack.push_back({x + 1, y}), stack.push_back({x - 1, y});
        stack.push_back({x, y + 1}), stack.push_back({x, y - 1});
    }
    int enclosed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pic.Black(x0 + x, y0 + y) && !seen[size_t(y) * size_t(w) + size_t(x)]) ++enclosed;
    return enclosed;
}

TEST(AssetPictures, SpriteTilesAreSeeThroughAtTheCornersAndSolidInTheMiddle) {
    for (const SheetCase& c : kSprites) {
        Picture pic = ReadBmp24(c.path);
        ASSERT_EQ(pic.w, c.cols * c.tw) << c.path;
        ASSERT_EQ(pic.h, c.rows * c.th) << c.path;
        for (int k = 0; k < c.cols * c.rows; ++k) {
            SCOPED_TRACE(std::string(c.path) + " tile " + std::to_string(k));
            int x0 = (k % c.cols) * c.tw, y0 = (k / c.cols) * c.th;
            EXPECT_TRUE(pic.Black(x0, y0));
            EXPECT_TRUE(pic.Black(x0 + c.tw - 1, y0));
            EXPECT_TRUE(pic.Black(x0, y0 + c.th - 1));
            EXPECT_TRUE(pic.Black(x0 + c.tw - 1, y0 + c.th - 1));
            EXPECT_FALSE(pic.Black(x0 + c.tw / 2, y0 + c.th / 2));
            EXPECT_EQ(EnclosedBlack(pic, x0, y0, c.tw, c.th), 0);
        }
    }
}

TEST(AssetPictures, MapTilesAndPagesAreOpaque) {
    for (const char* path : {"img/mapchip.bmp", "img/menu_back.bmp", "img/howtoplay1.bmp", "img/howtoplay2.bmp"}) {
        Picture pic = ReadBmp24(path);
        int black = 0;
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x) black += pic.Black(x, y);
        EXPECT_EQ(black, 0) << path;
    }
}

const char* const kEffects[] = {
    "se_bomb.wav",        "se_change_lucky_cookie.wav", "se_damage.wav",   "se_get_bomb.wav",
    "se_get_cookie1.wav", "se_get_cookie2.wav",         "se_get_cookie3.wav", "se_get_heart.wav",
    "se_get_koge.wav",    "se_pico1.wav",               "se_pico2.wav",    "se_pico3.wav",
    "se_rankin.wav",      "se_warning_e2.wav",
};

TEST(AssetSounds, EveryEffectIsA16BitPcmWaveThatSounds) {
    for (const char* name : kEffects) {
        SCOPED_TRACE(name);
        std::string path = std::string(RunDir()) + "/sound/" + name;
        SDL_AudioSpec spec;
        Uint8* data = nullptr;
        Uint32 bytes = 0;
        ASSERT_NE(SDL_LoadWAV(path.c_str(), &spec, &data, &bytes), nullptr) << SDL_GetError();
        EXPECT_EQ(spec.format, AUDIO_S16LSB);
        std::string raw = Slurp(path);
        EXPECT_EQ(Le16(raw, 20), 1) << "PCM";
        float seconds = float(bytes) / float(spec.freq * spec.channels * 2);
        EXPECT_GT(seconds, 0.03f);
        EXPECT_LT(seconds, 3.0f);
        int peak = 0;
        const int16_t* s = reinterpret_cast<const int16_t*>(data);
        for (Uint32 i = 0; i < bytes / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
        EXPECT_GT(peak, 4000) << "audible";
        EXPECT_LT(peak, 32767) << "not clipped";
        SDL_FreeWAV(data);
    }
}

struct MusicCase {
    const char* name;
    double minSeconds, maxSeconds;
};
const MusicCase kMusic[] = {
    {"bgm_menu.mp3", 20, 60},
    {"bgm_game.mp3", 20, 60},
    {"bgm_result.mp3", 20, 60},
    {"bgm_gameover.mp3", 2, 5},
};

using AssetMusic = DummyMixerTest<1>;

TEST_F(AssetMusic, EveryTuneIsAnMp3WithATaggedLengthInRange) {
    for (const MusicCase& c : kMusic) {
        SCOPED_TRACE(c.name);
        std::string path = std::string(RunDir()) + "/sound/" + c.name;
        std::string raw = Slurp(path);
        ASSERT_GT(raw.size(), 400u);
        // MPEG-1 Layer III frame sync at the very start (no ID3 tag).
        EXPECT_EQ(uint8_t(raw[0]), 0xFF);
        EXPECT_EQ(uint8_t(raw[1]) & 0xFE, 0xFA);
        // The first frame carries the Info/Xing tag with LAME's delay and padding.
        std::string head = raw.substr(0, 400);
        EXPECT_TRUE(head.find("Info") != std::string::npos || head.find("Xing") != std::string::npos);
        EXPECT_NE(head.find("LAME"), std::string::npos);
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        ASSERT_NE(music, nullptr) << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
        double seconds = Mix_MusicDuration(music);
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        Mix_FreeMusic(music);
    }
}

// A looped tune joins its end to its start: the step across the seam is no
// bigger than the steps the tune itself makes, so the loop does not click.
TEST_F(AssetMusic, LoopedTunesJoinWithoutAStep) {
    for (const char* name : {"bgm_menu.mp3", "bgm_game.mp3", "bgm_result.mp3"}) {
        SCOPED_TRACE(name);
        Mix_Chunk* chunk = Mix_LoadWAV((std::string(RunDir()) + "/sound/" + name).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const int16_t* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        size_t n = chunk->alen / 2;
        ASSERT_GT(n, 44100u * 20);
        std::vector<int> steps;
        for (size_t i = 0; i + 1 < n; ++i) steps.push_back(std::abs(s[i + 1] - s[i]));
        std::sort(steps.begin(), steps.end());
        int typical = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(s[0] - s[n - 1]), typical);
        Mix_FreeChunk(chunk);
    }
}

// The largest sample size of a generated sound, decoded as the game's mixer
// decodes it (MP3s too), and its root mean square.
struct Level {
    int peak = 0;
    double rms = 0;
};
Level LevelOf(const std::string& name) {
    Level level;
    const std::vector<int16_t> s = DecodedSound(name);
    double squares = 0;
    for (int16_t v : s) {
        level.peak = std::max(level.peak, std::abs(int(v)));
        squares += double(v) * double(v);
    }
    level.rms = s.empty() ? 0 : std::sqrt(squares / double(s.size()));
    return level;
}

// The mixer adds the music and the effects. Each tune's peak plus the
// loudest effect's stays under the limiter's threshold, itself under full
// scale: one effect over any music is neither clipped nor turned down. And
// the round's tune keeps a game's loudness on its own: -21 dBFS RMS.
TEST_F(AssetMusic, EachTunePlusTheLoudestEffectStaysUnderTheThreshold) {
    int loudest = 0;
    for (const char* name : kEffects) loudest = std::max(loudest, LevelOf(name).peak);
    ASSERT_GT(loudest, 0);
    for (const MusicCase& c : kMusic) {
        const Level tune = LevelOf(c.name);
        EXPECT_LT(tune.peak + loudest, plat::Limiter::kThreshold)
            << c.name << " peaks at " << tune.peak << ", the loudest effect at " << loudest;
    }
    EXPECT_GE(LevelOf("bgm_game.mp3").rms, 3000);
}

TEST(AssetIcon, IconTableHolds32By32ArgbValuesWithATransparentBorder) {
    std::string text = Slurp(fs::path(RunDir()).parent_path() / "generated" / "game_icon.inc");
    std::regex value("0x([0-9A-Fa-f]{8})u");
    std::vector<uint32_t> px;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), value); it != std::sregex_iterator(); ++it)
        px.push_back(uint32_t(std::stoul((*it)[1].str(), nullptr, 16)));
    ASSERT_EQ(px.size(), 1024u);
    EXPECT_EQ(px[0] >> 24, 0u);
    EXPECT_EQ(px[1023] >> 24, 0u);
    EXPECT_EQ(px[16 * 32 + 16] >> 24, 0xFFu);
}

// Runs the generator into a fresh folder; returns the folder.
fs::path Generate(const std::string& tag) {
    fs::path dir = fs::temp_directory_path() / ("treatfever-assetgen-" + tag + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::path tool = fs::path(RunDir()).parent_path() / "assetgen";
    std::string cmd = "\"" + tool.string() + "\" --assets \"" + dir.string() + "\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return dir;
}

TEST(AssetGenerator, MakesTheSameBytesOnEveryRun) {
    fs::path a = Generate("a"), b = Generate("b");
    int files = 0;
    for (const char* sub : {"img", "sound"})
        for (const auto& entry : fs::directory_iterator(fs::path(RunDir()) / sub)) {
            fs::path rel = fs::path(sub) / entry.path().filename();
            SCOPED_TRACE(rel.string());
            std::string built = Slurp(entry.path());
            ASSERT_TRUE(fs::exists(a / rel));
            EXPECT_TRUE(Slurp(a / rel) == built);
            EXPECT_TRUE(Slurp(b / rel) == built);
            ++files;
        }
    EXPECT_EQ(files, 37 + 14 + 4);
    fs::remove_all(a);
    fs::remove_all(b);
}

}  // namespace
