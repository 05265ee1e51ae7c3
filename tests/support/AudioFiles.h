// Sound files for the audio tests, written with FFmpeg's libraries, and the
// reader of the WAV files OpenAL Soft's wave writer produces.
//
//   std::vector<int16_t> tone = kitetest::sineWave(44100, 1, 0.25, 441.0, 0.5);
//   std::string error;
//   ASSERT_TRUE(kitetest::writeAudioFile(dir / "a.caf", {"caf", "pcm_s16be", 44100, 1}, tone, &error)) << error;
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kitetest {

struct AudioFileKind {
    std::string muxer;  // FFmpeg muxer: "wav", "caf", "ipod" (M4A), "adts", "aiff"
    std::string codec;  // FFmpeg encoder: "pcm_u8", "pcm_s16le", "pcm_s16be", "pcm_f32le", "alac", "aac"
    int rate = 44100;
    int channels = 1;
};

// Encodes interleaved signed 16-bit samples (kind.channels per frame) into
// a file. False with a reason when FFmpeg refuses.
bool writeAudioFile(const std::string& path, const AudioFileKind& kind, const std::vector<int16_t>& samples,
                    std::string* error);

// A sine tone of `seconds`, the same on every channel (amplitude 0..1).
std::vector<int16_t> sineWave(int rate, int channels, double seconds, double hz, double amplitude,
                              double phase = 0.0);
// Reproducible noise (amplitude 0..1): a signal whose every stretch is unlike
// any other, so a repeat or a gap shows.
std::vector<int16_t> noise(int rate, int channels, double seconds, double amplitude, uint32_t seed);

// The samples of a WAV file of 32-bit float samples (what the wave writer
// makes), interleaved. The data runs to the end of the file whatever the
// header says (the writer fixes the sizes only on close).
struct FloatWave {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
    float at(size_t frame, int channel) const { return samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)]; }
};
bool readFloatWave(const std::string& path, FloatWave* out, std::string* error);

} // namespace kitetest
