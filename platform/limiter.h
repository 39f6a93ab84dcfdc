// The limiter on the game's mixed output. sound.cpp runs every block the
// mixer hands to the device through it (music plus every effect, summed
// without clipping); it needs no device, so tests drive it directly.
//
// It is a gain limiter with a short look-ahead: the output runs Delay()
// frames behind the input, and each frame is multiplied by a gain in
// 1/65536 steps. The gain falls, spread over the look-ahead, to what the
// loudest frame ahead needs to stay at kThreshold, and comes back to 1 with
// a release of about 60 ms; all channels of a frame share it. So:
//  - no output sample is ever above kThreshold in size (never full scale);
//  - while the gain is 1 the output is the input, bit for bit: a passage in
//    which no sample passes kThreshold comes out unchanged once the release
//    after the last loud sample is over (within 0.3 s);
//  - the gain changes by at most 1/Delay() of its range from one frame to
//    the next, so a pile-up of effects is turned down, not squared off
//    (a clipped wave's corners are the crackle).
#pragma once
#include <cstdint>
#include <vector>

namespace plat {

class Limiter {
public:
    // 0.9 of full scale (-0.9 dBFS). The generated sounds leave the loudest
    // tune plus the loudest effect under it, so one effect over the music
    // is never touched; only pile-ups of effects are.
    static constexpr int kThreshold = 29491;
    static constexpr int kUnity = 1 << 16;   // gain 1

    Limiter(int channels, int rate);
    int Delay() const { return lookAhead_; }
    // Limits `frames` frames of interleaved sums into `out`, which receives
    // the frames Delay() frames behind (silence at first).
    void Process(const int32_t* in, int16_t* out, int frames);

private:
    int channels_;
    int lookAhead_;   // frames
    int release_;     // frames: the release's time constant
    // Three rings over the last lookAhead_+1 input frames, written at at_:
    // the frames themselves, the gain each needs on its own, and the
    // released gain, whose average over the ring is the output's gain.
    std::vector<int32_t> frames_;
    std::vector<int32_t> needed_;
    std::vector<int32_t> released_;
    int64_t releasedSum_;
    int32_t gain_ = kUnity;   // the released gain after the newest frame
    int at_ = 0;
    int sinceLoud_;           // frames since one needed less than kUnity
};

}  // namespace plat
