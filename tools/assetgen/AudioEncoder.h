// Encodes synthesized sound with FFmpeg's libraries: effects as CAF with
// 16-bit PCM, music as M4A with AAC, the forms the phone loaded. Both are
// written bit-exact (no encoder names or dates), so the same samples always
// give the same file.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// Samples are interleaved floats in [-1, 1].
bool writeCaf(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate);
bool writeM4a(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate, int bitRate);

} // namespace assetgen
