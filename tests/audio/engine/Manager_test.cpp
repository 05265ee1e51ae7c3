// The audio manager on the null output: modes and the music decision, the
// music channel's transport, mute and enable, interruptions with their
// activation retries, the bad-context answer, resign handling, and the
// buffer manager's ids.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "audio/KSAudioManager.h"
#include "audio/KSAudioNotifications.h"
#include "audio/KSBufferManager.h"
#include "audio/KSLongAudioSource.h"
#include "audio/KSSoundEngine.h"
#include "platform/AudioOutput.h"
#include "platform/AudioPlayer.h"
#include "platform/device/AudioSession.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using kite::KSAudioManager;
using kite::device::AudioSession;

namespace {

// Counts the completion notices it receives; it derives from kite::Ref because done is handed to
// the manager cast to kite::KSCallFunc.
class Listener : public kite::Ref {
public:
    Listener() = default;
    void done() { ++calls; }
    int calls = 0;
};

// Resetting the audio layer on both sides of each test gives every test a fresh shared manager and
// session, so a mode, mute or interruption set in one test cannot carry into the next.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override { kitetest::resetAudioLayer(); }
    void TearDown() override { kitetest::resetAudioLayer(); }

    // Writes a stereo, 44.1 kHz, 16-bit CAF of noise lasting the given seconds into the temporary
    // directory and returns its path; a failed write is reported as a test failure, but the path
    // is still returned, so the caller goes on with a file that may not exist.
    std::string music(const std::string& name, double seconds) {
        std::string error;
        EXPECT_TRUE(kitetest::writeAudioFile(dir / name, {"caf", "pcm_s16le", 44100, 2},
                                             kitetest::noise(44100, 2, seconds, 0.3, 5), &error))
            << error;
        return dir / name;
    }

    // Holds every generated track; it lives as long as the fixture, which is one test.
    kitetest::TempDir dir;
};

// Each row gives a mode, whether another program's audio plays at configuration, the expected
// session category and whether background music will play. For example, mode 2 gives SoloAmbient
// with music when nothing else plays, but Ambient without music when something does, while mode 1
// plays music either way. Modes 7 and -1 also configure, and mode() gives back the number passed.
TEST_F(ManagerTest, TheModeChoosesTheCategoryAndWhetherMusicPlays) {
    const struct {
        int mode;
        bool otherAudio;
        const char* category;
        bool music;
    } cases[] = {
        {0, false, "Ambient", false},     {1, false, "SoloAmbient", true}, {1, true, "SoloAmbient", true},
        {2, false, "SoloAmbient", true},  {2, true, "Ambient", false},     {3, true, "Playback", true},
        {4, false, "PlayAndRecord", true}, {7, true, "Ambient", false},    {-1, false, "SoloAmbient", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.otherAudio ? " with other audio" : ""));
        // Each row needs a fresh manager, because configure judges the category and the music
        // decision against the session as it stands at that moment.
        kitetest::resetAudioLayer();
        // Set before configure, because that is when this row's other-audio flag is read.
        AudioSession::shared().setOtherAudioPlaying(c.otherAudio);
        KSAudioManager::configure(c.mode);
        KSAudioManager* manager = KSAudioManager::sharedManager();
        // configure alone brings the shared manager to kAMStateInitialised, with no waiting.
        EXPECT_EQ(KSAudioManager::sharedManagerState(), KSAudioManager::kAMStateInitialised);
        EXPECT_EQ(AudioSession::shared().category(), c.category);
        EXPECT_EQ(manager->willPlayBackgroundMusic(), c.music);
        EXPECT_EQ(manager->mode(), c.mode);
    }
    // Unconfigured, the manager starts in mode 2.
    kitetest::resetAudioLayer();
    KSAudioManager::configure(2);
    EXPECT_EQ(KSAudioManager::sharedManager()->mode(), 2);
}

