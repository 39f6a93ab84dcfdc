// System services: start and end of the platform, the millisecond clock,
// random numbers and waits. Implemented over SDL2 (platform/system.cpp);
// in headless mode (see platform/headless.h) the clock is virtual and
// Sleep advances it at once.
#pragma once
#include <cstdint>

// Called by GameMain before anything else, window and headless alike: opens
// /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that no
// file or connection opened later takes its place (a library's error line
// written to "stderr" would otherwise go into it).
void OpenStandardDescriptors();

// Called by GameMain right after OpenStandardDescriptors, before the settings
// file is read or created, and by StartLibrary for the callers that start the
// platform themselves: a write past the file size limit then fails with
// EFBIG, as any failed write does, instead of ending the process. SIGXFSZ is
// ignored where it has its default; a handler of the caller's own stays.
void KeepFileSizeSignalAway();

// Called by GameMain before StartLibrary. Only records the request.
int SetWindowIconResource(int resourceId);      // 101: the game's own 32x32 icon
int SetMainWindowTitle(const char* title);      // also names the single-instance lock
int SetScreenMode(int width, int height, int colourBits, int refreshHz);
int ChangeWindowMode(int windowed);             // 1 window, 0 full screen

// Opens window, input, sound and drawing. Returns 0, or -1 when the platform
// cannot start (no display, or a second running copy of the game).
int StartLibrary();
// Closes the window and releases every image, sound and music. Safe to call
// when StartLibrary failed or was never called.
int EndLibrary();

int ShowMouseCursor(int show);                  // 1 shown, 0 hidden

// Milliseconds since StartLibrary (argument unused, pass 0). The play clock
// takes differences of two readings in 32-bit arithmetic.
int GetMillisecondCount(int unused);

// Uniform integer in 0..n inclusive from MT19937, seeded from the clock at
// StartLibrary; tests fix or script it through headless.h. n < 0 yields 0.
int RandomUpTo(int n);

// Every wait of the game goes through here.
void Sleep(int milliseconds);
