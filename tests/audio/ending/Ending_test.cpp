// The end of a run and the sound: however an off-screen run ends (its frame
// limit, a scripted quit, a quit asked for in code, SIGTERM, SIGINT), the
// will-terminate notice is posted once, while the director and its scenes
// still exist, and an audio manager that handles application notices stops
// the music then; the host then shuts the sound down. A program that plays
// music and returns from main() without ending the audio itself exits
// cleanly (a child process: exit status 0, no sanitizer report).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/ApplicationHost.h"
#include "platform/ApplicationNotices.h"
#include "platform/GLView.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/Folders.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/HeadlessApp.h" // TestApplication
#include "support/HostOptions.h"
#include "support/TempDir.h"

// The child process is spawned with this process's environment, so it runs under the same
// settings.
extern char** environ;

using kite::ApplicationHost;
using kite::ApplicationNotice;
using kite::ApplicationNotices;
using kite::KSAudioManager;

namespace {

// Calls `onExit` when the scene it is in leaves the stage: the director's end.
class ExitWatcher : public kite::Node {
public:
    static ExitWatcher* create(std::function<void()> onExit) {
        auto* node = new ExitWatcher();
        // The callback is set before `init`, so it is in place before the node can be added
        // anywhere.
        node->_callback = std::move(onExit);
        node->init();
        node->autorelease();
        return node;
    }
    void onExit() override {
        // The callback runs before the base `onExit`, while the node and its scene still exist.
        if (_callback) _callback();
        kite::Node::onExit();
    }

private:
    std::function<void()> _callback;
};

void after(float delay, const char* key, std::function<void()> callback) {
    kite::Director* director = kite::Director::getInstance();
    // Registered with no repeats and a start delay, so `callback` runs once, `delay` seconds into
    // the run; each key names its own timer.
    director->getScheduler()->schedule([callback](float) { callback(); }, director, 0.0f, 0, delay, false, key);
}

// Counts the will-terminate notices while it lives.
class TerminateCounter {
public:
    TerminateCounter()
        : _id(ApplicationNotices::addObserver([this](ApplicationNotice notice) {
              if (notice == ApplicationNotice::WillTerminate) ++count;
          })) {}
    // Removed on destruction, so no notice reaches a counter that no longer exists.
    ~TerminateCounter() { ApplicationNotices::removeObserver(_id); }
    TerminateCounter(const TerminateCounter&) = delete;
    TerminateCounter& operator=(const TerminateCounter&) = delete;
    int count = 0;

private:
    int _id;
};

class EndingTest : public ::testing::Test {
protected:
    void SetUp() override { kitetest::resetAudioLayer(); }
    // Audio, touches, device facts and folders are shared state; resetting them keeps one test's
    // run from affecting the next.
    void TearDown() override {
        kitetest::resetAudioLayer();
        kite::GLView::resetTouchesForTesting();
        kite::device::resetDeviceFacts();
        kite::device::resetFolders();
    }

    std::string writeMusic() {
        std::string error;
        EXPECT_TRUE(kitetest::writeAudioFile(dir / "music.caf", {"caf", "pcm_s16le", 44100, 2},
                                             kitetest::noise(44100, 2, 1.0, 0.3, 5), &error))
            << error;
        return dir / "music.caf";
    }

    // With no script, the run gets an empty script path; otherwise the script is first written to
    // the temporary folder.
    std::unique_ptr<ApplicationHost> start(int64_t frames, const std::string& script = "") {
        if (!script.empty()) dir.write("script.txt", script);
        return ApplicationHost::create(
            kitetest::offscreenRun(dir / "data", frames, script.empty() ? "" : dir / "script.txt"));
    }

