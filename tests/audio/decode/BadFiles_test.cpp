// Sound files are outside input: empty, random, lying, cut and hostile files
// fail with one log line (per path), or keep the whole frames before a cut,
// and never read another file. Clean under the sanitizers.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/KSAudioTypes.h"
#include "audio/KSSoundFileDecoder.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/LogCapture.h"
#include "support/NotAFile.h"
#include "support/TempDir.h"

using kitetest::AudioFileKind;

namespace {

// Writes `value` into four bytes starting at `at`, low byte first, as RIFF headers store it:
// 0x12345678 becomes the bytes 78 56 34 12. `at + 4` must not pass the end of `bytes`.
void putU32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The offset of a chunk's four-letter id in a RIFF file.
size_t chunkAt(const std::string& bytes, const char* id) {
    // The search starts at 12 to pass the RIFF header (the "RIFF" tag, its size and "WAVE"), so
    // the first match from there is taken as the chunk.
    size_t at = bytes.find(id, 12);
    EXPECT_NE(at, std::string::npos) << id;
    return at;
}

class BadFilesTest : public ::testing::Test {
protected:
    void TearDown() override { kitetest::resetAudioLayer(); }

    // Writes the file through the shared writer, then returns its bytes so a test can damage them
    // and save them under another name.
    std::string write(const std::string& name, const AudioFileKind& kind, const std::vector<int16_t>& samples) {
        std::string error;
        EXPECT_TRUE(kitetest::writeAudioFile(dir / name, kind, samples, &error)) << name << ": " << error;
        return dir.read(name);
    }

    // Decodes and expects a failure that was logged.
    void expectFailure(const std::string& name, const std::string& reason) {
        SCOPED_TRACE(name);
        kitetest::LogCapture log;
        kite::KSDecodedSound sound;
        // Each call uses its own `sound`, so an empty `data` shows that a failing decode leaves
        // nothing behind.
        EXPECT_FALSE(kite::KSDecodeSoundFile(dir / name, sound));
        EXPECT_TRUE(sound.data.empty());
        // ASSERT rather than EXPECT, so the two checks below never index an empty list.
        ASSERT_EQ(log.lines().size(), 1u);
        // The one line must name the failing file.
        EXPECT_NE(log.lines()[0].find(name), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(reason), std::string::npos) << log.lines()[0];
    }

    kitetest::TempDir dir;
};

TEST_F(BadFilesTest, FilesThatAreNoSoundFail) {
    dir.write("empty.wav", "");
    dir.write("empty.caf", "");
    std::string random;
    uint32_t state = 12345;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1103515245u + 12345u;
        // A fixed-seed linear congruential generator gives the same 5000 bytes on every run; the
        // top byte of each state is the least regular, so that byte is kept.
        random.push_back(static_cast<char>(state >> 24));
    }
    dir.write("random.wav", random);
    dir.write("random.m4a", random);
    dir.write("random", "RIFF\x10\0\0\0WAVEfmt " + random);
    // Five distinct paths each expect their own line, since a path that has already failed is not
    // logged again.
    for (const char* name : {"empty.wav", "empty.caf", "random.wav", "random.m4a", "random"}) {
        expectFailure(name, "");
    }
    // A path that was never written must fail the same way, with one line.
    expectFailure("missing.wav", "");
}

// Both readers (PCM for .wav, the converter for the rest) refuse a FIFO
// (never waited on), a folder or a link to a device in a sound's place at
// once, with one line naming the file and what it is.
TEST_F(BadFilesTest, AFifoFolderOrDeviceInASoundsPlaceIsRefusedAtOnce) {
    for (const kitetest::NotAFile& kind : kitetest::notAFileKinds()) {
        for (const char* extension : {".wav", ".caf", ".m4a"}) {
            // A name of its own each time: a failing path is logged once.
            const std::string name = std::string(kind.name).substr(2, 4) + extension;
            SCOPED_TRACE(name + " as " + kind.name);
            const std::string path = dir / name;
            ASSERT_TRUE(kind.make(path));
            kitetest::LogCapture log;
            kite::KSDecodedSound sound;
            bool decoded = true;
            // `decoded` starts true, so if the call never runs inside `returnsWithoutWaiting`, the
            // EXPECT_FALSE below fails as well.
            EXPECT_TRUE(kitetest::returnsWithoutWaiting(path, [&] { decoded = kite::KSDecodeSoundFile(path, sound); }));
            EXPECT_FALSE(decoded);
            EXPECT_TRUE(sound.data.empty());
            ASSERT_EQ(log.lines().size(), 1u);
            // The line must hold the quoted path, a colon and the kind's own word, in that order.
            EXPECT_NE(log.lines()[0].find("\"" + path + "\": " + kind.kind), std::string::npos) << log.lines()[0];
        }
    }
}