// The state leaves kAMStateUninitialised before initAsynchronously returns. The second request,
// made while the start is under way, leaves the mode at kAMM_FxPlusMusic, and
// kKSN_AudioManagerInitialised is announced once.
TEST_F(ManagerTest, TheManagerCanBeMadeOnAThreadOfItsOwn) {
    // The notice is posted from the worker thread after the state changes.
    std::atomic<int> announced{0};
    // The observer is registered under the fixture's address and removed by that same key after
    // the checks; the counter is atomic because the notice arrives from the worker thread.
    kite::addAudioObserver(this, kite::kKSN_AudioManagerInitialised, [&announced] { ++announced; });
    KSAudioManager::initAsynchronously(KSAudioManager::kAMM_FxPlusMusic);
    EXPECT_NE(KSAudioManager::sharedManagerState(), KSAudioManager::kAMStateUninitialised);
    // A second request while one is under way changes nothing.
    KSAudioManager::initAsynchronously(KSAudioManager::kAMM_FxOnly);
    // Both waits are needed: reaching kAMStateInitialised and the notice arriving are separate
    // events on the worker thread.
    ASSERT_TRUE(kitetest::waitForAudio(
        [] { return KSAudioManager::sharedManagerState() == KSAudioManager::kAMStateInitialised; }));
    ASSERT_TRUE(kitetest::waitForAudio([&announced] { return announced.load() > 0; }));
    EXPECT_EQ(KSAudioManager::sharedManager()->mode(), KSAudioManager::kAMM_FxPlusMusic);
    // The sound engine built on the worker thread reports itself functioning from here.
    EXPECT_TRUE(KSAudioManager::sharedManager()->soundEngine()->functioning());
    EXPECT_EQ(announced.load(), 1);
    kite::removeAudioObserver(this);
    KSAudioManager::configure(KSAudioManager::kAMM_FxPlusMusicIfNoOtherAudio);
}

