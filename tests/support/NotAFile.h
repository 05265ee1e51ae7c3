// Things other than a regular file put where a reader expects one, for the
// tests that every reader of a resource refuses them at once: a FIFO (an
// open for reading waits for a writer), a folder, a symbolic link to
// /dev/zero (a device whose bytes never end) and a socket (whose open
// fails at once). Each comes with what the engine's log line calls it.
//
// returnsWithoutWaiting() runs such a read on a thread of its own. A read
// still waiting at its deadline (a generous one: a reader refuses at once,
// a waiting one waits for ever) is let go by writers opening and closing
// the FIFO until it returns, so that a test of a reader that waits fails
// rather than hangs.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace kitetest {

struct NotAFile {
    const char* name; // for a trace
    const char* kind; // what the engine says it is
    // Makes it at `path` (which must not exist); false when it cannot.
    bool (*make)(const std::string& path);
};

// A Unix socket bound at `path`; the name stays when the socket is closed.
inline bool makeSocket(const std::string& path) {
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

inline const std::vector<NotAFile>& notAFileKinds() {
    static const std::vector<NotAFile> kinds = {
        {"a FIFO", "a FIFO, not a file", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"a folder", "a folder, not a file", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
        {"a link to /dev/zero", "a device, not a file",
         [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }},
        {"a socket", "a socket, not a file", makeSocket},
    };
    return kinds;
}

// Runs `read` to its end. False when it was still waiting (on the FIFO at
// `path`) at the deadline.
inline bool returnsWithoutWaiting(const std::string& path, const std::function<void()>& read) {
    std::future<void> done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Each writer lets one waiting open through, to read the FIFO's end.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    done.get();
    return false;
}

} // namespace kitetest
