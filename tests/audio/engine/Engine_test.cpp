// The sound engine on OpenAL Soft's null output (it mixes in real time and
// keeps nothing): the buffer table, the pool of 32 sources and its groups,
// source handles, durations, mute, master gain and the enable switch.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <set>
#include <vector>

#include "audio/KSAsynchBufferLoader.h"
#include "audio/KSAudioNotifications.h"
#include "audio/KSSoundEngine.h"
#include "audio/KSSoundSource.h"
#include "platform/PlatformFolders.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/DrainPool.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using kite::KSSoundEngine;

namespace {

// Tests the sound engine by reading its results back two ways: through its own getters, and
// straight from OpenAL with alGetSourcef, alGetListenerf and kitetest::sourceState. Each test gets
// a fresh engine from SetUp, which also builds one short mono tone. load() puts that tone into a
// chosen buffer id, and loop() plays it on a looping source that stays busy until stopped, so the
// tests can fill the pool or a group on purpose. TearDown drains the pool before the engine is
// released, then resets the audio layer and the bundle folders, so no reserved source, observer or
// path carries into the next test.
class EngineTest : public ::testing::Test {
protected:
    // The ASSERT here ends the test at once if the engine cannot function, so no test body runs on
    // a broken engine.
    void SetUp() override {
        engine = new KSSoundEngine();
        ASSERT_TRUE(engine->functioning());
        // The tone is 0.05 s of 16-bit mono at 44100 Hz, which is 2205 samples; a handle later
        // reports this as its duration.
        tone = kitetest::sineWave(44100, 1, 0.05, 441.0, 0.5);
    }
    // Objects still held by the pool, such as handles from soundSourceForSound, are let go first,
    // so they end while the engine still exists.
    void TearDown() override {
        kitetest::drainPool();
        engine->release();
        kitetest::resetAudioLayer();
        kite::PlatformFolders::reset();
    }

    // The byte count is the sample count times 2, because each 16-bit sample is two bytes. For
    // example, 2205 samples give 4410 bytes, which at 44100 Hz is 0.05 s.
    bool load(int soundId) {
        return engine->loadBufferFromData(soundId, tone.data(), kite::KS_FORMAT_MONO16,
                                          static_cast<int>(tone.size() * 2), 44100);
    }
    // A looping play keeps its source busy until stopped.
    ALuint loop(int soundId, int group = 0) { return engine->playSound(soundId, group, 1.0f, 0.0f, 1.0f, true); }

    // Made with new and handed back through release(), not delete, because the engine is
    // reference-counted.
    KSSoundEngine* engine = nullptr;
    std::vector<int16_t> tone;
};

// OpenAL never hands out 0 as a source name, so the set must hold 32 distinct names with none of
// them 0.
TEST_F(EngineTest, StartsWith32SourcesInOneGroupAnd64Buffers) {
    EXPECT_EQ(engine->sourceTotal(), 32);
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    EXPECT_EQ(engine->sourceGroupSize(0), 32);
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_TRUE(engine->enabled());
    EXPECT_FALSE(engine->mute());
    EXPECT_NE(engine->openALContext(), nullptr);
    std::set<ALuint> names;
    for (int i = 0; i < 32; ++i) {
        names.insert(engine->sourceName(i));
    }
    EXPECT_EQ(names.size(), 32u);
    EXPECT_EQ(names.count(0), 0u);
}

TEST_F(EngineTest, TheBufferTableGrowsBy16AsIdsNeedIt) {
    // Each step gives an id and the table size expected after loading it. The table starts with 64
    // entries, so ids 0 to 63 fit. Id 64 grows it to 80, id 80 to 96, and id 100 to 112, the first
    // size above the id in steps of 16. Id 5 already fits, so the size stays 112.
    const struct {
        int id;
        int total;
    } steps[] = {{63, 64}, {64, 80}, {80, 96}, {100, 112}, {5, 112}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.id);
        ASSERT_TRUE(load(step.id));
        EXPECT_EQ(engine->bufferTotal(), step.total);
        EXPECT_TRUE(engine->validateBufferId(step.id));
    }
    // Earlier buffers survive the growth and still play.
    ALuint id = engine->playSound(64, 0, 1.0f, 0.0f, 1.0f, false);
    EXPECT_NE(id, kite::KS_NO_SOURCE);
    EXPECT_NE(id, kite::KS_SOUND_NOT_STARTED);
    // A stray huge id is refused and leaves the table alone.
    kitetest::LogCapture log;
    // Here 1 << 30 is far past the table. The log must name the buffer id, and the size must stay
    // at 112. A negative id is refused as well.
    EXPECT_FALSE(load(1 << 30));
    EXPECT_EQ(engine->bufferTotal(), 112);
    EXPECT_TRUE(log.contains("buffer id"));
    EXPECT_FALSE(load(-1));
}

