// The asset catalogue: every picture, tile sheet and sound the game uses,
// loaded once at start-up by LoadAssetCatalogue and kept until EndLibrary.
// Every entry is a platform handle or colour value; -1 means the load failed
// and drawing or playing it does nothing. Read by the play field and every
// scene; written only by the start-up (and CaptureImage by the first menu
// entry).
#pragma once
#include <cstdint>

struct AssetCatalogueRecord {
    int32_t White;            // MakeColorValue(255, 255, 255)
    int32_t Black;            // MakeColorValue(0, 0, 0): the debug overlay's text

    // Single images, in load order.
    int32_t HeartImage;       // img/item_heart.bmp
    int32_t BombItemImage;    // img/item_bomb.bmp
    int32_t TitleImage;       // img/title.bmp
    int32_t ErrorWindowImage; // img/window_error.bmp
    int32_t ResetWindowImage; // img/window_score_init.bmp
    int32_t HudScoreImage;    // img/hud_score.bmp
    int32_t HudTimeImage;     // img/hud_time.bmp
    int32_t HudBackImage;     // img/hud_back.bmp
    int32_t LuckyFrameImage;  // img/hud_lucky_cookie_f.bmp
    int32_t HowToPlay1Image;  // img/howtoplay1.bmp
    int32_t HowToPlay2Image;  // img/howtoplay2.bmp
    int32_t LogoImage;        // img/pwlogo.bmp
    int32_t MenuBackImage;    // img/menu_back.bmp
    int32_t MenuCharImage;    // img/menu_char.bmp
    int32_t MenuCharBgImage;  // img/menu_char_bg.bmp
    int32_t CopyrightImage;   // img/txt_copyright.bmp
    int32_t VersionImage;     // img/txt_version.bmp

    int32_t SoundEffects[14]; // see the SE_ names below

    // Tile sheets, in load order.
    int32_t PlayerTiles[4];
    int32_t Enemy1Tiles[2];
    int32_t Enemy2Tiles[2];
    int32_t CookieTiles[4];
    int32_t HudDigitTiles[10];
    int32_t BigDigitTiles[20];
    int32_t RankLabelTiles[3];
    int32_t KeyGlyphTiles[6];
    int32_t LifeSlotTiles[2];
    int32_t BombIconTiles[2];
    int32_t MapTiles[10];
    int32_t ExplosionTiles[6];
    int32_t GameTextTiles[3];
    int32_t MenuButtonTiles[8];
    int32_t MenuButtonBackings[4];
    int32_t MenuHelpTiles[5];
    int32_t ResultLabelTiles[3];
    int32_t UnitTiles[2];
    int32_t PageTitle1Tiles[2];
    int32_t PageTitle2Tiles[2];

    int32_t BackgroundImage;  // composed at start-up through tmp_bg.ptg
    int32_t WhiteScreenImage; // composed at start-up through tmp_ws.ptg
    int32_t CaptureImage;     // made at the first menu entry
};

extern AssetCatalogueRecord AssetCatalogue;

// The background's 16x12 squares, row by row: the MapTiles tile drawn at
// (40 * column, 40 * row).
extern const int32_t BackgroundMap[12][16];

// Start-up steps: the two colour values, then the single images, sound
// effects and tile sheets in catalogue order. Load results are not tested.
void LoadAssetCatalogue();
// Start-up steps: BackgroundImage and WhiteScreenImage, each drawn on the back
// buffer, saved to its temporary file and loaded back; ends with a black back
// buffer, nothing presented. Each file written is recorded for
// RemoveTemporaryPictures.
void ComposeBackgroundPictures();
// The exit path, and the end of the process through exit() (Xlib's way out
// when the display goes away): removes each temporary picture the start-up
// wrote, in the folder the game runs in, while its name still holds that
// very file; whatever else stands at the name stays.
void RemoveTemporaryPictures();

// Indexes into AssetCatalogue.SoundEffects.
enum : int {
    SE_BOMB = 0, SE_CHANGE_LUCKY_COOKIE = 1, SE_DAMAGE = 2, SE_GET_BOMB = 3,
    SE_GET_COOKIE1 = 4, SE_GET_COOKIE2 = 5, SE_GET_COOKIE3 = 6, SE_GET_HEART = 7,
    SE_GET_KOGE = 8, SE_PICO1 = 9, SE_PICO2 = 10, SE_PICO3 = 11, SE_RANKIN = 12,
    SE_WARNING_E2 = 13,
};
