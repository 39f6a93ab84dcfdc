// The fourteen sound effects and the WAV writer.
#include <cstdio>
#include <cstring>

#include "synth.h"

namespace {

// Each helper sets only the wave kind, f0, volume and (for squares) duty; every other Voice field
// keeps its default, so callers set f1, decay, release or vibrato on the returned copy.
Voice Sq(float f0, float vol, float duty = 0.5f) {
    Voice v;
    v.wave = Wave::Square, v.f0 = f0, v.vol = vol, v.duty = duty;
    return v;
}
Voice Tri(float f0, float vol) {
    Voice v;
    v.wave = Wave::Triangle, v.f0 = f0, v.vol = vol;
    return v;
}
// The noise helper stores its rate in f0, the same field tonal voices use for pitch, so f0 and f1
// hold rates rather than notes on a noise voice.
Voice Noise(float rate, float vol) {
    Voice v;
    v.wave = Wave::Noise, v.f0 = rate, v.vol = vol;
    return v;
}

// A bright two-step blip, used for the cookies in three registers.
Samples Blip(const char* a, const char* b, float duty, const char* sparkle) {
    // The Mix length here covers both steps: the second starts at 0.045 and lasts 0.15, ending at
    // 0.195, inside 0.2.
    Mix m(0.2f);
    Voice v = Sq(NoteHz(a), 0.5f, duty);
    v.release = 0.005f;
    m.Add(0.0f, 0.045f, v);
    // The second step reuses v, so it keeps the first step's duty and volume and changes only
    // pitch, decay and release; it starts exactly where the first step ends.
    v.f0 = NoteHz(b), v.decay = 18.0f, v.release = 0.03f;
    m.Add(0.045f, 0.15f, v);
    Voice t = Tri(NoteHz(sparkle), 0.3f);
    t.decay = 20.0f;
    // The triangle sparkle starts together with the second note and lasts as long.
    m.Add(0.045f, 0.15f, t);
    return m.Finish(0.55f);
}

Samples Bomb() {
    Mix m(1.3f);
    Voice n = Noise(9000.0f, 0.9f);
    n.f1 = 250.0f, n.decay = 2.6f, n.release = 0.2f;
    // All three layers start at 0 and each has an f1 below its f0: noise 9000 to 250, triangle 140
    // to 30, square 70 to 35.
    m.Add(0.0f, 1.3f, n);
    Voice k = Tri(140.0f, 1.0f);
    k.f1 = 30.0f, k.decay = 4.0f;
    m.Add(0.0f, 0.7f, k);
    Voice r = Sq(70.0f, 0.3f, 0.5f);
    r.f1 = 35.0f, r.decay = 3.0f;
    m.Add(0.0f, 0.9f, r);
    return m.Finish(0.9f);
}

Samples ChangeLucky() {
    Mix m(0.9f);
    const char* notes[] = {"C6", "E6", "G6", "C7", "E7", "G7"};
    // Six notes start 0.055 s apart, so the last starts at 0.275 s; each lasts 0.5 s, so they
    // overlap.
    for (int i = 0; i < 6; ++i) {
        Voice v = Sq(NoteHz(notes[i]), 0.45f, 0.25f);
        v.decay = 6.0f;
        m.Add(0.055f * float(i), 0.5f, v);
    }
    // Odd i gives C7 and even i gives G7, so the pings alternate. They start at 0.33 s in 0.06 s
    // steps, so the eighth (i = 7) starts at 0.75 s.
    for (int i = 0; i < 8; ++i) {
        Voice t = Tri(NoteHz(i % 2 ? "C7" : "G7"), 0.25f);
        t.decay = 10.0f;
        m.Add(0.33f + 0.06f * float(i), 0.2f, t);
    }
    return m.Finish(0.6f);
}

Samples Damage() {
    Mix m(0.4f);
    Voice v = Sq(520.0f, 0.6f, 0.5f);
    v.f1 = 90.0f, v.decay = 5.0f;
    m.Add(0.0f, 0.35f, v);
    Voice n = Noise(5000.0f, 0.6f);
    n.f1 = 1200.0f, n.decay = 16.0f;
    m.Add(0.0f, 0.2f, n);
    return m.Finish(0.8f);
}

Samples GetBomb() {
    Mix m(0.3f);
    Voice v = Sq(NoteHz("G4"), 0.5f, 0.5f);
    v.f1 = NoteHz("G5");
    m.Add(0.0f, 0.09f, v);
    // The second step starts at 0.09 s, where the first ends; each step has an f1 one octave above
    // its f0 (G4 to G5, D5 to D6).
    Voice w = Sq(NoteHz("D5"), 0.5f, 0.25f);
    w.f1 = NoteHz("D6"), w.decay = 10.0f;
    m.Add(0.09f, 0.2f, w);
    return m.Finish(0.6f);
}

Samples Heart() {
    Mix m(0.9f);
    const char* notes[] = {"C6", "E6", "G6", "C7"};
    for (int i = 0; i < 4; ++i) {
        Voice t = Tri(NoteHz(notes[i]), 0.5f);
        t.decay = 4.0f, t.release = 0.1f;
        // Each start grows by 0.07 and each duration shrinks by the same amount, so all four
        // triangles end together at 0.9 s. For example, i = 3 starts at 0.21 and lasts 0.69.
        m.Add(0.07f * float(i), 0.9f - 0.07f * float(i), t);
        // A quiet square one octave up (doubled frequency) with a narrow 0.125 duty rides on each
        // triangle for 0.4 s.
        Voice s = Sq(NoteHz(notes[i]) * 2.0f, 0.08f, 0.125f);
        s.decay = 8.0f;
        m.Add(0.07f * float(i), 0.4f, s);
    }
    return m.Finish(0.6f);
}

Samples Burnt() {
    Mix m(0.5f);
    Voice a = Sq(330.0f, 0.45f, 0.5f);
    // Two squares at 330 and 466 Hz start together, each with an f1 lower than its f0 and its own
    // vibrato rate (14 and 11).
    a.f1 = 180.0f, a.vibHz = 14.0f, a.vibDepth = 0.04f, a.release = 0.08f;
    m.Add(0.0f, 0.45f, a);
    Voice b = Sq(466.0f, 0.35f, 0.3f);
    b.f1 = 255.0f, b.vibHz = 11.0f, b.vibDepth = 0.05f, b.release = 0.08f;
    m.Add(0.0f, 0.45f, b);
    return m.Finish(0.6f);
}

Samples Pico(const char* a, const char* b) {
    // With no second note the mix is 0.07 s, enough for the single 0.06 s step; with b it is 0.16
    // = 0.06 + 0.1.
    Mix m(b ? 0.16f : 0.07f);
    Voice v = Sq(NoteHz(a), 0.5f, 0.25f);
    v.release = 0.01f;
    // Both branches of this conditional give 0.06.
    m.Add(0.0f, b ? 0.06f : 0.06f, v);
    if (b) {
        // As in Blip, v is reused, so the second note keeps the first note's duty and volume.
        v.f0 = NoteHz(b), v.decay = 12.0f, v.release = 0.03f;
        m.Add(0.06f, 0.1f, v);
    }
    return m.Finish(0.45f);
}

Samples Pico1() { return Pico("A6", nullptr); }
// Pico2 and Pico3 play the same two notes in opposite order.
Samples Pico2() { return Pico("E6", "A6"); }
Samples Pico3() { return Pico("A6", "E6"); }

Samples RankIn() {
    Mix m(1.8f);
    const char* lead[] = {"G5", "C6", "E6", "G6"};
    const float at[] = {0.0f, 0.12f, 0.24f, 0.36f};
    // Only the first three lead notes are played here; lead[3] is never read, and the held G6
    // comes from top. Each note lasts 0.11 s, leaving 0.01 s before the next start.
    for (int i = 0; i < 3; ++i) {
        Voice v = Sq(NoteHz(lead[i]), 0.45f, 0.25f);
        v.release = 0.02f;
        m.Add(at[i], 0.11f, v);
    }
    Voice top = Sq(NoteHz("G6"), 0.45f, 0.25f);
    top.vibHz = 6.0f, top.vibDepth = 0.01f, top.decay = 1.2f, top.release = 0.3f;
    // The top note, the triad and the bass all start at at[3] = 0.36 and last 1.4 s, so they end
    // at 1.76, inside the 1.8 mix.
    m.Add(at[3], 1.4f, top);
    const char* chord[] = {"C5", "E5", "G5"};
    for (const char* c : chord) {
        Voice h = Tri(NoteHz(c), 0.3f);
        h.decay = 1.0f, h.release = 0.3f;
        m.Add(at[3], 1.4f, h);
    }
    Voice bass = Tri(NoteHz("C3"), 0.5f);
    bass.decay = 1.5f, bass.release = 0.3f;
    m.Add(at[3], 1.4f, bass);
    return m.Finish(0.7f);
}

Samples Warning() {
    Mix m(1.6f);
    for (int i = 0; i < 6; ++i) {
        // Even i gives 880 Hz with f1 900; odd i gives 660 with f1 620. The triangles sit an
        // octave below (440/330). Each 0.24 s beep leaves 0.01 s before the next 0.25 s slot, and
        // the last one starts at 1.25 s.
        Voice v = Sq(i % 2 ? 660.0f : 880.0f, 0.45f, 0.5f);
        v.f1 = i % 2 ? 620.0f : 900.0f;
        v.attack = 0.01f, v.release = 0.03f;
        m.Add(0.25f * float(i), 0.24f, v);
        Voice t = Tri(i % 2 ? 330.0f : 440.0f, 0.3f);
        t.attack = 0.01f, t.release = 0.03f;
        m.Add(0.25f * float(i), 0.24f, t);
    }
    return m.Finish(0.7f);
}

Samples Cookie1() { return Blip("E6", "B6", 0.25f, "E7"); }
Samples Cookie2() { return Blip("G6", "D7", 0.125f, "G7"); }
Samples Cookie3() { return Blip("C7", "G7", 0.25f, "C8"); }

}  // namespace

