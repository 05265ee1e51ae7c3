// The device's music player on the null output: it streams on a source of
// its own, plays, pauses, stops keeping its place, seeks, sets its volume,
// reports its end once on the main thread, hears interruptions and lets go
// of OpenAL when the engine's context closes.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <memory>
#include <thread>

#include "audio/KSSoundEngine.h"
#include "platform/AudioPlayer.h"
#include "platform/device/AudioSession.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/NotAFile.h"
#include "support/TempDir.h"

namespace {

class Recorder : public kite::AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(kite::AudioPlayer*, bool successfully) override {
        ++finished;
        lastSuccess = successfully;
        onMainThread = std::this_thread::get_id() == mainThread;
    }
    void audioPlayerBeginInterruption(kite::AudioPlayer*) override { ++begins; }
    void audioPlayerEndInterruption(kite::AudioPlayer*) override { ++ends; }

    std::thread::id mainThread = std::this_thread::get_id();
    int finished = 0;
    bool lastSuccess = false;
    bool onMainThread = false;
    int begins = 0;
    int ends = 0;
};

class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = new kite::KSSoundEngine();
        ASSERT_TRUE(engine->functioning());
    }
    void TearDown() override {
        if (engine) {
            engine->release();
        }
        kitetest::resetAudioLayer();
    }

    std::unique_ptr<kite::AudioPlayer> makePlayer(const std::string& name, double seconds, int channels = 1) {
        std::string error;
        EXPECT_TRUE(kitetest::writeAudioFile(dir / name, {"caf", "pcm_s16le", 44100, channels},
                                             kitetest::noise(44100, channels, seconds, 0.3, 11), &error))
            << error;
        std::unique_ptr<kite::AudioPlayer> player = kite::AudioPlayer::create(dir / name, error);
        EXPECT_NE(player, nullptr) << error;
        if (player) {
            player->setDelegate(&recorder);
        }
        return player;
    }

    kitetest::TempDir dir;
    kite::KSSoundEngine* engine = nullptr;
    Recorder recorder;
};

TEST_F(MusicPlayerTest, PlaysOnASourceOutsideTheEffectPool) {
    auto player = makePlayer("m.caf", 1.0);
    ASSERT_NE(player, nullptr);
    ALuint source = player->sourceName();
    ASSERT_NE(source, 0u);
    for (int i = 0; i < engine->sourceTotal(); ++i) {
        EXPECT_NE(engine->sourceName(i), source);
    }
    EXPECT_NEAR(player->duration(), 1.0, 0.01);
    kitetest::HeldOutput held; // the second of sound cannot run out meanwhile
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    player->setVolume(0.25f);
    ALfloat gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    EXPECT_FLOAT_EQ(player->volume(), 0.25f);
}

// The track is long enough that it cannot end while the test waits,
// however slowly the test runs.
TEST_F(MusicPlayerTest, PauseHoldsAndStopKeepsThePosition) {
    auto player = makePlayer("m.caf", 30.0);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(kitetest::waitForAudio([&] { return player->currentTime() > 0.1; }));
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    double paused = player->currentTime();
    kitetest::letAudioRun(0.1);
    EXPECT_DOUBLE_EQ(player->currentTime(), paused);

    ASSERT_TRUE(player->play());
    ASSERT_TRUE(kitetest::waitForAudio([&] { return player->currentTime() > paused + 0.05; }));
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    double stopped = player->currentTime();
    EXPECT_GT(stopped, paused);
    kitetest::letAudioRun(0.1);
    EXPECT_DOUBLE_EQ(player->currentTime(), stopped);
    // Playing again goes on from there.
    kitetest::HeldOutput held;
    ASSERT_TRUE(player->play());
    EXPECT_GE(player->currentTime(), stopped);
    EXPECT_LT(player->currentTime(), stopped + 0.5);
    EXPECT_EQ(recorder.finished, 0);
}

