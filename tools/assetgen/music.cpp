// The four tunes: melodies written as note lists, accompaniment made from
// each bar's chord, drums from step patterns. The looped tunes wrap notes
// that ring past the end around to the start, so the loop joins cleanly.
#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "synth.h"

namespace {

// Builds the game's four tunes in a shared Mix by layering a parsed melody, a bass and an arpeggio
// from one chord name per bar, and a 16-step drum pattern repeated every bar, each placed on a
// grid of sixteenth-note steps set by Song. Tunes() pairs each output file name with the function
// that builds that tune, and WriteMp3 encodes the finished mono samples with LAME. Every looped
// tune's melody text adds up to exactly 16 sixteenths per bar for its bar count, so melody and
// chords stay aligned. GameOverTune is a short sting timed in seconds, with no Song.
struct Song {
    float bpm;
    int bars;
    // At 112 bpm a sixteenth is 60 / 112 / 4 ≈ 0.134 s, so the 16-bar menu tune lasts 0.134 × 256
    // ≈ 34.3 s.
    float Step() const { return 60.0f / bpm / 4.0f; }  // one sixteenth, seconds
    float Length() const { return Step() * 16.0f * float(bars); }
};

// "E5:2 G5:2 r:4 ..." : note (or r for rest) and its length in sixteenths.
void Melody(Mix& m, const Song& s, const std::string& notes, Voice v, float gate = 0.9f, int startStep = 0) {
    std::istringstream in(notes);
    std::string tok;
    int step = startStep;
    while (in >> tok) {
        size_t colon = tok.find(':');
        // A token with no colon lasts 2 sixteenths.
        int len = colon == std::string::npos ? 2 : std::stoi(tok.substr(colon + 1));
        std::string name = tok.substr(0, colon);
        // A rest adds no note but still advances the step, so later notes keep their place.
        if (name != "r") {
            v.f0 = NoteHz(name.c_str());
            // The gate shortens each note inside its slot, leaving a gap before the next note; the
            // onset stays on the step grid.
            m.Add(float(step) * s.Step(), float(len) * s.Step() * gate, v);
        }
        step += len;
    }
}

// Chord tones of a chord name such as "C", "Am", "G7", "Bb", "E".
std::vector<float> Chord(const std::string& name, int octave) {
    // The root is one letter, or two when followed by 'b' or '#', so "Bb" and "G#" stay whole
    // while "Em" splits into "E" and "m".
    std::string root = name.substr(0, (name.size() > 1 && (name[1] == 'b' || name[1] == '#')) ? 2 : 1);
    std::string rest = name.substr(root.size());
    float base = NoteHz((root + std::to_string(octave)).c_str());
    auto semi = [&](int n) { return base * std::pow(2.0f, float(n) / 12.0f); };
    bool minor = !rest.empty() && rest[0] == 'm';
    // Root, third and fifth; for "Am" at octave 4 that is A4, then 3 semitones up (C5) and 7 up
    // (E5). A major chord uses 4 semitones for the third.
    std::vector<float> out = {base, semi(minor ? 3 : 4), semi(7)};
    // Any '7' in the rest adds the note 10 semitones up, so "G7" returns four tones while every
    // other chord returns three.
    if (rest.find('7') != std::string::npos) out.push_back(semi(10));
    return out;
}

// Splits on whitespace; used to turn a chord string into one chord per bar.
std::vector<std::string> Split(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

// Drums from a 16-step pattern per bar: k kick, s snare, h hat, o open hat.
void Drums(Mix& m, const Song& s, const std::string& pattern, float vol) {
    for (int bar = 0; bar < s.bars; ++bar)
        for (int i = 0; i < 16 && i < int(pattern.size()); ++i) {
            float t = (float(bar) * 16.0f + float(i)) * s.Step();
            Voice v;
            switch (pattern[size_t(i)]) {
                case 'k':
                    v.wave = Wave::Triangle, v.f0 = 150.0f, v.f1 = 40.0f, v.vol = vol, v.decay = 14.0f;
                    m.Add(t, 0.16f, v);
                    break;
                case 's':
                    // The snare is two overlapping hits at the same time: a noise burst plus a
                    // short, quieter triangle body.
                    v.wave = Wave::Noise, v.f0 = 7000.0f, v.f1 = 3000.0f, v.vol = vol * 0.55f, v.decay = 22.0f;
                    m.Add(t, 0.14f, v);
                    v.wave = Wave::Triangle, v.f0 = 220.0f, v.f1 = 150.0f, v.vol = vol * 0.4f, v.decay = 30.0f;
                    m.Add(t, 0.08f, v);
                    break;
                case 'h':
                    v.wave = Wave::Noise, v.f0 = 16000.0f, v.vol = vol * 0.18f, v.decay = 60.0f;
                    m.Add(t, 0.04f, v);
                    break;
                case 'o':
                    v.wave = Wave::Noise, v.f0 = 16000.0f, v.vol = vol * 0.16f, v.decay = 14.0f;
                    m.Add(t, 0.12f, v);
                    break;
                // Any other character, such as '.', is a silent step.
                default: break;
            }
        }
}

// Bass: one note per `every` sixteenths, root with the octave or fifth.
void Bass(Mix& m, const Song& s, const std::vector<std::string>& chords, const std::string& shape, float vol) {
    for (int bar = 0; bar < s.bars; ++bar) {
        // Chords are taken per bar, wrapping if there are fewer chord names than bars; octave 2
        // keeps the bass low.
        std::vector<float> c = Chord(chords[size_t(bar) % chords.size()], 2);
        for (int i = 0; i < 16 && i < int(shape.size()); ++i) {
            char ch = shape[size_t(i)];
            if (ch == '.') continue;
            // 'o' plays the root an octave up and '5' the fifth; any other character plays the
            // root.
            float f = ch == 'o' ? c[0] * 2.0f : ch == '5' ? c[2] : c[0];
            int len = 1;
            while (i + len < 16 && len < int(shape.size()) - i && shape[size_t(i + len)] == '-') ++len;
            Voice v;
            v.wave = Wave::Triangle, v.f0 = f, v.vol = vol, v.release = 0.03f;
            m.Add((float(bar) * 16.0f + float(i)) * s.Step(), float(len) * s.Step() * 0.92f, v);
        }
    }
}

// Arpeggio: chord tones in sixteenths (or eighths), up and down.
void Arp(Mix& m, const Song& s, const std::vector<std::string>& chords, int octave, int every, Voice v) {
    for (int bar = 0; bar < s.bars; ++bar) {
        std::vector<float> c = Chord(chords[size_t(bar) % chords.size()], octave);
        // Six tones rising to the octave and falling back, cycled by note index.
        std::vector<float> seq = {c[0], c[1], c[2], c[0] * 2.0f, c[2], c[1]};
        for (int i = 0; i < 16; i += every) {
            // The index restarts each bar; with every = 2 a bar plays 8 notes (indices 0..7,
            // wrapping the six-tone sequence), with every = 1 it plays 16.
            v.f0 = seq[size_t(i / every) % seq.size()];
            m.Add((float(bar) * 16.0f + float(i)) * s.Step(), float(every) * s.Step() * 0.8f, v);
        }
    }
}

// A square-wave lead voice with a given pulse duty and volume, a fast attack, a short release and
// light vibrato, shared by three tunes.
Voice Lead(float duty, float vol) {
    Voice v;
    v.wave = Wave::Square, v.duty = duty, v.vol = vol;
    v.attack = 0.004f, v.release = 0.03f, v.decay = 1.2f;
    v.vibHz = 5.5f, v.vibDepth = 0.004f;
    return v;
}

Samples MenuTune() {
    Song s{112.0f, 16};
    Mix m(s.Length(), true);
    const std::string melody =
        "E5:2 G5:2 C6:4 B5:2 G5:2 E5:4 "
        "A5:4 C6:2 A5:2 E5:8 "
        "F5:2 A5:2 C6:4 D6:2 C6:2 A5:4 "
        "G5:6 F5:2 E5:2 D5:2 B4:4 "
        "E5:2 G5:2 C6:4 E6:4 D6:2 C6:2 "
        "C6:4 B5:2 A5:2 E5:4 G5:4 "
        "F5:4 A5:4 D6:4 C6:2 A5:2 "
        "B5:6 A5:2 G5:4 D5:4 "
        "A5:2 C6:2 F6:4 E6:2 D6:2 C6:4 "
        "B5:2 D6:2 G6:4 F6:2 E6:2 D6:4 "
        "E6:4 D6:2 B5:2 G5:4 B5:4 "
        "C6:6 B5:2 A5:8 "
        "A5:2 G5:2 F5:2 A5:2 C6:4 F6:4 "
        "E6:2 D6:2 B5:2 G5:2 D6:4 B5:4 "
        "C6:4 G5:2 E5:2 G5:2 C6:2 E6:4 "
        "C6:8 B5:4 G5:4";
    Melody(m, s, melody, Lead(0.25f, 0.32f));
    auto chords = Split("C Am F G C Am Dm G F G Em Am F G C G7");
    Voice arp;
    arp.wave = Wave::Square, arp.duty = 0.125f, arp.vol = 0.09f, arp.decay = 8.0f, arp.release = 0.01f;
    Arp(m, s, chords, 4, 2, arp);
    Bass(m, s, chords, "x---5---x---o---", 0.4f);
    Drums(m, s, "k.h.s.h.k.hks.h.", 0.5f);
    return m.Finish(0.85f);
}

Samples GameTune() {
    Song s{150.0f, 24};
    Mix m(s.Length(), true);
    // Each section is eight 16-sixteenth bars, and the trailing space in a and b keeps their
    // tokens apart when concatenated; a + b + a gives the 24 bars that match the 24 chords.
    const std::string a =
        "A5:2 r:2 A5:2 C6:2 E6:4 D6:2 C6:2 "
        "C6:4 A5:4 F5:4 A5:4 "
        "B5:2 r:2 B5:2 D6:2 G6:4 F6:2 D6:2 "
        "E6:8 B5:4 G5:4 "
        "A5:2 r:2 A5:2 C6:2 E6:4 A6:4 "
        "G6:2 F6:2 E6:2 D6:2 C6:4 A5:4 "
        "B5:4 D6:4 G6:4 F6:2 D6:2 "
        "E6:4 G#5:4 B5:4 E6:4 ";
    const std::string b =
        "F6:4 E6:2 D6:2 A5:8 "
        "C6:4 B5:2 A5:2 E5:8 "
        "F5:2 A5:2 C6:2 F6:2 E6:4 C6:4 "
        "B5:4 G#5:4 E5:8 "
        "D6:2 F6:2 A6:4 G6:2 F6:2 E6:4 "
        "E6:2 C6:2 A5:4 C6:2 E6:2 A6:4 "
        "A6:4 G6:4 F6:4 D6:4 "
        "E6:4 D6:2 C6:2 B5:4 G#5:4 ";
    Melody(m, s, a + b + a, Lead(0.5f, 0.26f), 0.85f);
    auto chords = Split("Am F G Em Am F G E Dm Am F E Dm Am F E Am F G Em Am F G E");
    Voice arp;
    arp.wave = Wave::Square, arp.duty = 0.125f, arp.vol = 0.08f, arp.decay = 10.0f, arp.release = 0.01f;
    Arp(m, s, chords, 4, 1, arp);
    Bass(m, s, chords, "x-xox-xox-xox-xo", 0.42f);
    Drums(m, s, "k.hhs.hhk.khs.ho", 0.6f);
    return m.Finish(0.85f);
}

Samples ResultTune() {
    Song s{96.0f, 12};
    Mix m(s.Length(), true);
    const std::string melody =
        "A5:4 C6:4 F6:6 E6:2 "
        "E6:4 D6:4 C6:8 "
        "D6:4 F6:4 A6:6 G6:2 "
        "F6:8 D6:8 "
        "C6:4 A5:4 F5:4 A5:4 "
        "G5:4 C6:4 E6:4 G6:4 "
        "F6:6 E6:2 D6:4 Bb5:4 "
        "C6:12 E5:4 "
        "F5:4 E5:2 F5:2 A5:8 "
        "G5:4 E5:4 C5:8 "
        "D5:4 F5:4 Bb5:4 A5:2 G5:2 "
        "G5:8 E5:4 C5:4";
    Voice lead;
    lead.wave = Wave::Triangle, lead.vol = 0.42f, lead.attack = 0.01f, lead.release = 0.08f, lead.decay = 0.6f;
    lead.vibHz = 5.0f, lead.vibDepth = 0.006f;
    Melody(m, s, melody, lead, 0.95f);
    Voice echo = Lead(0.25f, 0.08f);
    // Starting two steps later at a low volume and a short gate makes the echo sit behind and
    // under the triangle lead.
    Melody(m, s, melody, echo, 0.6f, 2);  // a soft echo an eighth behind
    auto chords = Split("F C Dm Bb F C Bb C F Am Bb C");
    Voice arp;
    arp.wave = Wave::Triangle, arp.vol = 0.16f, arp.decay = 4.0f, arp.release = 0.02f;
    Arp(m, s, chords, 4, 2, arp);
    Bass(m, s, chords, "x-------5-------", 0.38f);
    Drums(m, s, "k...h...k.h.h...", 0.35f);
    return m.Finish(0.8f);
}

Samples GameOverTune() {
    // The sting is timed in seconds rather than on a Song grid, and Mix gets no second argument
    // here, unlike the looped tunes.
    Mix m(3.4f);
    const char* notes[] = {"B4", "Bb4", "A4"};
    for (int i = 0; i < 3; ++i) {
        Voice v = Lead(0.5f, 0.4f);
        v.release = 0.05f;
        v.f0 = NoteHz(notes[i]);
        // Three short notes 0.38 s apart, each sounding for 0.34 s.
        m.Add(0.38f * float(i), 0.34f, v);
    }
    Voice last = Lead(0.5f, 0.4f);
    last.f0 = NoteHz("Ab4"), last.vibHz = 5.0f, last.vibDepth = 0.02f, last.decay = 0.6f, last.release = 0.8f;
    // The held final note starts at 1.14 s (3 × 0.38), right after the third short note, with
    // wider vibrato and a long release.
    m.Add(1.14f, 2.0f, last);
    // A bass falling a semitone per note under the lead, sharing its timing, with the last note
    // held like the lead's.
    const char* bass[] = {"E3", "Eb3", "D3", "Db3"};
    for (int i = 0; i < 4; ++i) {
        Voice t;
        t.wave = Wave::Triangle, t.f0 = NoteHz(bass[i]), t.vol = 0.4f, t.release = 0.05f;
        float dur = i < 3 ? 0.34f : 2.0f;
        if (i == 3) t.decay = 0.6f, t.release = 0.8f;
        m.Add(0.38f * float(i), dur, t);
    }
    return m.Finish(0.8f);
}

}  // namespace

const std::vector<Tune>& Tunes() {
    // A function-local static, built on the first call and returned by reference afterwards.
    static const std::vector<Tune> list = {
        {"bgm_menu.mp3", MenuTune},
        {"bgm_game.mp3", GameTune},
        {"bgm_gameover.mp3", GameOverTune},
        {"bgm_result.mp3", ResultTune},
    };
    return list;
}

bool WriteMp3(const std::string& path, const Samples& s) {
    lame_global_flags* gf = lame_init();
    if (!gf) return false;
    // Input and output rates are both kRate, so LAME does no resampling; the stream is mono at 96
    // kbps.
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, 96);
    lame_set_quality(gf, 7);
    // Asking for the tag makes LAME reserve the first frame for it, which is filled in after the
    // flush below.
    lame_set_bWriteVbrTag(gf, 1);  // the tag with delay and padding: exact length
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    std::vector<unsigned char> out;
    std::vector<unsigned char> chunk(1 << 16);
    const size_t block = 8192;
    std::vector<short> pcm(block);
    // Samples are copied into a short buffer in blocks of 8192.
    for (size_t at = 0; at < s.size(); at += block) {
        size_t n = std::min(block, s.size() - at);
        for (size_t i = 0; i < n; ++i) pcm[i] = s[at + i];
        // The same buffer is passed as left and right, as the mono call expects; 64 KiB output is
        // above LAME's worst case of 1.25 × 8192 + 7200 bytes for one block.
        int got = lame_encode_buffer(gf, pcm.data(), pcm.data(), int(n), chunk.data(), int(chunk.size()));
        if (got < 0) {
            lame_close(gf);
            return false;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + got);
    }
    int got = lame_encode_flush(gf, chunk.data(), int(chunk.size()));
    if (got > 0) out.insert(out.end(), chunk.begin(), chunk.begin() + got);
    // The first frame was left blank for the tag; fill it in now.
    size_t tagSize = lame_get_lametag_frame(gf, chunk.data(), chunk.size());
    // The tag frame only overwrites the start when it fits inside what was encoded.
    if (tagSize > 0 && tagSize <= out.size()) std::copy(chunk.begin(), chunk.begin() + long(tagSize), out.begin());
    lame_close(gf);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Reports success only when every byte was written and the close also succeeded.
    return (std::fclose(f) == 0) && ok;
}
