// The two how-to-play pages, called by the menu: right arrow turns to the
// second page, left arrow back, each turn a horizontal slide; Z (or pad
// button 1) fades out and returns. The menu's music plays on.
#include "shell/pages.h"

#include "platform/input.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/video.h"
#include "shell/catalogue.h"
#include "shell/screen.h"

int32_t HowToPlayPage = 0;

namespace {

// One page: its picture opaque, then title and help row colour-keyed.
struct PageRow {
    const int32_t* First;   // on page 1
    const int32_t* Second;  // on page 2
    int X, Y, ColourKey;
};
const PageRow kPageRows[] = {
    {&AssetCatalogue.HowToPlay1Image, &AssetCatalogue.HowToPlay2Image, 0, 0, 0},
    {&AssetCatalogue.PageTitle2Tiles[0], &AssetCatalogue.PageTitle2Tiles[1], 10, 5, 1},
    // right arrow on page 1, left arrow on page 2, then "turn the page"
    {&AssetCatalogue.KeyGlyphTiles[3], &AssetCatalogue.KeyGlyphTiles[2], 15, 440, 1},
    {&AssetCatalogue.MenuHelpTiles[4], &AssetCatalogue.MenuHelpTiles[4], 50, 440, 1},
    // Z, "go back"
    {&AssetCatalogue.KeyGlyphTiles[4], &AssetCatalogue.KeyGlyphTiles[4], 180, 440, 1},
    {&AssetCatalogue.MenuHelpTiles[2], &AssetCatalogue.MenuHelpTiles[2], 215, 440, 1},
};

void DrawPage(int page) {
    for (const PageRow& r : kPageRows)
        DrawImageAt(r.X, r.Y, page == 0 ? *r.First : *r.Second, r.ColourKey);
}

// The fade-in redraws the first page whole at each level.
void DrawFirstPage() { DrawPage(0); }

bool PadBit(int bit) { return (ReadJoypad(PAD_INPUT_1) & bit) != 0; }
bool LeaveHeld() { return IsKeyDown(KEY_Z) || PadBit(PAD_BUTTON1); }
bool RightHeld() { return IsKeyDown(KEY_RIGHT) || PadBit(PAD_RIGHT); }
bool LeftHeld() { return IsKeyDown(KEY_LEFT) || PadBit(PAD_LEFT); }

// Page 1 out to the left, page 2 in from the right: 44 frames, the last with
// page 2 held at exactly (0, 0). Only the two pictures are drawn.
int RunForwardSlide() {
    for (int x = 0; x > -646; x -= 15) {
        ClearDrawTarget();
        if (x < -640) x = -640;
        DrawImageAt(x, 0, AssetCatalogue.HowToPlay1Image, 0);
        DrawImageAt(x + 640, 0, AssetCatalogue.HowToPlay2Image, 0);
        PresentFrame();
        if (CheckQuit()) return -1;
        Sleep(10);
    }
    return 0;
}

// Page 2 out to the right, page 1 in from the left: 43 frames, stopping
// 10 pixels short; the next pass of the page loop draws page 1 at (0, 0).
int RunBackwardSlide() {
    for (int x = 0; x < 640; x += 15) {
        ClearDrawTarget();
        DrawImageAt(x - 640, 0, AssetCatalogue.HowToPlay1Image, 0);
        DrawImageAt(x, 0, AssetCatalogue.HowToPlay2Image, 0);
        PresentFrame();
        if (CheckQuit()) return -1;
        Sleep(10);
    }
    return 0;
}

}  // namespace

int32_t RunHowToPlay() {
    HowToPlayPage = 0;
    CaptureScreen();  // the menu as last shown
    if (FadeOut(DrawCapturePicture, 10) != 0) return -1;
    if (FadeIn(DrawFirstPage, 10) != 0) return -1;
    Sleep(150);

    // Keys are read as held: Z before the arrows, and the backward turn is
    // tested even right after a forward turn in the same pass.
    for (;;) {
        ClearDrawTarget();
        SetBrightness(255, 255, 255);
        DrawPage(HowToPlayPage);
        PresentFrame();
        if (CheckQuit()) return -1;
        if (LeaveHeld()) {
            PlaySoundHandle(AssetCatalogue.SoundEffects[SE_PICO3], 1, 1);
            CaptureScreen();
            if (FadeOut(DrawCapturePicture, 10) != 0) return -1;
            return 0;
        }
        if (HowToPlayPage == 0 && RightHeld()) {
            PlaySoundHandle(AssetCatalogue.SoundEffects[SE_GET_BOMB], 1, 1);
            if (RunForwardSlide() != 0) return -1;
            HowToPlayPage = 1;
        }
        if (HowToPlayPage == 1 && LeftHeld()) {
            PlaySoundHandle(AssetCatalogue.SoundEffects[SE_GET_BOMB], 1, 1);
            if (RunBackwardSlide() != 0) return -1;
            HowToPlayPage = 0;
        }
        Sleep(10);
    }
}
