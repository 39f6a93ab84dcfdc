// The score page, called by the menu: the high-score table, left with Z (or
// pad button 1), cleared with R after a Y/N confirmation. The menu's music
// plays on; the page only fades, draws and waits.
#include "shell/pages.h"

#include "platform/input.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/video.h"
#include "shell/catalogue.h"
#include "shell/highscores.h"
#include "shell/screen.h"

namespace {

struct TileDraw {
    const int32_t* Image;
    int X, Y;
};

// Drawn colour-keyed before the scores: title and place labels.
const TileDraw kHeading[] = {
    {&AssetCatalogue.PageTitle1Tiles[0], 20, 10},
    {&AssetCatalogue.RankLabelTiles[0], 165, 170},
    {&AssetCatalogue.RankLabelTiles[1], 165, 240},
    {&AssetCatalogue.RankLabelTiles[2], 165, 310},
};
const int kScoreRowY[3] = {170, 240, 310};
// Drawn colour-keyed after the scores: units, then the help row (Z leaves,
// R resets).
const TileDraw kFooter[] = {
    {&AssetCatalogue.UnitTiles[0], 430, 170},
    {&AssetCatalogue.UnitTiles[0], 430, 240},
    {&AssetCatalogue.UnitTiles[0], 430, 310},
    {&AssetCatalogue.KeyGlyphTiles[4], 15, 440},
    {&AssetCatalogue.MenuHelpTiles[2], 50, 440},
    {&AssetCatalogue.KeyGlyphTiles[5], 210, 440},
    {&AssetCatalogue.MenuHelpTiles[3], 245, 440},
};

// The page on the back buffer at full brightness; not presented.
void ComposeScorePage() {
    ClearDrawTarget();
    SetBrightness(255, 255, 255);
    DrawImageAt(0, 0, AssetCatalogue.MenuBackImage, 0);
    for (const TileDraw& d : kHeading) DrawImageAt(d.X, d.Y, *d.Image, 1);
    for (int place = 0; place < 3; ++place)
        DrawNumber(HighScores.Score[place], 290, kScoreRowY[place], 4, 0);
    for (const TileDraw& d : kFooter) DrawImageAt(d.X, d.Y, *d.Image, 1);
}

bool LeaveHeld() {
    return IsKeyDown(KEY_Z) || (ReadJoypad(PAD_INPUT_1) & PAD_BUTTON1) != 0;
}

// After R: the page dimmed under the reset window until Y or N. Only Y, N
// and the quit check count here. -1 on a quit, or when the zeroed file
// cannot be written; else 0 with the page back on screen.
int RunResetConfirmation() {
    SetBrightness(150, 150, 150);
    DrawImageAt(0, 0, AssetCatalogue.CaptureImage, 0);
    SetBrightness(255, 255, 255);
    DrawImageAt(160, 140, AssetCatalogue.ResetWindowImage, 1);
    PresentFrame();
    for (;;) {
        if (CheckQuit()) return -1;
        if (IsKeyDown(KEY_Y)) {
            PlaySoundHandle(AssetCatalogue.SoundEffects[SE_BOMB], 1, 1);
            if (ResetHighScores() == -1) return -1;
            // The zeroed page at once, no fade; it is also what Z fades out.
            ComposeScorePage();
            CaptureScreen();
            PresentFrame();
            Sleep(200);
            return 0;
        }
        if (IsKeyDown(KEY_N)) {
            ClearDrawTarget();
            SetBrightness(255, 255, 255);
            DrawImageAt(0, 0, AssetCatalogue.CaptureImage, 0);
            PresentFrame();
            Sleep(500);
            return 0;
        }
        Sleep(10);
    }
}

}  // namespace

int32_t RunScorePage() {
    CaptureScreen();  // the menu as last shown
    if (FadeOut(DrawCapturePicture, 10) != 0) return -1;
    ComposeScorePage();
    CaptureScreen();
    if (FadeIn(DrawCapturePicture, 10) != 0) return -1;
    Sleep(150);
    SetBrightness(255, 255, 255);

    // Keys are read as held and never locked: Z still held from the menu
    // closes the page on the first pass.
    for (;;) {
        if (CheckQuit()) return -1;
        if (LeaveHeld()) {
            PlaySoundHandle(AssetCatalogue.SoundEffects[SE_PICO3], 1, 1);
            // The CaptureImage still holds the page as last composed.
            if (FadeOut(DrawCapturePicture, 10) != 0) return -1;
            return 0;
        }
        if (IsKeyDown(KEY_R) && RunResetConfirmation() == -1) return -1;
        Sleep(10);
    }
}
