// Headless mode: scripted input, a virtual clock, recorded frames, sounds,
// random numbers and calls, for tests. The drawing code is the real one.
#include "platform/headless.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/state.h"

namespace plat {

// HL holds the mode's whole state (keys, pad, clock, counters, random script, flags); Enable
// replaces it with a fresh Headless, so a Seed call made before Enable is lost.
Headless HL;
static headless::PollHook PollHookFn;
static headless::PresentHook PresentHookFn;
static headless::SleepHook SleepHookFn;
static headless::CallHook CallHookFn;
// Filled from Back by HeadlessPresent; LastPresented fills it with zeros when it is empty, so
// tests always get a full screen.
static std::vector<uint32_t> LastFrame;
static std::vector<headless::SoundEvent> Sounds;
static std::vector<int> Randoms;
static std::vector<std::string> Calls;

void Log(const char* format, ...) {
    char text[1200];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a line longer than 1199 characters; the text is appended before the hook
    // runs, so the hook sees it as Calls.back().
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Calls.emplace_back(text);
    if (CallHookFn) CallHookFn(Calls.back());
}

void HeadlessPresent() {
    LastFrame.assign(std::begin(Back), std::end(Back));
    // Post-increment: the hook gets this present's number, 0 for the first, while HL.presents
    // already counts it.
    const int present = HL.presents++;
    if (PresentHookFn) PresentHookFn(present);
}

int HeadlessPump() {
    const int poll = HL.polls++;
    // The hook runs before HeadlessSeeKeys, so keys, pad or close it sets are seen by this same
    // pump and its reads.
    if (PollHookFn) PollHookFn(poll, HL.now);
    HeadlessSeeKeys();
    return HL.closed ? 1 : 0;
}

void HeadlessSeeKeys() {
    // The game's reads look at seenKeys and seenPad; only this copy makes a scripted change
    // visible to them.
    std::memcpy(HL.seenKeys, HL.keys, sizeof HL.keys);
    HL.seenPad = HL.padBits;
}

void HeadlessSlept() {
    if (SleepHookFn) SleepHookFn(HL.now);
}

void HeadlessRandom(int n) { Randoms.push_back(n); }

bool HeadlessScripted(int n, int* value) {
    // Once the script is used up this returns false and the seeded generator takes over. The upper
    // bound is max(n, 0) so the clamp range never inverts: with n = 5 a scripted 9 gives 5 and -3
    // gives 0; with n = -2 every value gives 0.
    if (HL.scriptPos >= HL.script.size()) return false;
    *value = std::clamp(HL.script[HL.scriptPos++], 0, std::max(n, 0));
    return true;
}

void LogEffect(int handle, int buffer) {
    Sounds.push_back({headless::SoundEvent::Effect, handle, buffer, "", 0, HL.now});
}

void LogMusic(const char* path, int playType) {
    Sounds.push_back({headless::SoundEvent::Music, -1, -1, path ? path : "", playType, HL.now});
}

void LogStopMusic() { Sounds.push_back({headless::SoundEvent::StopMusic, -1, -1, "", 0, HL.now}); }

}  // namespace plat

using namespace plat;

namespace headless {

void Enable() {
    HL = Headless{};
    HL.enabled = true;
    PollHookFn = nullptr;
    PresentHookFn = nullptr;
    SleepHookFn = nullptr;
    CallHookFn = nullptr;
    // Zeroed at full screen size so LastPresented has a frame before the first present.
    LastFrame.assign(static_cast<size_t>(ScreenW) * ScreenH, 0u);
    Sounds.clear();
    Randoms.clear();
    Calls.clear();
    Rng.seed(HL.seed);
}

void Disable() {
    // Logs, counters and hooks stay as they are; only the mode and call logging switch off.
    HL.enabled = false;
    HL.logCalls = false;
}

bool IsEnabled() { return HL.enabled; }

void FailStart(bool fail) { HL.failStart = fail; }
void NoSoundDevice(bool missing) { HL.noSound = missing; }

int64_t Now() { return HL.now; }

void SetKey(int scanCode, bool held) {
    // Scan codes outside 0..255 are ignored rather than written past keys.
    if (scanCode >= 0 && scanCode < 256) HL.keys[scanCode] = held;
}
void ReleaseAllKeys() { std::memset(HL.keys, 0, sizeof HL.keys); }
void SetPadBits(int bits) { HL.padBits = bits; }
void CloseWindow() { HL.closed = true; }
void SetPollHook(PollHook hook) { PollHookFn = std::move(hook); }
void SetSleepHook(SleepHook hook) { SleepHookFn = std::move(hook); }
int PollCount() { return HL.polls; }

int PresentCount() { return HL.presents; }
const std::vector<uint32_t>& LastPresented() {
    if (LastFrame.empty()) LastFrame.assign(static_cast<size_t>(ScreenW) * ScreenH, 0u);
    return LastFrame;
}
const uint32_t* BackBuffer() { return Back; }
void SetPresentHook(PresentHook hook) { PresentHookFn = std::move(hook); }

uint64_t HashPixels(const uint32_t* pixels) {
    // FNV-1a's 64-bit offset basis and prime; each pixel's four bytes are hashed low byte first.
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < ScreenW * ScreenH; ++i)
        for (int byte = 0; byte < 4; ++byte) {
            h ^= (pixels[i] >> (8 * byte)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

const std::vector<SoundEvent>& SoundLog() { return Sounds; }
void ClearSoundLog() { Sounds.clear(); }

void Seed(uint32_t seed) {
    HL.seed = seed;
    // Reseeds at once as well as storing the seed, so a mid-run call restarts the sequence.
    Rng.seed(seed);
}
void ScriptRandom(std::vector<int> values) {
    HL.script = std::move(values);
    HL.scriptPos = 0;
}
const std::vector<int>& RandomLog() { return Randoms; }
void ClearRandomLog() { Randoms.clear(); }

void LogCalls(bool on) { HL.logCalls = on; }
const std::vector<std::string>& CallLog() { return Calls; }
void ClearCallLog() { Calls.clear(); }
void SetCallHook(CallHook hook) { CallHookFn = std::move(hook); }

}  // namespace headless