// Throughout these tests, a play result below KS_SOUND_NOT_STARTED counts as a real source. Here
// 32 loops take the whole pool, and a 33rd play gets KS_NO_SOURCE. The loop below checks that the
// full pool did not stop a playing source to make room.
TEST_F(EngineTest, With32BusySourcesOneMorePlayFindsNoneAndStopsNothing) {
    ASSERT_TRUE(load(0));
    std::vector<ALuint> playing;
    for (int i = 0; i < 32; ++i) {
        ALuint id = loop(0);
        ASSERT_LT(id, kite::KS_SOUND_NOT_STARTED) << i;
        playing.push_back(id);
    }
    EXPECT_EQ(std::set<ALuint>(playing.begin(), playing.end()).size(), 32u);
    EXPECT_EQ(loop(0), kite::KS_NO_SOURCE);
    for (ALuint id : playing) {
        EXPECT_EQ(kitetest::sourceState(id), AL_PLAYING);
    }
    // Once one has ended, the next play takes that source.
    engine->stopSound(playing[17]);
    // A stopped source is free again, so it is the one the next play gets.
    EXPECT_EQ(loop(0), playing[17]);
}

// The handle keeps its source out of the pool. The 31 loops below fill every other source.
TEST_F(EngineTest, AHandleReservesItsSourceUntilItIsDestroyed) {
    ASSERT_TRUE(load(3));
    kite::KSSoundSource* handle = engine->soundSourceForSound(3, 0);
    ASSERT_NE(handle, nullptr);
    handle->retain();
    EXPECT_EQ(handle->soundId(), 3);
    EXPECT_FLOAT_EQ(handle->gain(), 1.0f);
    EXPECT_FLOAT_EQ(handle->pitch(), 1.0f);
    EXPECT_FALSE(handle->looping());
    const ALuint reserved = handle->sourceId();
    std::set<ALuint> taken;
    for (int i = 0; i < 31; ++i) {
        ALuint id = loop(3);
        ASSERT_LT(id, kite::KS_SOUND_NOT_STARTED);
        taken.insert(id);
    }
    EXPECT_EQ(taken.count(reserved), 0u);
    // The reserved source is idle, yet no play takes it.
    EXPECT_NE(kitetest::sourceState(reserved), AL_PLAYING);
    EXPECT_EQ(loop(3), kite::KS_NO_SOURCE);

    // The holder plays it itself.
    handle->setLooping(true);
    EXPECT_TRUE(handle->play());
    EXPECT_TRUE(handle->isPlaying());
    EXPECT_TRUE(handle->stop());
    EXPECT_FALSE(handle->isPlaying());

    // Both the retain and the pool's reference must go before the source returns to the pool. Only
    // after drainPool does the next loop get the reserved name.
    handle->release();
    kitetest::drainPool();
    EXPECT_EQ(loop(3), reserved);
}

