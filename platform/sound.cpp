// Sound effects and music over SDL2_mixer. Each sound handle owns `buffers`
// mixer channels and plays on the next one in turn. SDL_mixer would add the
// channels to the music with clipping; instead each playing channel hands
// its samples to the block's sum (TakeChannel, a hook SDL_mixer calls with
// the channel's part of the block, registered anew at every play since it
// drops them when a chunk ends) and leaves silence for SDL's own adding.
// The post-mix hook then adds the music, which SDL_mixer wrote first, and
// the limiter makes the block the device plays. Both hooks run in the audio
// thread, one after the other within one block, under SDL_mixer's lock.
//
// Without a sound device (Mix_OpenAudio fails) the game is silent: every
// call returns at once and plays nothing. LoadSoundFile still reads the WAV
// with SDL's own reader, so it answers as it would with a device;
// PlayMusicFile decodes nothing and answers from the file alone (sound.h).
// No other driver is tried, and the audio subsystem is left as it is until
// CloseSound: quitting it waits for the driver's hotplug thread (ALSA's
// sleeps in 100 ms steps).
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/limiter.h"
#include "platform/sound.h"
#include "platform/state.h"

namespace plat {

struct Sound {
    std::string path;
    int buffers = 1;
    int next = 0;
    int firstChannel = 0;
    Mix_Chunk* chunk = nullptr;
};
// Never destroyed, as the mixing's storage below: the chunks SDL_mixer may
// still be playing when exit() ends the process stay held, not lost.
static std::vector<Sound>& Sounds = *new std::vector<Sound>;
static bool AudioUp = false;   // SDL's audio subsystem, taken by OpenSound
static bool MixerUp = false;   // a device is open
static int Channels = 0;
static Mix_Music* Music = nullptr;

// The block being mixed, summed without clipping, and the limiter it goes
// through: made by OpenSound when the device is open in the 16-bit format
// asked for, and freed by CloseSound only after the device is closed. Held
// by a plain pointer, so nothing of it is ever destroyed while the audio
// thread may still run: a process ended by exit() with the device open
// (Xlib's, when the display goes away) leaves it to the system. Closing the
// device at exit instead would wait for the audio thread and the driver
// inside exit(), wherever it was called from.
struct MixBus {
    MixBus(int width, int rate, size_t frames)
        : sum(frames * size_t(width), 0), limit(width, rate), channels(width) {}
    // Each block's sum: as long as the longest block the device asked for.
    std::vector<int32_t> sum;
    Limiter limit;
    int channels;
};
static MixBus* Bus = nullptr;

// Bus->sum made long enough for a block of `samples`. Only the audio thread
// uses the sum while the device is open; the first block of a device whose
// blocks are longer than asked for lengthens it once.
static std::vector<int32_t>& SumFor(size_t samples) {
    if (Bus->sum.size() < samples) Bus->sum.resize(samples, 0);
    return Bus->sum;
}

// A channel's samples of this block, taken into the sum. A chunk played once
// starts at the block's start, and so does its part of every block.
static void SDLCALL TakeChannel(int, void* stream, int len, void*) {
    int16_t* s = static_cast<int16_t*>(stream);
    const size_t n = size_t(len) / 2;
    std::vector<int32_t>& sum = SumFor(n);
    for (size_t i = 0; i < n; ++i) {
        sum[i] += s[i];
        s[i] = 0;
    }
}

static void SDLCALL LimitBlock(void*, Uint8* stream, int len) {
    int16_t* s = reinterpret_cast<int16_t*>(stream);
    const size_t n = size_t(len) / 2;
    std::vector<int32_t>& sum = SumFor(n);
    for (size_t i = 0; i < n; ++i) sum[i] += s[i];
    Bus->limit.Process(sum.data(), s, int(n) / Bus->channels);
    std::fill(sum.begin(), sum.begin() + long(n), 0);
}

void OpenSound() {
    Channels = 0;
    MixerUp = false;
    AudioUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    constexpr int kBlockFrames = 1024;   // asked for; the device may take others
    if (!AudioUp || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kBlockFrames) != 0) return;
    MixerUp = true;
    Mix_Init(MIX_INIT_MP3);
    Mix_AllocateChannels(0);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_S16SYS && channels > 0) {
        Bus = new MixBus(channels, rate, kBlockFrames);
        Mix_SetPostMix(LimitBlock, nullptr);
    }
}

