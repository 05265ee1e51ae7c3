// Effects decoded whole into PCM: files written here with FFmpeg (WAV 8- and
// 16-bit mono and stereo, CAF 16-bit in both byte orders and ALAC, M4A AAC)
// come back with their format, rate, frame count and samples: exact for PCM
// and ALAC, close for AAC with the encoder's priming removed. The extension
// picks the reader: ".wav" in any case and no extension take the PCM reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/KSAudioTypes.h"
#include "audio/KSSoundFileDecoder.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using kitetest::AudioFileKind;

namespace {

std::vector<int16_t> asS16(const kite::KSDecodedSound& sound) {
    std::vector<int16_t> samples(sound.data.size() / 2);
    std::memcpy(samples.data(), sound.data.data(), samples.size() * 2);
    return samples;
}

// What 8-bit PCM stores for a 16-bit sample: the high byte, made unsigned.
std::vector<uint8_t> asU8(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>((s >> 8) + 128));
    }
    return bytes;
}

class DecodeTest : public ::testing::Test {
protected:
    void TearDown() override { kitetest::resetAudioLayer(); }

    std::string write(const std::string& name, const AudioFileKind& kind, const std::vector<int16_t>& samples) {
        std::string error;
        EXPECT_TRUE(kitetest::writeAudioFile(dir / name, kind, samples, &error)) << name << ": " << error;
        return dir / name;
    }

    kitetest::TempDir dir;
};

struct ExactCase {
    const char* name;
    AudioFileKind kind;
    int format;
    bool eightBit;
};

TEST_F(DecodeTest, PcmAndLosslessFilesComeBackExactly) {
    const ExactCase cases[] = {
        {"mono8.wav", {"wav", "pcm_u8", 22050, 1}, kite::KS_FORMAT_MONO8, true},
        {"stereo8.wav", {"wav", "pcm_u8", 11025, 2}, kite::KS_FORMAT_STEREO8, true},
        {"mono16.wav", {"wav", "pcm_s16le", 44100, 1}, kite::KS_FORMAT_MONO16, false},
        {"stereo16.wav", {"wav", "pcm_s16le", 48000, 2}, kite::KS_FORMAT_STEREO16, false},
        {"upper.WAV", {"wav", "pcm_s16le", 44100, 1}, kite::KS_FORMAT_MONO16, false},
        {"noextension", {"wav", "pcm_u8", 8000, 1}, kite::KS_FORMAT_MONO8, true},
        // The converting reader always gives 16-bit samples.
        {"little.caf", {"caf", "pcm_s16le", 44100, 2}, kite::KS_FORMAT_STEREO16, false},
        {"big.caf", {"caf", "pcm_s16be", 32000, 1}, kite::KS_FORMAT_MONO16, false},
        {"lossless.caf", {"caf", "alac", 44100, 2}, kite::KS_FORMAT_STEREO16, false},
        {"eight.caf", {"caf", "pcm_s8", 22050, 1}, kite::KS_FORMAT_MONO16, false},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Noise with odd lengths: any reordering, gap or lost tail shows.
        std::vector<int16_t> samples = kitetest::noise(c.kind.rate, c.kind.channels, 0.3137, 0.8, 7);
        std::string path = write(c.name, c.kind, samples);
        kite::KSDecodedSound sound;
        ASSERT_TRUE(kite::KSDecodeSoundFile(path, sound));
        EXPECT_EQ(sound.format, c.format);
        EXPECT_EQ(sound.frequency, c.kind.rate);
        if (c.eightBit) {
            EXPECT_EQ(sound.data, asU8(samples));
        } else if (c.kind.codec == "pcm_s8") {
            // Stored as 8-bit: the converting reader widens the high byte.
            std::vector<int16_t> decoded = asS16(sound);
            ASSERT_EQ(decoded.size(), samples.size());
            for (size_t i = 0; i < samples.size(); ++i) {
                ASSERT_EQ(decoded[i], static_cast<int16_t>((samples[i] >> 8) * 256)) << i;
            }
        } else {
            EXPECT_EQ(asS16(sound), samples);
        }
    }
}

