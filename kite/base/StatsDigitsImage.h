// The statistics display's digit image, built into the program: the bytes of
// a 999 x 54 RGBA PNG whose cells of 12 x 32 pixels show the characters from
// '.' upward (white with a black outline). The bytes are made by
// tools/statsdigits and live in static storage for the life of the process;
// nothing owns or frees them.
#pragma once

#include <cstdint>

namespace kite {

const unsigned char* statsDigitsPng();
int64_t statsDigitsPngSize();

} // namespace kite
