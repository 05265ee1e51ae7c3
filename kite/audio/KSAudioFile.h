// kite::KSAudioFile: one sound file opened through FFmpeg, the front end of
// both sound-file readers and of the device's music player. It reads the
// stored sample bytes of raw PCM, or decodes any supported codec into
// interleaved signed 16-bit samples at the file's own rate and channel count.
//
// Sound files are outside input: only a local regular file opens, by this
// object (a FIFO, device or folder in its place is refused at once, never
// waited on), and FFmpeg reads it through the descriptor, only through the
// demuxers of the formats the game ships or may ship (WAV, CAF, MP4/M4A,
// ADTS AAC, MP3, AIFF), so no playlist or reference can make FFmpeg open
// another file or a URL. Memory grows with what is decoded, never by what a
// header claims.
//
// FFmpeg's libraries are not linked into the program: the first open()
// loads them (FfmpegLibraries.h), and fails with a reason when they cannot
// be loaded.
//
// Ownership: the object owns its FFmpeg contexts and the file's descriptor,
// and frees them on close() or destruction. One thread at a time; different
// objects are independent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace kite {

class KSAudioFile {
public:
    // How the stream's samples are stored, for the PCM reader.
    enum class Storage {
        PcmU8,     // 8-bit unsigned (WAV), what OpenAL takes
        PcmS8,     // 8-bit signed (CAF, AIFF)
        PcmS16LE,  // 16-bit little-endian
        PcmOther,  // PCM of another width, float or big-endian
        Compressed,
    };

    struct Info {
        Storage storage = Storage::Compressed;
        int channels = 0;
        int sampleRate = 0;
        // Bits per stored sample (0 when compressed); what the file says.
        int bitsPerSample = 0;
        bool bigEndian = false;
        bool floatingPoint = false;
        // The container's claim in seconds; 0 when unknown. Not trusted for
        // sizes, only for clamping a seek.
        double duration = 0.0;
        // FFmpeg's codec name, for log lines.
        std::string codecName;
    };

    // Result of a read: frames, or one of these.
    static constexpr int kEnd = 0;
    static constexpr int kError = -1;

    KSAudioFile();
    ~KSAudioFile();
    KSAudioFile(const KSAudioFile&) = delete;
    KSAudioFile& operator=(const KSAudioFile&) = delete;

    // Opens the file's best audio stream. False with a reason in `error`
    // (the caller logs it) when the file is missing, is no regular file
    // (what it is instead, as FileUtils::openRegularFile says: "a FIFO, not
    // a file"), is not of an allowed format, has no audio stream, has no
    // channels or rate, or its codec cannot be decoded.
    bool open(const std::string& path, std::string& error);
    void close();
    bool isOpen() const { return _format != nullptr; }
    const Info& info() const { return _info; }

    // Raw PCM: appends the stored bytes of the next packet to `out`.
    // Returns the bytes appended (> 0), kEnd, or kError with `error` set.
    int readStoredBytes(std::vector<uint8_t>& out, std::string& error);

    // Decodes up to `maxFrames` frames of interleaved signed 16-bit samples
    // (info().channels per frame) into `out`. Returns the frames written,
    // kEnd once everything was delivered, or kError (a read or decode
    // error) with `error` set.
    int readS16(int16_t* out, int maxFrames, std::string& error);

    // Moves the decoder so the next readS16 starts at this frame (0: the
    // start, after any encoder priming). False with `error` set on failure.
    bool seekToFrame(int64_t frame, std::string& error);

private:
    bool openDecoder(std::string& error);
    // Fills _pending with converted samples of the next frame(s). kEnd,
    // kError or the frames added.
    int decodeMore(std::string& error);
    int convertFrame(std::string& error);

    // The open file, and the reader FFmpeg reads it through.
    int _fd = -1;
    AVIOContext* _io = nullptr;
    AVFormatContext* _format = nullptr;
    AVCodecContext* _codec = nullptr;
    SwrContext* _resampler = nullptr;
    AVPacket* _packet = nullptr;
    AVFrame* _frame = nullptr;
    int _stream = -1;
    Info _info;
    // Converted samples not yet handed out, from _pendingStart on.
    std::vector<int16_t> _pending;
    size_t _pendingStart = 0;
    bool _flushed = false;  // the decoder was told the input ended
    bool _drained = false;  // ... and has nothing more
    // After a seek: frames before this position are dropped.
    int64_t _discardBefore = 0;
};

} // namespace kite
