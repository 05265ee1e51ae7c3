// Progress survives a kill at any moment of a save: a child process loads
// through the game manager and saves round after round, each round raising
// every digest-covered value together; the parent kills it at random moments
// and each time loads afresh, expecting a matching digest and the values of
// one whole round.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "SavesTestSupport.h"
#include "platform/PlatformFolders.h"
#include "support/HeadlessApp.h"

using shelltest::Journal;

extern char** environ;

namespace {

constexpr const char* kFdVariable = "KITE_SAVE_KILL_FD";
constexpr const char* kDirVariable = "KITE_SAVE_KILL_DIR";

// Round r: best waves survived r, best score 7r, every statistic r, and
// stage (r mod 3) + 1 and track (r mod 10) + 1 unlocked on top of the earlier
// rounds' unlocks.
void playRound(GameManager* m, int round) {
    m->SetBestWavesSurvived(round);
    m->SetBestScore(7 * round);
    for (int i = 0; i < GameProgress::kStatisticCount; ++i) {
        m->IncrementStatistic(static_cast<GameProgress::Statistic>(i));
    }
    m->UnlockStage(round % 3 + 1);
    m->UnlockMusicTrack(round % 10 + 1);
    // Not covered, but saved in the same write.
    m->SetSavegameWave(round);
}

// The values every saved round leaves, for round r.
void expectRound(const GameManager& m, int round) {
    EXPECT_EQ(m.GetBestScore(), 7 * round);
    EXPECT_EQ(m.GetSavegameWave(), round);
    for (int i = 0; i < GameProgress::kStatisticCount; ++i) {
        EXPECT_EQ(m.GetStatistic(static_cast<GameProgress::Statistic>(i)), round) << "statistic " << i;
    }
    for (int stage = 1; stage <= 3; ++stage) {
        const bool played = round >= 3 || (stage >= 2 && stage <= round + 1);
        EXPECT_EQ(m.IsStageUnlocked(stage), stage == 1 || played) << "stage " << stage;
    }
    for (int track = 1; track <= 10; ++track) {
        const bool played = round >= 10 || (track >= 2 && track <= round + 1);
        EXPECT_EQ(m.IsMusicTrackUnlocked(track), track == 1 || played) << "track " << track;
    }
}

// The child's side, run in a process of its own by the parent below; skipped
// everywhere else.
TEST(SaveKillChild, DISABLED_SavesRoundAfterRoundUntilKilled) {
    const char* fdText = std::getenv(kFdVariable);
    const char* dir = std::getenv(kDirVariable);
    if (fdText == nullptr || dir == nullptr) GTEST_SKIP() << "run by SaveKill only";
    const int reportFd = std::atoi(fdText);
    kitetest::HeadlessApp app;
    ASSERT_TRUE(app.ok()) << app.error();
    kite::PlatformFolders::setDocumentsPath(std::string(dir) + "docs");
    kite::PlatformFolders::setCachesPath(std::string(dir) + "caches");
    // No bundle: the load's sprite sheets and sounds are missing (which it
    // only logs), so each of the many launches stays quick.
    GameManager* m = GameManager::GetInstance();
    ASSERT_TRUE(m->LoadSettings());
    for (int round = m->GetBestWavesSurvived() + 1;; ++round) {
        playRound(m, round);
        m->SaveSettings(true);
        if (::write(reportFd, &round, sizeof round) != static_cast<ssize_t>(sizeof round)) ::_exit(4);
    }
}

// Kills and reaps the child however the test leaves its scope.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

class SaveKill : public savestest::SavesTest {};

TEST_F(SaveKill, AKilledSaveLeavesOneWholeRoundWithAMatchingDigest) {
    char self[PATH_MAX];
    const ssize_t selfLength = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(selfLength, 0);
    self[selfLength] = '\0';

    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    // The child writes the store; this process must not hold it meanwhile.
    GameManager::DestroyInstance();
    kite::UserDefault::destroyInstance();

    int lastRound = 0;
    for (int kill = 0; kill < 16; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Everything the child needs is made before the fork: after it, only
        // exec (this process may have threads).
        std::vector<std::string> envText;
        for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
        envText.push_back(std::string(kFdVariable) + "=" + std::to_string(fds[1]));
        envText.push_back(std::string(kDirVariable) + "=" + folder.path());
        std::vector<char*> envp;
        for (std::string& s : envText) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=SaveKillChild.DISABLED_SavesRoundAfterRoundUntilKilled";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {self, filter.data(), disabled.data(), nullptr};

        ChildGuard guard;
        guard.pid = ::fork();
        ASSERT_GE(guard.pid, 0);
        if (guard.pid == 0) {
            ::close(fds[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
            ::execve(self, argv, envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // Let a few saves complete, then kill at a random moment.
        const int saves = 1 + static_cast<int>(random() % 4);
        int reported = 0;
        for (int i = 0; i < saves; ++i) {
            ASSERT_EQ(::read(fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported))
                << "the child stopped before its save " << i;
        }
        ::usleep(static_cast<useconds_t>(random() % 4000));
        ::kill(guard.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(guard.pid, &status, 0), guard.pid);
        guard.pid = -1;
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        // A fresh load: the digest matches (the load saves at once and resets
        // nothing) and the values are those of one round, the last reported
        // or a later one.
        manager = shelltest::TestManager::Create();
        ASSERT_TRUE(manager->LoadSettings());
        EXPECT_EQ(manager->journal, (Journal{"SaveSettings flush"}));
        const int round = manager->GetBestWavesSurvived();
        EXPECT_GE(round, reported);
        EXPECT_GT(round, lastRound);
        expectRound(*manager, round);
        lastRound = round;
        GameManager::DestroyInstance();
        kite::UserDefault::destroyInstance();
        if (HasFailure()) break;
    }
    manager = shelltest::TestManager::Create();
}

} // namespace
