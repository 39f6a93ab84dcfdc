/*
 * Drives headless input from timed holds and records presented frames, both through hooks the
 * headless platform calls. InputScript::Start takes the present virtual time as zero and installs
 * a poll hook that rebuilds the held keys and pad bits at every poll. FrameRecorder::Start
 * installs a present hook that stores each frame's time, hash and the draw calls logged since the
 * previous frame. Both hooks capture this, so the objects must outlive the run.
 */
#include "tests/support/scripted_input.h"

#include "platform/headless.h"
#include "shell/catalogue.h"

void InputScript::Start() {
    StartMs = headless::Now();
    PollTimes.clear();
    headless::ReleaseAllKeys();
    headless::SetPadBits(0);
    headless::SetPollHook([this](int, int64_t nowMs) {
        const int64_t t = nowMs - StartMs;
        PollTimes.push_back(t);
        // Releasing everything first makes a hold end exactly at ToMs, e.g. a hold from 100 to 200
        // is pressed at a poll at 199 and released at 200; overlapping holds OR their pad bits.
        headless::ReleaseAllKeys();
        int pad = 0;
        for (const Hold& h : Holds) {
            if (t < h.FromMs || t >= h.ToMs) continue;
            if (h.Key != 0) headless::SetKey(h.Key, true);
            pad |= h.PadBits;
        }
        headless::SetPadBits(pad);
        // Once CloseAtMs is reached, the window is closed again at every later poll.
        if (CloseAtMs >= 0 && t >= CloseAtMs) headless::CloseWindow();
    });
}

int64_t InputScript::Elapsed() const { return headless::Now() - StartMs; }

std::vector<int64_t> InputScript::EffectTimes(int effect) const {
    std::vector<int64_t> times;
    // Effects are matched by handle against the catalogue at call time, so effect must be a valid
    // SE_ index.
    for (const headless::SoundEvent& e : headless::SoundLog())
        if (e.kind == headless::SoundEvent::Effect &&
            e.handle == AssetCatalogue.SoundEffects[effect])
            times.push_back(e.timeMs - StartMs);
    return times;
}

void FrameRecorder::Start() {
    StartMs = headless::Now();
    Frames.clear();
    headless::LogCalls(true);
    // Starting at the log's present length skips calls made before Start, so the first frame gets
    // only later draws.
    LogIndex = headless::CallLog().size();
    headless::SetPresentHook([this](int) {
        PresentedFrame f;
        f.TimeMs = headless::Now() - StartMs;
        const std::vector<uint32_t>& pixels = headless::LastPresented();
        f.Hash = headless::HashPixels(pixels.data());
        const std::vector<std::string>& log = headless::CallLog();
        for (; LogIndex < log.size(); ++LogIndex)
            if (log[LogIndex].rfind("DrawImageAt(", 0) == 0) f.Draws.push_back(log[LogIndex]);
        // Pixels are copied only when KeepPixels is set and accepts the frame.
        if (KeepPixels && KeepPixels(f)) f.Pixels = pixels;
        Frames.push_back(std::move(f));
    });
}

std::string DrawCall(int x, int y, int handle, int colourKey) {
    return "DrawImageAt(" + std::to_string(x) + "," + std::to_string(y) + ",h" +
           std::to_string(handle) + "," + std::to_string(colourKey) + ")";
}

uint64_t HashImage(int handle) {
    // HashPixels takes only a pointer, so the buffer must have the full 640x480 frame size.
    std::vector<uint32_t> pixels(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = headless::ImagePixel(handle, x, y);
    return headless::HashPixels(pixels.data());
}

uint64_t HashBlack() {
    std::vector<uint32_t> pixels(640 * 480, 0);
    return headless::HashPixels(pixels.data());
}
