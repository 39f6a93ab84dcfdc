// Levels of a recording of the game's mix, as SDL's disk audio driver writes
// it (the game opens 44.1 kHz, 16-bit, two channels; SDL_AUDIODRIVER=disk,
// SDL_DISKAUDIOFILE=<file>). tests/mix_recording_test.sh reads its output.
//
//   pcm_levels <file> [from to]
//
// Over the seconds from..to of the recording (default all of it) prints one
// line: "seconds <length of the whole file> full_scale <samples at +32767 or
// -32768> peak <largest size> rms <root mean square>".
// Exit code 0, or 1 when the file cannot be read or the span is empty.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    constexpr double kFramesPerSecond = 44100, kChannels = 2;
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: pcm_levels <file> [from to]\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pcm_levels: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t samples = bytes.size() / 2;
    const double seconds = double(samples) / kChannels / kFramesPerSecond;
    double from = 0, to = seconds;
    if (argc == 4) from = std::atof(argv[2]), to = std::min(std::atof(argv[3]), seconds);
    const size_t first = size_t(std::max(from, 0.0) * kFramesPerSecond) * size_t(kChannels);
    const size_t end = std::min(samples, size_t(std::max(to, 0.0) * kFramesPerSecond) * size_t(kChannels));
    if (first >= end) {
        std::fprintf(stderr, "pcm_levels: %.2f..%.2f s is not in the %.2f s recorded\n", from, to, seconds);
        return 1;
    }
    long fullScale = 0, peak = 0;
    double squares = 0;
    for (size_t i = first; i < end; ++i) {
        const int v = int16_t(uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
        fullScale += v == 32767 || v == -32768;
        peak = std::max(peak, long(std::abs(v)));
        squares += double(v) * double(v);
    }
    std::printf("seconds %.2f full_scale %ld peak %ld rms %.0f\n", seconds, fullScale, peak,
                std::sqrt(squares / double(end - first)));
    return 0;
}
