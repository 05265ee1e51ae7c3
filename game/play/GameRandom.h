// The play field's random numbers, all drawn from the C library's rand()
// (seeded once at launch, and by tests), in the three forms the gameplay
// uses: a uniform fraction, a uniform value in a range and a whole number in
// a closed range. Each call draws exactly one rand().
#pragma once

#include <cstdlib>

namespace game_random {

// rand() / 2^31, in [0, 1). Double precision: in single precision the
// largest draws would round up to 1.
inline double Fraction() { return static_cast<double>(std::rand()) / 2147483648.0; }

// a + (b - a) x rand() / 2^31: uniform in [a, b).
inline float Uniform(float a, float b) { return static_cast<float>(a + (static_cast<double>(b) - a) * Fraction()); }

// a + rand() mod (b - a + 1): a whole number from a to b, both included.
inline int Range(int a, int b) { return a + std::rand() % (b - a + 1); }

// A coin drawn as rand() mod 100 + 1 < 50 (49 chances in 100), the form in
// which the kinds choose a turning direction.
inline bool Below50() { return std::rand() % 100 + 1 < 50; }

} // namespace game_random
