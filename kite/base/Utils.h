// Small free helpers of the runtime core: the engine version text, the
// next-power-of-two used for texture sizes, and the engine's own text-to-number
// conversion. All are pure and may be called from any thread.
#pragma once

#include <cstdint>

namespace kite {

// The engine's version text, "kite 3.3". Static storage; never freed.
const char* engineVersion();

// The smallest power of two not below x, for x from 1 to 2^31; every x above
// 2^30 gives 2^31, and 0 or a negative x gives 0.
uint32_t ktNextPOT(int32_t x);

namespace utils {

// Reads a number like the C library's atof (leading blanks, sign, digits,
// exponent; 0.0 when nothing converts), with two limits that keep results
// repeatable across the engine's text formats: only the first 256 characters
// are looked at, and digits beyond the seventh after the first '.' are
// ignored (an exponent after them still applies: "1.23456789e-5" reads as
// 1.2345678e-5). A null pointer gives 0.0.
double atof(const char* str);

} // namespace utils
} // namespace kite
