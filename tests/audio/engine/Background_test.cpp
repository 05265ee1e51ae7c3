// An off-screen run of the application host whose touch script sends the
// program to the background and back: while it is away no source advances
// (the OpenAL output is paused, as the phone suspends the program), and
// playback goes on when it returns.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/ApplicationHost.h"
#include "platform/AudioOutput.h"
#include "platform/AudioPlayer.h"
#include "platform/GLView.h"
#include "platform/device/DeviceFacts.h" // reset after the run
#include "platform/device/Folders.h"     // reset after the run
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/HeadlessApp.h"
#include "support/TempDir.h"

namespace {

// Keeps the director running in the background, so frames go on and the
// test can watch the sources while the program is away.
class AwayApplication : public kitetest::TestApplication {
public:
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
};

struct Sample {
    bool away;
    ALint effectOffset;
    double musicTime;
};

class BackgroundTest : public ::testing::Test {
protected:
    void TearDown() override {
        kitetest::resetAudioLayer();
        kite::GLView::resetTouchesForTesting();
        kite::device::resetDeviceFacts();
        kite::device::resetFolders();
    }

    kitetest::TempDir dir;
    AwayApplication application; // outlives the host
};

TEST_F(BackgroundTest, NoSourceAdvancesWhileTheProgramIsAway) {
    std::string error;
    ASSERT_TRUE(kitetest::writeAudioFile(dir / "hum.caf", {"caf", "pcm_s16le", 44100, 1},
                                         kitetest::sineWave(44100, 1, 0.5, 220.0, 0.4), &error))
        << error;
    ASSERT_TRUE(kitetest::writeAudioFile(dir / "music.caf", {"caf", "pcm_s16le", 44100, 2},
                                         kitetest::noise(44100, 2, 4.0, 0.2, 3), &error))
        << error;
    dir.write("script.txt", "0.10 background\n0.40 foreground\n0.70 quit\n");
    kite::ApplicationHost::Options options;
    options.surface = kite::ApplicationHost::Options::Surface::Offscreen;
    options.pixelWidth = 320;
    options.pixelHeight = 200;
    options.scale = 1.0f;
    options.frames = 200;
    options.touchScript = dir / "script.txt";
    options.dataDirectory = dir / "data";
    std::unique_ptr<kite::ApplicationHost> host = kite::ApplicationHost::create(options);
    ASSERT_NE(host, nullptr);

    unsigned int effect = 0;
    std::vector<Sample> samples;
    bool sleptAway = false, waitedBack = false, movedBack = false;
    application.onLaunch = [&] {
        KiteSound::SimpleAudioEngine* audio = KiteSound::SimpleAudioEngine::getInstance();
        effect = audio->playEffect((dir / "hum.caf").c_str(), true);
        audio->playBackgroundMusic((dir / "music.caf").c_str(), true);
        kite::Scene* scene = kite::Scene::create();
        kite::Director::getInstance()->runWithScene(scene);
        kite::Director::getInstance()->getScheduler()->schedulePerFrame(
            [&](float) {
                ALint offset = -1;
                alGetSourcei(effect, AL_SAMPLE_OFFSET, &offset);
                kite::AudioPlayer* music =
                    kite::SimpleAudioEngine::audioManager()->backgroundMusic()->audioSourcePlayer();
                bool away = kite::AudioOutput::isSuspended();
                const Sample sample{away, offset, music ? music->currentTime() : -1.0};
                samples.push_back(sample);
                // Frames run on the virtual clock without waiting. While
                // away, real time passes once, in which nothing may move.
                // After the return, the frame waits until the mixer has
                // moved both sources on: its thread may get a core only
                // much later on a busy machine (bounded: a broken build
                // fails).
                if (away && !sleptAway) {
                    sleptAway = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
                } else if (!away && application.foregrounds > 0 && !waitedBack) {
                    waitedBack = true;
                    movedBack = kitetest::waitForAudio([&] {
                        ALint now = -1;
                        alGetSourcei(effect, AL_SAMPLE_OFFSET, &now);
                        return now != sample.effectOffset && music && music->currentTime() > sample.musicTime;
                    });
                }
            },
            this, 0, false);
        return true;
    };
    ASSERT_EQ(host->run(application), 0);
    EXPECT_EQ(application.backgrounds, 1);
    EXPECT_EQ(application.foregrounds, 1);
    EXPECT_TRUE(movedBack) << "the sources did not move on after the return";
    ASSERT_LT(effect, 0xFEEDBABu);

    // The samples taken while away never move, though real time passed.
    std::vector<Sample> away, back;
    for (const Sample& s : samples) {
        (s.away ? away : back).push_back(s);
    }
    ASSERT_GE(away.size(), 2u);
    for (const Sample& s : away) {
        EXPECT_EQ(s.effectOffset, away.front().effectOffset);
        EXPECT_DOUBLE_EQ(s.musicTime, away.front().musicTime);
    }
    // After the return, the sources move on.
    size_t firstBack = 1;
    while (firstBack < samples.size() && !(samples[firstBack - 1].away && !samples[firstBack].away)) {
        ++firstBack;
    }
    ASSERT_LT(firstBack + 1, samples.size());
    const Sample& resumed = samples[firstBack];
    const Sample& last = samples.back();
    EXPECT_NE(last.effectOffset, resumed.effectOffset);
    EXPECT_GT(last.musicTime, resumed.musicTime);
    EXPECT_FALSE(kite::AudioOutput::isSuspended());
    host.reset();
}

} // namespace