// While muted, OpenAL's source gain reads 0, but the handle keeps its own gain. A gain set during
// mute is applied when mute is lifted, so 0.4 reaches OpenAL and not 0.6.
TEST_F(EngineTest, SourceHandlesMuteDisableAndKeepTheirGain) {
    ASSERT_TRUE(load(1));
    kite::KSSoundSource* handle = engine->soundSourceForSound(1, 0);
    ASSERT_NE(handle, nullptr);
    handle->setGain(0.6f);
    handle->setMute(true);
    ALfloat gain = -1.0f;
    alGetSourcef(handle->sourceId(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.0f);
    handle->setGain(0.4f); // kept aside while muted
    EXPECT_FLOAT_EQ(handle->gain(), 0.4f);
    handle->setMute(false);
    alGetSourcef(handle->sourceId(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.4f);

    handle->setPan(-0.5f);
    EXPECT_FLOAT_EQ(handle->pan(), -0.5f);
    handle->setPitch(1.5f);
    EXPECT_FLOAT_EQ(handle->pitch(), 1.5f);

    handle->setLooping(true);
    ASSERT_TRUE(handle->play());
    // Disabling stops the playing loop, and play() returns false until the handle is enabled
    // again.
    handle->setEnabled(false);
    EXPECT_FALSE(handle->isPlaying());
    EXPECT_FALSE(handle->play());
    handle->setEnabled(true);
    EXPECT_TRUE(handle->play());
    // The tolerance allows for float rounding of 2205 / 44100 seconds.
    EXPECT_NEAR(handle->durationInSeconds(), 0.05f, 1e-4f);

    // Another sound on the same reserved source.
    ASSERT_TRUE(load(2));
    // Changing the sound leaves the source stopped, so the caller must start it again.
    handle->setSoundId(2);
    EXPECT_EQ(handle->soundId(), 2);
    EXPECT_FALSE(handle->isPlaying());
}

// With totals {4, 28}, group 0 gets the first four sources in pool order and group 1 gets the
// rest. Groups start out non-interruptible, as the refusal below shows.
TEST_F(EngineTest, GroupsSplitThePoolInOrder) {
    ASSERT_TRUE(load(0));
    const int totals[] = {4, 28};
    engine->defineSourceGroups(totals, 2);
    ASSERT_EQ(engine->sourceGroupTotal(), 2u);
    std::set<ALuint> first4;
    for (int i = 0; i < 4; ++i) {
        first4.insert(engine->sourceName(i));
    }
    std::set<ALuint> used;
    for (int i = 0; i < 4; ++i) {
        used.insert(loop(0, 0));
    }
    EXPECT_EQ(used, first4);
    // A full non-interruptible group refuses; group 1 still has room.
    EXPECT_EQ(loop(0, 0), kite::KS_NO_SOURCE);
    ALuint other = loop(0, 1);
    EXPECT_LT(other, kite::KS_SOUND_NOT_STARTED);
    EXPECT_EQ(first4.count(other), 0u);

    // An interruptible group takes over a playing source of its own.
    engine->setSourceGroupNonInterruptible(0, false);
    ALuint taken = loop(0, 0);
    EXPECT_EQ(first4.count(taken), 1u);
    EXPECT_EQ(kitetest::sourceState(taken), AL_PLAYING);

    // Stopping group 0 leaves group 1 playing.
    engine->stopSourceGroup(0);
    for (ALuint id : first4) {
        EXPECT_NE(kitetest::sourceState(id), AL_PLAYING);
    }
    EXPECT_EQ(kitetest::sourceState(other), AL_PLAYING);

    // A disabled group plays nothing; unknown groups have no source.
    engine->setSourceGroupEnabled(1, false);
    EXPECT_FALSE(engine->sourceGroupEnabled(1));
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    // A disabled group answers KS_SOUND_NOT_STARTED, while an unknown group, 2 or -1, answers
    // KS_NO_SOURCE.
    EXPECT_EQ(loop(0, 1), kite::KS_SOUND_NOT_STARTED);
    engine->setSourceGroupEnabled(1, true);
    EXPECT_LT(loop(0, 1), kite::KS_SOUND_NOT_STARTED);
    EXPECT_EQ(loop(0, 2), kite::KS_NO_SOURCE);
    EXPECT_EQ(loop(0, -1), kite::KS_NO_SOURCE);
}

// Group sizes are given out in order from the 32 sources. {30, 10} leaves only 2 sources for the
// second group, {40} is cut down to 32, and negative totals count as 0. The last case leaves group
// 0 empty, which the play below depends on.
TEST_F(EngineTest, GroupCountsNeverNameSourcesThatDoNotExist) {
    const struct {
        std::vector<int> totals;
        std::vector<int> sizes;
    } cases[] = {
        {{30, 10}, {30, 2}},
        {{40}, {32}},
        {{-3, 5, 0}, {0, 5, 0}},
    };
    for (const auto& c : cases) {
        engine->defineSourceGroups(c.totals.data(), c.totals.size());
        ASSERT_EQ(engine->sourceGroupTotal(), c.totals.size());
        for (size_t g = 0; g < c.sizes.size(); ++g) {
            EXPECT_EQ(engine->sourceGroupSize(static_cast<int>(g)), c.sizes[g]) << g;
        }
    }
    // A group without sources has none to give.
    ASSERT_TRUE(load(0));
    EXPECT_EQ(loop(0, 0), kite::KS_NO_SOURCE);
    // From an array: numbers count, anything else is 0.
    engine->defineSourceGroups(kite::ValueVector{kite::Value(3), kite::Value("six"), kite::Value(2.0)});
    ASSERT_EQ(engine->sourceGroupTotal(), 3u);
    EXPECT_EQ(engine->sourceGroupSize(0), 3);
    EXPECT_EQ(engine->sourceGroupSize(1), 0);
    EXPECT_EQ(engine->sourceGroupSize(2), 2);
}

// Duration is bytes divided by frame size and rate. Stereo16 uses 4 bytes a frame, so 176400 bytes
// at 44100 Hz is 1 s. Mono8 at 22050 bytes and 22050 Hz is also 1 s. Stereo8 has 2-byte frames, so
// the same 22050 bytes hold 11025 frames, which is 0.5 s.
TEST_F(EngineTest, DurationsFollowFormatSizeAndRate) {
    std::vector<uint8_t> second(176400, 128);
    ASSERT_TRUE(engine->loadBufferFromData(0, second.data(), kite::KS_FORMAT_STEREO16, 176400, 44100));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(0), 176400);
    EXPECT_EQ(engine->bufferFrequencyInHertz(0), 44100);
    ASSERT_TRUE(engine->loadBufferFromData(1, second.data(), kite::KS_FORMAT_MONO8, 22050, 22050));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(1), 1.0f);
    ASSERT_TRUE(engine->loadBufferFromData(2, second.data(), kite::KS_FORMAT_STEREO8, 22050, 22050));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(2), 0.5f);
    // Id 3 was never loaded, -1 is negative and 500 is past the table. All three answer -1 for
    // every query.
    for (int invalid : {3, -1, 500}) {
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(invalid), -1.0f);
        EXPECT_EQ(engine->bufferSizeInBytes(invalid), -1);
        EXPECT_EQ(engine->bufferFrequencyInHertz(invalid), -1);
    }
}

