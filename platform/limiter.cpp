#include "platform/limiter.h"

#include <algorithm>
#include <cstdlib>

namespace plat {

Limiter::Limiter(int channels, int rate)
    : channels_(std::max(channels, 1)),
      lookAhead_(std::max(rate / 500, 1)),          // 2 ms
      release_(std::max(rate * 60 / 1000, 1)),      // 60 ms
      frames_(size_t(lookAhead_ + 1) * size_t(channels_), 0),
      needed_(size_t(lookAhead_ + 1), kUnity),
      released_(size_t(lookAhead_ + 1), kUnity),
      releasedSum_(int64_t(lookAhead_ + 1) * kUnity),
      sinceLoud_(lookAhead_ + 1) {}

void Limiter::Process(const int32_t* in, int16_t* out, int frames) {
    const int ring = lookAhead_ + 1;
    const size_t width = size_t(channels_);
    for (int f = 0; f < frames; ++f, in += width, out += width) {
        // The gain this frame needs on its own to stay at the threshold.
        int64_t loudest = 0;
        for (size_t c = 0; c < width; ++c) loudest = std::max(loudest, std::abs(int64_t(in[c])));
        int32_t need = kUnity;
        if (loudest > kThreshold) need = int32_t(int64_t(kThreshold) * kUnity / loudest);
        std::copy(in, in + width, frames_.begin() + long(size_t(at_) * width));
        needed_[size_t(at_)] = need;
        sinceLoud_ = need < kUnity ? 0 : std::min(sinceLoud_ + 1, ring);

        // Held at the least any frame in the ring needs, released slowly,
        // and always back to exactly kUnity in the end (the +1).
        int32_t hold = kUnity;
        if (sinceLoud_ < ring) hold = *std::min_element(needed_.begin(), needed_.end());
        gain_ = std::min({hold, kUnity, gain_ + (kUnity - gain_) / release_ + 1});
        releasedSum_ += gain_ - released_[size_t(at_)];
        released_[size_t(at_)] = gain_;

        // The frame lookAhead_ behind, under the average of the released
        // gains since it came in: each of them is at most what it needs.
        at_ = at_ + 1 == ring ? 0 : at_ + 1;
        const int32_t* frame = &frames_[size_t(at_) * width];
        const int64_t gain = releasedSum_ / ring;
        for (size_t c = 0; c < width; ++c) {
            int64_t v = frame[c];
            if (gain < kUnity) v = (v * gain + (v < 0 ? -kUnity / 2 : kUnity / 2)) / kUnity;
            out[c] = int16_t(v);
        }
    }
}

}  // namespace plat
