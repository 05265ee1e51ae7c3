// What OpenAL actually mixed, read back from its wave writer (44.1 kHz
// stereo float, no dither or limiter; the test command names the file in
// KITE_AUDIO_WAVE_OUTPUT): a tone keeps its length and shape, effects mix,
// paused and stopped sources go silent, a looping track repeats its decoded
// samples without a gap and its end reaches the listener once.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/KSAudioManager.h"
#include "audio/KSLongAudioSource.h"
#include "audio/KSSoundEngine.h"
#include "audio/KSSoundFileDecoder.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/TempDir.h"

namespace {

constexpr float kSilence = 1e-4f;

std::string outputPath() {
    const char* path = std::getenv("KITE_AUDIO_WAVE_OUTPUT");
    return path ? path : "";
}

// Frames where either channel is louder than `level`.
size_t firstSound(const kitetest::FloatWave& wave, size_t from = 0, float level = kSilence) {
    for (size_t i = from; i < wave.frames(); ++i) {
        if (std::fabs(wave.at(i, 0)) > level || std::fabs(wave.at(i, 1)) > level) return i;
    }
    return wave.frames();
}
size_t lastSound(const kitetest::FloatWave& wave, float level = kSilence) {
    for (size_t i = wave.frames(); i-- > 0;) {
        if (std::fabs(wave.at(i, 0)) > level || std::fabs(wave.at(i, 1)) > level) return i;
    }
    return 0;
}

// Fits out ~ gain * expected on one channel from `start`; returns the gain
// and the residual relative to the signal (root mean square).
struct Fit {
    double gain = 0.0;
    double residual = 1.0;
};
Fit fit(const kitetest::FloatWave& wave, int channel, size_t start, const std::vector<double>& expected) {
    Fit result;
    if (start + expected.size() > wave.frames()) return result;
    double xy = 0.0, xx = 0.0;
    for (size_t i = 0; i < expected.size(); ++i) {
        xy += wave.at(start + i, channel) * expected[i];
        xx += expected[i] * expected[i];
    }
    result.gain = xy / xx;
    double error = 0.0, signal = 0.0;
    for (size_t i = 0; i < expected.size(); ++i) {
        double e = result.gain * expected[i];
        double d = wave.at(start + i, channel) - e;
        error += d * d;
        signal += e * e;
    }
    result.residual = std::sqrt(error / signal);
    return result;
}

std::vector<double> asDouble(const std::vector<int16_t>& samples) {
    std::vector<double> out;
    for (int16_t s : samples) out.push_back(s / 32768.0);
    return out;
}

class WaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(outputPath().empty()) << "run through ctest: KITE_AUDIO_WAVE_OUTPUT names the output";
        engine = new kite::KSSoundEngine();
        ASSERT_TRUE(engine->functioning());
    }
    void TearDown() override {
        closeOutput();
        kitetest::resetAudioLayer();
    }

    // Closes the device (the writer finishes its file) and reads it.
    kitetest::FloatWave closeOutput() {
        if (engine) {
            engine->release();
            engine = nullptr;
        }
        kitetest::FloatWave wave;
        std::string error;
        EXPECT_TRUE(kitetest::readFloatWave(outputPath(), &wave, &error)) << error;
        EXPECT_EQ(wave.rate, 44100);
        EXPECT_EQ(wave.channels, 2);
        return wave;
    }

    bool load(int id, const std::vector<int16_t>& samples) {
        return engine->loadBufferFromData(id, samples.data(), kite::KS_FORMAT_MONO16,
                                          static_cast<int>(samples.size() * 2), 44100);
    }
    bool stopped(ALuint source) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_STOPPED;
    }

    kite::KSSoundEngine* engine = nullptr;
    kitetest::TempDir dir;
};

TEST_F(WaveTest, AToneKeepsItsLengthInFramesAndItsShape) {
    // 110 whole periods of a cosine: loud at both ends, so the ends show.
    std::vector<int16_t> tone = kitetest::sineWave(44100, 1, 11000.0 / 44100.0, 441.0, 0.5, M_PI / 2);
    ASSERT_EQ(tone.size(), 11000u);
    ASSERT_TRUE(load(0, tone));
    ALuint source = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    ASSERT_LT(source, kite::KS_SOUND_NOT_STARTED);
    ASSERT_TRUE(kitetest::waitForAudio([&] { return stopped(source); }));
    kitetest::letAudioRun(0.1);
    kitetest::FloatWave wave = closeOutput();

    size_t first = firstSound(wave, 0, 0.01f);
    size_t last = lastSound(wave, 0.01f);
    ASSERT_LT(first, wave.frames());
    EXPECT_EQ(last - first + 1, 11000u);
    for (int channel : {0, 1}) {
        Fit f = fit(wave, channel, first, asDouble(tone));
        EXPECT_GT(f.gain, 0.3) << channel;
        EXPECT_LT(f.gain, 1.01) << channel;
        EXPECT_LT(f.residual, 0.01) << channel;
    }
    // A centred mono sound is the same on both sides; nothing else sounds.
    EXPECT_NEAR(fit(wave, 0, first, asDouble(tone)).gain, fit(wave, 1, first, asDouble(tone)).gain, 1e-3);
    EXPECT_EQ(firstSound(wave, last + 1), wave.frames());
}

