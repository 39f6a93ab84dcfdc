// Screen mechanics shared by every scene: the quit check, timed waits,
// screen capture, fades and the pulse of a selected item.
#pragma once
#include <cstdint>

extern int32_t FadeLevel;
extern int32_t PulseLevel;   // brightness of the pulsing item (start 255)
extern int32_t PulseStep;    // +5 or -5
extern int32_t SubsceneResult;

// PumpMessages() non-zero, or else Esc held.
bool CheckQuit();
// n polls of a quit check and Sleep(10). Returns true on a quit.
bool WaitPolling(int n);
// Back buffer into AssetCatalogue.CaptureImage.
void CaptureScreen();

// What one fade step draws (after the clear and SetBrightness).
using FadePicture = void (*)();
void DrawCapturePicture();   // CaptureImage at (0, 0), opaque

// 18 steps each; a step clears, sets the brightness, draws, presents, checks
// for a quit and sleeps waitMs. Return -1 on a quit (at once), else 0.
int FadeIn(FadePicture picture, int waitMs);
int FadeOut(FadePicture picture, int waitMs);

// One pulse step of PulseLevel.
void AdvancePulse();

// Large digits: n digits of value at (x, y), 30 px apart, colour-keyed;
// style 0 normal, 1 highlighted, anything else draws nothing.
void DrawNumber(int value, int x, int y, int n, int style);
