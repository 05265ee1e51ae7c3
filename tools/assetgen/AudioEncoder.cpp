/*
 * Encodes interleaved float samples into an audio file through FFmpeg's libraries. writeCaf and
 * writeM4a each open a FileReplacement, run encode on its temporary path with a container name and
 * a codec, and commit the replacement only when every step succeeded. encode builds an Encoding
 * step by step. For each frame it converts the samples from float to the encoder's sample format,
 * sends the frame and drains the ready packets into the muxer. It then flushes the encoder and
 * writes the trailer. A failing step prints what failed and returns false, and the Encoding
 * destructor frees whatever had been allocated up to then.
 */
#include "AudioEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cstdio>

#include "FileReplacement.h"

namespace assetgen {

namespace {

// Everything one encoding holds, released in one place.
struct Encoding {
    // Each pointer stays null until its step allocates it, so the destructor can run after a
    // failure at any step. stream belongs to format and is freed with it, not on its own.
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;

    ~Encoding() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        if (format) {
            // avformat_free_context does not close the output file, so pb is closed first;
            // avio_closep also nulls it.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Moves every packet the encoder has ready into the muxer. EAGAIN (more input needed) and EOF
    // (fully flushed) both end a successful drain. Timestamps are rescaled because the muxer may
    // change the stream time base when it writes the header.
    bool drain() {
        for (;;) {
            const int status = avcodec_receive_packet(codec, packet);
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
            if (status < 0) return false;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }
};

bool fail(const std::string& path, const char* what) {
    std::fprintf(stderr, "assetgen: %s failed for %s\n", what, path.c_str());
    return false;
}

bool encode(const std::string& path, const char* container, AVCodecID codecId, const std::vector<float>& samples,
            int channels, int sampleRate, int bitRate) {
    Encoding e;
    if (avformat_alloc_output_context2(&e.format, nullptr, container, path.c_str()) < 0 || !e.format) {
        return fail(path, "opening the container");
    }
    // The bit-exact flags, here and on the codec, keep library version strings out of the output,
    // so equal samples give equal bytes.
    e.format->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* codec = avcodec_find_encoder(codecId);
    if (!codec) return fail(path, "finding the encoder");
    e.stream = avformat_new_stream(e.format, nullptr);
    e.codec = avcodec_alloc_context3(codec);
    if (!e.stream || !e.codec) return fail(path, "allocating the encoder");
    e.codec->sample_rate = sampleRate;
    av_channel_layout_default(&e.codec->ch_layout, channels);
    // Uses the first sample format the encoder lists, or S16 when it lists none.
    e.codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    e.codec->bit_rate = bitRate;
    // A time base of 1/sampleRate makes pts a sample count: the frame starting at sample 2048 gets
    // pts 2048.
    e.codec->time_base = {1, sampleRate};
    e.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, codec, nullptr) < 0) return fail(path, "opening the encoder");
    if (avcodec_parameters_from_context(e.stream->codecpar, e.codec) < 0) return fail(path, "copying the parameters");
    // This is only the starting value; avformat_write_header may replace it, which is why drain
    // rescales.
    e.stream->time_base = e.codec->time_base;
    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail(path, "opening the file");
    if (avformat_write_header(e.format, nullptr) < 0) return fail(path, "writing the header");
    // Only the sample format changes: layout and rate are the same on both sides, and the input is
    // packed float.
    if (swr_alloc_set_opts2(&e.resampler, &e.codec->ch_layout, e.codec->sample_fmt, sampleRate, &e.codec->ch_layout,
                            AV_SAMPLE_FMT_FLT, sampleRate, 0, nullptr) < 0 ||
        swr_init(e.resampler) < 0) {
        return fail(path, "setting up the sample conversion");
    }
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.frame || !e.packet) return fail(path, "allocating a frame");
    // Encoders that accept any frame size (PCM) report 0 and get 1024 here. For 2 channels and
    // 4410 floats, total is 2205 and the frames hold 1024, 1024 and 157 samples.
    const int frameSize = e.codec->frame_size > 0 ? e.codec->frame_size : 1024;
    const size_t total = samples.size() / static_cast<size_t>(channels);
    for (size_t start = 0; start < total; start += static_cast<size_t>(frameSize)) {
        const int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(frameSize), total - start));
        // Releases the previous frame's buffers so that av_frame_get_buffer allocates buffers
        // sized for this frame's count.
        av_frame_unref(e.frame);
        e.frame->nb_samples = count;
        e.frame->format = e.codec->sample_fmt;
        e.frame->sample_rate = sampleRate;
        if (av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout) < 0 ||
            av_frame_get_buffer(e.frame, 0) < 0) {
            return fail(path, "allocating samples");
        }
        // Interleaved input is a single plane, so one pointer, placed at the frame's first sample
        // times the channel count.
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(&samples[start * static_cast<size_t>(channels)])};
        if (swr_convert(e.resampler, e.frame->data, count, in, count) != count) return fail(path, "converting samples");
        e.frame->pts = static_cast<int64_t>(start);
        if (avcodec_send_frame(e.codec, e.frame) < 0 || !e.drain()) return fail(path, "encoding");
    }
    // A null frame puts the encoder into flush mode, and drain then empties it until EOF.
    if (avcodec_send_frame(e.codec, nullptr) < 0 || !e.drain()) return fail(path, "finishing the encoding");
    if (av_write_trailer(e.format) < 0) return fail(path, "writing the trailer");
    return true;
}

} // namespace

// PCM has a fixed rate, so the bit rate passed is 0.
bool writeCaf(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate) {
    FileReplacement out(path);
    return out.file() && encode(out.temporaryPath(), "caf", AV_CODEC_ID_PCM_S16LE, samples, channels, sampleRate, 0) &&
           out.commit();
}

// "ipod" is FFmpeg's muxer name for the M4A form.
bool writeM4a(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate, int bitRate) {
    FileReplacement out(path);
    return out.file() && encode(out.temporaryPath(), "ipod", AV_CODEC_ID_AAC, samples, channels, sampleRate, bitRate) &&
           out.commit();
}

} // namespace assetgen
