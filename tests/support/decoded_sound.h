// The game's sounds decoded as its mixer decodes them (the MP3s too), by
// SDL_mixer on SDL's dummy audio driver, so no sound device is needed.
// Header only: the suites that use it link SDL themselves.
#pragma once
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_folder.h"

// The mixer open at 44.1 kHz, 16 bits, with `Channels` channels, for each
// test.
template <int Channels>
class DummyMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, Channels, 1024), 0) << Mix_GetError();
    }
    void TearDown() override {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

// The samples of the run folder's sound/<name>, interleaved in the open
// mixer's format; none, and a test failure, when it does not load.
inline std::vector<int16_t> DecodedSound(const std::string& name) {
    Mix_Chunk* chunk = Mix_LoadWAV((std::string(RunDir()) + "/sound/" + name).c_str());
    EXPECT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
    if (!chunk) return {};
    const int16_t* s = reinterpret_cast<const int16_t*>(chunk->abuf);
    std::vector<int16_t> samples(s, s + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    return samples;
}
