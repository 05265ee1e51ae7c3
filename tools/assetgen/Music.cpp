// The music: eleven short loops, each eight bars of drums, bass, a pad and
// a lead melody in a dark scale. Tracks differ in tempo, key, scale, chord
// progression, lead sound and drum pattern; the melody is drawn from a
// fixed seed per track. The tail of the last bar wraps onto the start, so
// the loop joins without a click.
#include <array>
#include <string>

#include "AudioEncoder.h"
#include "Outputs.h"
#include "Synth.h"

namespace assetgen {

namespace {

struct Track {
    std::string name;
    double tempo;
    int root;                   // MIDI note of the key
    std::array<int, 7> scale;   // semitones of the scale degrees
    std::array<int, 4> chords;  // scale degree of each two-bar chord
    Wave lead;
    int drums;                  // pattern 0 to 2
    unsigned seed;
};

const std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::array<int, 7> kPhrygian = {0, 1, 3, 5, 7, 8, 10};
const std::array<int, 7> kHarmonic = {0, 2, 3, 5, 7, 8, 11};
const std::array<int, 7> kDorian = {0, 2, 3, 5, 7, 9, 10};

std::vector<Track> tracks() {
    return {
        {"music_menu", 84, 45, kHarmonic, {0, 5, 3, 4}, Wave::Triangle, 0, 1},
        {"music_game1", 128, 40, kMinor, {0, 5, 6, 4}, Wave::Square, 1, 2},
        {"music_game2", 140, 43, kPhrygian, {0, 1, 0, 6}, Wave::Saw, 2, 3},
        {"music_game3", 120, 38, kDorian, {0, 3, 6, 4}, Wave::Square, 1, 4},
        {"music_game4", 150, 42, kMinor, {0, 6, 5, 6}, Wave::Saw, 2, 5},
        {"music_game5", 112, 47, kHarmonic, {0, 3, 4, 4}, Wave::Triangle, 1, 6},
        {"music_game6", 136, 41, kPhrygian, {0, 5, 1, 0}, Wave::Square, 2, 7},
        {"music_game7", 124, 44, kDorian, {0, 4, 3, 6}, Wave::Saw, 1, 8},
        {"music_game8", 160, 39, kMinor, {0, 2, 5, 4}, Wave::Square, 2, 9},
        {"music_game9", 104, 46, kHarmonic, {0, 5, 3, 4}, Wave::Saw, 0, 10},
        {"music_game10", 144, 37, kPhrygian, {0, 1, 6, 0}, Wave::Triangle, 2, 11},
    };
}

int degree(const Track& t, int d) {
    const int octave = d >= 0 ? d / 7 : -((-d + 6) / 7);
    const int index = d - octave * 7;
    return t.root + 12 * octave + t.scale[static_cast<size_t>(index)];
}

Buffer kick() {
    Buffer b = tone(Wave::Sine, 0.3, 140, 42, 0.001, 12, 1.0);
    saturate(b, 1.5);
    return b;
}

Buffer snare(unsigned seed) {
    Buffer b = noise(0.2, 0.001, 22, 0.7, seed);
    highPass(b, 900);
    mixInto(b, tone(Wave::Triangle, 0.12, 190, 170, 0.001, 30, 0.5), 0);
    return b;
}

Buffer hat(unsigned seed) {
    Buffer b = noise(0.05, 0.001, 90, 0.35, seed);
    highPass(b, 6000);
    return b;
}

// Renders the track in stereo (interleaved), seamlessly looped.
std::vector<float> render(const Track& t) {
    const double beat = 60.0 / t.tempo;
    const int bars = 8;
    const double length = bars * 4 * beat;
    Buffer left, right;
    auto both = [&](const Buffer& b, double at, double gl, double gr) {
        mixInto(left, b, at, gl);
        mixInto(right, b, at, gr);
    };
    Random random(t.seed * 977u);
    const Buffer k = kick(), s = snare(t.seed), h = hat(t.seed + 1);
    for (int bar = 0; bar < bars; ++bar) {
        const int chord = t.chords[static_cast<size_t>(bar / 2)];
        const double barStart = bar * 4 * beat;
        // Drums.
        for (int step = 0; step < 8; ++step) {
            const double at = barStart + step * beat / 2;
            const bool kickHere = t.drums == 0 ? step == 0 || step == 5 : t.drums == 1 ? step % 4 == 0 || step == 3 : step % 2 == 0;
            if (kickHere) both(k, at, 0.9, 0.9);
            if (step == 2 || step == 6) both(s, at, 0.55, 0.6);
            if (t.drums > 0 || step % 2 == 0) both(h, at, 0.35, 0.25);
        }
        // Bass: the chord's root in eighths, the fifth on the off-beats of bar two.
        for (int step = 0; step < 8; ++step) {
            const int note = degree(t, chord) - 12 + ((bar % 2 && step % 2) ? 7 : 0);
            Buffer b = tone(Wave::Saw, beat / 2, noteFrequency(note), noteFrequency(note), 0.005, 5, 0.35);
            lowPass(b, 900, 300);
            both(b, barStart + step * beat / 2, 0.8, 0.8);
        }
        // Pad: the triad, held through the bar, slightly detuned per side.
        if (bar % 2 == 0) {
            for (int v = 0; v < 3; ++v) {
                const double f = noteFrequency(degree(t, chord + 2 * v) + 12);
                Buffer l = tone(Wave::Saw, 8 * beat, f * 0.997, f * 0.997, 0.6, 0.25, 0.12);
                Buffer r = tone(Wave::Saw, 8 * beat, f * 1.003, f * 1.003, 0.6, 0.25, 0.12);
                lowPass(l, 1400, 700);
                lowPass(r, 1400, 700);
                mixInto(left, l, barStart);
                mixInto(right, r, barStart);
            }
        }
        // Lead: a walk over the scale that leans on chord tones.
        int position = chord + 7;
        for (int step = 0; step < 8;) {
            const int span = random.unit() < 0.3 ? 2 : 1;
            if (random.unit() < 0.8) {
                const double f = noteFrequency(degree(t, position) + 12);
                Buffer n = tone(t.lead, span * beat / 2 * 0.9, f, f, 0.01, 4, 0.18);
                lowPass(n, 3500, 2000);
                both(n, barStart + step * beat / 2, 0.9, 0.6);
            }
            position += static_cast<int>(random.range(-2.5, 2.99));
            position = std::clamp(position, chord + 4, chord + 11);
            step += span;
        }
    }
    // Wrap the tail past the loop's end onto its start.
    const size_t loop = static_cast<size_t>(length * kSampleRate);
    for (Buffer* b : {&left, &right}) {
        b->resize(std::max(b->size(), loop), 0.0f);
        for (size_t i = loop; i < b->size(); ++i) (*b)[i - loop] += (*b)[i];
        b->resize(loop);
    }
    float loudest = 0;
    for (size_t i = 0; i < loop; ++i) loudest = std::max({loudest, std::fabs(left[i]), std::fabs(right[i])});
    const float gain = loudest > 0 ? 0.85f / loudest : 1.0f;
    std::vector<float> stereo(loop * 2);
    for (size_t i = 0; i < loop; ++i) {
        stereo[i * 2] = left[i] * gain;
        stereo[i * 2 + 1] = right[i] * gain;
    }
    return stereo;
}

} // namespace

void addMusic(std::vector<OutputFile>& outputs) {
    for (const Track& track : tracks()) {
        outputs.push_back({track.name + ".m4a", [track](const std::string& path) {
                               return writeM4a(path, render(track), 2, kSampleRate, 96000);
                           }});
    }
}

} // namespace assetgen