TEST_F(WaveTest, EffectsPlayedTogetherMix) {
    std::vector<int16_t> low = kitetest::sineWave(44100, 1, 2.0, 441.0, 0.3);
    std::vector<int16_t> high = kitetest::sineWave(44100, 1, 2.0, 661.5, 0.2);
    ASSERT_TRUE(load(0, low));
    ASSERT_TRUE(load(1, high));
    ALuint a = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    ALuint b = engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, false);
    ASSERT_LT(a, kite::KS_SOUND_NOT_STARTED);
    ASSERT_LT(b, kite::KS_SOUND_NOT_STARTED);
    ASSERT_TRUE(kitetest::waitForAudio([&] { return stopped(a) && stopped(b); }));
    kitetest::FloatWave wave = closeOutput();

    // Where both sound, the output is a sum of the two tones (any phase):
    // a least-squares fit on both leaves almost nothing, and their
    // amplitudes keep the ratio 3 : 2. The mixer follows real time, so the
    // second tone starts as far after the first as the test took between
    // the two calls, which a busy machine can stretch: the window starts
    // 0.1 s into the second tone (the sound ends with it), and the tones
    // are long enough that the first one still sounds there.
    const size_t length = 8820;
    const size_t firstStart = firstSound(wave);
    const size_t end = lastSound(wave) + 1;
    // A tone may begin with a silent sample: the two starts are known to a
    // sample or so.
    const size_t secondStart = std::max(firstStart, end > high.size() ? end - high.size() : 0);
    ASSERT_LE(secondStart + 4410 + length, firstStart + low.size() - 1) << "the second tone began too late";
    size_t start = secondStart + 4410;
    ASSERT_LT(start + length, wave.frames());
    double basis[4][length];
    for (size_t i = 0; i < length; ++i) {
        double t = static_cast<double>(i) / 44100.0;
        basis[0][i] = std::sin(2 * M_PI * 441.0 * t);
        basis[1][i] = std::cos(2 * M_PI * 441.0 * t);
        basis[2][i] = std::sin(2 * M_PI * 661.5 * t);
        basis[3][i] = std::cos(2 * M_PI * 661.5 * t);
    }
    // The four are orthogonal over whole periods of both (0.2 s here).
    double coefficient[4];
    for (int k = 0; k < 4; ++k) {
        double xy = 0.0, xx = 0.0;
        for (size_t i = 0; i < length; ++i) {
            xy += wave.at(start + i, 0) * basis[k][i];
            xx += basis[k][i] * basis[k][i];
        }
        coefficient[k] = xy / xx;
    }
    double error = 0.0, signal = 0.0;
    for (size_t i = 0; i < length; ++i) {
        double model = 0.0;
        for (int k = 0; k < 4; ++k) model += coefficient[k] * basis[k][i];
        error += (wave.at(start + i, 0) - model) * (wave.at(start + i, 0) - model);
        signal += model * model;
    }
    double lowAmplitude = std::hypot(coefficient[0], coefficient[1]);
    double highAmplitude = std::hypot(coefficient[2], coefficient[3]);
    EXPECT_LT(std::sqrt(error / signal), 0.01);
    EXPECT_NEAR(lowAmplitude / highAmplitude, 1.5, 0.02);
}

