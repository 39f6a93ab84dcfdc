#include "shell/catalogue.h"

#include <cstdlib>

#include "platform/files.h"
#include "platform/sound.h"
#include "platform/video.h"

AssetCatalogueRecord AssetCatalogue = {};

const int32_t BackgroundMap[12][16] = {
    {2, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3},
    {8, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 9},
    {8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 9},
    {8, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 9},
    {8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 9},
    {8, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 9},
    {8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 9},
    {8, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 9},
    {8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 9},
    {8, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 9},
    {8, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 9},
    {4, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 5},
};

namespace {

struct SingleImage {
    const char* Path;
    int32_t* Handle;
};

const SingleImage SingleImages[] = {
    {"img/item_heart.bmp", &AssetCatalogue.HeartImage},
    {"img/item_bomb.bmp", &AssetCatalogue.BombItemImage},
    {"img/title.bmp", &AssetCatalogue.TitleImage},
    {"img/window_error.bmp", &AssetCatalogue.ErrorWindowImage},
    {"img/window_score_init.bmp", &AssetCatalogue.ResetWindowImage},
    {"img/hud_score.bmp", &AssetCatalogue.HudScoreImage},
    {"img/hud_time.bmp", &AssetCatalogue.HudTimeImage},
    {"img/hud_back.bmp", &AssetCatalogue.HudBackImage},
    {"img/hud_lucky_cookie_f.bmp", &AssetCatalogue.LuckyFrameImage},
    {"img/howtoplay1.bmp", &AssetCatalogue.HowToPlay1Image},
    {"img/howtoplay2.bmp", &AssetCatalogue.HowToPlay2Image},
    {"img/pwlogo.bmp", &AssetCatalogue.LogoImage},
    {"img/menu_back.bmp", &AssetCatalogue.MenuBackImage},
    {"img/menu_char.bmp", &AssetCatalogue.MenuCharImage},
    {"img/menu_char_bg.bmp", &AssetCatalogue.MenuCharBgImage},
    {"img/txt_copyright.bmp", &AssetCatalogue.CopyrightImage},
    {"img/txt_version.bmp", &AssetCatalogue.VersionImage},
};

// Indexed by the SE_ names.
const char* const SoundPaths[14] = {
    "sound/se_bomb.wav",         "sound/se_change_lucky_cookie.wav",
    "sound/se_damage.wav",       "sound/se_get_bomb.wav",
    "sound/se_get_cookie1.wav",  "sound/se_get_cookie2.wav",
    "sound/se_get_cookie3.wav",  "sound/se_get_heart.wav",
    "sound/se_get_koge.wav",     "sound/se_pico1.wav",
    "sound/se_pico2.wav",        "sound/se_pico3.wav",
    "sound/se_rankin.wav",       "sound/se_warning_e2.wav",
};

struct TileSheet {
    const char* Path;
    int Tiles, Columns, Rows, Width, Height;
    int32_t* Handles;
};

const TileSheet TileSheets[] = {
    {"img/player.bmp", 4, 4, 1, 50, 60, AssetCatalogue.PlayerTiles},
    {"img/enemy1.bmp", 2, 2, 1, 50, 50, AssetCatalogue.Enemy1Tiles},
    {"img/enemy2.bmp", 2, 2, 1, 200, 150, AssetCatalogue.Enemy2Tiles},
    {"img/item_cookie.bmp", 4, 4, 1, 30, 30, AssetCatalogue.CookieTiles},
    {"img/numbers1.bmp", 10, 10, 1, 23, 30, AssetCatalogue.HudDigitTiles},
    {"img/numbers2.bmp", 20, 10, 2, 30, 38, AssetCatalogue.BigDigitTiles},
    {"img/numbers3.bmp", 3, 3, 1, 60, 38, AssetCatalogue.RankLabelTiles},
    {"img/keyimgs.bmp", 6, 6, 1, 30, 30, AssetCatalogue.KeyGlyphTiles},
    {"img/hud_life.bmp", 2, 2, 1, 32, 32, AssetCatalogue.LifeSlotTiles},
    {"img/hud_bomb.bmp", 2, 2, 1, 32, 36, AssetCatalogue.BombIconTiles},
    {"img/mapchip.bmp", 10, 10, 1, 40, 40, AssetCatalogue.MapTiles},
    {"img/explosion.bmp", 6, 6, 1, 50, 50, AssetCatalogue.ExplosionTiles},
    {"img/txt_game.bmp", 3, 1, 3, 200, 30, AssetCatalogue.GameTextTiles},
    {"img/txt_menubutton.bmp", 8, 2, 4, 210, 30, AssetCatalogue.MenuButtonTiles},
    {"img/txt_menubutton_white.bmp", 4, 1, 4, 210, 30, AssetCatalogue.MenuButtonBackings},
    {"img/txt_menuhelp.bmp", 5, 1, 5, 150, 30, AssetCatalogue.MenuHelpTiles},
    {"img/txt_result.bmp", 3, 1, 3, 140, 30, AssetCatalogue.ResultLabelTiles},
    {"img/txt_unit.bmp", 2, 2, 1, 50, 38, AssetCatalogue.UnitTiles},
    {"img/txt_pagetitle1.bmp", 2, 1, 2, 260, 80, AssetCatalogue.PageTitle1Tiles},
    {"img/txt_pagetitle2.bmp", 2, 1, 2, 370, 60, AssetCatalogue.PageTitle2Tiles},
};

// The start-up's temporary pictures: the file each save wrote, kept until
// the exit path removes it (all zero: none). A name is taken relative to the
// folder the game runs in, so a run folder moved while the game runs keeps
// its records.
struct TemporaryPicture {
    const char* name;
    FileId file;
};
TemporaryPicture TemporaryPictures[2] = {{"tmp_bg.ptg", {}}, {"tmp_ws.ptg", {}}};

// The screen through a temporary picture. Only the file the save wrote is
// loaded back: a name the save could not write (a read-only run folder, a
// full disk) may hold anything, a stale or foreign picture, and one swapped
// for another file before it is opened (a symlink renamed over it) is not
// ours either; the picture then counts as missing. The loader itself checks
// the file it opened, so a swap between a check and the open cannot pass.
int SaveAndLoadBack(TemporaryPicture& picture) {
    if (SaveScreenToFile(0, 0, 640, 480, picture.name, 0, 80, 1, -1) != 0) return -1;
    // The save replaced whatever stood at the name, an earlier picture too.
    picture.file = LastSavedScreenFile();
    // Also when Xlib ends the process through exit(), past the exit path,
    // as it does when the display goes away.
    static bool removedAtExit = false;
    if (!removedAtExit) removedAtExit = std::atexit(RemoveTemporaryPictures) == 0;
    return LoadImageFileOf(picture.name, picture.file);
}

}  // namespace

