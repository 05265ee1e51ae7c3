// Writing RGBA8 pixels as a PNG file (libpng), used for frame read-back and
// screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace device {

// Writes width x height RGBA8 pixels, rows top to bottom, `pixels` holding at
// least width x height x 4 bytes. False with a log line for an empty image,
// too few pixels, or a file that cannot be written.
bool writePng(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height);

} // namespace device
} // namespace kite
