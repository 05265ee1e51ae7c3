// The simple audio interface as the game drives it, end to end on the null
// output: preloading and playing effects, pausing, resuming and stopping
// them all, and the music calls with the volume set after a track starts.
// Names resolve through the file utilities; volumes are clamped.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "audio/KSAudioTypes.h"
#include "audio/KSBufferManager.h"
#include "audio/KSSoundEngine.h"
#include "audio/KSSoundSource.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "base/FileUtils.h"
#include "platform/device/AudioSession.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/DrainPool.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

class SimpleAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        kitetest::resetAudioLayer();
        audio = KiteSound::SimpleAudioEngine::getInstance();
        ASSERT_NE(audio, nullptr);
        kite::FileUtils::getInstance()->setSearchPaths({dir.path()});
        effect("shot.caf", 0.3);
        effect("reload.caf", 0.3);
        std::string error;
        ASSERT_TRUE(kitetest::writeAudioFile(dir / "menu.m4a", {"ipod", "aac", 44100, 2},
                                             kitetest::sineWave(44100, 2, 2.0, 220.0, 0.4), &error))
            << error;
    }
    void TearDown() override {
        kitetest::drainPool();
        kitetest::resetAudioLayer();
        kite::FileUtils::destroyInstance();
    }

    void effect(const std::string& name, double seconds) {
        std::string error;
        ASSERT_TRUE(kitetest::writeAudioFile(dir / name, {"caf", "pcm_s16le", 44100, 1},
                                             kitetest::sineWave(44100, 1, seconds, 660.0, 0.5), &error))
            << error;
    }
    static bool started(unsigned int id) { return id != kite::KS_SOUND_NOT_STARTED && id != kite::KS_NO_SOURCE; }

    kitetest::TempDir dir;
    KiteSound::SimpleAudioEngine* audio = nullptr;
};

TEST_F(SimpleAudioTest, TheGamesEffectCallsWorkEndToEnd) {
    // The game preloads every effect by full path while loading...
    audio->preloadEffect((dir / "shot.caf").c_str());
    audio->preloadEffect((dir / "reload.caf").c_str());
    // ... plays them with pitch 1, pan 0, gain 1 (the output held, so that
    // no short effect ends by itself while the states are read) ...
    kitetest::HeldOutput held;
    unsigned int shot = audio->playEffect((dir / "shot.caf").c_str(), true, 1.0f, 0.0f, 1.0f);
    unsigned int reload = audio->playEffect((dir / "reload.caf").c_str(), false, 1.0f, 0.0f, 1.0f);
    ASSERT_TRUE(started(shot));
    ASSERT_TRUE(started(reload));
    EXPECT_NE(shot, reload);
    EXPECT_EQ(kitetest::sourceState(shot), AL_PLAYING);
    // ... pauses and resumes them around interstitials and its pause page ...
    audio->pauseAllEffects();
    EXPECT_EQ(kitetest::sourceState(shot), AL_PAUSED);
    EXPECT_EQ(kitetest::sourceState(reload), AL_PAUSED);
    audio->resumeAllEffects();
    EXPECT_EQ(kitetest::sourceState(shot), AL_PLAYING);
    EXPECT_EQ(kitetest::sourceState(reload), AL_PLAYING);
    // ... and stops them all when sounds are switched off.
    audio->stopAllEffects();
    EXPECT_EQ(kitetest::sourceState(shot), AL_STOPPED);
    EXPECT_EQ(kitetest::sourceState(reload), AL_STOPPED);
    // Single effects by id.
    unsigned int again = audio->playEffect((dir / "shot.caf").c_str(), true);
    audio->pauseEffect(again);
    EXPECT_EQ(kitetest::sourceState(again), AL_PAUSED);
    audio->resumeEffect(again);
    EXPECT_EQ(kitetest::sourceState(again), AL_PLAYING);
    audio->stopEffect(again);
    EXPECT_EQ(kitetest::sourceState(again), AL_STOPPED);
    // Ids that name no source change nothing.
    audio->pauseEffect(kite::KS_SOUND_NOT_STARTED);
    audio->stopEffect(kite::KS_NO_SOURCE);
}

