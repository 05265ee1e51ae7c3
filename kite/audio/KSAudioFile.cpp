/*
 * Decodes one sound file through FFmpeg: open() opens the regular file itself, gives FFmpeg a
 * reader over that descriptor limited to the allowed demuxers, picks the best audio stream and
 * opens its decoder, closing everything again on any failure. readS16 pulls packets through
 * decodeMore and convertFrame, which append interleaved signed 16-bit samples to _pending, and
 * hands them out from _pendingStart. readStoredBytes instead returns the stream's raw packets and
 * moves the same read position. seekToFrame repositions the demuxer, empties the decoder and
 * _pending, and sets _discardBefore so convertFrame drops the samples before the wanted frame.
 * open() loads the libraries; every other helper reads the loaded table through ff().
 */
#include "audio/KSAudioFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#include "audio/FfmpegLibraries.h"
#include "base/FileUtils.h"
#include "base/Macros.h"

namespace kite {

namespace {

// FFmpeg's entry points. Only called once open() has loaded the libraries:
// every caller below works on something an opened file made.
const FfmpegCalls& ff() {
    const FfmpegCalls* calls = ffmpegCallsIfLoaded();
    KT_ASSERT(calls, "FFmpeg is called before a sound file was opened");
    return *calls;
}

// Demuxers a sound file may use; FFmpeg matches any of a demuxer's names.
const char* const kAllowedDemuxers = "wav,caf,mov,mp4,m4a,aac,mp3,aiff";

// Turns a negative FFmpeg error code into its text; the buffer is FFmpeg's largest error text, and
// the result is copied up to its first zero.
std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    ff().av_strerror(code, text, sizeof(text));
    return text;
}

// No single block FFmpeg allocates for a sound file is anywhere near this:
// a larger one comes from a header's claim (a damaged WAV can ask for a
// gigabyte in its first bytes), and is refused.
constexpr size_t kLargestLibraryBlock = 64u * 1024u * 1024u;

// Once per process. Failures are reported through the engine's own log
// line; FFmpeg's chatter about the same bad file would only repeat it (a
// level someone chose stays).
void configureLibrary() {
    // The settings apply to the whole process, so any other FFmpeg user in it is also capped.
    static std::once_flag once;
    std::call_once(once, [] {
        // The level is only lowered while it is still FFmpeg's default, AV_LOG_INFO.
        if (ff().av_log_get_level() == AV_LOG_INFO) {
            ff().av_log_set_level(AV_LOG_QUIET);
        }
        ff().av_max_alloc(kLargestLibraryBlock);
    });
}

// Sorts a codec id into the storage kinds and fills its bit depth and byte order. Ids from
// AV_CODEC_ID_FIRST_AUDIO up to ADPCM_IMA_QT form FFmpeg's PCM range. For example, PCM_S24BE gives
// 24 bits, big-endian, PcmOther; PCM_S24LE, found by its "pcm_" name below, gives 24 bits,
// little-endian integer, PcmOther; MP3 gives Compressed with 0 bits.
KSAudioFile::Storage storageOf(AVCodecID id, int& bits, bool& bigEndian, bool& floatingPoint) {
    const AVCodecDescriptor* descriptor = ff().avcodec_descriptor_get(id);
    bool pcm = id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
    bits = pcm ? ff().av_get_bits_per_sample(id) : 0;
    bigEndian = false;
    floatingPoint = false;
    switch (id) {
    case AV_CODEC_ID_PCM_U8:
        return KSAudioFile::Storage::PcmU8;
    case AV_CODEC_ID_PCM_S8:
        return KSAudioFile::Storage::PcmS8;
    case AV_CODEC_ID_PCM_S16LE:
        return KSAudioFile::Storage::PcmS16LE;
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_U16BE:
    case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_S32BE:
    case AV_CODEC_ID_PCM_U24BE:
    case AV_CODEC_ID_PCM_U32BE:
    case AV_CODEC_ID_PCM_S64BE:
        bigEndian = true;
        return KSAudioFile::Storage::PcmOther;
    case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_F64BE:
    case AV_CODEC_ID_PCM_F16LE:
    case AV_CODEC_ID_PCM_F24LE:
        bigEndian = id == AV_CODEC_ID_PCM_F32BE || id == AV_CODEC_ID_PCM_F64BE;
        floatingPoint = true;
        return KSAudioFile::Storage::PcmOther;
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F64LE:
        floatingPoint = true;
        return KSAudioFile::Storage::PcmOther;
    default:
        break;
    }
    if (pcm && descriptor && std::strncmp(descriptor->name, "pcm_", 4) == 0) {
        return KSAudioFile::Storage::PcmOther;
    }
    // Compressed storage reports no bit depth, even for an id inside the PCM range whose name does
    // not start with "pcm_".
    bits = 0;
    return KSAudioFile::Storage::Compressed;
}

// Uninit first releases anything a previous layout held before the default overwrites it; a new
// layout must be zeroed before it comes here.
void defaultLayout(AVChannelLayout& layout, int channels) {
    ff().av_channel_layout_uninit(&layout);
    ff().av_channel_layout_default(&layout, channels);
}

// FFmpeg reads the file through these, on the descriptor open() opened
// (`opaque` points to it), in blocks of the size its own file reader uses.
constexpr int kReadBlock = 32768;

// A read interrupted by a signal is retried; zero bytes becomes AVERROR_EOF and a failure its
// errno as a negative AVERROR, the codes FFmpeg expects from a read callback.
int readFile(void* opaque, uint8_t* buffer, int size) {
    const int fd = *static_cast<const int*>(opaque);
    ssize_t got;
    do {
        got = ::read(fd, buffer, static_cast<size_t>(size));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return AVERROR(errno);
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

// AVSEEK_SIZE asks for the file's size without moving, answered by fstat; the AVSEEK_FORCE bit is
// masked off so lseek gets a plain SEEK_SET, SEEK_CUR or SEEK_END.
int64_t seekFile(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<const int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info;
        return ::fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

} // namespace

KSAudioFile::KSAudioFile() = default;

KSAudioFile::~KSAudioFile() {
    close();
}

// Each FFmpeg free call takes the pointer's address and nulls it, so close() can run again and on
// a half-opened object.
void KSAudioFile::close() {
    // Nothing FFmpeg makes can exist before its libraries were loaded.
    if (ffmpegCallsIfLoaded() != nullptr) {
        ff().swr_free(&_resampler);
        ff().avcodec_free_context(&_codec);
        ff().av_packet_free(&_packet);
        ff().av_frame_free(&_frame);
        if (_format) {
            ff().avformat_close_input(&_format);
        }
        // The reader is this object's: closing the input leaves it.
        if (_io) {
            // The buffer is freed through _io rather than as the first block, since FFmpeg may
            // have replaced it while reading.
            ff().av_free(_io->buffer);
            ff().avio_context_free(&_io);
        }
    }
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
    _stream = -1;
    _info = Info();
    _pending.clear();
    _pending.shrink_to_fit();
    _pendingStart = 0;
    _flushed = false;
    _drained = false;
    // Zero, not -1: after an open, convertFrame drops samples timed before zero, the priming the
    // container marks.
    _discardBefore = 0;
}

// Closes any earlier file first. Every failure below leaves the object closed and the reason in
// `error`.
bool KSAudioFile::open(const std::string& path, std::string& error) {
    close();
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    // Loads the libraries on first use; this waits for a background load already under way.
    if (ffmpegCalls() == nullptr) {
        error = "the sound decoding libraries cannot be loaded";
        return false;
    }
    configureLibrary();
    // Opened here rather than by FFmpeg, which would wait on a FIFO for
    // ever; only a regular file is read.
    int64_t size = 0;
    std::string notAFile;
    // notAFile carries the reason when the path is not a regular file; otherwise errno tells why
    // the open failed.
    _fd = FileUtils::openRegularFile(path, size, notAFile);
    if (_fd < 0) {
        error = notAFile.empty() ? std::strerror(errno) : notAFile;
        return false;
    }
    // Once the reader exists it owns the block; if the reader cannot be made the block is freed
    // here, and if only the format context fails, close() frees reader and block together.
    auto* block = static_cast<unsigned char*>(ff().av_malloc(kReadBlock));
    _io = block ? ff().avio_alloc_context(block, kReadBlock, 0, &_fd, readFile, nullptr, seekFile) : nullptr;
    _format = _io ? ff().avformat_alloc_context() : nullptr;
    if (!_format) {
        if (!_io) ff().av_free(block);
        close();
        error = "out of memory";
        return false;
    }
    // With pb set, FFmpeg reads through readFile and seekFile instead of opening the URL.
    _format->pb = _io;
    AVDictionary* options = nullptr;
    ff().av_dict_set(&options, "protocol_whitelist", "file", 0);
    ff().av_dict_set(&options, "format_whitelist", kAllowedDemuxers, 0);
    // The explicit protocol keeps a name with a colon from naming another one.
    std::string url = "file:" + path;
    int rc = ff().avformat_open_input(&_format, url.c_str(), nullptr, &options);
    ff().av_dict_free(&options);
    if (rc < 0) {
        _format = nullptr; // freed by the failed open
        close();
        // EINVAL is reported as a file outside the allowed formats; other codes give FFmpeg's
        // text.
        error = rc == AVERROR(EINVAL) ? "not a sound file of an allowed format" : describe(rc);
        return false;
    }
    // Reads ahead as needed to fill in the stream parameters used below.
    rc = ff().avformat_find_stream_info(_format, nullptr);
    if (rc < 0) {
        error = describe(rc);
        close();
        return false;
    }
    _stream = ff().av_find_best_stream(_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (_stream < 0) {
        error = "no audio stream";
        close();
        return false;
    }
    // Other streams are discarded, so the demuxer skips their packets.
    for (unsigned i = 0; i < _format->nb_streams; ++i) {
        if (static_cast<int>(i) != _stream) {
            _format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    AVStream* stream = _format->streams[_stream];
    const AVCodecParameters* par = stream->codecpar;
    _info.channels = par->ch_layout.nb_channels;
    _info.sampleRate = par->sample_rate;
    _info.storage = storageOf(par->codec_id, _info.bitsPerSample, _info.bigEndian, _info.floatingPoint);
    _info.codecName = ff().avcodec_get_name(par->codec_id);
    // The duration is in AV_TIME_BASE units (microseconds): 2500000 becomes 2.5 seconds. Unknown
    // or zero leaves the default.
    if (_format->duration != AV_NOPTS_VALUE && _format->duration > 0) {
        _info.duration = static_cast<double>(_format->duration) / AV_TIME_BASE;
    }
    // Also keeps readS16 from dividing by zero channels.
    if (_info.channels <= 0 || _info.sampleRate <= 0) {
        error = "no channels or no sample rate";
        close();
        return false;
    }
    return openDecoder(error);
}

bool KSAudioFile::openDecoder(std::string& error) {
    AVStream* stream = _format->streams[_stream];
    const AVCodec* decoder = ff().avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        error = "no decoder for " + _info.codecName;
        close();
        return false;
    }
    _codec = ff().avcodec_alloc_context3(decoder);
    _packet = ff().av_packet_alloc();
    _frame = ff().av_frame_alloc();
    if (!_codec || !_packet || !_frame) {
        error = "out of memory";
        close();
        return false;
    }
    int rc = ff().avcodec_parameters_to_context(_codec, stream->codecpar);
    if (rc >= 0) {
        // Lets the decoder move timestamps past the priming it drops.
        _codec->pkt_timebase = stream->time_base;
        rc = ff().avcodec_open2(_codec, decoder, nullptr);
    }
    if (rc < 0) {
        error = "cannot decode " + _info.codecName + ": " + describe(rc);
        close();
        return false;
    }
    return true;
}

// Appends one packet of the chosen stream undecoded and returns its size; other streams' and empty
// packets are skipped, end of file gives kEnd. It advances the same position readS16 reads from.
int KSAudioFile::readStoredBytes(std::vector<uint8_t>& out, std::string& error) {
    if (!_format) {
        error = "not open";
        return kError;
    }
    for (;;) {
        int rc = ff().av_read_frame(_format, _packet);
        if (rc == AVERROR_EOF) {
            return kEnd;
        }
        if (rc < 0) {
            error = describe(rc);
            return kError;
        }
        if (_packet->stream_index != _stream || _packet->size <= 0) {
            ff().av_packet_unref(_packet);
            continue;
        }
        int size = _packet->size;
        try {
            out.insert(out.end(), _packet->data, _packet->data + size);
        } catch (const std::bad_alloc&) {
            ff().av_packet_unref(_packet);
            error = "out of memory";
            return kError;
        }
        ff().av_packet_unref(_packet);
        return size;
    }
}

// Fills up to maxFrames interleaved frames, first from _pending, then by decoding more. With 2
// channels, 10 pending samples and _pendingStart 4, 3 frames are available; asking for 2 copies 4
// samples and leaves _pendingStart at 8. Fewer than maxFrames means the end; an error returns
// kError even after frames were copied.
int KSAudioFile::readS16(int16_t* out, int maxFrames, std::string& error) {
    if (!_codec) {
        error = "not open";
        return kError;
    }
    const size_t channels = static_cast<size_t>(_info.channels);
    int written = 0;
    while (written < maxFrames) {
        size_t available = (_pending.size() - _pendingStart) / channels;
        if (available > 0) {
            size_t take = std::min(available, static_cast<size_t>(maxFrames - written));
            std::memcpy(out + static_cast<size_t>(written) * channels, _pending.data() + _pendingStart,
                        take * channels * sizeof(int16_t));
            _pendingStart += take * channels;
            written += static_cast<int>(take);
            // Emptied once consumed, so _pending does not grow without end; clear() keeps its
            // capacity.
            if (_pendingStart == _pending.size()) {
                _pending.clear();
                _pendingStart = 0;
            }
            continue;
        }
        int rc = decodeMore(error);
        if (rc == kError) {
            return kError;
        }
        if (rc == kEnd) {
            break;
        }
    }
    return written;
}

// Returns how many frames a decoded frame added to _pending, or kEnd or kError. EAGAIN from the
// decoder means it needs a packet; at the file's end a null packet makes it give out what it
// holds, and once that is done the file is drained.
int KSAudioFile::decodeMore(std::string& error) {
    for (;;) {
        if (_drained) {
            return kEnd;
        }
        int rc = ff().avcodec_receive_frame(_codec, _frame);
        if (rc == 0) {
            int frames = convertFrame(error);
            ff().av_frame_unref(_frame);
            if (frames < 0) {
                return kError;
            }
            if (frames > 0) {
                return frames;
            }
            // A frame wholly dropped by the seek discard adds nothing, so decoding goes on.
            continue;
        }
        if (rc == AVERROR_EOF) {
            _drained = true;
            return kEnd;
        }
        if (rc != AVERROR(EAGAIN)) {
            error = "decode error: " + describe(rc);
            return kError;
        }
        // After the flush the decoder wants no more input, so EAGAIN means nothing is left.
        if (_flushed) {
            _drained = true;
            return kEnd;
        }
        rc = ff().av_read_frame(_format, _packet);
        if (rc == AVERROR_EOF) {
            ff().avcodec_send_packet(_codec, nullptr);
            _flushed = true;
            continue;
        }
        if (rc < 0) {
            error = "read error: " + describe(rc);
            return kError;
        }
        if (_packet->stream_index != _stream) {
            ff().av_packet_unref(_packet);
            continue;
        }
        rc = ff().avcodec_send_packet(_codec, _packet);
        ff().av_packet_unref(_packet);
        if (rc < 0) {
            error = "decode error: " + describe(rc);
            return kError;
        }
    }
}

// Converts the received frame to interleaved 16-bit samples appended to _pending, returning the
// frames kept. The converter is made on the first frame with the same rate and a default layout on
// both sides, so only the sample format and interleaving change; its input format is that first
// frame's.
int KSAudioFile::convertFrame(std::string& error) {
    const int channels = _info.channels;
    if (_frame->ch_layout.nb_channels != channels || _frame->sample_rate != _info.sampleRate) {
        error = "the stream changes its channels or rate";
        return kError;
    }
    if (_frame->nb_samples <= 0) {
        return 0;
    }
    if (!_resampler) {
        AVChannelLayout layout;
        std::memset(&layout, 0, sizeof(layout));
        defaultLayout(layout, channels);
        int rc = ff().swr_alloc_set_opts2(&_resampler, &layout, AV_SAMPLE_FMT_S16, _info.sampleRate, &layout,
                                     static_cast<AVSampleFormat>(_frame->format), _info.sampleRate, 0, nullptr);
        ff().av_channel_layout_uninit(&layout);
        if (rc < 0 || ff().swr_init(_resampler) < 0) {
            ff().swr_free(&_resampler);
            error = "cannot convert the samples";
            return kError;
        }
    }
    // An upper bound for this frame's output; _pending is grown by it and cut back to what
    // swr_convert wrote.
    int capacity = ff().swr_get_out_samples(_resampler, _frame->nb_samples);
    if (capacity < 0) {
        error = "cannot convert the samples";
        return kError;
    }
    size_t oldSize = _pending.size();
    try {
        _pending.resize(oldSize + static_cast<size_t>(capacity) * static_cast<size_t>(channels));
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return kError;
    }
    uint8_t* target = reinterpret_cast<uint8_t*>(_pending.data() + oldSize);
    int got = ff().swr_convert(_resampler, &target, capacity, const_cast<const uint8_t**>(_frame->extended_data),
                          _frame->nb_samples);
    if (got < 0) {
        _pending.resize(oldSize);
        error = "cannot convert the samples";
        return kError;
    }
    _pending.resize(oldSize + static_cast<size_t>(got) * static_cast<size_t>(channels));

    // Samples placed before the wanted position (a seek target, or negative
    // times: priming the container marks) are dropped.
    if (_discardBefore >= 0) {
        // With _discardBefore 44100 and a frame of 4096 starting at 40000, all 4096 are dropped
        // and the target stays; the next frame, at 44096, loses 4 frames, the rest play and
        // _discardBefore becomes -1. A frame without a timestamp drops nothing and ends the
        // discarding.
        int64_t pts = _frame->best_effort_timestamp;
        int64_t drop = 0;
        if (pts != AV_NOPTS_VALUE) {
            AVRational timeBase = _format->streams[_stream]->time_base;
            int64_t start = ff().av_rescale_q(pts, timeBase, AVRational{1, _info.sampleRate});
            if (start < _discardBefore) {
                drop = std::min<int64_t>(got, _discardBefore - start);
            }
        }
        if (drop < got) {
            _discardBefore = -1; // reached: the rest plays
        }
        if (drop > 0) {
            auto first = _pending.begin() + static_cast<std::ptrdiff_t>(oldSize);
            _pending.erase(first, first + static_cast<std::ptrdiff_t>(drop * channels));
            got -= static_cast<int>(drop);
        }
    }
    return got;
}

// Negative frames clamp to 0. Compressed storage starts 4096 frames early: at 44100 Hz with a
// 1/44100 time base, frame 88200 seeks to 84104, and convertFrame drops up to 88200. A target at
// or before the start uses the first index entry, else the stream's start time, else 0.
bool KSAudioFile::seekToFrame(int64_t frame, std::string& error) {
    if (!_codec) {
        error = "not open";
        return false;
    }
    frame = std::max<int64_t>(frame, 0);
    AVStream* stream = _format->streams[_stream];
    // Compressed audio decodes a frame from the one before it (and starts
    // with priming the container marks): start early and drop what comes
    // before the wanted frame.
    const int64_t preroll = _info.storage == Storage::Compressed ? 4096 : 0;
    int64_t target = 0;
    if (frame - preroll <= 0) {
        const AVIndexEntry* first = ff().avformat_index_get_entry(stream, 0);
        target = first ? first->timestamp : stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    } else {
        target = ff().av_rescale_q(frame - preroll, AVRational{1, _info.sampleRate}, stream->time_base);
    }
    // BACKWARD lands on a seek point at or before the target, never after it.
    int rc = ff().av_seek_frame(_format, _stream, target, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
        // Streams without an index (raw ADTS, MP3 without a table) go back
        // to the start of the data when the demuxer cannot seek.
        rc = ff().avformat_seek_file(_format, _stream, INT64_MIN, 0, 0, 0);
        if (rc < 0) {
            error = "cannot seek: " + describe(rc);
            return false;
        }
    }
    // Nothing decoded before the seek may reach the output: decoder buffers and _pending are
    // emptied, and the converter is remade from the next frame.
    ff().avcodec_flush_buffers(_codec);
    ff().swr_free(&_resampler);
    _pending.clear();
    _pendingStart = 0;
    _flushed = false;
    _drained = false;
    _discardBefore = frame;
    return true;
}

} // namespace kite
