// Without an audio device (the wave writer configured without a file) the
// audio layer exists but plays nothing: the engine is not functioning,
// effects give the nothing-started id, music has no player, the route is
// empty, and nothing crashes.
#include <gtest/gtest.h>

#include "audio/KSAudioManager.h"
#include "audio/KSAudioTypes.h"
#include "audio/KSSoundEngine.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "platform/AudioOutput.h"
#include "platform/device/AudioSession.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/DrainPool.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Each test builds its own engine or calls the simple interface itself, so there is no SetUp.
// TearDown drains the pool and only then resets the audio layer, so the next test starts with a
// fresh layer.
class NoDeviceTest : public ::testing::Test {
protected:
    void TearDown() override {
        kitetest::drainPool();
        kitetest::resetAudioLayer();
    }
    kitetest::TempDir dir;
};

TEST_F(NoDeviceTest, TheEngineSaysSoAndDoesNothing) {
    kitetest::LogCapture log;
    // The capture is created before the engine because the missing device is reported while the
    // engine is being constructed.
    kite::KSSoundEngine* engine = new kite::KSSoundEngine();
    EXPECT_TRUE(log.contains("no audio output device"));
    EXPECT_FALSE(engine->functioning());
    EXPECT_EQ(engine->sourceTotal(), 0);
    EXPECT_EQ(engine->openALContext(), nullptr);
    std::vector<int16_t> tone = kitetest::sineWave(44100, 1, 0.1, 441.0, 0.5);
    // The byte count is samples times two for 16-bit mono. For example, 0.1 s at 44100 Hz is 4410
    // samples, which is 8820 bytes. Without a device, loading fails.
    EXPECT_FALSE(engine->loadBufferFromData(0, tone.data(), kite::KS_FORMAT_MONO16,
                                            static_cast<int>(tone.size() * 2), 44100));
    // With no sources, a play gets the nothing-started id rather than a source name.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kite::KS_SOUND_NOT_STARTED);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    // Calls that act on every sound, or on an id that names nothing, only have to return without
    // crashing when there are no sources.
    engine->stopAllSounds();
    engine->pauseAllSounds();
    engine->resumeAllSounds();
    engine->stopSound(1);
    // The master gain is still kept.
    engine->setMasterGain(0.4f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
    // Muting and then unmuting must bring back the stored gain, 0.4, and not a default.
    engine->setMute(true);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
    // The engine created with new is given up through release, and TearDown then resets the layer.
    engine->release();
}

TEST_F(NoDeviceTest, TheGameGetsTheNothingStartedIdAndNoMusic) {
    std::string error;
    ASSERT_TRUE(kitetest::writeAudioFile(dir / "shot.caf", {"caf", "pcm_s16le", 44100, 1},
                                         kitetest::sineWave(44100, 1, 0.1, 441.0, 0.5), &error));
    ASSERT_TRUE(kitetest::writeAudioFile(dir / "menu.m4a", {"ipod", "aac", 44100, 2},
                                         kitetest::sineWave(44100, 2, 0.5, 220.0, 0.4), &error));
    KiteSound::SimpleAudioEngine* audio = KiteSound::SimpleAudioEngine::getInstance();
    audio->preloadEffect((dir / "shot.caf").c_str());
    // Preloading without a device does not let the later play start anything.
    EXPECT_EQ(audio->playEffect((dir / "shot.caf").c_str(), false, 1.0f, 0.0f, 1.0f), kite::KS_SOUND_NOT_STARTED);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    // The capture starts here, after the effect calls, so the message checked below comes from the
    // music calls.
    kitetest::LogCapture log;
    audio->playBackgroundMusic((dir / "menu.m4a").c_str(), true);
    audio->setBackgroundMusicVolume(0.5f);
    EXPECT_TRUE(log.contains("no audio output"));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // The volume is stored and read back even though no player exists to apply it.
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.5f);
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // No route: the device counts as muted.
    EXPECT_TRUE(kite::device::AudioSession::shared().currentRoute().empty());
    EXPECT_TRUE(kite::SimpleAudioEngine::audioManager()->isDeviceMuted());
    // Going to the background and back with nothing open is harmless.
    kite::AudioOutput::applicationDidEnterBackground();
    kite::AudioOutput::applicationWillEnterForeground();
}

} // namespace
