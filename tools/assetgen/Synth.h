// Small sound-synthesis kit for the effects and the music: oscillators,
// noise from a fixed seed, envelopes and simple filters over float buffers.
#pragma once

#include <cmath>
#include <vector>

#include "Draw.h" // Random

namespace assetgen {

constexpr int kSampleRate = 44100;

using Buffer = std::vector<float>;

enum class Wave { Sine, Square, Saw, Triangle };

double oscillator(Wave wave, double phase); // phase in cycles

// A tone whose frequency glides from f0 to f1 (exponentially) over its
// length, with an attack and an exponential decay (per second).
Buffer tone(Wave wave, double seconds, double f0, double f1, double attack, double decay, double gain);
// White noise with the same envelope.
Buffer noise(double seconds, double attack, double decay, double gain, unsigned seed);

// One-pole low-pass with a cutoff that glides from c0 to c1 (Hz).
void lowPass(Buffer& b, double c0, double c1);
void highPass(Buffer& b, double cutoff);
// Resonant band-pass (a biquad) around a centre that glides from c0 to c1.
void bandPass(Buffer& b, double c0, double c1, double q);
// Soft clipping.
void saturate(Buffer& b, double drive);

// Adds `src` into `dst` starting at `at` seconds, growing dst when needed.
void mixInto(Buffer& dst, const Buffer& src, double at, double gain = 1.0);
// Scales so the loudest sample is `peak`, and fades the last few ms out.
void finish(Buffer& b, double peak);

inline double noteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

} // namespace assetgen
