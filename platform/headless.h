// Headless mode: the whole platform without a window, for tests.
// Chosen by test code before StartLibrary; the game cannot tell the
// difference. Drawing, images, files and random numbers are the same code as
// in the real window; only the window, clock, input and sound device are
// replaced:
//  - no window; PresentFrame records the frame (count, pixels, a hook);
//  - a virtual millisecond clock that Sleep advances at once;
//  - scripted held keys, pad bits and window close, seen by the game's reads
//    when the real backend would see them;
//  - a log of sound plays and music calls;
//  - a fixed seed for RandomUpTo, or a scripted sequence of results;
//  - injectable failures: StartLibrary, a missing sound device.
// Never called by the game itself.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace headless {

// Turns headless mode on and resets every script, log and counter below.
// Call before StartLibrary; EndLibrary leaves the mode on.
void Enable();
// Back to the real backend (used by tests that exercise SDL itself).
void Disable();
bool IsEnabled();

// ---- failures ------------------------------------------------------------
void FailStart(bool fail);          // next StartLibrary returns -1 (once)
void NoSoundDevice(bool missing);   // sound calls do nothing, log nothing

// ---- clock -----------------------------------------------------------------
// Virtual milliseconds since Enable(); Sleep adds to it.
int64_t Now();

// ---- input -------------------------------------------------------------------
// These set what the person holds. The game's reads (IsKeyDown, ReadJoypad)
// see a change when the real backend would: at the next PumpMessages (after
// its poll hook), or at the first read after a Sleep, whichever comes first;
// until then they see the keys as they were. At StartLibrary the first read
// or pump sees what is held.
void SetKey(int scanCode, bool held);
void ReleaseAllKeys();
void SetPadBits(int bits);          // bits of the first pad (ReadJoypad(1))
void CloseWindow();                 // PumpMessages returns non-zero from now on

// Called at the start of every PumpMessages with the number of the poll
// (0 for the first) and the virtual time; it may change keys, pad and
// close. This is how a test scripts input over a whole run.
using PollHook = std::function<void(int poll, int64_t nowMs)>;
void SetPollHook(PollHook hook);
// Called at the end of every Sleep with the virtual time after it; it may
// change keys, pad and close, as a person would during a wait that has no
// poll (the pause's first 200 ms, for one).
using SleepHook = std::function<void(int64_t nowMs)>;
void SetSleepHook(SleepHook hook);
int PollCount();

// ---- frames ------------------------------------------------------------------
int PresentCount();
// The last presented picture, 640*480 XRGB8888 pixels row by row.
const std::vector<uint32_t>& LastPresented();
// The back buffer as it is now (same layout); tests may read it directly.
const uint32_t* BackBuffer();
// Called after every PresentFrame with the present's number (0 for the first).
using PresentHook = std::function<void(int present)>;
void SetPresentHook(PresentHook hook);
// FNV-1a hash of a 640x480 picture; handy for replay checks.
uint64_t HashPixels(const uint32_t* pixels);

// ---- images ------------------------------------------------------------------
// Size and pixels of a loaded image (for tests); false for an invalid handle.
bool ImageInfo(int handle, int* width, int* height);
uint32_t ImagePixel(int handle, int x, int y);

// ---- sound log -----------------------------------------------------------------
struct SoundEvent {
    enum Kind { Effect, Music, StopMusic } kind;
    int handle;          // Effect: sound handle
    int buffer;          // Effect: the play buffer used (0..buffers-1)
    std::string path;    // Music: file path
    int playType;        // Music: 3 loop, 1 once
    int64_t timeMs;      // virtual time of the call
};
const std::vector<SoundEvent>& SoundLog();
void ClearSoundLog();
// Path a sound handle was loaded from ("" if invalid).
std::string SoundPath(int handle);

// ---- random --------------------------------------------------------------------
void Seed(uint32_t seed);           // fixed seed for RandomUpTo (default 1)
// Next RandomUpTo calls return these values in order (each clamped to 0..n),
// then fall back to the seeded generator.
void ScriptRandom(std::vector<int> values);
// Every n that RandomUpTo was called with, in order, since the last clear.
const std::vector<int>& RandomLog();
void ClearRandomLog();

// ---- call log --------------------------------------------------------------------
// When on, every platform call is appended as text, e.g.
// "SetScreenMode(640,480,16,60)", "DrawImageAt(295,210,h12,1)",
// "LoadImageFile(img/title.bmp)". Handles are printed as h<n>. Arguments
// appear as passed, in decimal, except the unused flags of the loaders and of
// GetDrawScreenGraph and SaveScreenToFile; DrawFormattedText shows the
// formatted text.
void LogCalls(bool on);
const std::vector<std::string>& CallLog();
void ClearCallLog();
// Called with each call's line as it is logged, before the call does its
// work: a test steps in between two calls there (changes a file the next
// one reads, say).
using CallHook = std::function<void(const std::string& call)>;
void SetCallHook(CallHook hook);

}  // namespace headless
