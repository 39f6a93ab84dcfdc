/*
 * Writes little-endian 16-bit mono PCM WAV files in memory, with a 44-byte header before the
 * samples.
 */
#include "tests/support/wav.h"

std::string MonoWav(const std::vector<int16_t>& samples, uint32_t rate) {
    const uint32_t data = uint32_t(samples.size()) * 2;
    std::string f;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) f += char(v >> (8 * i)); };
    auto u16 = [&](uint32_t v) { f += char(v); f += char(v >> 8); };
    f += "RIFF"; u32(36 + data); f += "WAVEfmt "; u32(16);
    // Format tag 1 (PCM), 1 channel, the rate, a byte rate of rate*2, block align 2, 16 bits a
    // sample.
    u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    f += "data"; u32(data);
    for (int16_t s : samples) u16(uint16_t(s));
    return f;
}

std::string SquareWav(uint32_t samples) {
    std::vector<int16_t> s(samples);
    for (uint32_t i = 0; i < samples; ++i) s[i] = (i / 25) % 2 ? 0x2000 : int16_t(0xE000);
    return MonoWav(s, 22050);
}
