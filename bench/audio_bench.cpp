// The audio layer on OpenAL Soft's null output (set here unless the caller
// chose a driver), each beside a plain reference in the same run:
// - a preloaded effect: the engine's play call until it returns, against a
//   bare alSourcePlay of the same buffer;
// - a preloaded effect until its first mixed samples (its sample offset
//   moves), against the same wait after a bare alSourcePlay;
// - an effect's first play, which decodes the file and uploads it, against
//   a plain FFmpeg decode, upload and play;
// - decoding a 60 s M4A (AAC) and a 60 s CAF (16-bit PCM) with the
//   converting reader, against a plain FFmpeg decode loop.
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "BenchSmoke.h"
#include "audio/KSAudioTypes.h"
#include "audio/KSBufferManager.h"
#include "audio/KSSoundEngine.h"
#include "audio/KSSoundFileDecoder.h"
#include "support/AudioFiles.h" // writes the files decoded here
#include "support/TempDir.h"

namespace {

// Before OpenAL reads its settings (the first device opened).
const int kNullOutput = (setenv("ALSOFT_DRIVERS", "null", 0), 0);

struct Files {
    kitetest::TempDir dir;
    std::string effect;   // 1 s, CAF, 16-bit stereo
    std::string musicM4a; // 60 s, AAC stereo
    std::string musicCaf; // 60 s, 16-bit stereo
    bool ok = false;
};

Files& files() {
    static Files f;
    static bool made = false;
    if (!made) {
        made = true;
        std::vector<int16_t> second = kitetest::sineWave(44100, 2, 1.0, 440.0, 0.4);
        std::vector<int16_t> minute = kitetest::sineWave(44100, 2, 60.0, 330.0, 0.3);
        f.effect = f.dir / "effect.caf";
        f.musicM4a = f.dir / "music.m4a";
        f.musicCaf = f.dir / "music.caf";
        std::string error;
        f.ok = kitetest::writeAudioFile(f.effect, {"caf", "pcm_s16le", 44100, 2}, second, &error) &&
               kitetest::writeAudioFile(f.musicM4a, {"ipod", "aac", 44100, 2}, minute, &error) &&
               kitetest::writeAudioFile(f.musicCaf, {"caf", "pcm_s16le", 44100, 2}, minute, &error);
    }
    return f;
}

kite::KSSoundEngine* engine() {
    static kite::KSSoundEngine* e = [] {
        (void)kNullOutput;
        // Closed at exit, before OpenAL cleans up after itself.
        std::atexit([] { e->release(); });
        return new kite::KSSoundEngine();
    }();
    return e;
}

// A plain decode of a whole file into interleaved 16-bit samples.
size_t plainDecode(const std::string& path, std::vector<int16_t>& out) {
    out.clear();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return 0;
    avformat_find_stream_info(format, nullptr);
    int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVStream* stream = format->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    SwrContext* swr = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int channels = codec->ch_layout.nb_channels;
    auto take = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            if (!swr) {
                swr_alloc_set_opts2(&swr, &frame->ch_layout, AV_SAMPLE_FMT_S16, frame->sample_rate,
                                    &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                                    frame->sample_rate, 0, nullptr);
                swr_init(swr);
            }
            size_t old = out.size();
            out.resize(old + static_cast<size_t>(frame->nb_samples) * channels);
            uint8_t* target = reinterpret_cast<uint8_t*>(out.data() + old);
            int got = swr_convert(swr, &target, frame->nb_samples,
                                  const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            out.resize(old + static_cast<size_t>(got) * channels);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(codec, packet);
            take();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(codec, nullptr);
    take();
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return out.size();
}

bool loadEffect(int id) {
    kite::KSDecodedSound sound;
    return kite::KSDecodeSoundFile(files().effect, sound) &&
           engine()->loadBufferFromData(id, sound.data.data(), sound.format, static_cast<int>(sound.data.size()),
                                        sound.frequency);
}

void BM_PlayPreloadedEffect_Engine(benchmark::State& state) {
    if (!files().ok || !engine()->functioning() || !loadEffect(0)) {
        state.SkipWithError("no audio");
        return;
    }
    for (auto _ : state) {
        ALuint id = engine()->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
        benchmark::DoNotOptimize(id);
        state.PauseTiming();
        engine()->stopSound(id);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlayPreloadedEffect_Engine);

// The reference: what the engine does at least (attach and play), on a
// source of its own.
void BM_PlayPreloadedEffect_PlainOpenAL(benchmark::State& state) {
    if (!files().ok || !engine()->functioning() || !loadEffect(0)) {
        state.SkipWithError("no audio");
        return;
    }
    kite::KSSoundEngine* e = engine();
    ALuint source = 0;
    alGenSources(1, &source);
    ALuint buffer = 0;
    // The engine's buffer 0, found through a play.
    ALuint probe = e->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    alGetSourcei(probe, AL_BUFFER, reinterpret_cast<ALint*>(&buffer));
    e->stopSound(probe);
    for (auto _ : state) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcePlay(source);
        state.PauseTiming();
        alSourceStop(source);
        state.ResumeTiming();
    }
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
}
BENCHMARK(BM_PlayPreloadedEffect_PlainOpenAL);

// Seconds from `play` to the first mix that moves the source's offset. A
// mixer that fell behind (a busy machine) catches up in one go and can play
// the whole effect before this thread looks: a source that has stopped was
// mixed too, and its offset is back at 0.
double untilMixed(ALuint source, const std::chrono::steady_clock::time_point& start) {
    for (;;) {
        ALint offset = 0;
        ALint state = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (offset > 0 || state != AL_PLAYING) break;
        std::this_thread::yield();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PreloadedEffectToFirstMix_Engine(benchmark::State& state) {
    if (!files().ok || !engine()->functioning() || !loadEffect(0)) {
        state.SkipWithError("no audio");
        return;
    }
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ALuint id = engine()->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
        state.SetIterationTime(untilMixed(id, start));
        engine()->stopSound(id);
    }
}
BENCHMARK(BM_PreloadedEffectToFirstMix_Engine)->UseManualTime()->Iterations(benchsupport::smokeOrFull(200))->Unit(benchmark::kMillisecond);

void BM_PreloadedEffectToFirstMix_PlainOpenAL(benchmark::State& state) {
    if (!files().ok || !engine()->functioning() || !loadEffect(0)) {
        state.SkipWithError("no audio");
        return;
    }
    ALuint source = 0;
    alGenSources(1, &source);
    ALuint probe = engine()->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    ALint buffer = 0;
    alGetSourcei(probe, AL_BUFFER, &buffer);
    engine()->stopSound(probe);
    alSourcei(source, AL_BUFFER, buffer);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        alSourcePlay(source);
        state.SetIterationTime(untilMixed(source, start));
        alSourceStop(source);
    }
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
}
BENCHMARK(BM_PreloadedEffectToFirstMix_PlainOpenAL)
    ->UseManualTime()
    ->Iterations(benchsupport::smokeOrFull(200))
    ->Unit(benchmark::kMillisecond);

// The first play of an effect: the buffer manager loads (decodes and
// uploads) the file, then the engine plays it.
void BM_FirstPlayDecodes_Engine(benchmark::State& state) {
    if (!files().ok || !engine()->functioning()) {
        state.SkipWithError("no audio");
        return;
    }
    kite::KSBufferManager* buffers = new kite::KSBufferManager(engine());
    for (auto _ : state) {
        int id = buffers->bufferForFile(files().effect, true);
        ALuint source = engine()->playSound(id, 0, 1.0f, 0.0f, 1.0f, false);
        benchmark::DoNotOptimize(source);
        state.PauseTiming();
        engine()->stopSound(source);
        buffers->releaseBufferForFile(files().effect);
        state.ResumeTiming();
    }
    buffers->release();
}
BENCHMARK(BM_FirstPlayDecodes_Engine)->Unit(benchmark::kMillisecond);

void BM_FirstPlayDecodes_PlainFFmpegOpenAL(benchmark::State& state) {
    if (!files().ok || !engine()->functioning()) {
        state.SkipWithError("no audio");
        return;
    }
    ALuint source = 0;
    alGenSources(1, &source);
    std::vector<int16_t> samples;
    for (auto _ : state) {
        plainDecode(files().effect, samples);
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_STEREO16, samples.data(), static_cast<ALsizei>(samples.size() * 2), 44100);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcePlay(source);
        state.PauseTiming();
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteBuffers(1, &buffer);
        state.ResumeTiming();
    }
    alDeleteSources(1, &source);
}
BENCHMARK(BM_FirstPlayDecodes_PlainFFmpegOpenAL)->Unit(benchmark::kMillisecond);

// range(0): 0 the M4A, 1 the CAF.
void BM_Decode60s_ConvertingReader(benchmark::State& state) {
    if (!files().ok) {
        state.SkipWithError("no files");
        return;
    }
    const std::string& path = state.range(0) == 0 ? files().musicM4a : files().musicCaf;
    for (auto _ : state) {
        kite::KSDecodedSound sound;
        if (!kite::KSConvertSoundFile(path, sound)) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(sound.data.data());
    }
}
BENCHMARK(BM_Decode60s_ConvertingReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Decode60s_PlainFFmpeg(benchmark::State& state) {
    if (!files().ok) {
        state.SkipWithError("no files");
        return;
    }
    const std::string& path = state.range(0) == 0 ? files().musicM4a : files().musicCaf;
    for (auto _ : state) {
        // A fresh block each time, as the reader hands out.
        std::vector<int16_t> samples;
        if (plainDecode(path, samples) == 0) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_Decode60s_PlainFFmpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