static void StopMusic() {
    if (Music) {
        Mix_HaltMusic();
        Mix_FreeMusic(Music);
        Music = nullptr;
    }
}

void CloseSound() {
    StopMusic();
    for (Sound& s : Sounds)
        if (s.chunk) {
            if (MixerUp) Mix_HaltChannel(-1);
            Mix_FreeChunk(s.chunk);
        }
    Sounds.clear();
    if (MixerUp) {
        Mix_SetPostMix(nullptr, nullptr);
        Mix_CloseAudio();
        Mix_Quit();
        MixerUp = false;
    }
    delete Bus;
    Bus = nullptr;
    if (AudioUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        AudioUp = false;
    }
    Channels = 0;
}

// A readable WAV file? (SDL's own reader needs no audio device.)
static bool WavReadable(const char* path) {
    SDL_RWops* rw = SDL_RWFromFile(path, "rb");
    if (!rw) return false;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) return false;
    SDL_FreeWAV(data);
    return true;
}

// PlayMusicFile's answer where no mixer decodes (silent, headless): a
// non-empty regular file we may read could be a tune; Mix_LoadMUS refuses
// anything else. Non-blocking, so a FIFO does not hang the open.
static bool MusicFileOpens(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st{};
    const bool file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    close(fd);
    return file;
}

static Sound* FindSound(int handle) {
    if (handle < 0 || handle >= static_cast<int>(Sounds.size())) return nullptr;
    return &Sounds[static_cast<size_t>(handle)];
}

}  // namespace plat

using namespace plat;

int LoadSoundFile(const char* path, int buffers, int unused) {
    if (Logging()) Log("LoadSoundFile(%s,%d)", path ? path : "", buffers);
    if (!path) return -1;
    Sound s;
    s.path = path;
    s.buffers = std::clamp(buffers, 1, 16);
    if (MixerUp && !HL.enabled) {
        s.chunk = Mix_LoadWAV(path);
        if (!s.chunk) return -1;
        s.firstChannel = Channels;
        Channels += s.buffers;
        Mix_AllocateChannels(Channels);
    } else if (!WavReadable(path)) {
        return -1;
    }
    Sounds.push_back(std::move(s));
    return static_cast<int>(Sounds.size()) - 1;
}

int PlaySoundHandle(int handle, int playType, int fromStart) {
    if (Logging()) Log("PlaySoundHandle(h%d,%d,%d)", handle, playType, fromStart);
    Sound* s = FindSound(handle);
    if (!s) return -1;
    if (HL.enabled && HL.noSound) return 0;
    const int buffer = s->next;
    s->next = (s->next + 1) % s->buffers;
    if (HL.enabled) {
        LogEffect(handle, buffer);
    } else if (s->chunk) {
        const int channel = s->firstChannel + buffer;
        Mix_HaltChannel(channel);
        if (Bus) {
            Mix_UnregisterAllEffects(channel);
            Mix_RegisterEffect(channel, TakeChannel, nullptr, nullptr);
        }
        Mix_PlayChannel(channel, s->chunk, 0);
    }
    return 0;
}

int PlayMusicFile(const char* path, int playType) {
    if (Logging()) Log("PlayMusicFile(%s,%d)", path ? path : "", playType);
    if (!path) return -1;
    if (HL.enabled && !HL.noSound) LogMusic(path, playType);
    if (HL.enabled || !MixerUp) return MusicFileOpens(path) ? 0 : -1;
    StopMusic();
    Music = Mix_LoadMUS(path);
    if (!Music) return -1;
    return Mix_PlayMusic(Music, playType == 3 ? -1 : 0) == 0 ? 0 : -1;
}

int StopMusicPlayback() {
    if (Logging()) Log("StopMusicPlayback()");
    if (HL.enabled) {
        if (!HL.noSound) LogStopMusic();
        return 0;
    }
    StopMusic();
    return 0;
}

std::string headless::SoundPath(int handle) {
    Sound* s = FindSound(handle);
    return s ? s->path : std::string();
}