// The list is built once, on the first call, as a function-local static, and every call returns a
// reference to that same vector. Each of its fourteen entries pairs an output file name with the
// function that renders it.
const std::vector<Effect>& Effects() {
    static const std::vector<Effect> list = {
        {"se_bomb.wav", Bomb},         {"se_change_lucky_cookie.wav", ChangeLucky},
        {"se_damage.wav", Damage},     {"se_get_bomb.wav", GetBomb},
        {"se_get_cookie1.wav", Cookie1}, {"se_get_cookie2.wav", Cookie2},
        {"se_get_cookie3.wav", Cookie3}, {"se_get_heart.wav", Heart},
        {"se_get_koge.wav", Burnt},    {"se_pico1.wav", Pico1},
        {"se_pico2.wav", Pico2},       {"se_pico3.wav", Pico3},
        {"se_rankin.wav", RankIn},     {"se_warning_e2.wav", Warning},
    };
    return list;
}

bool WriteWav(const std::string& path, const Samples& s) {
    // Each sample is written as two bytes. The product is cut to 32 bits because the WAV size
    // fields are 32-bit.
    uint32_t dataBytes = uint32_t(s.size() * 2);
    uint8_t h[44];
    // Both lambdas write little-endian values into the 44-byte header, whatever the host byte
    // order.
    auto put16 = [&](int at, uint32_t v) { h[at] = uint8_t(v), h[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i));
    };
    std::memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its own first 8 bytes: the remaining 36 header bytes
    // plus the data.
    put32(4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, 1);  // mono
    put32(24, kRate);
    // The byte rate is the sample rate times 2 bytes per frame (mono, 16-bit). The next two fields
    // are block align 2 and 16 bits per sample.
    put32(28, kRate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(40, dataBytes);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(h, 1, 44, f) == 44;
    // Casting through uint16_t keeps a negative sample's two's-complement bits. After the first
    // failed write, && skips the remaining fwrite calls, but the loop still runs to the end.
    for (int16_t v : s) {
        uint8_t b[2] = {uint8_t(uint16_t(v)), uint8_t(uint16_t(v) >> 8)};
        ok = ok && std::fwrite(b, 1, 2, f) == 2;
    }
    // The file is closed even after a write error, and a failing fclose also makes the result
    // false.
    return (std::fclose(f) == 0) && ok;
}
