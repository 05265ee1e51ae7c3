/*
 * Writes test sound files through FFmpeg's encoders and muxers, builds the 16-bit signals they
 * carry, and reads back WAV files of 32-bit float samples. writeAudioFile sets up an encoder and
 * an output context, then cuts the interleaved samples into encoder-sized frames. fillFrame
 * converts each frame into the encoder's sample format, and after every frame drain writes out
 * what the encoder produced; a final flush and drain come before the trailer. sineWave and noise
 * build interleaved int16 buffers in the layout writeAudioFile takes. readFloatWave walks the RIFF
 * chunks by hand, without FFmpeg.
 */
#include "support/AudioFiles.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace kitetest {

namespace {

// Turns an FFmpeg error code into the library's message for it; the zeroed buffer keeps the text
// terminated.
std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Puts frames [first, first + count) of the samples into the frame in the
// encoder's sample format.
bool fillFrame(AVFrame* frame, const std::vector<int16_t>& samples, int channels, size_t first, int count) {
    AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
    bool planar = av_sample_fmt_is_planar(format);
    // The packed form of the format picks the conversion, so the planar and interleaved variants
    // of one sample type share a case and differ only in plane and index.
    AVSampleFormat packed = av_get_packed_sample_fmt(format);
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < channels; ++c) {
            int16_t s = samples[(first + static_cast<size_t>(i)) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            int plane = planar ? c : 0;
            // Planar formats give each channel its own plane, indexed by frame; packed formats
            // interleave, so frame 3 of channel 1 in stereo lands at 3*2+1 = 7.
            size_t index = planar ? static_cast<size_t>(i) : static_cast<size_t>(i) * channels + c;
            uint8_t* data = frame->extended_data[plane];
            switch (packed) {
            case AV_SAMPLE_FMT_U8:
                // Unsigned 8-bit is offset by 128: -32768 becomes 0, 0 becomes 128, and 32767
                // becomes 255.
                data[index] = static_cast<uint8_t>((s >> 8) + 128);
                break;
            case AV_SAMPLE_FMT_S16:
                reinterpret_cast<int16_t*>(data)[index] = s;
                break;
            case AV_SAMPLE_FMT_S32:
                // Moves the sample into the top 16 bits, so 32767 becomes 2147418112.
                reinterpret_cast<int32_t*>(data)[index] = static_cast<int32_t>(s) * 65536;
                break;
            case AV_SAMPLE_FMT_FLT:
                // Scaled so -32768 maps to exactly -1.0 and 32767 to just under 1.0.
                reinterpret_cast<float*>(data)[index] = static_cast<float>(s) / 32768.0f;
                break;
            case AV_SAMPLE_FMT_DBL:
                reinterpret_cast<double*>(data)[index] = static_cast<double>(s) / 32768.0;
                break;
            // Any other sample type makes the caller stop with "sample format".
            default:
                return false;
            }
        }
    }
    return true;
}

// Moves every packet the encoder has ready into the file. EAGAIN (the encoder wants more input)
// and EOF (it is fully flushed) are both normal ends. Timestamps are rescaled from the codec's
// 1/rate time base to the stream's, which the muxer may change when it writes the header.
bool drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet, std::string* error) {
    for (;;) {
        int rc = avcodec_receive_packet(codec, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return true;
        }
        if (rc < 0) {
            *error = "encode: " + describe(rc);
            return false;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        rc = av_interleaved_write_frame(format, packet);
        if (rc < 0) {
            *error = "write: " + describe(rc);
            return false;
        }
    }
}

} // namespace

