// The logo, shown once after start-up, and the menu: its entry (reached from
// the logo, from R in a round and from the results screen) and its loop,
// which runs the score page and the how-to-play pages from inside.
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/video.h"
#include "shell/catalogue.h"
#include "shell/highscores.h"
#include "shell/pages.h"
#include "shell/scene_steps.h"
#include "shell/screen.h"

int32_t MenuCursor = 0;
int32_t MenuMoveLock = 0;
int32_t MenuMoveLockCount = 0;
int32_t StartRequest = 0;
int32_t MenuButtonFrame[4] = {1, 2, 4, 6};

namespace {

constexpr int kLogoHoldPolls = 151;
constexpr int kMenuEntryPolls = 51;
constexpr int kMoveLockPasses = 15;   // the lock clears once the count passes this
constexpr int kLastItem = 3;
constexpr int kButtonY[4] = {210, 260, 310, 360};

enum MenuItem : int32_t { ITEM_START = 0, ITEM_SCORE_PAGE, ITEM_HOW_TO_PLAY, ITEM_EXIT };

void DrawLogoPicture() { DrawImageAt(225, 175, AssetCatalogue.LogoImage, 1); }

// Item k shows tile 2k, or 2k + 1 when it is the selected one.
void SetMenuButtonFrame() {
    for (int k = 0; k < 4; ++k) MenuButtonFrame[k] = 2 * k + (k == MenuCursor ? 1 : 0);
}

// Menu background, character backdrop, title.
void DrawMenuBackdrop() {
    DrawImageAt(0, 0, AssetCatalogue.MenuBackImage, 0);
    DrawImageAt(275, 125, AssetCatalogue.MenuCharBgImage, 1);
    DrawImageAt(20, 25, AssetCatalogue.TitleImage, 1);
}

// Backings, then the buttons in item order; with pulse the selected button
// is drawn at PulseLevel.
void DrawMenuButtons(bool pulse) {
    for (int k = 0; k < 4; ++k) DrawImageAt(65, kButtonY[k], AssetCatalogue.MenuButtonBackings[k], 1);
    for (int k = 0; k < 4; ++k) {
        bool pulsing = pulse && k == MenuCursor;
        if (pulsing) SetBrightness(PulseLevel, PulseLevel, PulseLevel);
        DrawImageAt(65, kButtonY[k], AssetCatalogue.MenuButtonTiles[MenuButtonFrame[k]], 1);
        if (pulsing) SetBrightness(255, 255, 255);
    }
}

// Help line, character, notice, version label.
void DrawMenuForeground() {
    DrawImageAt(15, 440, AssetCatalogue.KeyGlyphTiles[0], 1);
    DrawImageAt(50, 440, AssetCatalogue.KeyGlyphTiles[1], 1);
    DrawImageAt(85, 440, AssetCatalogue.MenuHelpTiles[0], 1);
    DrawImageAt(200, 440, AssetCatalogue.KeyGlyphTiles[4], 1);
    DrawImageAt(235, 440, AssetCatalogue.MenuHelpTiles[1], 1);
    DrawImageAt(275, 125, AssetCatalogue.MenuCharImage, 1);
    DrawImageAt(430, 445, AssetCatalogue.CopyrightImage, 1);
    DrawImageAt(568, 8, AssetCatalogue.VersionImage, 1);
}

// The whole menu at full brightness, on the back buffer as it is.
void DrawWholeMenu() {
    SetBrightness(255, 255, 255);
    DrawMenuBackdrop();
    DrawMenuButtons(false);
    DrawMenuForeground();
}

bool UpHeld() { return IsKeyDown(KEY_UP) || (ReadJoypad(PAD_INPUT_1) & PAD_UP); }
bool DownHeld() { return IsKeyDown(KEY_DOWN) || (ReadJoypad(PAD_INPUT_1) & PAD_DOWN); }

// A page came back (black after its fade-out): the menu fades in again over
// it, the chosen item in its selected tile; cursor and lock stay. True on a
// quit.
bool ReturnFromPage() {
    DrawWholeMenu();
    CaptureScreen();
    if (FadeIn(DrawCapturePicture, 10) < 0) return true;
    PulseLevel = 255;
    Sleep(150);
    return false;
}

// One pass's cursor moves and lock.
void MoveCursor() {
    if (UpHeld() && MenuCursor > 0 && MenuMoveLock == 0) {
        PlaySoundHandle(AssetCatalogue.SoundEffects[SE_PICO1], 1, 1);
        MenuCursor -= 1;
        MenuMoveLock = 1;
    }
    if (DownHeld() && MenuCursor < kLastItem && MenuMoveLock == 0) {
        PlaySoundHandle(AssetCatalogue.SoundEffects[SE_PICO1], 1, 1);
        MenuCursor += 1;
        MenuMoveLock = 1;
    }
    if (MenuMoveLock == 1) {
        MenuMoveLockCount += 1;
        if (MenuMoveLockCount > kMoveLockPasses) {
            MenuMoveLock = 0;
            MenuMoveLockCount = 0;
        }
    }
}

// Acts on the confirmed item. True when the run must end (the exit item, a
// quit, or a page's -1).
bool ActOnItem() {
    switch (MenuCursor) {
        case ITEM_START:
            StopMusicPlayback();
            StartRequest = 1;
            return false;
        case ITEM_SCORE_PAGE:
            SubsceneResult = RunScorePage();
            return SubsceneResult == -1 || ReturnFromPage();
        case ITEM_HOW_TO_PLAY:
            SubsceneResult = RunHowToPlay();
            return SubsceneResult == -1 || ReturnFromPage();
        default:  // exit
            CaptureScreen();
            if (FadeOut(DrawCapturePicture, 10) == 0) Sleep(150);
            return true;
    }
}

}  // namespace

