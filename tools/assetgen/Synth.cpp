/*
 * Implements the synthesis kit on float buffers at kSampleRate. tone and noise create buffers
 * shaped by a shared attack-and-decay envelope; the filters, saturate and finish then rewrite a
 * buffer in place in one pass. mixInto layers buffers at second offsets, and finish is meant as
 * the last step, normalising and fading the end.
 */
#include "Synth.h"

#include <algorithm>

namespace assetgen {

double oscillator(Wave wave, double phase) {
    // Wrapping into 0..1 lets the phase grow without bound and also accepts negatives.
    const double p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine: return std::sin(2 * kPi * p);
    case Wave::Square: return p < 0.5 ? 0.8 : -0.8;
    case Wave::Saw: return 2 * p - 1;
    // Runs from -1 at phase 0 up to +1 at 0.5 and back.
    case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    }
    return 0;
}

namespace {

// Linear rise to 1 over `attack`, then exp(-decay·s) from the attack's end; e.g. attack 0.01,
// decay 20 gives about 0.37 at t 0.06.
double envelope(double t, double attack, double decay) {
    const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return a * std::exp(-decay * std::max(0.0, t - attack));
}

} // namespace

Buffer tone(Wave wave, double seconds, double f0, double f1, double attack, double decay, double gain) {
    const size_t n = static_cast<size_t>(seconds * kSampleRate);
    Buffer b(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The frequency multiplies evenly: halfway through, f is the geometric mean of f0 and f1.
        const double f = f0 * std::pow(f1 / f0, t / seconds);
        // Accumulating phase sample by sample keeps the wave continuous while the frequency
        // glides.
        phase += f / kSampleRate;
        b[i] = static_cast<float>(gain * envelope(t, attack, decay) * oscillator(wave, phase));
    }
    return b;
}

Buffer noise(double seconds, double attack, double decay, double gain, unsigned seed) {
    const size_t n = static_cast<size_t>(seconds * kSampleRate);
    Buffer b(n);
    // A fixed seed gives the same noise on every run.
    Random random(seed);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        b[i] = static_cast<float>(gain * envelope(t, attack, decay) * (random.unit() * 2 - 1));
    }
    return b;
}

void lowPass(Buffer& b, double c0, double c1) {
    double y = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        // t runs 0..1 over the whole buffer, so the cutoff glides over its length; a single sample
        // uses c0.
        const double t = b.size() > 1 ? static_cast<double>(i) / (b.size() - 1) : 0;
        const double cutoff = c0 * std::pow(c1 / c0, t);
        const double k = 1 - std::exp(-2 * kPi * cutoff / kSampleRate);
        y += k * (b[i] - y);
        b[i] = static_cast<float>(y);
    }
}

// Subtracts a one-pole low-pass of the signal from the signal itself.
void highPass(Buffer& b, double cutoff) {
    const double k = 1 - std::exp(-2 * kPi * cutoff / kSampleRate);
    double low = 0;
    for (float& s : b) {
        low += k * (s - low);
        s = static_cast<float>(s - low);
    }
}

void bandPass(Buffer& b, double c0, double c1, double q) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = b.size() > 1 ? static_cast<double>(i) / (b.size() - 1) : 0;
        const double f = c0 * std::pow(c1 / c0, t);
        const double w = 2 * kPi * f / kSampleRate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        const double x = b[i];
        // Band-pass coefficients recomputed each sample for the gliding centre: b0 = alpha, b2 =
        // -alpha, a1 = -2cos w, a2 = 1-alpha, all over a0.
        const double y = (alpha * x - alpha * x2 - (-2 * std::cos(w)) * y1 - (1 - alpha) * y2) / a0;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        b[i] = static_cast<float>(y);
    }
}

void saturate(Buffer& b, double drive) {
    // Dividing by tanh(drive) maps ±1 back to ±1.
    for (float& s : b) s = static_cast<float>(std::tanh(s * drive) / std::tanh(drive));
}

void mixInto(Buffer& dst, const Buffer& src, double at, double gain) {
    const size_t start = static_cast<size_t>(at * kSampleRate);
    // Grows with zeros.
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[start + i] += static_cast<float>(src[i] * gain);
}

void finish(Buffer& b, double peak) {
    float loudest = 0;
    for (float s : b) loudest = std::max(loudest, std::fabs(s));
    if (loudest > 0) {
        const float k = static_cast<float>(peak / loudest);
        for (float& s : b) s *= k;
    }
    // 44100/200 = 220 samples (5 ms); shorter buffers fade over their whole length, and the last
    // sample becomes 0.
    const size_t fade = std::min<size_t>(b.size(), kSampleRate / 200);
    for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / fade;
}

} // namespace assetgen