// Mute drives the OpenAL listener gain to 0 but keeps masterGain(). A gain set while muted reaches
// the listener only on unmute.
TEST_F(EngineTest, MuteKeepsTheMasterGainSetMeanwhile) {
    engine->setMasterGain(0.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMute(true);
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMasterGain(0.3f);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    engine->setMute(false);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.3f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.3f);
}

// A disabled engine answers KS_SOUND_NOT_STARTED rather than KS_NO_SOURCE, and it also stops the
// sources already playing.
TEST_F(EngineTest, ADisabledEngineStopsEverythingAndPlaysNothing) {
    ASSERT_TRUE(load(0));
    ALuint id = loop(0);
    ASSERT_EQ(kitetest::sourceState(id), AL_PLAYING);
    engine->setEnabled(false);
    EXPECT_NE(kitetest::sourceState(id), AL_PLAYING);
    EXPECT_EQ(loop(0), kite::KS_SOUND_NOT_STARTED);
    engine->setEnabled(true);
    EXPECT_LT(loop(0), kite::KS_SOUND_NOT_STARTED);
}

TEST_F(EngineTest, PausedSoundsResumeAndStoppedOnesStayStopped) {
    ASSERT_TRUE(load(0));
    ALuint a = loop(0);
    ALuint b = loop(0);
    engine->pauseSound(a);
    EXPECT_EQ(kitetest::sourceState(a), AL_PAUSED);
    engine->resumeSound(a);
    EXPECT_EQ(kitetest::sourceState(a), AL_PLAYING);
    // Resuming or resuming all affects only paused sources, so a stopped source stays AL_STOPPED.
    engine->stopSound(b);
    engine->resumeSound(b);
    EXPECT_EQ(kitetest::sourceState(b), AL_STOPPED);
    engine->pauseAllSounds();
    EXPECT_EQ(kitetest::sourceState(a), AL_PAUSED);
    EXPECT_EQ(kitetest::sourceState(b), AL_STOPPED);
    engine->resumeAllSounds();
    EXPECT_EQ(kitetest::sourceState(a), AL_PLAYING);
    EXPECT_EQ(kitetest::sourceState(b), AL_STOPPED);
    engine->stopAllSounds();
    EXPECT_EQ(kitetest::sourceState(a), AL_STOPPED);
    // Ids that are no source do nothing.
    engine->stopSound(kite::KS_NO_SOURCE);
    engine->resumeSound(kite::KS_SOUND_NOT_STARTED);
}