TEST_F(DecodeTest, SignedEightBitPcmBecomesWhatOpenALPlays) {
    // A WAV-named CAF of signed 8-bit samples goes to the PCM reader, which
    // hands OpenAL unsigned 8-bit samples of the same values.
    std::vector<int16_t> samples = kitetest::noise(8000, 1, 0.1, 0.9, 3);
    std::string path = write("signed.wav", {"caf", "pcm_s8", 8000, 1}, samples);
    kite::KSDecodedSound sound;
    ASSERT_TRUE(kite::KSReadPcmSoundFile(path, sound));
    EXPECT_EQ(sound.format, kite::KS_FORMAT_MONO8);
    EXPECT_EQ(sound.data, asU8(samples));
}

TEST_F(DecodeTest, AacComesBackCloseWithThePrimingRemoved) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        std::vector<int16_t> tone = kitetest::sineWave(44100, channels, 0.5, 441.0, 0.5);
        std::string path = write("tone" + std::to_string(channels) + ".m4a", {"ipod", "aac", 44100, channels}, tone);
        kite::KSDecodedSound sound;
        ASSERT_TRUE(kite::KSDecodeSoundFile(path, sound));
        EXPECT_EQ(sound.format, channels == 1 ? kite::KS_FORMAT_MONO16 : kite::KS_FORMAT_STEREO16);
        EXPECT_EQ(sound.frequency, 44100);
        std::vector<int16_t> decoded = asS16(sound);
        const size_t frames = tone.size() / channels;
        // The encoder's 1024 frames of priming are gone; at most the last
        // frame's padding may remain.
        ASSERT_GE(decoded.size() / channels, frames);
        EXPECT_LE(decoded.size() / channels, frames + 1024);
        // Aligned with the input from the first frame: the error is small
        // beside the tone (away from the edges, where the codec rings).
        double error = 0.0, signal = 0.0;
        for (size_t i = 2048 * channels; i < tone.size() - 2048 * channels; ++i) {
            double d = static_cast<double>(decoded[i]) - tone[i];
            error += d * d;
            signal += static_cast<double>(tone[i]) * tone[i];
        }
        EXPECT_LT(error / signal, 0.01);
    }
}

TEST_F(DecodeTest, TheExtensionChoosesTheReader) {
    EXPECT_TRUE(kite::KSUsesPcmReader("/a/b/effect.wav"));
    EXPECT_TRUE(kite::KSUsesPcmReader("/a/b/effect.WaV"));
    EXPECT_TRUE(kite::KSUsesPcmReader("/a/b.c/effect"));
    EXPECT_FALSE(kite::KSUsesPcmReader("/a/b/effect.caf"));
    EXPECT_FALSE(kite::KSUsesPcmReader("/a/b/effect.m4a"));
    EXPECT_FALSE(kite::KSUsesPcmReader("/a/b/effect.wave"));

    // A compressed file without an extension goes to the PCM reader, which
    // refuses it; named .caf the same file decodes.
    std::vector<int16_t> samples = kitetest::noise(44100, 1, 0.1, 0.5, 9);
    AudioFileKind alac{"caf", "alac", 44100, 1};
    std::string bare = write("compressed", alac, samples);
    std::string named = write("compressed.caf", alac, samples);
    kitetest::LogCapture log;
    kite::KSDecodedSound sound;
    EXPECT_FALSE(kite::KSDecodeSoundFile(bare, sound));
    EXPECT_TRUE(log.contains("not linear PCM"));
    EXPECT_TRUE(sound.data.empty());
    ASSERT_TRUE(kite::KSDecodeSoundFile(named, sound));
    EXPECT_EQ(asS16(sound), samples);
}

} // namespace