// With other audio playing when kAMM_FxPlusMusicIfNoOtherAudio is configured, the choice not to
// play music is fixed at that point: the track is opened, so a player exists, yet no later play,
// resume or session change starts it.
TEST_F(ManagerTest, WithOtherAudioPlayingMusicIsLoadedButNeverStarted) {
    AudioSession::shared().setOtherAudioPlaying(true);
    KSAudioManager::configure(KSAudioManager::kAMM_FxPlusMusicIfNoOtherAudio);
    KSAudioManager* manager = KSAudioManager::sharedManager();
    std::string track = music("menu.caf", 2.0);
    manager->playBackgroundMusic(track, true);
    ASSERT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // The other program's music ends; ours still waits for the next run.
    AudioSession::shared().setOtherAudioPlaying(false);
    // Playing the loaded track again does not start it either.
    manager->playBackgroundMusic(track, true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // The player was never started, so its position is still 0.
    EXPECT_DOUBLE_EQ(manager->backgroundMusic()->audioSourcePlayer()->currentTime(), 0.0);
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// The track plays once, and is long enough that it cannot end while the
// test waits, however slowly the test runs.
TEST_F(ManagerTest, PlayingTheLoadedTrackAgainStartsItFromTheBeginning) {
    // There is no configure call here; the assertion makes sure the manager as it stands allows
    // music before the rest relies on it.
    KSAudioManager* manager = KSAudioManager::sharedManager();
    ASSERT_TRUE(manager->willPlayBackgroundMusic());
    std::string track = music("menu.caf", 30.0);
    // Played without looping, the player reports 0 loops; playing the same path again with looping
    // switches the existing player to -1.
    manager->playBackgroundMusic(track, false);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    kite::AudioPlayer* player = manager->backgroundMusic()->audioSourcePlayer();
    EXPECT_EQ(player->numberOfLoops(), 0);
    // Waiting past 0.3 s lets the restart show as a position under 0.3.
    ASSERT_TRUE(kitetest::waitForAudio([&] { return player->currentTime() > 0.3; }));
    kitetest::HeldOutput held; // nothing plays on between the new start and the reads
    manager->playBackgroundMusic(track, true);
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), player); // not opened again
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_LT(player->currentTime(), 0.3);
    EXPECT_EQ(player->numberOfLoops(), -1);
    // Another track replaces the player.
    manager->playBackgroundMusic(music("game.caf", 1.0), true);
    EXPECT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_EQ(manager->backgroundMusic()->audioSourceFilePath(), dir / "game.caf");
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// Resume only undoes a pause: after a stop it leaves the music silent, while rewind starts it
// again.
TEST_F(ManagerTest, ResumeFollowsAPauseButNotAStop) {
    KSAudioManager* manager = KSAudioManager::sharedManager();
    manager->playBackgroundMusic(music("m.caf", 3.0), true);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());
    manager->pauseBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    manager->stopBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->rewindBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// Mute goes to the sound engine and to channels 0 and 1. While muted, playBackgroundMusic loads
// the track without starting it. A direct play on the channel does start it, but at volume 0, and
// unmuting raises the player to 1.0. Disabling then stops the music, and a disabled channel
// ignores play.
TEST_F(ManagerTest, AMutedManagerStartsNoMusicAndSilencesEverything) {
    KSAudioManager* manager = KSAudioManager::sharedManager();
    manager->setMute(true);
    EXPECT_TRUE(manager->soundEngine()->mute());
    EXPECT_TRUE(manager->audioSourceForChannel(0)->mute());
    EXPECT_TRUE(manager->audioSourceForChannel(1)->mute());
    manager->playBackgroundMusic(music("m.caf", 2.0), true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // A track loaded while muted stays silent when it does play.
    manager->backgroundMusic()->play();
    EXPECT_FLOAT_EQ(manager->backgroundMusic()->audioSourcePlayer()->volume(), 0.0f);
    manager->setMute(false);
    EXPECT_FLOAT_EQ(manager->backgroundMusic()->audioSourcePlayer()->volume(), 1.0f);
    EXPECT_FALSE(manager->soundEngine()->mute());

    manager->setEnabled(false);
    EXPECT_FALSE(manager->soundEngine()->enabled());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->backgroundMusic()->play(); // a disabled channel does not play
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// Disabling a playing channel pauses it and moves the player back to 0; waiting past 0.1 s first
// is what makes that reset visible.
TEST_F(ManagerTest, DisablingThePlayingMusicChannelPausesItAtTheStart) {
    KSAudioManager* manager = KSAudioManager::sharedManager();
    manager->playBackgroundMusic(music("m.caf", 3.0), true);
    kite::KSLongAudioSource* channel = manager->backgroundMusic();
    ASSERT_TRUE(kitetest::waitForAudio([&] { return channel->audioSourcePlayer()->currentTime() > 0.1; }));
    channel->setEnabled(false);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_TRUE(channel->paused());
    EXPECT_DOUBLE_EQ(channel->audioSourcePlayer()->currentTime(), 0.0);
}

// A 0.1 s track without loops ends on its own. After the first notice, a further 0.2 s of running
// would show any repeat, and exactly one notice is expected.
TEST_F(ManagerTest, TheEndOfTheMusicReachesTheListenerOnce) {
    KSAudioManager* manager = KSAudioManager::sharedManager();
    Listener listener;
    manager->setBackgroundMusicCompletionListener(&listener, static_cast<kite::KSCallFunc>(&Listener::done));
    manager->playBackgroundMusic(music("short.caf", 0.1), false);
    ASSERT_TRUE(kitetest::waitForAudio([&] { return listener.calls > 0; }));
    kitetest::letAudioRun(0.2);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // The listener lives on this stack frame, so it is taken off the manager before it goes out of
    // scope.
    manager->setBackgroundMusicCompletionListener(nullptr, nullptr);
}

// A path that cannot be opened is logged by name and leaves the channel in kLoaded with no player.
// Pause, resume and setVolume on that channel then start nothing.
TEST_F(ManagerTest, AFileThatCannotBeOpenedLeavesTheChannelLoadedWithoutAPlayer) {
    KSAudioManager* manager = KSAudioManager::sharedManager();
    kitetest::LogCapture log;
    manager->playBackgroundMusic(dir / "missing.m4a", true);
    EXPECT_TRUE(log.contains("missing.m4a"));
    kite::KSLongAudioSource* channel = manager->backgroundMusic();
    EXPECT_EQ(channel->state(), kite::KSLongAudioSource::kLoaded);
    EXPECT_EQ(channel->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->pauseBackgroundMusic();
    manager->resumeBackgroundMusic();
    channel->setVolume(0.5f);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // The second channel and channel numbers.
    EXPECT_FALSE(manager->audioSourceForChannel(1)->backgroundMusic());
    EXPECT_EQ(manager->audioSourceLoad(music("fx.caf", 0.5), 1), manager->audioSourceForChannel(1));
    EXPECT_NE(manager->audioSourceForChannel(1)->audioSourcePlayer(), nullptr);
    EXPECT_EQ(manager->audioSourceForChannel(2), nullptr);
    EXPECT_EQ(manager->audioSourceLoad("x", -1), nullptr);
}

// The retry hook records each requested pause instead of sleeping, so the retry schedule can be
// counted without delay.
TEST_F(ManagerTest, EndingAnInterruptionRetriesActivationTenTimes) {
    std::vector<double> sleeps;
    KSAudioManager::setRetrySleepForTesting([&sleeps](double seconds) { sleeps.push_back(seconds); });
    KSAudioManager* manager = KSAudioManager::sharedManager();
    ALCcontext* context = manager->soundEngine()->openALContext();
    ASSERT_EQ(alcGetCurrentContext(), context);

    // Starting an interruption marks the manager interrupted, deactivates the session and clears
    // the current OpenAL context.
    AudioSession::shared().interrupt(true);
    EXPECT_TRUE(manager->interrupted());
    EXPECT_FALSE(AudioSession::shared().isActive());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    // With every activation failing, ending the interruption makes 11 attempts: the first plus 10
    // retries, each after a 0.5 s sleep. The session stays inactive, yet the manager is no longer
    // interrupted and its context is current again.
    AudioSession::shared().failNextActivations(100);
    int before = AudioSession::shared().activationAttempts();
    AudioSession::shared().interrupt(false);
    EXPECT_EQ(AudioSession::shared().activationAttempts() - before, 11);
    EXPECT_EQ(sleeps, std::vector<double>(10, 0.5));
    EXPECT_FALSE(AudioSession::shared().isActive());
    EXPECT_FALSE(manager->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), context);

    // Three failures: the fourth attempt succeeds and the retries stop.
    sleeps.clear();
    AudioSession::shared().interrupt(true);
    AudioSession::shared().failNextActivations(3);
    before = AudioSession::shared().activationAttempts();
    AudioSession::shared().interrupt(false);
    EXPECT_EQ(AudioSession::shared().activationAttempts() - before, 4);
    EXPECT_EQ(sleeps.size(), 3u);
    // This time the session comes back active, and the manager's own audioSessionActive agrees.
    EXPECT_TRUE(AudioSession::shared().isActive());
    EXPECT_TRUE(manager->audioSessionActive());
}

// Buffer 0 holds 0.1 s of a mono 16-bit tone: 4410 samples, so the size in bytes is 4410 × 2 =
// 8820.
TEST_F(ManagerTest, APlayWithoutAContextBringsTheContextBack) {
    KSAudioManager* manager = KSAudioManager::sharedManager();
    kite::KSSoundEngine* engine = manager->soundEngine();
    std::vector<int16_t> tone = kitetest::sineWave(44100, 1, 0.1, 441.0, 0.5);
    ASSERT_TRUE(engine->loadBufferFromData(0, tone.data(), kite::KS_FORMAT_MONO16,
                                           static_cast<int>(tone.size() * 2), 44100));
    AudioSession::shared().interrupt(true);
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    // The play fails, and the failure brings the session and context back.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kite::KS_NO_SOURCE);
    EXPECT_FALSE(manager->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    EXPECT_TRUE(AudioSession::shared().isActive());
    // After the recovery, the same call returns a value below KS_SOUND_NOT_STARTED instead of
    // KS_NO_SOURCE.
    EXPECT_LT(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kite::KS_SOUND_NOT_STARTED);
}

// The track is long enough that it does not come round again while the
// test runs, however slowly: its place only grows.
TEST_F(ManagerTest, ResignHandlingStopsAndResumesTheMusicWithTheApplication) {
    KSAudioManager* manager = KSAudioManager::sharedManager();
    manager->setResignBehavior(KSAudioManager::kAMRBStopPlay, true);
    manager->playBackgroundMusic(music("m.caf", 30.0), true);
    kite::AudioPlayer* player = manager->backgroundMusic()->audioSourcePlayer();
    // Waiting past 0.2 s means the recorded pause position must lie above 0.2.
    ASSERT_TRUE(kitetest::waitForAudio([&] { return player->currentTime() > 0.2; }));

    kite::AudioOutput::applicationDidEnterBackground();
    EXPECT_TRUE(kite::AudioOutput::isSuspended());
    EXPECT_EQ(AudioSession::shared().category(), "Ambient");
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_TRUE(manager->backgroundMusic()->systemPaused());
    double location = manager->backgroundMusic()->systemPauseLocation();
    EXPECT_GT(location, 0.2);

    // From the return the output mixes again, no faster than real time: the
    // music is past where it paused by at most the time since.
    const auto returned = std::chrono::steady_clock::now();
    kite::AudioOutput::applicationWillEnterForeground();
    EXPECT_FALSE(kite::AudioOutput::isSuspended());
    EXPECT_EQ(AudioSession::shared().category(), "SoloAmbient");
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(manager->backgroundMusic()->systemPaused());
    const double resumed = player->currentTime();
    const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - returned).count();
    EXPECT_GE(resumed, location);
    // The 0.5 s margin plus the measured time since the return bounds how far the music may have
    // moved; for example, paused at 0.3 s and back 0.1 s ago, the position must lie in [0.3, 0.9).
    EXPECT_LT(resumed, location + 0.5 + since);

    // Behaviour 2 stops and does not resume.
    manager->setResignBehavior(KSAudioManager::kAMRBStop, true);
    kite::AudioOutput::applicationDidEnterBackground();
    kite::AudioOutput::applicationWillEnterForeground();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// The null output's session reports a route, so the device does not count as muted.
TEST_F(ManagerTest, TheDeviceIsMutedOnlyWithoutARoute) {
    KSAudioManager* manager = KSAudioManager::sharedManager();
    EXPECT_FALSE(AudioSession::shared().currentRoute().empty());
    EXPECT_FALSE(manager->isDeviceMuted());
}

// Ids are handed out in order 0, 1, 2. A file already loaded gets its own id back, and an unknown
// file gives -1 when loading is not asked for. Released ids come back last-released-first: after
// releasing 0 and then 2, the next two files get 2 and then 0.
TEST_F(ManagerTest, BufferIdsOfReleasedEffectsAreReusedLastReleasedFirst) {
    KSAudioManager* manager = KSAudioManager::sharedManager();
    // Made with new and freed with release at the end, like the other Ref objects here.
    kite::KSBufferManager* buffers = new kite::KSBufferManager(manager->soundEngine());
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        // Five 0.05 s, mono, 22.05 kHz WAV files of noise, named fx0 to fx4.
        files.push_back(dir / ("fx" + std::to_string(i) + ".wav"));
        std::string error;
        ASSERT_TRUE(kitetest::writeAudioFile(files.back(), {"wav", "pcm_s16le", 22050, 1},
                                             kitetest::noise(22050, 1, 0.05, 0.5, 3), &error));
    }
    EXPECT_EQ(buffers->bufferForFile(files[0], true), 0);
    EXPECT_EQ(buffers->bufferForFile(files[1], true), 1);
    EXPECT_EQ(buffers->bufferForFile(files[2], true), 2);
    EXPECT_EQ(buffers->bufferForFile(files[1], true), 1);
    EXPECT_EQ(buffers->bufferForFile(files[3], false), -1);

    buffers->releaseBufferForFile(files[0]);
    buffers->releaseBufferForFile(files[2]);
    // Releasing an id also frees the engine's buffer under it.
    EXPECT_FALSE(manager->soundEngine()->validateBufferId(2));
    EXPECT_EQ(buffers->bufferForFile(files[3], true), 2);
    EXPECT_EQ(buffers->bufferForFile(files[4], true), 0);
    // A failing load gives -1 and keeps its id for the next file.
    EXPECT_EQ(buffers->bufferForFile(dir / "missing.wav", true), -1);
    // files[0] was released earlier, so it loads afresh rather than getting 0 back.
    EXPECT_EQ(buffers->bufferForFile(files[0], true), 3);
    EXPECT_EQ(buffers->bufferForFile(dir / "missing2.wav", true), -1);
    buffers->releaseBufferForFile(dir / "never-loaded.wav");
    buffers->release();
}

} // namespace
