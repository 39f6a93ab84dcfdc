// Scripted input over virtual time and a record of every presented frame, for
// headless scene tests. Times are milliseconds since Start().
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A key (scan code, 0 for none) and pad bits held from FromMs up to, not
// including, ToMs.
struct Hold {
    int Key;
    int PadBits;
    int64_t FromMs;
    int64_t ToMs;
};
constexpr int64_t kForever = INT64_MAX / 2;

struct InputScript {
    std::vector<Hold> Holds;
    int64_t CloseAtMs = -1;          // the window is closed from then on
    std::vector<int64_t> PollTimes;  // every quit check, since Start()
    int64_t StartMs = 0;

    // Installs the poll hook; times count from now.
    void Start();
    int64_t Elapsed() const;
    // When sound effect `effect` (an SE_ index) was played, since Start().
    std::vector<int64_t> EffectTimes(int effect) const;
};

struct PresentedFrame {
    int64_t TimeMs;                   // since Start()
    uint64_t Hash;
    std::vector<std::string> Draws;   // DrawImageAt calls since the last present
    std::vector<uint32_t> Pixels;     // only when KeepPixels says so
};

struct FrameRecorder {
    std::vector<PresentedFrame> Frames;
    std::function<bool(const PresentedFrame&)> KeepPixels;
    int64_t StartMs = 0;
    size_t LogIndex = 0;

    // Turns the call log on and installs the present hook.
    void Start();
};

// "DrawImageAt(x,y,h<handle>,colourKey)" as the call log writes it.
std::string DrawCall(int x, int y, int handle, int colourKey);
// Hash of a 640x480 image, the way HashPixels hashes a presented frame.
uint64_t HashImage(int handle);
uint64_t HashBlack();
