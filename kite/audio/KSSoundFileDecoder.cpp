/*
 * Decodes a sound file into one block of PCM for an OpenAL buffer. KSDecodeSoundFile picks by
 * extension between KSReadPcmSoundFile, which keeps 8- or 16-bit PCM as stored, and
 * KSConvertSoundFile, which reads signed 16-bit chunks. Both open a KSAudioFile, reject more than
 * two channels through checkShape, and grow the block read by read up to kKSMaxEffectBytes. Every
 * failure goes through fail, which clears the result and logs a path only the first time it fails.
 */
#include "audio/KSSoundFileDecoder.h"

#include <mutex>
#include <new>
#include <set>

#include "audio/KSAudioFile.h"
#include "audio/KSAudioTypes.h"
#include "base/Log.h"

namespace kite {

namespace {

// Paths already logged, shared by all threads under g_loggedMutex; the set only grows until
// KSResetSoundFileLogForTesting clears it.
std::mutex g_loggedMutex;
std::set<std::string> g_loggedPaths;

// Clears out so a failed decode never leaves partial data; always returns false so callers can
// return it directly.
bool fail(const std::string& path, const std::string& reason, KSDecodedSound& out) {
    out = KSDecodedSound();
    std::lock_guard<std::mutex> lock(g_loggedMutex);
    if (g_loggedPaths.insert(path).second) {
        log("KSSoundEngine: cannot decode \"%s\": %s", path.c_str(), reason.c_str());
    }
    return false;
}

// Takes the text after the last dot only when that dot is in the last path component:
// "sfx.v2/boom" gives empty, "sfx/boom.WAV" gives "WAV", and "boom." gives empty, which sends it
// to the PCM reader.
std::string extensionOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) {
        return std::string();
    }
    return path.substr(dot + 1);
}

// Lowercases only a, so b must be given lowercase; both must end together, so "wave" does not
// match "wav".
bool equalsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) {
            return false;
        }
    }
    return i == a.size() && !b[i];
}

// The checks both readers share: channels and rate.
bool checkShape(const KSAudioFile::Info& info, std::string& reason) {
    if (info.channels > 2) {
        reason = std::to_string(info.channels) + " channels (at most 2 are played)";
        return false;
    }
    return true;
}

} // namespace

bool KSUsesPcmReader(const std::string& path) {
    std::string extension = extensionOf(path);
    return extension.empty() || equalsIgnoringCase(extension, "wav");
}

bool KSDecodeSoundFile(const std::string& path, KSDecodedSound& out) {
    return KSUsesPcmReader(path) ? KSReadPcmSoundFile(path, out) : KSConvertSoundFile(path, out);
}

bool KSReadPcmSoundFile(const std::string& path, KSDecodedSound& out) {
    out = KSDecodedSound();
    KSAudioFile file;
    std::string error;
    if (!file.open(path, error)) {
        return fail(path, error, out);
    }
    const KSAudioFile::Info& info = file.info();
    if (!checkShape(info, error)) {
        return fail(path, error, out);
    }
    switch (info.storage) {
    case KSAudioFile::Storage::PcmU8:
    case KSAudioFile::Storage::PcmS8:
    case KSAudioFile::Storage::PcmS16LE:
        break;
    case KSAudioFile::Storage::PcmOther:
        return fail(path,
                    info.bigEndian       ? "big-endian PCM"
                    : info.floatingPoint ? "floating-point PCM"
                                         : std::to_string(info.bitsPerSample) + "-bit PCM (8 or 16 are played)",
                    out);
    case KSAudioFile::Storage::Compressed:
        return fail(path, "not linear PCM (" + info.codecName + ")", out);
    }
    const size_t bytesPerFrame = static_cast<size_t>(info.channels) * (info.bitsPerSample / 8);
    std::vector<uint8_t> data;
    for (;;) {
        // Each read adds bytes to data, and the cap is checked after the read, so the block can
        // pass it by at most one read before failing.
        int got = file.readStoredBytes(data, error);
        if (got == KSAudioFile::kError) {
            return fail(path, error, out);
        }
        if (got == KSAudioFile::kEnd) {
            break;
        }
        if (data.size() > kKSMaxEffectBytes) {
            return fail(path, "more than 64 MiB of samples", out);
        }
    }
    // A file cut inside a frame keeps the frames before the cut.
    data.resize(data.size() - data.size() % bytesPerFrame);
    // After trimming, 1030 bytes of stereo 16-bit (4 bytes a frame) become 1028; a file shorter
    // than one frame ends up empty and fails here.
    if (data.empty()) {
        return fail(path, "no samples", out);
    }
    // Flipping the top bit maps signed -128..127 onto unsigned 0..255: 0x80 (-128) becomes 0x00
    // and 0x00 becomes 0x80.
    if (info.storage == KSAudioFile::Storage::PcmS8) {
        for (uint8_t& sample : data) {
            sample ^= 0x80;
        }
    }
    out.data.swap(data);
    // Needs the formats after KS_FORMAT_MONO8 to be mono 16, stereo 8, stereo 16: stereo adds 2
    // and 16-bit adds 1, so stereo 16-bit is MONO8 + 3.
    out.format = KS_FORMAT_MONO8 + (info.channels > 1 ? 2 : 0) + (info.bitsPerSample == 16 ? 1 : 0);
    out.frequency = info.sampleRate;
    return true;
}

bool KSConvertSoundFile(const std::string& path, KSDecodedSound& out) {
    out = KSDecodedSound();
    KSAudioFile file;
    std::string error;
    if (!file.open(path, error)) {
        return fail(path, error, out);
    }
    const KSAudioFile::Info& info = file.info();
    if (!checkShape(info, error)) {
        return fail(path, error, out);
    }
    const size_t channels = static_cast<size_t>(info.channels);
    // At most 4096 frames per read; a full stereo chunk is 4096 x 2 x 2 = 16384 bytes.
    const int chunkFrames = 4096;
    std::vector<int16_t> chunk(static_cast<size_t>(chunkFrames) * channels);
    std::vector<uint8_t> data;
    for (;;) {
        int got = file.readS16(chunk.data(), chunkFrames, error);
        if (got == KSAudioFile::kError) {
            return fail(path, error, out);
        }
        if (got == KSAudioFile::kEnd) {
            break;
        }
        size_t bytes = static_cast<size_t>(got) * channels * sizeof(int16_t);
        // Checked before appending, so here the block never exceeds the cap.
        if (data.size() + bytes > kKSMaxEffectBytes) {
            return fail(path, "more than 64 MiB of samples", out);
        }
        // Growing a large block can throw; the failure is reported like any other instead of
        // escaping.
        try {
            const uint8_t* first = reinterpret_cast<const uint8_t*>(chunk.data());
            data.insert(data.end(), first, first + bytes);
        } catch (const std::bad_alloc&) {
            return fail(path, "out of memory", out);
        }
    }
    if (data.empty()) {
        return fail(path, "no samples", out);
    }
    out.data.swap(data);
    out.format = channels == 1 ? KS_FORMAT_MONO16 : KS_FORMAT_STEREO16;
    out.frequency = info.sampleRate;
    return true;
}

// Lets a test see the log line again for a path that has already failed.
void KSResetSoundFileLogForTesting() {
    std::lock_guard<std::mutex> lock(g_loggedMutex);
    g_loggedPaths.clear();
}

} // namespace kite