bool writeAudioFile(const std::string& path, const AudioFileKind& kind, const std::vector<int16_t>& samples,
                    std::string* error) {
    std::string ignored;
    // A null error pointer is pointed at a local, so every failure path can write its reason
    // without a check.
    if (!error) error = &ignored;
    // The encoders' statistics are of no interest here.
    if (av_log_get_level() == AV_LOG_INFO) {
        av_log_set_level(AV_LOG_ERROR);
    }
    const AVCodec* encoder = avcodec_find_encoder_by_name(kind.codec.c_str());
    if (!encoder) {
        *error = "no encoder " + kind.codec;
        return false;
    }
    AVFormatContext* format = nullptr;
    // The container comes from kind.muxer by name, not from the path's extension.
    int rc = avformat_alloc_output_context2(&format, nullptr, kind.muxer.c_str(), path.c_str());
    if (rc < 0 || !format) {
        *error = "no muxer " + kind.muxer;
        return false;
    }
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = false;
    // do/while(false) lets each failing step break out to the single cleanup below, which frees
    // everything whether or not the file was finished.
    do {
        AVStream* stream = avformat_new_stream(format, nullptr);
        codec->sample_rate = kind.rate;
        av_channel_layout_default(&codec->ch_layout, kind.channels);
        // Uses the encoder's first listed sample format, which fillFrame must be able to convert;
        // encoders that list none get signed 16-bit.
        codec->sample_fmt = encoder->sample_fmts ? encoder->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        // A time base of one sample lets each frame's pts be the index of its first sample.
        codec->time_base = AVRational{1, kind.rate};
        codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
        if (kind.codec == "aac") {
            codec->bit_rate = 128000;
        }
        // Containers that keep codec setup in their header need the encoder to place it in
        // extradata.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) {
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if ((rc = avcodec_open2(codec, encoder, nullptr)) < 0) {
            *error = "open encoder: " + describe(rc);
            break;
        }
        // Stream parameters are copied only after the encoder is open, when its frame size and
        // extradata are known.
        avcodec_parameters_from_context(stream->codecpar, codec);
        stream->time_base = codec->time_base;
        // The file is opened only after the encoder has accepted the settings.
        if ((rc = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
            *error = "open file: " + describe(rc);
            break;
        }
        if ((rc = avformat_write_header(format, nullptr)) < 0) {
            *error = "header: " + describe(rc);
            break;
        }
        // Counts whole frames only, so 5 stereo samples give 2 frames and the odd sample is
        // dropped.
        const size_t total = samples.size() / static_cast<size_t>(kind.channels);
        // Encoders that report no fixed frame size get chunks of 1024 frames.
        const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
        bool failed = false;
        for (size_t first = 0; first < total && !failed; first += static_cast<size_t>(frameSize)) {
            int count = static_cast<int>(std::min<size_t>(frameSize, total - first));
            // Unreferencing drops the previous buffer, which the encoder may still hold, so
            // av_frame_get_buffer gives each round a fresh one.
            av_frame_unref(frame);
            frame->format = codec->sample_fmt;
            frame->sample_rate = kind.rate;
            av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
            // Encoders with a fixed frame size take a short last frame only
            // when they say so; pad it with silence otherwise.
            bool variable = encoder->capabilities & (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME);
            // With a 1024-frame encoder and 2500 frames, the last round has count 452, but
            // nb_samples stays 1024 unless the encoder accepts a short last frame.
            frame->nb_samples = (codec->frame_size > 0 && !variable) ? frameSize : count;
            if (av_frame_get_buffer(frame, 0) < 0) {
                *error = "frame buffer";
                failed = true;
                break;
            }
            // Silence goes in first, so the padding past count is quiet rather than whatever the
            // new buffer held.
            av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, kind.channels, codec->sample_fmt);
            if (!fillFrame(frame, samples, kind.channels, first, count)) {
                *error = "sample format";
                failed = true;
                break;
            }
            frame->pts = static_cast<int64_t>(first);
            if ((rc = avcodec_send_frame(codec, frame)) < 0) {
                *error = "send: " + describe(rc);
                failed = true;
                break;
            }
            // Draining after each frame keeps the encoder from refusing the next frame with
            // EAGAIN.
            failed = !drain(codec, format, stream, packet, error);
        }
        if (failed) {
            break;
        }
        // A null frame starts the flush, and the drain after it collects the delayed packets until
        // EOF.
        avcodec_send_frame(codec, nullptr);
        if (!drain(codec, format, stream, packet, error)) {
            break;
        }
        if ((rc = av_write_trailer(format)) < 0) {
            *error = "trailer: " + describe(rc);
            break;
        }
        ok = true;
    } while (false);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    // pb is set only when avio_open succeeded; avformat_free_context does not close it.
    if (format->pb) {
        avio_closep(&format->pb);
    }
    avformat_free_context(format);
    return ok;
}

// The frame count is seconds*rate rounded, so 0.25 s at 44100 gives 11025. Each value is amplitude
// times the sine at that sample's time, scaled by 32767 so that amplitude 1 stays in range, and
// copied to every channel.
std::vector<int16_t> sineWave(int rate, int channels, double seconds, double hz, double amplitude, double phase) {
    size_t frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate + phase);
        int16_t s = static_cast<int16_t>(std::lrint(v * 32767.0));
        for (int c = 0; c < channels; ++c) {
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = s;
        }
    }
    return samples;
}

// A 32-bit xorshift (shifts 13, 17, 5) draws one value per sample, channel by channel, and maps
// 0..4294967295 onto -amplitude..amplitude, so one seed always gives the same samples.
std::vector<int16_t> noise(int rate, int channels, double seconds, double amplitude, uint32_t seed) {
    size_t frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    // A zero state stays zero under xorshift, so a zero seed becomes 1.
    uint32_t state = seed ? seed : 1;
    for (int16_t& s : samples) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        double v = (static_cast<double>(state) / 4294967295.0 * 2.0 - 1.0) * amplitude;
        s = static_cast<int16_t>(std::lrint(v * 32767.0));
    }
    return samples;
}

bool readFloatWave(const std::string& path, FloatWave* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file into memory; the lambdas below read little-endian fields at byte
    // offsets.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&bytes](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
    };
    auto u32 = [&u16](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        *error = path + " is not a WAV file (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    size_t at = 12;
    bool haveFormat = false;
    // Chunks follow the 12-byte RIFF header, each with a 4-byte id and a 4-byte little-endian size
    // before its body.
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        uint32_t size = u32(at + 4);
        size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            uint32_t tag = u16(body);
            out->channels = static_cast<int>(u16(body + 2));
            out->rate = static_cast<int>(u32(body + 4));
            uint32_t bits = u16(body + 14);
            // Tag 3 is IEEE float. Tag 0xFFFE is the extensible format, whose subformat at body
            // offset 24 begins with 3 for float; it is checked only when the chunk is at least 40
            // bytes.
            bool isFloat = tag == 3 || (tag == 0xFFFE && size >= 40 && u16(body + 24) == 3);
            if (!isFloat || bits != 32) {
                *error = "not 32-bit float samples";
                return false;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                *error = "data before format";
                return false;
            }
            // The data size field is ignored: everything to the end of the file counts, cut to
            // whole floats and then to whole frames. For example, 30 stereo bytes give 7 floats,
            // trimmed to 6.
            size_t count = (bytes.size() - body) / sizeof(float);
            out->samples.resize(count);
            std::memcpy(out->samples.data(), bytes.data() + body, count * sizeof(float));
            out->samples.resize(count - count % static_cast<size_t>(out->channels));
            return true;
        }
        // An odd-sized body is followed by a pad byte, so a 5-byte body puts the next chunk at
        // body+6.
        at = body + size + (size & 1);
    }
    *error = "no data chunk";
    return false;
}

} // namespace kitetest