TEST_F(BadFilesTest, FormatsThatCannotBePlayedFail) {
    std::vector<int16_t> three = kitetest::noise(22050, 3, 0.1, 0.5, 1);
    // The same three-channel samples in a WAV and a CAF test both readers' refusal.
    write("three.wav", {"wav", "pcm_s16le", 22050, 3}, three);
    write("three.caf", {"caf", "pcm_s16le", 22050, 3}, three);
    std::vector<int16_t> mono = kitetest::noise(22050, 1, 0.1, 0.5, 2);
    write("float.wav", {"wav", "pcm_f32le", 22050, 1}, mono);
    // Big-endian PCM in a file named .wav goes to the PCM reader.
    write("bigendian.wav", {"aiff", "pcm_s16be", 22050, 1}, mono);
    write("wide.wav", {"wav", "pcm_s24le", 22050, 1}, mono);

    // The second argument is text each log line must contain, so the refusal has to name its
    // reason.
    expectFailure("three.wav", "3 channels");
    expectFailure("three.caf", "3 channels");
    expectFailure("float.wav", "floating-point");
    expectFailure("bigendian.wav", "big-endian");
    expectFailure("wide.wav", "24-bit");

    // No rate: a WAV whose header says 0 Hz.
    std::string wav = write("rate.wav", {"wav", "pcm_s16le", 22050, 1}, mono);
    // In the fmt chunk, the 8-byte id and size are followed by the 2-byte format tag and 2-byte
    // channel count, so the sample rate sits 12 bytes after the chunk id.
    putU32(wav, chunkAt(wav, "fmt ") + 12, 0);
    dir.write("rate0.wav", wav);
    expectFailure("rate0.wav", "");
}

TEST_F(BadFilesTest, AHeaderClaimingFourGigabytesKeepsWhatIsThere) {
    std::vector<int16_t> samples = kitetest::noise(44100, 2, 0.2, 0.5, 4);
    std::string wav = write("full.wav", {"wav", "pcm_s16le", 44100, 2}, samples);
    // Offset 4 holds the RIFF size; both it and the data chunk's size (just after its id) now
    // claim close to 4 GiB, far more than the file holds.
    putU32(wav, 4, 0xFFFFFFF0u);
    putU32(wav, chunkAt(wav, "data") + 4, 0xFFFFFFE0u);
    dir.write("claims4g.wav", wav);
    kite::KSDecodedSound sound;
    // Decoding must succeed and give exactly the bytes that are present: two bytes per 16-bit
    // sample, equal to what was written.
    ASSERT_TRUE(kite::KSDecodeSoundFile(dir / "claims4g.wav", sound));
    ASSERT_EQ(sound.data.size(), samples.size() * 2);
    EXPECT_EQ(std::memcmp(sound.data.data(), samples.data(), sound.data.size()), 0);
}

