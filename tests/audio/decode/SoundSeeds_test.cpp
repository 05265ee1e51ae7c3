// The seeds of the sound fuzz target (fuzz/corpus/sound/): each a small
// file of one allowed format, or a damaged one, reaching a different path
// of the readers. Run with KITE_WRITE_SOUND_SEEDS=1 this test writes them
// again with FFmpeg (commit the files); every run checks that each seed
// still meets the readers as it was made to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/KSSoundFileDecoder.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"

namespace {

const std::string kSeeds = std::string(KITE_TEST_DATA_DIR) + "/../../fuzz/corpus/sound/";

struct Seed {
    const char* name;
    kitetest::AudioFileKind kind;
    double seconds;
    size_t cutTo;     // 0: whole
    bool pcmReads;    // the PCM reader accepts it
    bool converts;    // the converting reader accepts it
};

const Seed kSeedFiles[] = {
    {"wav-u8-mono", {"wav", "pcm_u8", 8000, 1}, 0.02, 0, true, true},
    {"wav-s16-stereo", {"wav", "pcm_s16le", 11025, 2}, 0.02, 0, true, true},
    {"wav-float", {"wav", "pcm_f32le", 8000, 1}, 0.02, 0, false, true},
    {"wav-three-channels", {"wav", "pcm_s16le", 8000, 3}, 0.01, 0, false, false},
    // The PCM reader keeps the whole frames; the converting reader fails on
    // the decoder's error.
    {"wav-cut-in-a-frame", {"wav", "pcm_s16le", 8000, 2}, 0.02, 301, true, false},
    {"caf-s16-big-endian", {"caf", "pcm_s16be", 8000, 1}, 0.02, 0, false, true},
    {"caf-s8", {"caf", "pcm_s8", 8000, 1}, 0.02, 0, true, true},
    {"caf-alac", {"caf", "alac", 8000, 2}, 0.05, 0, false, true},
    {"m4a-aac", {"ipod", "aac", 8000, 1}, 0.1, 0, false, true},
    {"adts-aac", {"adts", "aac", 8000, 2}, 0.1, 0, false, true},
    {"aiff-s16", {"aiff", "pcm_s16be", 8000, 1}, 0.02, 0, false, true},
    {"mp3", {"mp3", "libmp3lame", 8000, 1}, 0.1, 0, false, true},
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SoundSeedsTest, EachSeedMeetsTheReadersAsMade) {
    const char* rewrite = std::getenv("KITE_WRITE_SOUND_SEEDS");
    for (const Seed& seed : kSeedFiles) {
        SCOPED_TRACE(seed.name);
        const std::string path = kSeeds + seed.name;
        if (rewrite && std::string(rewrite) == "1") {
            std::string error;
            std::vector<int16_t> samples =
                kitetest::sineWave(seed.kind.rate, seed.kind.channels, seed.seconds, 440.0, 0.5);
            ASSERT_TRUE(kitetest::writeAudioFile(path, seed.kind, samples, &error)) << error;
            if (seed.cutTo) {
                std::string bytes = readAll(path);
                std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, seed.cutTo);
            }
        }
        std::string bytes = readAll(path);
        ASSERT_FALSE(bytes.empty()) << path;
        EXPECT_LE(bytes.size(), 8192u); // small, so the fuzzer keeps up
        kite::KSDecodedSound sound;
        EXPECT_EQ(kite::KSReadPcmSoundFile(path, sound), seed.pcmReads);
        EXPECT_EQ(kite::KSConvertSoundFile(path, sound), seed.converts);
    }
    kitetest::resetAudioLayer();
}

} // namespace
