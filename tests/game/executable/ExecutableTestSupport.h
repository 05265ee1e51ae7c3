// Shared pieces of the tests that run the built `dreadmoor` program as a
// child process: the command line (a data folder, the build's generated
// resources, a touch script from tests/data/executable), the child started
// with posix_spawn (this process may have threads) and its output kept in a
// log file, a kill and a reap, a look at whether it has ended, a run to a
// clean end, a screenshot's colour count, and a folder of symbolic links to
// the resources.
//
// A Child owns its process: destroying it kills and reaps a child still
// running, so no test leaves one behind.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/Pixels.h"

extern char** environ;

namespace exetest {

// The program and its generated resources, from the build.
inline std::string programPath() { return DREADMOOR_PATH; }
inline std::string resourcePath() { return GAME_RESOURCE_DIR; }
// A touch script kept with the tests' data.
inline std::string scriptPath(const std::string& name) {
    return std::string(KITE_TEST_DATA_DIR) + "/executable/" + name;
}

class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }

    // Starts the program with these arguments (after its name), its output
    // and errors going to `logPath`. False with the reason in error().
    bool start(const std::vector<std::string>& arguments, const std::string& logPath) {
        return startProgram(programPath(), arguments, logPath);
    }

    // Starts `program` (a path) with these arguments, its output going to
    // `logPath` and its errors to `errorPath` (empty: to `logPath` as well).
    bool startProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& logPath, const std::string& errorPath = "") {
        _logPath = logPath;
        std::vector<std::string> args{program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (errorPath.empty()) {
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        const int rc = ::posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            _pid = -1;
            _error = "cannot start " + args[0] + ": " + std::strerror(rc);
            return false;
        }
        return true;
    }

    bool running() const { return _pid > 0; }
    pid_t pid() const { return _pid; }
    const std::string& error() const { return _error; }

    // Waits for the end; the wait status, or -1 when there is no child.
    int wait() {
        if (_pid <= 0) return -1;
        int status = 0;
        pid_t got;
        do {
            got = ::waitpid(_pid, &status, 0);
        } while (got < 0 && errno == EINTR);
        _pid = -1;
        return got < 0 ? -1 : status;
    }

    // Whether the child has ended, without waiting: true, with the wait
    // status in `status` (-1 when there is no child), once it has; false,
    // `status` untouched, while it runs.
    bool ended(int& status) {
        if (_pid <= 0) {
            status = -1;
            return true;
        }
        int got = 0;
        const pid_t reaped = ::waitpid(_pid, &got, WNOHANG);
        if (reaped == 0 || (reaped < 0 && errno == EINTR)) return false;
        _pid = -1;
        status = reaped < 0 ? -1 : got;
        return true;
    }

    // A SIGKILL, then the wait; the wait status.
    int kill() {
        if (_pid > 0) ::kill(_pid, SIGKILL);
        return wait();
    }

    // The last lines of the child's output, for a failure message.
    std::string logTail(size_t lines = 25) const {
        std::ifstream in(_logPath);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);) all.push_back(line);
        std::string out;
        for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) out += all[i] + "\n";
        return out;
    }

private:
    pid_t _pid = -1;
    std::string _logPath;
    std::string _error;
};

// Distinct colours (5 bits a channel) across a coarse grid: a blank or flat
// frame has one or two.
inline size_t colourCount(const kitetest::PngImage& image) {
    std::set<int> seen;
    for (int gy = 0; gy < 32; ++gy) {
        for (int gx = 0; gx < 32; ++gx) {
            const kitetest::RGB c = image.at((gx + 0.5f) / 32, (gy + 0.5f) / 32);
            seen.insert((c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8));
        }
    }
    return seen.size();
}

// Makes the folder `to` (which must not exist) a folder of symbolic links
// to every file under `from`, as a user makes one with ln -s: each file is
// linked by its full path, each sub-folder is made anew and filled the same
// way. False, with the reason in `error`, when something cannot be made.
inline bool linkEveryFile(const std::string& from, const std::string& to, std::string& error) {
    if (::mkdir(to.c_str(), 0777) != 0) {
        error = "cannot make " + to + ": " + std::strerror(errno);
        return false;
    }
    DIR* dir = ::opendir(from.c_str());
    if (!dir) {
        error = "cannot read " + from + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string source = from + "/" + name;
        const std::string target = to + "/" + name;
        struct stat info;
        if (::stat(source.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            ok = linkEveryFile(source, target, error);
        } else if (::symlink(source.c_str(), target.c_str()) != 0) {
            error = "cannot link " + target + ": " + std::strerror(errno);
            ok = false;
        }
        if (!ok) break;
    }
    ::closedir(dir);
    return ok;
}

// "exit status 0", "killed by signal 9", ... for messages.
inline std::string describeStatus(int status) {
    if (status < 0) return "no child";
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// Runs the program with these arguments (after its name) to its end, its
// output going to `logPath`, and expects it to end by itself with exit
// status 0; a failure shows the last lines of its output.
inline void runToACleanEnd(const std::vector<std::string>& arguments, const std::string& logPath) {
    Child child;
    ASSERT_TRUE(child.start(arguments, logPath)) << child.error();
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << describeStatus(status) << "; the program's last lines:\n"
        << child.logTail();
}

} // namespace exetest