TEST_F(BadFilesTest, ACutPcmFileKeepsItsWholeFrames) {
    std::vector<int16_t> samples = kitetest::noise(44100, 2, 0.1, 0.5, 5);
    std::string wav = write("full.wav", {"wav", "pcm_s16le", 44100, 2}, samples);
    // The samples begin after the data chunk's 4-byte id and 4-byte size.
    const size_t data = chunkAt(wav, "data") + 8;
    // Inside the header, and at several points of the samples (4 bytes a frame).
    dir.write("header.wav", wav.substr(0, 30));
    expectFailure("header.wav", "");
    // Cuts at the first sample byte, inside the first frame, mid-frame, on a frame edge, and one
    // byte short of the end, which leaves a partial last frame.
    for (size_t cut : {data, data + 1, data + 403, data + 4000, data + 12345, wav.size() - 1}) {
        SCOPED_TRACE(cut);
        dir.write("cut.wav", wav.substr(0, cut));
        // The same path is reused every round and a failing path is logged only once, so the layer
        // is reset before each round.
        kitetest::resetAudioLayer();
        kite::KSDecodedSound sound;
        // The bytes past the data start, rounded down to whole 4-byte stereo frames: a cut at data
        // + 403 gives 403 / 4 * 4 = 400, and data or data + 1 gives 0.
        size_t whole = (cut - data) / 4 * 4;
        // No whole frame is left, so the decode must fail with a line saying there are no samples.
        if (whole == 0) {
            expectFailure("cut.wav", "no samples");
            continue;
        }
        ASSERT_TRUE(kite::KSDecodeSoundFile(dir / "cut.wav", sound));
        ASSERT_EQ(sound.data.size(), whole);
        // The kept frames must be the first frames of the sound, unchanged.
        EXPECT_EQ(std::memcmp(sound.data.data(), samples.data(), whole), 0);
    }
}

TEST_F(BadFilesTest, ACutCompressedFileFailsOrKeepsTheStartOfItsSound) {
    std::vector<int16_t> samples = kitetest::noise(44100, 1, 0.5, 0.5, 6);
    std::string caf = write("full.caf", {"caf", "pcm_s16be", 44100, 1}, samples);
    std::string alac = write("full2.caf", {"caf", "alac", 44100, 1}, samples);
    std::string m4a = write("full.m4a", {"ipod", "aac", 44100, 1}, samples);
    struct Cut {
        std::string bytes;
        // Whether the decoded start must equal the input exactly: true for PCM and lossless ALAC,
        // false for lossy AAC.
        bool exact;
    };
    for (const Cut& file : {Cut{caf, true}, Cut{alac, true}, Cut{m4a, false}}) {
        for (double at : {0.01, 0.3, 0.6, 0.95}) {
            SCOPED_TRACE(std::to_string(file.bytes.size()) + " at " + std::to_string(at));
            // Each file is cut to a share of its size: a 1000-byte file at 0.3 keeps 300 bytes,
            // which is enough to reach the samples of some formats and not others.
            dir.write("cut.caf", file.bytes.substr(0, static_cast<size_t>(file.bytes.size() * at)));
            kitetest::resetAudioLayer();
            kitetest::LogCapture log;
            kite::KSDecodedSound sound;
            // Either outcome is allowed, but a failure must log exactly one line.
            if (!kite::KSDecodeSoundFile(dir / "cut.caf", sound)) {
                EXPECT_EQ(log.lines().size(), 1u);
                continue;
            }
            // Allows 2048 bytes beyond the whole sound, which is 1024 mono 16-bit frames.
            ASSERT_LE(sound.data.size(), samples.size() * 2 + 2048);
            if (file.exact) {
                EXPECT_EQ(std::memcmp(sound.data.data(), samples.data(), sound.data.size()), 0);
            }
        }
    }
}

TEST_F(BadFilesTest, AnM4aWithoutItsIndexFails) {
    std::vector<int16_t> samples = kitetest::noise(44100, 1, 0.3, 0.5, 8);
    std::string m4a = write("whole.m4a", {"ipod", "aac", 44100, 1}, samples);
    size_t index = m4a.find("moov");
    ASSERT_NE(index, std::string::npos);
    // The index comes after the media data, so cutting at it keeps every sample but loses the
    // index.
    ASSERT_GT(index, m4a.find("mdat")) << "the muxer wrote its index first";
    // `index - 4` also drops the box's 4-byte size field, which comes before the "moov" type.
    dir.write("noindex.m4a", m4a.substr(0, index - 4));
    expectFailure("noindex.m4a", "");
}

