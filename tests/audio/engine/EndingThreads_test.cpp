// Ending the audio layer leaves none of its threads behind: the manager
// made on a thread of its own, a batch of buffers loading on its thread and
// the decoding libraries' loader are all finished and joined when the end
// returns. A thread left running past that meets the process's exit (static
// destructors, the leak checker stopping every thread) half done.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <string>

#include "audio/FfmpegLibraries.h"
#include "audio/KSAsynchBufferLoader.h"
#include "audio/KSAudioManager.h"
#include "audio/KSAudioNotifications.h"
#include "audio/KSSoundEngine.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/ProcessThreads.h"
#include "support/TempDir.h"

using kite::KSAudioManager;

namespace {

// Set when the thread it belongs to exits (its thread-local objects are
// destroyed then, after everything the thread ran).
struct ExitMark {
    std::atomic<bool>* exited = nullptr;
    ~ExitMark() {
        if (exited) exited->store(true);
    }
};

constexpr int kRounds = 16;
// Outlive the test: a thread the end failed to wait for still finds them.
std::array<std::atomic<bool>, kRounds> s_initThreadExited;
std::array<std::atomic<bool>, kRounds> s_managerAnnounced;
std::atomic<int> s_round{0};

class EndingThreadsTest : public ::testing::Test {
protected:
    void SetUp() override { kitetest::resetAudioLayer(); }
    void TearDown() override {
        kite::removeAudioObserver(this);
        kitetest::resetAudioLayer();
        KSAudioManager::configure(KSAudioManager::kAMM_FxPlusMusicIfNoOtherAudio);
    }
};

TEST_F(EndingThreadsTest, EndingTheManagerWaitsForTheThreadMakingIt) {
    // The manager's thread announces it, then exits; end() right after the
    // start must see both done, and no manager may appear after the end.
    kite::addAudioObserver(this, kite::kKSN_AudioManagerInitialised, [] {
        const int round = s_round.load();
        thread_local ExitMark mark;
        mark.exited = &s_initThreadExited[static_cast<size_t>(round)];
        s_managerAnnounced[static_cast<size_t>(round)].store(true);
    });
    const int threadsBefore = kitetest::processThreadCount();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        s_round.store(round);
        s_initThreadExited[static_cast<size_t>(round)].store(false);
        s_managerAnnounced[static_cast<size_t>(round)].store(false);
        KSAudioManager::initAsynchronously(round % 2 ? KSAudioManager::kAMM_FxOnly : KSAudioManager::kAMM_FxPlusMusic);
        KSAudioManager::end();
        EXPECT_TRUE(s_managerAnnounced[static_cast<size_t>(round)].load());
        EXPECT_TRUE(s_initThreadExited[static_cast<size_t>(round)].load());
        EXPECT_EQ(KSAudioManager::sharedManagerState(), KSAudioManager::kAMStateUninitialised);
        EXPECT_EQ(kitetest::processThreadCount(), threadsBefore);
    }
    // A caller that does not end it at once still gets the manager the
    // thread made, in the mode asked for.
    KSAudioManager::initAsynchronously(KSAudioManager::kAMM_FxOnly);
    KSAudioManager* manager = KSAudioManager::sharedManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->mode(), KSAudioManager::kAMM_FxOnly);
    EXPECT_EQ(KSAudioManager::sharedManager(), manager);
}

TEST_F(EndingThreadsTest, EndingTheManagerFinishesABatchStillLoading) {
    kitetest::TempDir dir;
    std::string error;
    const auto tone = kitetest::sineWave(44100, 1, 0.5, 440.0, 0.5);
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        ASSERT_TRUE(kitetest::writeAudioFile(dir / name, {"wav", "pcm_s16le", 44100, 1}, tone, &error)) << error;
    }
    int completions = 0;
    kite::addAudioObserver(this, kite::kKSN_AsynchLoadComplete, [&completions] { ++completions; });
    const int threadsBefore = kitetest::processThreadCount();
    kite::KSSoundEngine* engine = KSAudioManager::sharedManager()->soundEngine();
    engine->retain();
    kite::Vector<kite::KSBufferLoadRequest*> requests;
    requests.pushBack(kite::KSBufferLoadRequest::create(1, dir / "a.wav"));
    requests.pushBack(kite::KSBufferLoadRequest::create(2, dir / "b.wav"));
    requests.pushBack(kite::KSBufferLoadRequest::create(3, dir / "c.wav"));
    engine->loadBuffersAsynchronously(requests);
    EXPECT_EQ(kite::KSAsynchBufferLoader::activeCount(), 1u);
    // No main-thread turn in between: the end alone finishes the batch.
    KSAudioManager::end();
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_EQ(kite::KSAsynchBufferLoader::activeCount(), 0u);
    // The loader's reference went back with it; only ours is left.
    EXPECT_EQ(engine->getReferenceCount(), 1u);
    engine->release();
    EXPECT_LE(kitetest::processThreadCount(), threadsBefore);
    // The loader's own hand-back, still queued, finds nothing left to do.
    EXPECT_EQ(kite::AudioOutput::runMainThreadTasks(), 1u);
    EXPECT_EQ(kite::KSAsynchBufferLoader::activeCount(), 0u);
}

TEST_F(EndingThreadsTest, EndingTheEngineWaitsForTheDecodingLibrariesLoader) {
    // In a process of its own, so that nothing has opened the libraries
    // before the engine starts loading them. (The test programs link FFmpeg
    // already, so the opening itself is quick here: what this holds is that
    // the end leaves the load done and its thread gone.)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool openBefore = kite::ffmpegCallsIfLoaded() != nullptr;
            const int threadsBefore = kitetest::processThreadCount();
            // With the manager made first, making the engine starts the
            // loader and little else: the end follows it closely.
            KSAudioManager::sharedManager();
            kite::SimpleAudioEngine::sharedEngine();
            kite::SimpleAudioEngine::end();
            const bool open = kite::ffmpegCallsIfLoaded() != nullptr;
            const bool threadLeft = kitetest::processThreadCount() != threadsBefore;
            std::_Exit((openBefore ? 1 : 0) | (open ? 0 : 2) | (threadLeft ? 4 : 0));
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
