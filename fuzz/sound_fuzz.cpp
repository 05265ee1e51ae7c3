// Sound files through both effect readers and the music player's front end:
// the bytes become a file, read by the PCM reader (raw 8- or 16-bit PCM as
// stored) and by the converting reader (any allowed format to 16-bit), then
// opened once more and decoded in part, moved back to the start and decoded
// again, as a looping music track does. Whatever either reader accepts must
// be a playable block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "audio/KSAudioFile.h"
#include "audio/KSAudioTypes.h"
#include "audio/KSSoundFileDecoder.h"

namespace {

void checkPlayable(const kite::KSDecodedSound& sound, bool sixteenBitOnly) {
    const bool mono = sound.format == kite::KS_FORMAT_MONO8 || sound.format == kite::KS_FORMAT_MONO16;
    const bool wide = sound.format == kite::KS_FORMAT_MONO16 || sound.format == kite::KS_FORMAT_STEREO16;
    FUZZ_CHECK(sound.format >= kite::KS_FORMAT_MONO8 && sound.format <= kite::KS_FORMAT_STEREO16);
    FUZZ_CHECK(!sixteenBitOnly || wide);
    FUZZ_CHECK(sound.frequency > 0);
    const size_t frameBytes = (mono ? 1u : 2u) * (wide ? 2u : 1u);
    FUZZ_CHECK(!sound.data.empty());
    FUZZ_CHECK(sound.data.size() % frameBytes == 0);
    FUZZ_CHECK(sound.data.size() <= kite::kKSMaxEffectBytes);
}

// A little of the stream, the start again, a little more: the music
// player's loop. At most a few thousand frames, to keep one run cheap.
void streamLikeMusic(const std::string& path) {
    kite::KSAudioFile file;
    std::string error;
    if (!file.open(path, error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    const int channels = file.info().channels;
    FUZZ_CHECK(channels > 0 && file.info().sampleRate > 0);
    if (channels > 2) {
        return;
    }
    std::vector<int16_t> chunk(1024u * static_cast<size_t>(channels));
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) {
            int got = file.readS16(chunk.data(), 1024, error);
            FUZZ_CHECK(got <= 1024);
            if (got <= 0) break;
        }
        if (!file.seekToFrame(0, error)) break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = kitefuzz::scratchFolder() + "input";
    kitefuzz::writeFile(path, data, size);

    kite::KSDecodedSound sound;
    if (kite::KSReadPcmSoundFile(path, sound)) {
        checkPlayable(sound, false);
    } else {
        FUZZ_CHECK(sound.data.empty());
    }
    if (kite::KSConvertSoundFile(path, sound)) {
        checkPlayable(sound, true);
    } else {
        FUZZ_CHECK(sound.data.empty());
    }
    streamLikeMusic(path);
    return 0;
}