TEST_F(MusicPlayerTest, SeekingIsExactWhileStoppedAndClamped) {
    auto player = makePlayer("m.caf", 2.0);
    ASSERT_NE(player, nullptr);
    player->setCurrentTime(1.5);
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.5);
    player->setCurrentTime(-4.0);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
    player->setCurrentTime(99.0);
    EXPECT_NEAR(player->currentTime(), 2.0, 0.001);
    kitetest::HeldOutput held; // nothing plays on between the seek and the reads
    ASSERT_TRUE(player->play());
    player->setCurrentTime(0.5);
    EXPECT_GE(player->currentTime(), 0.5);
    EXPECT_LT(player->currentTime(), 0.9);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(MusicPlayerTest, TheEndIsReportedOnceOnTheMainThread) {
    auto player = makePlayer("m.caf", 0.08);
    ASSERT_NE(player, nullptr);
    player->setNumberOfLoops(1);
    ASSERT_TRUE(player->play());
    // The notice waits for the main thread's tasks.
    ASSERT_TRUE(kitetest::waitForAudio([&] { return !player->isPlaying(); }));
    ASSERT_TRUE(kitetest::waitForAudio([&] { return recorder.finished > 0; }));
    kitetest::letAudioRun(0.2);
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_TRUE(recorder.lastSuccess);
    EXPECT_TRUE(recorder.onMainThread);
    // Back at the start; it plays again and ends again.
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(kitetest::waitForAudio([&] { return recorder.finished == 2; }));
}

TEST_F(MusicPlayerTest, NoNoticeReachesADestroyedPlayer) {
    auto player = makePlayer("m.caf", 0.05);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->play());
    // Wait for the end without running the main thread's tasks: the notice
    // is queued when the player stops.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kitetest::kLongestAudioWait);
    while (player->isPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(player->isPlaying());
    player.reset();
    EXPECT_GE(kite::AudioOutput::runMainThreadTasks(), 1u);
    EXPECT_EQ(recorder.finished, 0);
}

TEST_F(MusicPlayerTest, InterruptionsPauseAndTellThePlayer) {
    auto player = makePlayer("m.caf", 3.0);
    auto idle = makePlayer("n.caf", 1.0);
    ASSERT_NE(player, nullptr);
    kitetest::HeldOutput held; // it is still playing when the interruption comes
    ASSERT_TRUE(player->play());
    kite::device::AudioSession::shared().interrupt(true);
    EXPECT_FALSE(player->isPlaying());
    // Only the player that was playing hears of it.
    EXPECT_EQ(recorder.begins, 1);
    kite::device::AudioSession::shared().interrupt(false);
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_FALSE(player->isPlaying()); // the owner decides
}

TEST_F(MusicPlayerTest, APlayerLetsGoWhenTheContextCloses) {
    auto player = makePlayer("m.caf", 2.0);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->play());
    engine->release();
    engine = nullptr;
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->sourceName(), 0u);
    EXPECT_FALSE(player->play());
    player->setCurrentTime(1.0);
    player->setVolume(0.5f);
    player.reset();
}

TEST_F(MusicPlayerTest, FilesThatCannotPlayMakeNoPlayer) {
    dir.write("bad.m4a", "nonsense");
    std::string error;
    EXPECT_EQ(kite::AudioPlayer::create(dir / "bad.m4a", error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(kite::AudioPlayer::create(dir / "missing.m4a", error), nullptr);
    EXPECT_FALSE(error.empty());
    std::string written;
    ASSERT_TRUE(kitetest::writeAudioFile(dir / "three.caf", {"caf", "pcm_s16le", 44100, 3},
                                         kitetest::noise(44100, 3, 0.1, 0.3, 1), &written));
    EXPECT_EQ(kite::AudioPlayer::create(dir / "three.caf", error), nullptr);
    EXPECT_NE(error.find("3 channels"), std::string::npos);
}

// Music streams from a file it opens itself: a FIFO (never waited on), a
// folder or a link to a device in its place makes no player, and the
// reason says what it is.
TEST_F(MusicPlayerTest, AFifoFolderOrDeviceInTheMusicsPlaceMakesNoPlayerAtOnce) {
    const std::string path = dir / "music.m4a";
    for (const kitetest::NotAFile& kind : kitetest::notAFileKinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(kind.make(path));
        std::string error;
        std::unique_ptr<kite::AudioPlayer> player;
        EXPECT_TRUE(kitetest::returnsWithoutWaiting(path, [&] { player = kite::AudioPlayer::create(path, error); }));
        EXPECT_EQ(player, nullptr);
        EXPECT_EQ(error, kind.kind);
        ::unlink(path.c_str());
        ::rmdir(path.c_str());
    }
}

} // namespace