    kitetest::TempDir dir;
    // The member lives for the whole test, while each host is a local that is destroyed first.
    kitetest::TestApplication application; // outlives every host
};

TEST_F(EndingTest, EveryEndOfARunStopsTheMusicOnceBeforeTheDirectorEnds) {
    enum class End { FrameLimit, ScriptedQuit, QuitInCode, Sigterm, Sigint };
    struct Case {
        const char* what;
        End end;
    };
    const Case cases[] = {
        {"the frame limit", End::FrameLimit}, {"a scripted quit", End::ScriptedQuit},
        {"a quit in code", End::QuitInCode},   {"SIGTERM", End::Sigterm},
        {"SIGINT", End::Sigint},
    };
    const std::string music = writeMusic();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminateCounter notices;
        bool playedDuringTheRun = false;
        int noticesAtDirectorEnd = -1;
        bool playingAtDirectorEnd = true;
        {
            // Only the frame-limit case ends at 30 frames; the others get 600 and must end by
            // their own means well before 40 frames.
            std::unique_ptr<ApplicationHost> host =
                start(c.end == End::FrameLimit ? 30 : 600, c.end == End::ScriptedQuit ? "0.50 quit\n" : "");
            ASSERT_NE(host, nullptr);
            // A raw pointer is enough because the lambdas run inside `host->run`, while `host`
            // still exists.
            ApplicationHost* running = host.get();
            application.onLaunch = [&, running] {
                kite::Scene* scene = kite::Scene::create();
                scene->addChild(ExitWatcher::create([&] {
                    noticesAtDirectorEnd = notices.count;
                    playingAtDirectorEnd = kite::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying();
                }));
                kite::Director::getInstance()->runWithScene(scene);
                kite::SimpleAudioEngine* audio = kite::SimpleAudioEngine::sharedEngine();
                // This call is what differs from the test below: there the music is still playing
                // when the director ends, here it must have stopped.
                kite::SimpleAudioEngine::audioManager()->setResignBehavior(KSAudioManager::kAMRBDoNothing, true);
                audio->playBackgroundMusic(music);
                after(0.2f, "playing", [&] {
                    playedDuringTheRun = kite::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying();
                });
                // `c` is captured by reference; it stays valid because the run finishes within
                // this loop round.
                after(0.3f, "end", [&c, running] {
                    if (c.end == End::QuitInCode) running->requestQuit();
                    // Raising the signal inside the run checks that the host's handler turns it
                    // into an orderly end with exit status 0.
                    if (c.end == End::Sigterm) ::raise(SIGTERM);
                    if (c.end == End::Sigint) ::raise(SIGINT);
                });
                return true;
            };
            ASSERT_EQ(host->run(application), 0);
            EXPECT_LT(host->framesRun(), 40);
            // Checked while the host still exists: the notice came during the run, not at the
            // host's destruction.
            EXPECT_EQ(notices.count, 1);
        }
        EXPECT_TRUE(playedDuringTheRun);
        EXPECT_EQ(noticesAtDirectorEnd, 1);
        EXPECT_FALSE(playingAtDirectorEnd);
        // The closing brace above destroyed the host; the count must still be 1.
        EXPECT_EQ(notices.count, 1); // the shut-down does not say it again
        // The host shut the sound down.
        EXPECT_EQ(KSAudioManager::sharedManagerState(), KSAudioManager::kAMStateUninitialised);
    }
    // The signal handlers went with the run: SIGTERM's is the default again.
    struct sigaction now;
    // A null new action only reads the current handler.
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(EndingTest, WithoutAutoHandlingTheMusicPlaysOnUntilTheHostEndsTheSound) {
    const std::string music = writeMusic();
    TerminateCounter notices;
    bool playingAtDirectorEnd = false;
    {
        std::unique_ptr<ApplicationHost> host = start(30);
        ASSERT_NE(host, nullptr);
        application.onLaunch = [&] {
            kite::Scene* scene = kite::Scene::create();
            scene->addChild(ExitWatcher::create([&] {
                playingAtDirectorEnd = kite::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying();
            }));
            kite::Director::getInstance()->runWithScene(scene);
            kite::SimpleAudioEngine::sharedEngine()->playBackgroundMusic(music);
            return true;
        };
        ASSERT_EQ(host->run(application), 0);
    }
    EXPECT_EQ(notices.count, 1);
    EXPECT_TRUE(playingAtDirectorEnd);
    EXPECT_EQ(KSAudioManager::sharedManagerState(), KSAudioManager::kAMStateUninitialised);
}

TEST_F(EndingTest, AHostThatNeverRanStillSaysItOnce) {
    TerminateCounter notices;
    {
        std::unique_ptr<ApplicationHost> host = start(10);
        ASSERT_NE(host, nullptr);
    }
    // Even a host that was created and destroyed without running posts the notice once.
    EXPECT_EQ(notices.count, 1);
}

// The child of the next test: a program's main() as a program writes it,
// with music playing and no call that ends the audio. Run only by that test.
TEST(DISABLED_MusicProgram, ReturnsFromMainWithoutEndingTheAudio) {
    kitetest::TempDir dir;
    std::string error;
    ASSERT_TRUE(kitetest::writeAudioFile(dir / "music.caf", {"caf", "pcm_s16le", 44100, 2},
                                         kitetest::noise(44100, 2, 1.0, 0.3, 9), &error))
        << error;
    const std::string music = dir / "music.caf";
    kitetest::TestApplication application;
    std::unique_ptr<ApplicationHost> host = ApplicationHost::create(kitetest::offscreenRun(dir / "data", 30));
    ASSERT_NE(host, nullptr);
    application.onLaunch = [&music] {
        kite::Director::getInstance()->runWithScene(kite::Scene::create());
        // Through the interface a game calls.
        KiteSound::SimpleAudioEngine::getInstance()->playBackgroundMusic(music.c_str(), true);
        return true;
    };
    ASSERT_EQ(host->run(application), 0);
    ASSERT_TRUE(KiteSound::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    // main() returns here: the host goes, then the program's statics.
}

TEST(MusicProgram, ThatReturnsFromMainWithoutEndingTheAudioExitsCleanly) {
    kitetest::TempDir dir;
    const std::string logPath = dir / "child.txt";
    // `/proc/self/exe` starts this same test binary again; the flag together with the filter runs
    // only the disabled child test.
    std::vector<std::string> args{"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                  "--gtest_filter=DISABLED_MusicProgram.ReturnsFromMainWithoutEndingTheAudio"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in order: stdout goes to the log file first, then stderr is copied onto it,
    // so sanitizer reports written to stderr land in the same file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0) << std::strerror(rc);
    int status = 0;
    // `waitpid` is retried when a signal interrupts it, so the child's real status is always read.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(logPath);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reports how the child ended: by signal or with an exit status, followed by its whole output.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit status " + std::to_string(WEXITSTATUS(status)))
        << "\n"
        << output;
    // Confirms the filter matched the child test and that it passed, so an empty run cannot pass
    // here.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    // A sanitizer report fails the test even if the child still exited with status 0.
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error"}) {
        EXPECT_EQ(output.find(report), std::string::npos) << report << "\n" << output;
    }
}

} // namespace