void LoadAssetCatalogue() {
    AssetCatalogue.White = MakeColorValue(255, 255, 255);
    AssetCatalogue.Black = MakeColorValue(0, 0, 0);
    for (const SingleImage& image : SingleImages) *image.Handle = LoadImageFile(image.Path, 0);
    for (int i = 0; i < 14; ++i) AssetCatalogue.SoundEffects[i] = LoadSoundFile(SoundPaths[i], 3, -1);
    for (const TileSheet& sheet : TileSheets)
        LoadImageTiles(sheet.Path, sheet.Tiles, sheet.Columns, sheet.Rows, sheet.Width,
                       sheet.Height, sheet.Handles, 0);
}

void ComposeBackgroundPictures() {
    ClearDrawTarget();
    SetBrightness(255, 255, 255);
    for (int j = 0; j < 12; ++j)
        for (int i = 0; i < 16; ++i)
            DrawImageAt(40 * i, 40 * j, AssetCatalogue.MapTiles[BackgroundMap[j][i]], 0);
    AssetCatalogue.BackgroundImage = SaveAndLoadBack(TemporaryPictures[0]);

    ClearDrawTarget();
    DrawRectangle(0, 0, 640, 480, AssetCatalogue.White, 1);
    AssetCatalogue.WhiteScreenImage = SaveAndLoadBack(TemporaryPictures[1]);
    ClearDrawTarget();
}

void RemoveTemporaryPictures() {
    for (TemporaryPicture& picture : TemporaryPictures) {
        if (picture.file != FileId{}) RemoveFileIfNamed(picture.name, picture.file);
        picture.file = {};
    }
}
