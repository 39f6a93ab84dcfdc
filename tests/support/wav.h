// Small 16-bit mono PCM WAV files for tests that need sound files of their
// own, independent of the generated set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The samples as a WAV file at that rate.
std::string MonoWav(const std::vector<int16_t>& samples, uint32_t rate);
// A 22050 Hz square wave at a quarter of full scale, 25 samples a half.
std::string SquareWav(uint32_t samples);
