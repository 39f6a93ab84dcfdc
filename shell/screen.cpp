/*
 * Shared screen mechanics: quit polling, timed waits, the captured picture, fades, the pulse and
 * big digits. A scene composes a picture on the back buffer, copies it into
 * AssetCatalogue.CaptureImage with CaptureScreen, then fades with DrawCapturePicture, which
 * redraws that same capture at each brightness step. FadeLevel and the pulse values are globals
 * that any scene may read or reset between calls.
 */
#include "shell/screen.h"

#include "platform/input.h"
#include "platform/system.h"
#include "platform/video.h"
#include "shell/catalogue.h"

int32_t FadeLevel = 0;
int32_t PulseLevel = 255;
int32_t PulseStep = 5;
int32_t SubsceneResult = 0;

bool CheckQuit() {
    if (PumpMessages() != 0) return true;
    return IsKeyDown(KEY_ESCAPE) != 0;
}

bool WaitPolling(int n) {
    for (int i = 0; i < n; ++i) {
        if (CheckQuit()) return true;
        Sleep(10);
    }
    return false;
}

void CaptureScreen() { GetDrawScreenGraph(0, 0, 640, 480, AssetCatalogue.CaptureImage, 1); }

void DrawCapturePicture() { DrawImageAt(0, 0, AssetCatalogue.CaptureImage, 0); }

namespace {

// One fade step at FadeLevel. True on a quit, which skips the wait.
bool FadeStep(FadePicture picture, int waitMs) {
    ClearDrawTarget();
    SetBrightness(FadeLevel, FadeLevel, FadeLevel);
    picture();
    PresentFrame();
    if (CheckQuit()) return true;
    Sleep(waitMs);
    return false;
}

}  // namespace

int FadeIn(FadePicture picture, int waitMs) {
    // The bound of 270 makes the last step land exactly on 255 (0, 15, … 255); FadeOut mirrors
    // this down to 0.
    for (FadeLevel = 0; FadeLevel < 270; FadeLevel += 15)
        if (FadeStep(picture, waitMs)) return -1;
    return 0;
}

int FadeOut(FadePicture picture, int waitMs) {
    for (FadeLevel = 255; FadeLevel > -15; FadeLevel -= 15)
        if (FadeStep(picture, waitMs)) return -1;
    return 0;
}

void AdvancePulse() {
    // Starting from 255 with a step of +5, the level climbs to 260, then falls to 145 and turns
    // back up, so it swings between 145 and 260.
    if (PulseLevel > 255)
        PulseStep = -5;
    else if (PulseLevel < 150)
        PulseStep = 5;
    PulseLevel += PulseStep;
}

void DrawNumber(int value, int x, int y, int n, int style) {
    if (style != 0 && style != 1) return;
    // A negative value (only an edited high-score file holds one) shows as zeros.
    const int64_t shown = value < 0 ? 0 : value;
    const int first = style == 0 ? 0 : 10;
    // Most significant first; places above the value's own digits are zeros.
    for (int i = 0; i < n; ++i) {
        int64_t place = 1;
        // The place stops growing once it passes the value. For value 12345 with n = 4, the first
        // place is 1000 and the digit is 2, so it shows 2345. For 75, it shows 0075.
        for (int k = n - 1 - i; k > 0 && place <= shown; --k) place *= 10;
        const int digit = place > shown ? 0 : static_cast<int>(shown / place % 10);
        DrawImageAt(x + 30 * i, y, AssetCatalogue.BigDigitTiles[first + digit], 1);
    }
}