// Id 4000 is past the table, and ids 0 and -1 hold no loaded buffer. None of them starts a play.
TEST_F(EngineTest, BuffersThatAreNotLoadedDoNotPlay) {
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kite::KS_SOUND_NOT_STARTED);
    EXPECT_EQ(engine->playSound(-1, 0, 1, 0, 1, false), kite::KS_SOUND_NOT_STARTED);
    EXPECT_EQ(engine->playSound(4000, 0, 1, 0, 1, false), kite::KS_SOUND_NOT_STARTED);
    // No data marks the record failed; a later load repairs it.
    EXPECT_FALSE(engine->loadBufferFromData(6, nullptr, kite::KS_FORMAT_MONO16, 100, 44100));
    EXPECT_EQ(engine->bufferState(6), KSSoundEngine::kBufferFailed);
    EXPECT_EQ(engine->playSound(6, 0, 1, 0, 1, false), kite::KS_SOUND_NOT_STARTED);
    ASSERT_TRUE(load(6));
    EXPECT_EQ(engine->bufferState(6), KSSoundEngine::kBufferLoaded);
    // A size that is no whole number of frames is OpenAL's error.
    EXPECT_FALSE(engine->loadBufferFromData(7, tone.data(), kite::KS_FORMAT_MONO16, 3, 44100));
    EXPECT_NE(engine->lastErrorCode(), AL_NO_ERROR);
    EXPECT_EQ(engine->bufferState(7), KSSoundEngine::kBufferFailed);
}