TEST_F(SimpleAudioTest, TheGamesMusicCallsWorkEndToEnd) {
    ASSERT_TRUE(audio->willPlayBackgroundMusic());
    kitetest::HeldOutput held; // the track, played once below, cannot end by itself meanwhile
    audio->stopBackgroundMusic(false); // the game stops before it plays
    audio->playBackgroundMusic((dir / "menu.m4a").c_str(), true);
    audio->setBackgroundMusicVolume(0.6f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.6f);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // The release flag changes nothing: the track stays loaded.
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_NE(kite::SimpleAudioEngine::audioManager()->backgroundMusic()->audioSourcePlayer(), nullptr);
    audio->playBackgroundMusic((dir / "menu.m4a").c_str(), false);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->rewindBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioTest, NamesResolveThroughTheFileUtilities) {
    unsigned int id = audio->playEffect("shot.caf");
    EXPECT_TRUE(started(id));
    EXPECT_EQ(kite::SimpleAudioEngine::bufferManager()->bufferForFile(dir / "shot.caf", false), 0);
    audio->playBackgroundMusic("menu.m4a", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(kite::SimpleAudioEngine::audioManager()->backgroundMusic()->audioSourceFilePath(), dir / "menu.m4a");
}

TEST_F(SimpleAudioTest, VolumesAreClampedAndNotANumberGivesOne) {
    const struct {
        float given;
        float expected;
    } cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        audio->setBackgroundMusicVolume(c.given);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.expected);
        audio->setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.expected);
    }
}

TEST_F(SimpleAudioTest, AMissingEffectStartsNothingAndIsTriedAgain) {
    kitetest::LogCapture log;
    EXPECT_EQ(audio->playEffect((dir / "late.caf").c_str()), kite::KS_SOUND_NOT_STARTED);
    EXPECT_EQ(audio->playEffect((dir / "late.caf").c_str()), kite::KS_SOUND_NOT_STARTED);
    EXPECT_EQ(log.lines().size(), 1u); // logged once for the path
    // The file appears: the next play loads it.
    effect("late.caf", 0.2);
    EXPECT_TRUE(started(audio->playEffect((dir / "late.caf").c_str())));
}

TEST_F(SimpleAudioTest, APreloadedEffectIsLoadedOnceAndAnUnloadedOneAgain) {
    audio->preloadEffect((dir / "shot.caf").c_str());
    // Gone from disk: the preloaded buffer still plays.
    std::remove((dir / "shot.caf").c_str());
    EXPECT_TRUE(started(audio->playEffect((dir / "shot.caf").c_str())));
    EXPECT_TRUE(started(audio->playEffect((dir / "shot.caf").c_str())));
    // Unloaded, it has to be read again, and the file is gone.
    audio->unloadEffect((dir / "shot.caf").c_str());
    EXPECT_EQ(audio->playEffect((dir / "shot.caf").c_str()), kite::KS_SOUND_NOT_STARTED);
}

TEST_F(SimpleAudioTest, WithOtherAudioPlayingAtStartMusicIsNeverStarted) {
    kite::device::AudioSession::shared().setOtherAudioPlaying(true);
    kite::KSAudioManager::configure(kite::KSAudioManager::kAMM_FxPlusMusicIfNoOtherAudio);
    EXPECT_FALSE(audio->willPlayBackgroundMusic());
    audio->playBackgroundMusic((dir / "menu.m4a").c_str(), true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_NE(kite::SimpleAudioEngine::audioManager()->backgroundMusic()->audioSourcePlayer(), nullptr);
    // Effects still play.
    EXPECT_TRUE(started(audio->playEffect((dir / "shot.caf").c_str())));
}

TEST_F(SimpleAudioTest, ThePlatformSideMutesDisablesAndHandsOutSources) {
    kite::SimpleAudioEngine* platform = kite::SimpleAudioEngine::sharedEngine();
    platform->setMute(true);
    EXPECT_TRUE(kite::SimpleAudioEngine::audioManager()->mute());
    platform->setMute(false);
    EXPECT_FALSE(kite::SimpleAudioEngine::audioManager()->mute());
    platform->setEnabled(false);
    EXPECT_EQ(platform->playEffect(dir / "shot.caf", false), kite::KS_SOUND_NOT_STARTED);
    platform->setEnabled(true);
    kite::KSSoundSource* source = platform->soundSourceForFile(dir / "reload.caf");
    ASSERT_NE(source, nullptr);
    EXPECT_NEAR(source->durationInSeconds(), 0.3f, 1e-3f);
    EXPECT_EQ(platform->soundSourceForFile(dir / "missing.caf"), nullptr);
}

} // namespace
