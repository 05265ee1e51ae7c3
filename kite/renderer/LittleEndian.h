// Little-endian reads of the unsigned fields of image file headers and
// compressed blocks. The caller has checked that the bytes are there.
#pragma once

#include <cstdint>

namespace kite {

inline uint16_t readLittleEndian16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t readLittleEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace kite
