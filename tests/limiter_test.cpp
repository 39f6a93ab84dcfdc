// The limiter on the mixed output: the game's own tunes and effects summed as
// the mixer sums them and run through it, and the real mixer on SDL's disk
// audio driver, whose recording is what the device would have played.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/limiter.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "tests/support/decoded_sound.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/run_folder.h"
#include "tests/support/wav.h"

namespace {

using plat::Limiter;
constexpr int kRate = 44100, kChannels = 2;

// Interleaved stereo frames, summed without clipping.
using Frames = std::vector<int32_t>;

size_t LoudestFrame(const Frames& s) {
    size_t at = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > std::abs(s[at])) at = i;
    return at / kChannels;
}

int32_t Peak(const Frames& s, size_t from = 0, size_t to = SIZE_MAX) {
    int32_t peak = 0;
    for (size_t i = from * kChannels; i < std::min(to * kChannels, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

// Runs `in` through a fresh limiter in blocks of `block` frames (the device
// asks for 1024), then as much silence as the look-ahead holds back, and
// returns the output without that delay: out[i] belongs to in[i].
std::vector<int16_t> Limited(const Frames& in, int block = 1024) {
    Limiter limiter(kChannels, kRate);
    Frames padded = in;
    padded.resize(in.size() + size_t(limiter.Delay()) * kChannels, 0);
    std::vector<int16_t> out(padded.size());
    const size_t frames = padded.size() / kChannels;
    for (size_t at = 0; at < frames; at += size_t(block)) {
        const int n = int(std::min(size_t(block), frames - at));
        limiter.Process(padded.data() + at * kChannels, out.data() + at * kChannels, n);
    }
    return std::vector<int16_t>(out.begin() + limiter.Delay() * kChannels, out.end());
}

// The game's sounds as the device gets them: 44.1 kHz stereo.
class LimiterOnTheGamesSounds : public DummyMixerTest<kChannels> {
protected:
    static Frames Decode(const std::string& name) {
        const std::vector<int16_t> s = DecodedSound(name);
        return Frames(s.begin(), s.end());
    }
};

constexpr double kAtTheMusicsPeak = -1;
struct Effect {
    const char* name;
    double at;   // seconds into the passage, or kAtTheMusicsPeak: the effect's
                 // loudest frame on the music's
    int times = 1;   // on that many channels at once
};
struct MixCase {
    const char* what;
    const char* music;   // nullptr: silence
    std::vector<Effect> effects;
    bool overThreshold;  // whether the sum passes the threshold anywhere
    bool rightOnly = false;  // the effects on the right channel alone
};

// Five seconds of the tune around its loudest frame, and the effects on top.
const std::vector<Effect> kEightCookies = {
    {"se_get_cookie1.wav", 1, 3}, {"se_get_cookie2.wav", 1, 3}, {"se_get_cookie3.wav", 1, 2}};
const MixCase kMixes[] = {
    {"silence", nullptr, {}, false},
    {"a quiet passage: the menu's tune alone", "bgm_menu.mp3", {}, false},
    {"the loudest effect on the round's tune at its loudest", "bgm_game.mp3",
     {{"se_bomb.wav", kAtTheMusicsPeak}}, false},
    {"the loudest effect on the menu's tune at its loudest", "bgm_menu.mp3",
     {{"se_bomb.wav", kAtTheMusicsPeak}}, false},
    {"eight cookies caught in one frame of the shower", "bgm_game.mp3", kEightCookies, true},
    {"the same cookies on one side: both sides share the gain", "bgm_game.mp3", kEightCookies, true, true},
    {"the confirm sound three times over the menu's tune", "bgm_menu.mp3",
     {{"se_pico2.wav", 2}, {"se_pico2.wav", 2.01}, {"se_pico2.wav", 2.02}}, true},
    {"every channel at once: each effect on all three of its buffers", "bgm_game.mp3",
     {{"se_bomb.wav", 1, 3}, {"se_change_lucky_cookie.wav", 1, 3}, {"se_damage.wav", 1, 3},
      {"se_get_bomb.wav", 1, 3}, {"se_get_cookie1.wav", 1, 3}, {"se_get_cookie2.wav", 1, 3},
      {"se_get_cookie3.wav", 1, 3}, {"se_get_heart.wav", 1, 3}, {"se_get_koge.wav", 1, 3},
      {"se_pico1.wav", 1, 3}, {"se_pico2.wav", 1, 3}, {"se_pico3.wav", 1, 3},
      {"se_rankin.wav", 1, 3}, {"se_warning_e2.wav", 1, 3}},
     true},
};

TEST_F(LimiterOnTheGamesSounds, KeepsEveryMixUnderTheThresholdAndLeavesTheRestAsItIs) {
    const size_t passage = 5 * kRate;
    // Gain back to 1 this long after the last frame over the threshold.
    const size_t recovery = size_t(kRate) * 3 / 10;
    for (const MixCase& c : kMixes) {
        SCOPED_TRACE(c.what);
        Frames in(passage * kChannels, 0);
        size_t musicPeak = 0;
        if (c.music) {
            const Frames music = Decode(c.music);
            ASSERT_GT(music.size(), in.size());
            const size_t loudest = LoudestFrame(music);
            const size_t from = std::min(loudest - std::min(loudest, size_t(2 * kRate)), music.size() / kChannels - passage);
            std::copy(music.begin() + long(from * kChannels), music.begin() + long((from + passage) * kChannels), in.begin());
            musicPeak = loudest - from;
        }
        for (const Effect& e : c.effects) {
            const Frames effect = Decode(e.name);
            ASSERT_FALSE(effect.empty());
            const size_t at = e.at == kAtTheMusicsPeak ? musicPeak - LoudestFrame(effect) : size_t(e.at * kRate);
            for (size_t i = c.rightOnly ? 1 : 0; i < effect.size() && at * kChannels + i < in.size(); i += c.rightOnly ? 2 : 1)
                in[at * kChannels + i] += effect[i] * e.times;
        }
        ASSERT_EQ(Peak(in) > Limiter::kThreshold, c.overThreshold) << "peak of the sum " << Peak(in);

        const std::vector<int16_t> out = Limited(in);
        ASSERT_EQ(out.size(), in.size());
        // Frames the limiter may touch: from a look-ahead before the first
        // frame over the threshold to the recovery after the last.
        size_t firstLoud = passage, lastLoud = 0;
        for (size_t f = 0; f < passage; ++f)
            if (Peak(in, f, f + 1) > Limiter::kThreshold) firstLoud = std::min(firstLoud, f), lastLoud = f;
        const size_t touchFrom = firstLoud - std::min(firstLoud, size_t(Limiter(kChannels, kRate).Delay()));
        const size_t touchTo = firstLoud == passage ? 0 : lastLoud + recovery;

        size_t changed = 0, firstChanged = 0;
        int32_t outPeak = 0;
        double worstStep = 0, lastGain = 1, worstSplit = 0;
        bool lastHeard = false;
        for (size_t f = 0; f < passage; ++f) {
            bool heard = true;
            double gain = 1, gains[kChannels] = {};
            for (size_t ch = 0; ch < kChannels; ++ch) {
                const size_t i = f * kChannels + ch;
                outPeak = std::max(outPeak, int32_t(std::abs(out[i])));
                ASSERT_LE(std::abs(out[i]), Limiter::kThreshold) << "frame " << f;
                if ((f < touchFrom || f > touchTo) && out[i] != in[i] && changed++ == 0) firstChanged = f;
                heard = heard && std::abs(in[i]) >= 2000;
                if (std::abs(in[i]) >= 2000) gain = gains[ch] = double(out[i]) / double(in[i]);
            }
            // One gain for the whole frame: a side turned down alone would
            // move the sound to the other.
            if (heard)
                for (size_t ch = 1; ch < kChannels; ++ch)
                    worstSplit = std::max(worstSplit, std::fabs(gains[ch] - gains[0]));
            // The gain the frame got, from its louder samples: it moves by a
            // small step a frame, never at once as a clipped wave's does.
            if (heard && lastHeard) worstStep = std::max(worstStep, std::fabs(gain - lastGain));
            lastHeard = heard;
            lastGain = gain;
        }
        EXPECT_EQ(changed, 0u) << "samples away from the loud part changed, the first in frame " << firstChanged;
        EXPECT_LE(worstStep, 1.0 / Limiter(kChannels, kRate).Delay() + 0.002);
        EXPECT_LE(worstSplit, 0.002) << "the sides got different gains";
        // A pile-up is turned down to the threshold, not below it by much.
        if (c.overThreshold) {
            EXPECT_GE(outPeak, Limiter::kThreshold * 9 / 10);
        }
    }
}

// The blocks the device asks for are only a matter of timing: the output is
// the same whatever their size.
TEST_F(LimiterOnTheGamesSounds, GivesTheSameOutputWhateverTheBlocks) {
    Frames in = Decode("bgm_game.mp3");
    in.resize(3 * kRate * kChannels);
    const Frames effect = Decode("se_bomb.wav");
    for (size_t start : {size_t(kRate) / 2, size_t(kRate) / 2, size_t(kRate) / 2 + 777})
        for (size_t i = 0; i < effect.size(); ++i) in[start * kChannels + i] += effect[i];
    ASSERT_GT(Peak(in), Limiter::kThreshold);
    const std::vector<int16_t> whole = Limited(in, 1024);
    for (int block : {1, 333, 4096}) EXPECT_TRUE(Limited(in, block) == whole) << "blocks of " << block;
}

// The real mixer, recorded by SDL's disk audio driver in the scratch folder,
// with a.wav there: half a second of a square wave at a quarter of full
// scale.
class MixedOutput : public DummySdlPlatformTest {
protected:
    void SetUp() override {
        DummySdlPlatformTest::SetUp();
        raw = folder.path + "/out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        folder.Write("a.wav", SquareWav(11025));
    }
    void TearDown() override {
        DummySdlPlatformTest::TearDown();
        unsetenv("SDL_DISKAUDIOFILE");
    }
    void Start() {
        ASSERT_EQ(StartLibrary(), 0);
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0) << "the disk driver did not open";
    }
    // What the device played once every channel is done: the file, once
    // EndLibrary has closed it.
    std::vector<int16_t> Recording() {
        for (int i = 0; i < 100 && Mix_Playing(-1) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(Mix_Playing(-1), 0) << "still playing after 5 s";
        std::this_thread::sleep_for(std::chrono::milliseconds(150));   // the last blocks written
        EndLibrary();
        std::ifstream in(raw, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> s(bytes.size() / 2);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = int16_t(uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
        return s;
    }
    // Where `want` lies in the recording `got`, their first sounding samples
    // taken as the same; fails the test where it cannot lie there whole.
    static void FindIn(const std::vector<int16_t>& got, const std::vector<int16_t>& want, size_t* start) {
        const auto nonzero = [](int16_t v) { return v != 0; };
        const size_t wantFrom = size_t(std::find_if(want.begin(), want.end(), nonzero) - want.begin());
        const size_t gotFrom = size_t(std::find_if(got.begin(), got.end(), nonzero) - got.begin());
        ASSERT_LT(gotFrom, got.size()) << "nothing was heard";
        ASSERT_GE(gotFrom, wantFrom);
        *start = gotFrom - wantFrom;
        ASSERT_GE(got.size(), *start + want.size()) << "cut short";
    }
    std::string raw;
};

// One effect alone reaches the device as SDL_mixer made it, bit for bit,
// and nothing else sounds.
TEST_F(MixedOutput, OneEffectComesOutAsItIs) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Mix_Chunk* chunk = Mix_LoadWAV("a.wav");   // the samples as the device gets them
    ASSERT_NE(chunk, nullptr);
    const std::vector<int16_t> want(reinterpret_cast<int16_t*>(chunk->abuf),
                                    reinterpret_cast<int16_t*>(chunk->abuf) + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    const int a = LoadSoundFile("a.wav", 3, -1);
    ASSERT_GE(a, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(PlaySoundHandle(a, 1, 1), 0);
    const std::vector<int16_t> got = Recording();
    size_t start = 0;
    ASSERT_NO_FATAL_FAILURE(FindIn(got, want, &start));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin() + long(start)));
    EXPECT_TRUE(std::all_of(got.begin() + long(start + want.size()), got.end(), [](int16_t v) { return v == 0; }));
}

// Eight effects at once, twice full scale together, are turned down to the
// threshold: SDL_mixer alone would clip them at full scale.
TEST_F(MixedOutput, EightEffectsAtOnceStayUnderTheThreshold) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const int handles[] = {LoadSoundFile("a.wav", 3, -1), LoadSoundFile("a.wav", 3, -1), LoadSoundFile("a.wav", 3, -1)};
    for (int h : handles) ASSERT_GE(h, 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(PlaySoundHandle(handles[i % 3], 1, 1), 0);
    const std::vector<int16_t> got = Recording();
    int peak = 0;
    for (int16_t v : got) peak = std::max(peak, std::abs(int(v)));
    EXPECT_LE(peak, Limiter::kThreshold);
    // Turned down, not silenced: the square wave stands at the threshold.
    EXPECT_GE(peak, Limiter::kThreshold * 9 / 10);
}

// Effects of different shapes, levels and starts, all started in one block,
// reach the device as the limiter makes them from their exact sum, bit for
// bit. Where the running sum passes full scale and a later channel takes it
// back, SDL_mixer's own adding (each channel added with clipping) would give
// the limiter another sum: the fixture is checked to be such a mix.
TEST_F(MixedOutput, DifferentEffectsAtOnceAreLimitedFromTheirExactSum) {
    ASSERT_NO_FATAL_FAILURE(Start());
    constexpr double kPi = 3.14159265358979323846;
    const size_t length = kRate * 3 / 10;
    auto wave = [&](size_t start, auto shape) {
        std::vector<int16_t> s(length, 0);
        for (size_t i = start; i < length; ++i) s[i] = int16_t(shape(double(i - start) / kRate));
        return s;
    };
    auto cycle = [](double t, double hz) { return t * hz - std::floor(t * hz); };
    uint32_t noise = 12345;
    const std::vector<std::vector<int16_t>> shapes = {
        wave(0, [](double t) { return 26000 * std::sin(2 * kPi * 440 * t); }),
        wave(37, [&](double t) { return cycle(t, 150) < 0.5 ? 21000 : -21000; }),
        wave(211, [&](double t) { return 24000 * (1 - 2 * cycle(t, 97)); }),
        wave(1037, [&](double t) { return cycle(t, 150) < 0.5 ? -19000 : 19000; }),
        wave(300, [&](double) {
            noise = noise * 1664525u + 1013904223u;
            return int32_t(noise >> 16) % 9000 - 4500;
        }),
        wave(5000, [&](double t) { return 30000 * (std::fabs(2 * cycle(t, 61) - 1) * 2 - 1); }),
    };
    std::vector<int> handles;
    std::vector<std::vector<int16_t>> chunks;   // as the device gets each
    for (size_t k = 0; k < shapes.size(); ++k) {
        const std::string name = "shape" + std::to_string(k) + ".wav";
        folder.Write(name, MonoWav(shapes[k], kRate));
        Mix_Chunk* chunk = Mix_LoadWAV(name.c_str());
        ASSERT_NE(chunk, nullptr);
        const int16_t* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
        chunks.emplace_back(samples, samples + chunk->alen / 2);
        Mix_FreeChunk(chunk);
        handles.push_back(LoadSoundFile(name.c_str(), 3, -1));
        ASSERT_GE(handles.back(), 0);
    }
    Frames exact(chunks[0].size(), 0), clipped(chunks[0].size(), 0);
    for (const std::vector<int16_t>& c : chunks) {
        ASSERT_EQ(c.size(), exact.size());
        for (size_t i = 0; i < c.size(); ++i) {
            exact[i] += c[i];
            clipped[i] = std::clamp(clipped[i] + c[i], -32768, 32767);
        }
    }
    ASSERT_GT(Peak(exact), 32767);
    const std::vector<int16_t> want = Limited(exact);
    ASSERT_NE(Limited(clipped), want) << "the fixture cannot tell the exact sum from a clipped one";

    // All in one block: the device waits while they are started.
    SDL_AudioDeviceID device = 0;
    for (SDL_AudioDeviceID id = 1; id < 16 && !device; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) device = id;
    ASSERT_NE(device, 0u) << "no open sound device";
    SDL_LockAudioDevice(device);
    for (int h : handles) EXPECT_EQ(PlaySoundHandle(h, 1, 1), 0);
    SDL_UnlockAudioDevice(device);
    const std::vector<int16_t> got = Recording();
    size_t start = 0;
    ASSERT_NO_FATAL_FAILURE(FindIn(got, want, &start));
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < want.size(); ++i)
        if (got[start + i] != want[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "samples differ from the limited exact sum, the first at " << first;
}

}  // namespace