NextScene RunLogo() {
    if (FadeIn(DrawLogoPicture, 10) < 0) return NEXT_EXIT;
    for (int poll = 0; poll < kLogoHoldPolls; ++poll) {
        if (CheckQuit()) return NEXT_EXIT;
        if (ConfirmHeld()) break;
        Sleep(10);
    }
    if (FadeOut(DrawLogoPicture, 10) < 0) return NEXT_EXIT;
    return NEXT_MENU;
}

NextScene RunMenu() {
    // Entry.
    StopMusicPlayback();
    MenuCursor = 0;
    MenuMoveLock = 0;
    MenuMoveLockCount = 0;
    StartRequest = 0;
    HighScores.RankInPlace = 0;
    PulseLevel = 255;
    ClearDrawTarget();
    PresentFrame();
    SetDefaultFontSize(14);
    SetDefaultFontThickness(3);
    if (WaitPolling(kMenuEntryPolls)) return NEXT_EXIT;
    SetMenuButtonFrame();
    DrawWholeMenu();
    if (!CaptureImageMade) {
        AssetCatalogue.CaptureImage = CreateBlankImage(640, 480, 0);
        CaptureImageMade = true;
    }
    CaptureScreen();
    if (FadeIn(DrawCapturePicture, 10) < 0) return NEXT_EXIT;
    PlayMusicFile("sound/bgm_menu.mp3", 3);
    Sleep(300);
    PulseStep = 5;

    // Loop.
    for (;;) {
        if (CheckQuit()) return NEXT_EXIT;
        MoveCursor();
        ClearDrawTarget();
        SetBrightness(255, 255, 255);
        DrawMenuBackdrop();
        AdvancePulse();
        SetMenuButtonFrame();
        DrawMenuButtons(true);
        DrawMenuForeground();
        PresentFrame();
        if (ConfirmHeld()) {
            PlaySoundHandle(AssetCatalogue.SoundEffects[SE_PICO2], 1, 1);
            if (ActOnItem()) return NEXT_EXIT;
        }
        if (StartRequest == 1) return NEXT_ROUND_START;
        Sleep(10);
    }
}
