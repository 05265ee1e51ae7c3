#include "base/Utils.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace kite {

const char* engineVersion() {
    return "kite 3.3";
}

uint32_t ktNextPOT(int32_t x) {
    if (x <= 0) return 0;
    // Spread the highest set bit of x - 1 into every lower bit, then step up.
    // Unsigned arithmetic, so x above 2^30 gives 2^31 without overflow.
    uint32_t v = static_cast<uint32_t>(x) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1u;
}

namespace utils {

double atof(const char* str) {
    if (!str) return 0.0;

    constexpr size_t kMaxChars = 256;
    constexpr size_t kMaxFractionDigits = 7;
    char buffer[kMaxChars + 1];
    size_t length = strnlen(str, kMaxChars);

    // Copy, dropping the fractional digits after the seventh so that the
    // rest of the text (an exponent) is still read.
    const char* point = static_cast<const char*>(std::memchr(str, '.', length));
    size_t out = 0;
    if (!point) {
        std::memcpy(buffer, str, length);
        out = length;
    } else {
        size_t pos = static_cast<size_t>(point - str) + 1;
        std::memcpy(buffer, str, pos);
        out = pos;
        size_t kept = 0;
        while (pos < length && std::isdigit(static_cast<unsigned char>(str[pos]))) {
            if (kept < kMaxFractionDigits) {
                buffer[out++] = str[pos];
                ++kept;
            }
            ++pos;
        }
        std::memcpy(buffer + out, str + pos, length - pos);
        out += length - pos;
    }
    buffer[out] = '\0';
    return std::strtod(buffer, nullptr);
}

} // namespace utils
} // namespace kite
