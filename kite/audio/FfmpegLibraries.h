// kite::FfmpegLibraries: FFmpeg's decoding libraries (libavformat,
// libavcodec, libswresample, libavutil), opened with dlopen when the first
// sound is decoded rather than linked into the program. libavformat alone
// brings well over a hundred other libraries with it; a program that links
// it pays for loading and relocating all of them before main() runs, and
// the engine needs none of them until it reads a sound.
//
// ffmpegCalls() opens the libraries once per process (any thread; later
// callers wait for the first) and returns the entry points the engine
// calls, or null, with one log line, when a library or an entry point
// cannot be had. startLoadingFfmpegInBackground() begins that opening on a
// thread of its own, so that a program can let it run beside its other
// start-up work; finishLoadingFfmpegInBackground() waits for that thread
// (the audio engine's end calls it), and it is joined at process exit at
// the latest, never left running while the process tears down. The
// libraries stay open until the process ends; the returned table is never
// freed.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace kite {

// X(entry point) for every FFmpeg function the engine calls.
#define KITE_FFMPEG_FUNCTIONS(X) \
    X(av_channel_layout_default) \
    X(av_channel_layout_uninit) \
    X(av_dict_free) \
    X(av_dict_set) \
    X(av_find_best_stream) \
    X(av_frame_alloc) \
    X(av_frame_free) \
    X(av_frame_unref) \
    X(av_free) \
    X(av_get_bits_per_sample) \
    X(av_log_get_level) \
    X(av_log_set_level) \
    X(av_malloc) \
    X(av_max_alloc) \
    X(av_packet_alloc) \
    X(av_packet_free) \
    X(av_packet_unref) \
    X(av_read_frame) \
    X(av_rescale_q) \
    X(av_seek_frame) \
    X(av_strerror) \
    X(avcodec_alloc_context3) \
    X(avcodec_descriptor_get) \
    X(avcodec_find_decoder) \
    X(avcodec_flush_buffers) \
    X(avcodec_free_context) \
    X(avcodec_get_name) \
    X(avcodec_open2) \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame) \
    X(avcodec_send_packet) \
    X(avformat_alloc_context) \
    X(avformat_close_input) \
    X(avformat_find_stream_info) \
    X(avformat_index_get_entry) \
    X(avformat_open_input) \
    X(avformat_seek_file) \
    X(avio_alloc_context) \
    X(avio_context_free) \
    X(swr_alloc_set_opts2) \
    X(swr_convert) \
    X(swr_free) \
    X(swr_get_out_samples) \
    X(swr_init)

// The entry points, each with the type of its declaration in FFmpeg's
// headers (the headers of the version the engine was built against).
struct FfmpegCalls {
#define KITE_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    KITE_FFMPEG_FUNCTIONS(KITE_FFMPEG_MEMBER)
#undef KITE_FFMPEG_MEMBER
};

// The entry points, the libraries opened on the first call; null when they
// cannot be opened (logged once).
const FfmpegCalls* ffmpegCalls();
// The entry points when the libraries are open already, else null; never
// opens them (for tearing down what an opened library made).
const FfmpegCalls* ffmpegCallsIfLoaded();
// Starts opening the libraries on a thread of its own; a later call, or one
// after they are open, does nothing.
void startLoadingFfmpegInBackground();
// Waits for the thread startLoadingFfmpegInBackground started, if any; the
// libraries are then open (or known not to open). Any thread but that one.
void finishLoadingFfmpegInBackground();

} // namespace kite
