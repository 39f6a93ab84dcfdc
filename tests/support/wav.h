// A small 16-bit mono PCM WAV (22050 Hz square wave) for tests that need a
// sound file of their own, independent of the generated set.
#pragma once
#include <cstdint>
#include <string>

std::string SquareWav(uint32_t samples);
