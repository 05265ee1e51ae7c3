// A process killed in the middle of a burst of settings writes and flushes
// must leave a settings file that parses and holds one complete generation
// of values: the last one flushed before the kill, or a later one; and a
// previous good copy, whole as well, one generation behind at most.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "base/FileUtils.h"
#include "support/TempDir.h"
#include "platform/PlatformFolders.h"
#include "platform/PropertyList.h"
#include "platform/UserDefault.h"

using kite::PlatformFolders;
using kite::UserDefault;
using kite::Value;
using kite::ValueMap;

namespace {

constexpr int kKeys = 12;

std::string key(int i) {
    return "stat" + std::to_string(i);
}

// Child: raises every key to the next generation, flushes, reports the
// generation on the pipe, forever (until killed).
[[noreturn]] void writeGenerations(int reportFd) {
    UserDefault* s = UserDefault::getInstance();
    int generation = s->getIntegerForKey("generation", 0);
    for (;;) {
        ++generation;
        for (int i = 0; i < kKeys; ++i) s->setIntegerForKey(key(i).c_str(), generation * 1000 + i);
        s->setStringForKey("text", std::string(static_cast<size_t>(generation % 97) * 10, 'g'));
        s->setIntegerForKey("generation", generation);
        if (!s->flush()) ::_exit(3);
        if (::write(reportFd, &generation, sizeof generation) != sizeof generation) ::_exit(4);
    }
}

// The generation of a settings file's text, checking that it parses and
// holds every value of that one generation.
int wholeGeneration(const std::string& text) {
    ValueMap root;
    std::string error;
    EXPECT_TRUE(kite::PropertyList::parseMap(text.data(), text.size(), root, error)) << error;
    ValueMap& values = root["values"].asValueMap();
    const int generation = values["generation"].asInt();
    for (int i = 0; i < kKeys; ++i) EXPECT_EQ(values[key(i)], Value(generation * 1000 + i));
    EXPECT_EQ(values["text"], Value(std::string(static_cast<size_t>(generation % 97) * 10, 'g')));
    return generation;
}

// Kills and reaps the child however the test leaves its scope.
struct ChildGuard {
    pid_t pid;
    ~ChildGuard() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

TEST(SettingsCrash, AKilledWriterLeavesOldOrNewValuesNeverAMix) {
    kitetest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    UserDefault::destroyInstance();
    kite::FileUtils::destroyInstance();
    PlatformFolders::setDocumentsPath(dir / "docs");
    PlatformFolders::setCachesPath(dir / "caches");

    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    int lastSeen = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeGenerations(fds[1]);
        }
        ChildGuard guard{child};
        ::close(fds[1]);
        // Let a few flushes complete, then kill at a random moment.
        const int flushes = 1 + static_cast<int>(random() % 5);
        int reported = lastSeen;
        for (int i = 0; i < flushes; ++i) {
            ASSERT_EQ(::read(fds[0], &reported, sizeof reported),
                      static_cast<ssize_t>(sizeof reported));
        }
        ::usleep(static_cast<useconds_t>(random() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        guard.pid = 0;
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        const int generation = wholeGeneration(dir.read("docs/UserDefault.plist"));
        EXPECT_GE(generation, reported);
        // The previous good copy is whole too, and one write behind at most;
        // only the very first file has none.
        if (dir.exists("docs/UserDefault.plist.previous")) {
            const int previous = wholeGeneration(dir.read("docs/UserDefault.plist.previous"));
            EXPECT_GE(previous, generation - 1);
            EXPECT_LE(previous, generation);
        } else {
            EXPECT_EQ(generation, 1);
        }
        lastSeen = generation;
    }

    // The store itself reads the survivor, and clears away the temporary
    // files of writes that were cut short.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("generation"), lastSeen);
    EXPECT_EQ(dir.list("docs/"), (std::vector<std::string>{"UserDefault.plist", "UserDefault.plist.previous"}));
    UserDefault::destroyInstance();
    PlatformFolders::reset();
}