TEST_F(BadFilesTest, APlaylistNamingAnotherFileOpensNothing) {
    std::vector<int16_t> samples = kitetest::noise(44100, 1, 0.2, 0.5, 10);
    write("other.wav", {"wav", "pcm_s16le", 44100, 1}, samples);
    write("other.caf", {"caf", "pcm_s16le", 44100, 1}, samples);
    // An HLS playlist and two concat scripts, under sound-file names, point at real sound files by
    // absolute path and by relative name; decoding them must fail rather than open the named file.
    dir.write("list.caf", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + dir / "other.caf" +
                              "\n#EXT-X-ENDLIST\n");
    dir.write("concat.wav", "ffconcat version 1.0\nfile '" + dir / "other.wav" + "'\n");
    dir.write("concat.m4a", "ffconcat version 1.0\nfile 'other.caf'\n");
    expectFailure("list.caf", "");
    expectFailure("concat.wav", "");
    expectFailure("concat.m4a", "");
    // The files they name decode well.
    kite::KSDecodedSound sound;
    // The named files decode, so the failures above come from refusing the lists themselves, not
    // from bad targets.
    EXPECT_TRUE(kite::KSDecodeSoundFile(dir / "other.wav", sound));
    EXPECT_TRUE(kite::KSDecodeSoundFile(dir / "other.caf", sound));
}

TEST_F(BadFilesTest, MoreThan64MiBOfSamplesFail) {
    // A WAV header followed by 64 MiB and one frame of silence.
    std::string wav = write("small.wav", {"wav", "pcm_s16le", 44100, 1}, kitetest::noise(44100, 1, 0.01, 0.5, 1));
    const size_t data = chunkAt(wav, "data") + 8;
    std::string header = wav.substr(0, data);
    // 64 MiB plus 2 bytes: one mono 16-bit frame over the limit.
    const uint32_t bytes = 64u * 1024u * 1024u + 2u;
    // `data - 4` is the data chunk's size field.
    putU32(header, data - 4, bytes);
    // The same WAV bytes under a .caf name go to the converting reader, so both readers must
    // enforce the limit.
    for (const char* name : {"huge.wav", "huge.caf"}) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        std::vector<char> zeros(1 << 20, 0);
        // Writes 64 full 1 MiB blocks, then the 2 remaining bytes, which `min` trims the last
        // write to.
        for (uint32_t written = 0; written < bytes; written += static_cast<uint32_t>(zeros.size())) {
            out.write(zeros.data(), static_cast<std::streamsize>(std::min<uint32_t>(bytes - written, zeros.size())));
        }
    }
    expectFailure("huge.wav", "64 MiB");
    expectFailure("huge.caf", "64 MiB");
}

TEST_F(BadFilesTest, AHeaderClaimingAGigabyteDoesNotGetIt) {
    // 297 bytes the fuzzer made: a damaged WAV for which FFmpeg would set
    // a gigabyte aside (and clear it) before reading a sample.
    std::ifstream in(std::string(KITE_TEST_DATA_DIR) + "/../../fuzz/regressions/sound/wav-header-claims-a-gigabyte",
                     std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checks that the seed file was found and read whole before memory is measured.
    ASSERT_EQ(bytes.size(), 297u);
    struct rusage before, after;
    // `ru_maxrss` is the process's peak resident size in kilobytes on Linux, so the difference is
    // how far the peak rose during these two decodes.
    getrusage(RUSAGE_SELF, &before);
    for (const char* name : {"claims.wav", "claims.caf"}) {
        dir.write(name, bytes);
        kite::KSDecodedSound sound;
        // The result is ignored; only the memory used matters.
        kite::KSDecodeSoundFile(dir / name, sound);
    }
    getrusage(RUSAGE_SELF, &after);
    // 256 * 1024 kilobytes is 256 MiB, well below the gigabyte the header asks for.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes more at the peak";
}

TEST_F(BadFilesTest, AFailingFileIsLoggedOncePerPath) {
    dir.write("bad.wav", "not a sound");
    dir.write("bad2.wav", "not a sound");
    kitetest::LogCapture log;
    kite::KSDecodedSound sound;
    for (int i = 0; i < 3; ++i) {
        // Three failures on one path give one line.
        EXPECT_FALSE(kite::KSDecodeSoundFile(dir / "bad.wav", sound));
    }
    EXPECT_EQ(log.lines().size(), 1u);
    // A new path is logged again, so the once-per-path rule does not silence other files.
    EXPECT_FALSE(kite::KSDecodeSoundFile(dir / "bad2.wav", sound));
    EXPECT_EQ(log.lines().size(), 2u);
}

} // namespace
