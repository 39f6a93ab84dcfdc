// Internal to platform/: the state the device files share. The game never
// includes this; it talks to the platform through system.h, video.h,
// sound.h and input.h only.
#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace plat {

constexpr int ScreenW = 640;
constexpr int ScreenH = 480;

// ---- images and the back buffer (images.cpp, bmp.cpp, draw.cpp) ----------------
// Largest side of any image; guards the size arithmetic and what a picture
// file may make us allocate.
constexpr int MaxImageSide = 8192;

struct Image {
    bool used = false;
    int w = 0, h = 0;
    // XRGB8888, top byte always 0; w * h pixels, a size that never changes.
    std::unique_ptr<uint32_t[]> px;
};
extern std::vector<Image> Images;
extern uint32_t Back[ScreenW * ScreenH];
Image* FindImage(int handle);   // nullptr for an invalid handle
int AddImage(int w, int h);     // a black image, returns its handle
void ReleaseImages();

// Draw state set by SetBrightness / SetBlendMode, also used by text.cpp.
struct DrawState {
    int r = 255, g = 255, b = 255;
    int blend = 0, alpha = 255;
};
extern DrawState Draw;
void ResetDrawState();
// Blends one source pixel onto *d under the brightness and blend mode, with
// an extra coverage (0..255) for anti-aliased text.
void PutPixel(uint32_t* d, uint32_t s, int coverage);
// PutPixel along a row of n pixels, one coverage byte each (0 leaves it).
void PutCoverageRow(uint32_t* d, uint32_t s, const uint8_t* coverage, int n);

// ---- text (text.cpp) ----------------------------------------------------------
void ReleaseFonts();

// ---- system (system.cpp) ----------------------------------------------------------
struct Requests {
    std::string title = "TREAT FEVER";
    int iconId = 0;
    int width = ScreenW, height = ScreenH, bits = 32, hz = 60;
    int windowed = 1;
    int cursorShown = 1;
};
extern Requests Req;
extern bool Started;
extern std::mt19937 Rng;
// True once SIGINT, SIGTERM, SIGHUP or SIGQUIT arrived since StartLibrary;
// PumpWindow then reports the window closed, so the game leaves by its one
// exit path.
bool QuitSignalled();

// ---- window and input (window.cpp, input.cpp) -----------------------------------
bool OpenWindow();      // false when the window cannot open
void CloseWindow();
void ApplyCursor();
void ShowBackBuffer();
const char* PresentPathName();   // "surface", "renderer <name>", "" without a window
int PumpWindow();       // PumpMessages for the real window
bool RealKeyDown(int scanCode);
int RealPadBits();
// Called by Sleep (and at start): no pump has run since, so the next key or
// pad read refreshes what it sees before it reads (input.cpp).
void KeysWaited();
void OpenPads();
void ClosePads();
void HandlePadEvent(const void* sdlEvent);
// The SDL scancode for a DirectInput scan code, or 0 when unmapped.
int ScancodeFor(int dikCode);

// ---- sound (sound.cpp) ----------------------------------------------------------------
void OpenSound();
void CloseSound();

// ---- headless (headless.cpp) ---------------------------------------------------------------
struct Headless {
    bool enabled = false;
    bool failStart = false;
    bool noSound = false;
    int64_t now = 0;
    // What the person holds (SetKey, SetPadBits) and what the game's reads
    // see: the second catches up with the first at a pump, and at the first
    // read after a wait, as SDL's state does in the real backend.
    bool keys[256] = {};
    int padBits = 0;
    bool seenKeys[256] = {};
    int seenPad = 0;
    bool closed = false;
    int polls = 0;
    int presents = 0;
    uint32_t seed = 1;
    std::vector<int> script;
    size_t scriptPos = 0;
    bool logCalls = false;
};
extern Headless HL;
void HeadlessPresent();
void RunPresentProbe();                     // platform/probe.h, after a present
int HeadlessPump();
void HeadlessSeeKeys();                     // the game's reads see the held keys and pad now
void HeadlessSlept();                       // runs the sleep hook
void HeadlessRandom(int n);                 // records n in the random log
bool HeadlessScripted(int n, int* value);   // next scripted value, if any
void LogEffect(int handle, int buffer);
void LogMusic(const char* path, int playType);
void LogStopMusic();

// Call log: printf-style, kept only while LogCalls(true).
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline bool Logging() { return HL.logCalls; }

}  // namespace plat