TEST_F(EngineTest, UnloadingStopsTheSourcesPlayingTheBuffer) {
    ASSERT_TRUE(load(0));
    ALuint id = loop(0);
    ASSERT_EQ(kitetest::sourceState(id), AL_PLAYING);
    // Unloading stops the source and detaches the buffer, so AL_BUFFER reads 0. Id 64 is past the
    // 64-entry table, so unloading it returns false.
    EXPECT_TRUE(engine->unloadBuffer(0));
    EXPECT_NE(kitetest::sourceState(id), AL_PLAYING);
    ALint attached = -1;
    alGetSourcei(id, AL_BUFFER, &attached);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(engine->bufferState(0), KSSoundEngine::kBufferEmpty);
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_FALSE(engine->unloadBuffer(64));
    ASSERT_TRUE(load(0));
    EXPECT_LT(loop(0), kite::KS_SOUND_NOT_STARTED);
}

// A relative path is resolved against the bundle path, and an absolute path loads as it is. The
// capture starts after the good loads, so the check sees the message from the missing file.
TEST_F(EngineTest, FilesLoadFromTheBundleByRelativePath) {
    kitetest::TempDir dir;
    std::string error;
    dir.makeFolders("sfx/");
    ASSERT_TRUE(kitetest::writeAudioFile(dir / "sfx/shot.caf", {"caf", "pcm_s16le", 22050, 2},
                                         kitetest::noise(22050, 2, 0.1, 0.5, 2), &error))
        << error;
    kite::PlatformFolders::setBundlePath(dir.path());
    ASSERT_TRUE(engine->loadBuffer(0, "sfx/shot.caf"));
    EXPECT_EQ(engine->bufferFrequencyInHertz(0), 22050);
    // 0.1 s of stereo at 22050 Hz is 2205 frames of 4 bytes each, which is 8820 bytes.
    EXPECT_EQ(engine->bufferSizeInBytes(0), 2205 * 4);
    ASSERT_TRUE(engine->loadBuffer(1, dir / "sfx/shot.caf"));
    kitetest::LogCapture log;
    EXPECT_FALSE(engine->loadBuffer(2, "sfx/missing.caf"));
    EXPECT_EQ(engine->bufferState(2), KSSoundEngine::kBufferFailed);
    EXPECT_TRUE(log.contains("missing.caf"));
}

// Id 70 is past the first 64 entries, so the batch must grow the table. The missing file leaves id
// 11 invalid, yet progress still reaches 1 and completion is announced exactly once. b.wav is
// written as 8-bit at 11025 Hz, and its rate must survive the load.
TEST_F(EngineTest, ABatchLoadsOnItsOwnThreadAndSaysWhenDone) {
    kitetest::TempDir dir;
    std::string error;
    ASSERT_TRUE(kitetest::writeAudioFile(dir / "a.wav", {"wav", "pcm_s16le", 44100, 1}, tone, &error)) << error;
    ASSERT_TRUE(kitetest::writeAudioFile(dir / "b.wav", {"wav", "pcm_u8", 11025, 1}, tone, &error)) << error;
    int completions = 0;
    kite::addAudioObserver(this, kite::kKSN_AsynchLoadComplete, [&completions] { ++completions; });
    kite::Vector<kite::KSBufferLoadRequest*> requests;
    requests.pushBack(kite::KSBufferLoadRequest::create(10, dir / "a.wav"));
    requests.pushBack(kite::KSBufferLoadRequest::create(70, dir / "b.wav"));
    requests.pushBack(kite::KSBufferLoadRequest::create(11, dir / "nothing.wav"));
    engine->loadBuffersAsynchronously(requests);
    EXPECT_TRUE(kitetest::waitForAudio([&] { return engine->asynchLoadProgress() >= 1.0f; }));
    EXPECT_TRUE(kitetest::waitForAudio([&] { return completions == 1; }));
    kite::removeAudioObserver(this);
    EXPECT_TRUE(engine->validateBufferId(10));
    EXPECT_TRUE(engine->validateBufferId(70));
    EXPECT_EQ(engine->bufferFrequencyInHertz(70), 11025);
    EXPECT_FALSE(engine->validateBufferId(11));
    // The loader hands its references back on the main thread.
    EXPECT_TRUE(kitetest::waitForAudio([&] { return engine->getReferenceCount() == 1; }));
}

} // namespace
