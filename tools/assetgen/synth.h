// A small chip-style synthesizer: square, triangle and noise voices with
// pitch glides and envelopes, mixed into a float buffer. Sound effects and
// the tunes are both made with it.
#pragma once
#include <vector>

#include "assets.h"

enum class Wave { Square, Triangle, Noise, Sine };

struct Voice {
    Wave wave = Wave::Square;
    float f0 = 440, f1 = 0;     // start and end pitch (Hz); f1 0: no glide
    float vol = 0.5f;
    float duty = 0.5f;          // square only
    float attack = 0.002f;      // seconds
    float release = 0.02f;      // seconds, at the end of the note
    float decay = 0.0f;         // exponential decay rate per second
    float vibHz = 0, vibDepth = 0;  // vibrato: rate and depth (fraction of pitch)
};

struct Mix {
    std::vector<float> buf;
    bool wrap = false;  // notes running past the end continue at the start (loops)
    explicit Mix(float seconds, bool loop = false);
    // Adds one note starting at `start` seconds, lasting `dur` seconds.
    void Add(float start, float dur, const Voice& v);
    // Peak-normalises to `peak` × kHeadroom of full scale and converts to
    // 16-bit samples. `peak` is the sound's level beside the others.
    Samples Finish(float peak) const;
};

// Every sound and tune is made at half the level its Finish call names, so
// that the loudest tune (0.85) and the loudest effect (0.9), which the mixer
// adds, stay at 0.875 of full scale together, under the limiter's threshold;
// the balance between them is the names' own.
constexpr float kHeadroom = 0.5f;

// Equal-tempered pitch of a note name such as "C5", "F#4", "Bb3".
float NoteHz(const char* name);