TEST_F(WaveTest, PausedAndStoppedSourcesGoSilent) {
    ASSERT_TRUE(load(0, kitetest::sineWave(44100, 1, 0.1, 441.0, 0.4)));
    ASSERT_TRUE(load(1, kitetest::sineWave(44100, 1, 0.1, 882.0, 0.4)));
    ALuint a = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    kitetest::letAudioRun(0.15);
    engine->pauseSound(a);
    kitetest::letAudioRun(0.3);
    ALuint b = engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, true);
    kitetest::letAudioRun(0.15);
    engine->stopSound(b);
    kitetest::letAudioRun(0.3);
    engine->resumeSound(a);
    kitetest::letAudioRun(0.15);
    engine->stopAllSounds();
    kitetest::letAudioRun(0.3);
    kitetest::FloatWave wave = closeOutput();

    // Three stretches of sound (a, b, a again) parted by silence of at
    // least 0.2 s, and silence at the end.
    std::vector<std::pair<size_t, size_t>> stretches;
    size_t at = firstSound(wave);
    while (at < wave.frames()) {
        size_t end = at;
        size_t quiet = 0;
        for (size_t i = at; i < wave.frames() && quiet < 4410; ++i) {
            bool loud = std::fabs(wave.at(i, 0)) > kSilence || std::fabs(wave.at(i, 1)) > kSilence;
            quiet = loud ? 0 : quiet + 1;
            if (loud) end = i;
        }
        stretches.emplace_back(at, end);
        at = firstSound(wave, end + 1);
    }
    ASSERT_EQ(stretches.size(), 3u);
    for (size_t i = 1; i < stretches.size(); ++i) {
        EXPECT_GT(stretches[i].first - stretches[i - 1].second, 8820u) << i;
    }
    EXPECT_GT(wave.frames() - stretches.back().second, 8820u);
    // The middle one is the higher tone: twice the zero crossings.
    auto crossings = [&wave](size_t from, size_t to) {
        int count = 0;
        for (size_t i = from + 1; i < to; ++i) {
            if ((wave.at(i - 1, 0) < 0) != (wave.at(i, 0) < 0)) ++count;
        }
        return static_cast<double>(count) / static_cast<double>(to - from);
    };
    double first = crossings(stretches[0].first, stretches[0].second);
    double middle = crossings(stretches[1].first, stretches[1].second);
    EXPECT_NEAR(middle / first, 2.0, 0.1);
}

class Listener : public kite::Ref {
public:
    void done() { ++calls; }
    int calls = 0;
};

TEST_F(WaveTest, ALoopingTrackRepeatsItsDecodedSamplesWithoutAGap) {
    // The manager makes its own engine on the default device.
    engine->release();
    engine = nullptr;
    std::string error;
    struct Track {
        const char* name;
        kitetest::AudioFileKind kind;
    };
    for (const Track& track : {Track{"loop.caf", {"caf", "pcm_s16le", 44100, 1}},
                               Track{"loop.m4a", {"ipod", "aac", 44100, 1}}}) {
        SCOPED_TRACE(track.name);
        kitetest::resetAudioLayer();
        // Noise would be coded as noise (AAC substitutes random noise for
        // it, different on every decode): three unrelated tones instead.
        std::vector<int16_t> samples = kitetest::sineWave(44100, 1, 0.25, 311.0, 0.2);
        std::vector<int16_t> second = kitetest::sineWave(44100, 1, 0.25, 523.0, 0.15, 0.5);
        std::vector<int16_t> third = kitetest::sineWave(44100, 1, 0.25, 997.0, 0.1, 1.0);
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<int16_t>(samples[i] + second[i] + third[i]);
        }
        ASSERT_TRUE(kitetest::writeAudioFile(dir / track.name, track.kind, samples, &error)) << error;
        // What the decoder makes of the file is what must repeat.
        kite::KSDecodedSound decoded;
        ASSERT_TRUE(kite::KSConvertSoundFile(dir / track.name, decoded));
        std::vector<int16_t> once(decoded.data.size() / 2);
        std::memcpy(once.data(), decoded.data.data(), decoded.data.size());

        kite::KSAudioManager* manager = kite::KSAudioManager::sharedManager();
        Listener listener;
        manager->setBackgroundMusicCompletionListener(&listener, static_cast<kite::KSCallFunc>(&Listener::done));
        kite::KSLongAudioSource* channel = manager->backgroundMusic();
        channel->load(dir / track.name);
        channel->setNumberOfLoops(2); // three plays
        channel->play();
        ASSERT_TRUE(kitetest::waitForAudio([&] { return listener.calls > 0; }));
        kitetest::letAudioRun(0.2);
        EXPECT_EQ(listener.calls, 1);
        manager->setBackgroundMusicCompletionListener(nullptr, nullptr);
        kite::KSAudioManager::end();
        kitetest::FloatWave wave = closeOutput();

        std::vector<double> thrice;
        for (int i = 0; i < 3; ++i) {
            for (int16_t s : once) thrice.push_back(s / 32768.0);
        }
        // Find where it starts: the first frame of the track is not silent.
        size_t start = firstSound(wave);
        ASSERT_LT(start, wave.frames());
        // The decoder's first samples may be near zero (AAC): step back to
        // where the best fit lies.
        Fit best;
        size_t bestStart = start;
        for (size_t s = start > 64 ? start - 64 : 0; s <= start + 64; ++s) {
            Fit f = fit(wave, 0, s, thrice);
            if (f.residual < best.residual) {
                best = f;
                bestStart = s;
            }
        }
        EXPECT_LT(best.residual, 0.01);
        EXPECT_GT(best.gain, 0.3);
        // Nothing after the third play.
        EXPECT_EQ(firstSound(wave, bestStart + thrice.size(), 1e-3f), wave.frames());
    }
}

} // namespace
