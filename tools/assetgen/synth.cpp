/*
 * Mix owns the float buffer. Each Add call synthesizes one note from a Voice and adds it into the
 * buffer, so overlapping notes sum. Finish then peak-normalises the total into 16-bit samples.
 * Oscillator phase, noise state and envelope live in Add's locals, so notes share nothing but the
 * buffer. PolyBlep softens only the square wave's edges, and NoteHz converts note names to
 * frequencies.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

Mix::Mix(float seconds, bool loop) : buf(size_t(std::lround(seconds * kRate)), 0.0f), wrap(loop) {}

namespace {
// Band-limiting step correction for the square wave's edges.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}
}  // namespace

void Mix::Add(float start, float dur, const Voice& v) {
    long first = std::lround(start * kRate);
    long count = std::lround(dur * kRate);
    long size = long(buf.size());
    float phase = 0.0f;
    // Noise state restarts from the same seed for every note, so a noise note comes out the same
    // each time it is rendered.
    uint32_t lfsr = 0x7ACEu;
    float held = 0.0f;
    float noisePhase = 1.0f;
    for (long i = 0; i < count; ++i) {
        long at = first + i;
        if (at >= size) {
            if (!wrap) break;
            at %= size;
        }
        float t = float(i) / kRate;
        float f = v.f0;
        // Exponential glide f0·(f1/f0)^(t/dur): a glide from 440 to 880 Hz passes about 622 Hz
        // halfway through the note.
        if (v.f1 > 0) f = v.f0 * std::pow(v.f1 / v.f0, t / dur);
        if (v.vibDepth > 0) f *= 1.0f + v.vibDepth * std::sin(6.2831853f * v.vibHz * t);
        float dt = f / kRate;
        float s = 0.0f;
        switch (v.wave) {
            case Wave::Square:
                s = (phase < v.duty ? 1.0f : -1.0f);
                s += PolyBlep(phase, dt);
                // The falling edge sits at phase duty. Shifting the phase by 1 − duty moves it to
                // 0, so the same correction applies, subtracted because the step goes down.
                s -= PolyBlep(std::fmod(phase + 1.0f - v.duty, 1.0f), dt);
                break;
            case Wave::Triangle: s = 4.0f * std::fabs(phase - 0.5f) - 1.0f; break;
            case Wave::Sine: s = std::sin(6.2831853f * phase); break;
            case Wave::Noise:
                noisePhase += dt;
                if (noisePhase >= 1.0f) {
                    noisePhase -= std::floor(noisePhase);
                    lfsr ^= lfsr << 13, lfsr ^= lfsr >> 17, lfsr ^= lfsr << 5;
                    held = float(lfsr & 0xFFFFu) / 32767.5f - 1.0f;
                }
                s = held;
                break;
        }
        phase += dt;
        phase -= std::floor(phase);
        float env = 1.0f;
        if (t < v.attack) env *= t / v.attack;
        float left = dur - t;
        if (left < v.release) env *= std::max(left, 0.0f) / v.release;
        if (v.decay > 0) env *= std::exp(-v.decay * t);
        buf[size_t(at)] += s * v.vol * env;
    }
}

Samples Mix::Finish(float peak) const {
    // Starting above zero keeps the division finite; a silent buffer then stays all zeros.
    float top = 1e-6f;
    for (float s : buf) top = std::max(top, std::fabs(s));
    float gain = peak * kHeadroom / top;
    Samples out(buf.size());
    for (size_t i = 0; i < buf.size(); ++i)
        out[i] = int16_t(std::clamp(std::lround(buf[i] * gain * 32767.0f), -32767L, 32767L));
    return out;
}

float NoteHz(const char* name) {
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    int n = semis[name[0] - 'A'];
    int i = 1;
    if (name[i] == '#') ++n, ++i;
    else if (name[i] == 'b') --n, ++i;
    int octave = name[i] - '0';
    // MIDI numbering: "A4" gives 12·5 + 9 = 69, which is 440 Hz; "C5" gives 72, about 523 Hz.
    int midi = 12 * (octave + 1) + n;
    return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
}
