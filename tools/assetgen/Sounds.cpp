// The sound effects, synthesized: taps and jingles from tones, gunshots and
// explosions from filtered noise, groans from a buzzing voice through
// formant filters. Every random detail comes from a fixed seed.
#include <cstdio>
#include <string>

#include "AudioEncoder.h"
#include "Outputs.h"
#include "Synth.h"

namespace assetgen {

namespace {

// Joins a high-passed noise burst with a sine ring that starts at `ring` and ends at `ring *
// 0.98`. Both begin at offset 0, so they sound as one click.
Buffer click(double seconds, double ring, unsigned seed) {
    Buffer b = noise(0.012, 0.0005, 300, 0.9, seed);
    highPass(b, 1500);
    mixInto(b, tone(Wave::Sine, seconds, ring, ring * 0.98, 0.001, 60, 0.35), 0);
    return b;
}

// Adds the noise blast and the low sine thump at 0 with gains 1.0 and 0.9, then saturates the sum.
// The noise uses seed 1, so every shot is identical.
Buffer shot() {
    Buffer blast = noise(0.55, 0.001, 9, 1.0, 1);
    lowPass(blast, 7000, 500);
    Buffer thump = tone(Wave::Sine, 0.4, 130, 42, 0.002, 9, 1.0);
    Buffer b;
    mixInto(b, blast, 0, 1.0);
    mixInto(b, thump, 0, 0.9);
    saturate(b, 2.5);
    return b;
}

Buffer explosion(double seconds, double low, unsigned seed) {
    Buffer rumble = noise(seconds, 0.004, 3.2 / seconds, 1.0, seed);
    lowPass(rumble, 2500, 150);
    lowPass(rumble, 1800, 200);
    Buffer b;
    mixInto(b, rumble, 0, 1.6);
    mixInto(b, tone(Wave::Sine, seconds * 0.7, low * 2.2, low, 0.003, 4.5 / seconds, 1.0), 0);
    // Crackle.
    Random random(seed + 7);
    // Places fourteen short noise bursts at offsets drawn from `Random(seed + 7)`, between 0.05 s
    // and 60% of the length. Each burst has its own seed, `seed + 20 + i`, so the crackle is the
    // same on every run.
    for (int i = 0; i < 14; ++i) {
        Buffer c = noise(0.02, 0.001, 150, 0.4, seed + 20 + static_cast<unsigned>(i));
        mixInto(b, c, random.range(0.05, seconds * 0.6));
    }
    saturate(b, 2.0);
    return b;
}

Buffer splat(double seconds, unsigned seed, double pop) {
    Buffer b = noise(seconds, 0.002, 10, 1.0, seed);
    lowPass(b, 3000, 300);
    bandPass(b, 600, 250, 1.2);
    mixInto(b, tone(Wave::Sine, 0.15, pop, pop * 0.3, 0.001, 25, 0.9), 0);
    saturate(b, 1.8);
    return b;
}

// A voice: a buzz at a gliding pitch with a tremble, through two formants.
Buffer voice(double seconds, double f0, double f1, double formant1, double formant2, double rasp, unsigned seed,
             double gurgle = 0) {
    // The buzz is built sample by sample here. Formants are applied afterwards to copies of it.
    const size_t n = static_cast<size_t>(seconds * kSampleRate);
    Buffer buzz(n);
    Random random(seed);
    // The tremble rate is drawn once per voice from its seed, so it stays steady for the whole
    // sound.
    const double vibrato = random.range(4.5, 7.0);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double u = t / seconds;
        // The pitch glides exponentially from `f0` toward `f1`. For example, with 160 and 110 the
        // pitch at half way is 160 × √(110/160) ≈ 132.7.
        const double f = f0 * std::pow(f1 / f0, u) * (1 + 0.05 * std::sin(2 * kPi * vibrato * t));
        // Accumulating phase, rather than computing it from `f * t`, keeps the wave continuous
        // while the pitch changes.
        phase += f / kSampleRate;
        // The swell peaks near u ≈ 0.43 and reaches zero at u = 1/1.15 ≈ 0.87. The `min` holds it
        // at sin(π) from there, so the last eighth is near silence.
        const double swell = std::sin(kPi * std::min(1.0, u * 1.15)) * (1 - 0.3 * u);
        double s = oscillator(Wave::Saw, phase) + rasp * (random.unit() * 2 - 1);
        // At 28 cycles per second the gain swings between 1 − gurgle and 1. With gurgle 0.6 that
        // is between 0.4 and 1.
        if (gurgle > 0) s *= 1 - gurgle * (0.5 + 0.5 * std::sin(2 * kPi * 28 * t));
        buzz[i] = static_cast<float>(s * swell);
    }
    // Each formant filter gets its own copy of the buzz, so the two band passes do not stack.
    Buffer a = buzz, b = buzz;
    bandPass(a, formant1, formant1 * 0.8, 5);
    bandPass(b, formant2, formant2 * 0.9, 6);
    Buffer out;
    mixInto(out, a, 0, 1.0);
    mixInto(out, b, 0, 0.6);
    lowPass(out, 3000, 2000);
    return out;
}

// Note `i` starts at `i * step`, so a step of 0 stacks the notes into a chord. Each note also gets
// a quieter sine an octave up, at gain 0.2 beside the note's 0.5.
Buffer notes(const std::vector<int>& midi, double step, Wave wave, double length) {
    Buffer b;
    for (size_t i = 0; i < midi.size(); ++i) {
        const double f = noteFrequency(midi[i]);
        mixInto(b, tone(wave, length, f, f, 0.004, 7, 0.5), i * step);
        mixInto(b, tone(Wave::Sine, length, f * 2, f * 2, 0.004, 9, 0.2), i * step);
    }
    return b;
}


// `name` becomes the file name with ".caf" added. `make` runs only when that output is written.
struct Effect {
    std::string name;
    std::function<Buffer()> make;
};

std::vector<Effect> effects() {
    std::vector<Effect> list = {
        {"ui_btn_tap", [] {
             Buffer b = tone(Wave::Sine, 0.07, 1400, 1200, 0.001, 60, 0.8);
             mixInto(b, tone(Wave::Sine, 0.05, 2800, 2600, 0.001, 80, 0.25), 0);
             return b;
         }},
        {"disabled", [] {
             Buffer b = tone(Wave::Square, 0.11, 190, 185, 0.003, 6, 0.6);
             // The lower square starts at 0.11 s, just as the 0.11 s first tone ends, giving a
             // falling two-step buzz.
             mixInto(b, tone(Wave::Square, 0.14, 140, 130, 0.003, 8, 0.6), 0.11);
             lowPass(b, 1500, 1200);
             return b;
         }},
        {"item_pickup", [] { return notes({81, 86, 91}, 0.06, Wave::Triangle, 0.16); }},
        {"achievement_unlocked", [] {
             Buffer b = notes({72, 76, 79, 84}, 0.09, Wave::Square, 0.3);
             Buffer chord = notes({72, 76, 79, 84}, 0.0, Wave::Triangle, 0.6);
             // The chord enters at 0.36 s, one step after the last arpeggio note starts at 3 ×
             // 0.09 = 0.27 s.
             mixInto(b, chord, 0.36, 0.8);
             lowPass(b, 6000, 4000);
             return b;
         }},
        {"clean_stage", [] {
             Buffer b = notes({67, 71, 74, 79, 83}, 0.08, Wave::Square, 0.25);
             // Five notes 0.08 s apart put the last start at 0.32 s. The closing chord comes in at
             // 0.42 s.
             mixInto(b, notes({79, 83, 86}, 0.0, Wave::Triangle, 0.7), 0.42, 0.9);
             lowPass(b, 6000, 3000);
             return b;
         }},
        {"multikill", [] {
             Buffer b = notes({45, 52, 57}, 0.0, Wave::Saw, 0.5);
             Buffer sweep = noise(0.5, 0.05, 3, 0.6, 3);
             bandPass(sweep, 400, 4000, 2);
             mixInto(b, sweep, 0.05);
             saturate(b, 2);
             return b;
         }},
        {"shotgun_shot", shot},
        {"shotgun_pump", [] {
             Buffer b;
             mixInto(b, click(0.08, 2300, 4), 0);
             Buffer slide = noise(0.07, 0.01, 20, 0.3, 5);
             bandPass(slide, 1200, 900, 2);
             mixInto(b, slide, 0.03);
             // The second click lands at 0.17 s, after the slide noise that starts at 0.03 s.
             mixInto(b, click(0.1, 1900, 6), 0.17);
             return b;
         }},
        {"shotgun_reload", [] {
             Buffer b = noise(0.06, 0.005, 30, 0.4, 7);
             bandPass(b, 2500, 1500, 2);
             mixInto(b, click(0.08, 2700, 8), 0.09);
             return b;
         }},
        {"shotgun_full", [] {
             Buffer b = click(0.1, 3100, 9);
             mixInto(b, tone(Wave::Sine, 0.12, 3100, 3100, 0.001, 30, 0.2), 0.04);
             return b;
         }},
        {"noammo", [] { return click(0.12, 1800, 10); }},
        {"player_grunt1", [] { return voice(0.32, 160, 110, 650, 1150, 0.15, 11); }},
        {"player_grunt2", [] { return voice(0.36, 135, 95, 560, 1000, 0.2, 12); }},
        {"explode_s1", [] { return splat(0.45, 13, 220); }},
        {"explode_s2", [] { return splat(0.5, 14, 170); }},
        {"explode_b1", [] { return explosion(1.1, 45, 15); }},
        {"explode_b2", [] { return explosion(1.25, 38, 16); }},
        {"explode_head", [] {
             Buffer b = tone(Wave::Sine, 0.12, 320, 70, 0.001, 25, 1.0);
             mixInto(b, splat(0.35, 17, 260), 0.02, 0.8);
             return b;
         }},
        {"grenade_pin", [] {
             Buffer b = click(0.05, 3500, 18);
             // Three fixed sine partials, all starting at 0.01 s, ring over the short click.
             for (double f : {2900.0, 4170.0, 5330.0}) mixInto(b, tone(Wave::Sine, 0.4, f, f, 0.001, 12, 0.25), 0.01);
             return b;
         }},
        {"grenade_throw", [] {
             Buffer b = noise(0.35, 0.12, 4, 0.9, 19);
             bandPass(b, 400, 1500, 1.5);
             return b;
         }},
        {"grenade_bounce", [] {
             Buffer b = tone(Wave::Sine, 0.2, 190, 90, 0.001, 18, 1.0);
             mixInto(b, click(0.06, 900, 20), 0, 0.6);
             return b;
         }},
        {"grenade_explode", [] { return explosion(1.4, 34, 21); }},
        {"respawn_count", [] { return tone(Wave::Sine, 0.18, 880, 880, 0.003, 12, 0.8); }},
    };
    // Ten groans: each its own pitch, vowel, length and rasp.
    const double vowels[5][2] = {{700, 1100}, {500, 900}, {400, 800}, {600, 1500}, {350, 700}};
    // Pitch rises by 6 per groan, and odd groans fall while even ones rise. For i = 3: f0 = 93, f1
    // = 74.4, length 1.04 s, vowel {600, 1500}, seed 33.
    for (int i = 0; i < 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "zombie%02d", i + 1);
        const double f0 = 75 + 6 * i, f1 = f0 * (i % 2 ? 0.8 : 1.15);
        const double length = 0.8 + 0.08 * i;
        const double formant1 = vowels[i % 5][0], formant2 = vowels[i % 5][1];
        const unsigned seed = 30u + static_cast<unsigned>(i);
        list.push_back({name, [=] { return voice(length, f0, f1, formant1, formant2, 0.35, seed); }});
    }
    // Death cries drop to 45% of their start pitch and use the gurgle. For i = 0: 125 falling to
    // 56.25, vowel {400, 800}, length 0.9 s, seed 50.
    for (int i = 0; i < 5; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "zombie_die%02d", i + 1);
        const double f0 = 125 - 8 * i;
        const double formant1 = vowels[(i + 2) % 5][0], formant2 = vowels[(i + 2) % 5][1];
        const unsigned seed = 50u + static_cast<unsigned>(i);
        list.push_back({name, [=] { return voice(0.9 + 0.08 * i, f0, f0 * 0.45, formant1, formant2, 0.4, seed, 0.6); }});
    }
    return list;
}

} // namespace

void addSounds(std::vector<OutputFile>& outputs) {
    for (const Effect& effect : effects()) {
        // `make` is copied because `effects()` returns a temporary list that is gone after the
        // loop. The output's lambda must own its generator.
        const std::function<Buffer()> make = effect.make;
        outputs.push_back({effect.name + ".caf", [make](const std::string& path) {
                               Buffer b = make();
                               // Every effect goes through `finish` with the same 0.89 before it
                               // is written at `kSampleRate`.
                               finish(b, 0.89);
                               return writeCaf(path, b, 1, kSampleRate);
                           }});
    }
}

} // namespace assetgen
