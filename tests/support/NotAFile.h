// Things other than a regular file put where a reader expects one, for the
// tests that every reader of a resource refuses them at once: a FIFO (an
// open for reading waits for a writer), a folder, a symbolic link to
// /dev/zero (a device whose bytes never end) and a socket (whose open
// fails at once). Each comes with what the engine's log line calls it.
//
// returnsWithoutWaiting() runs such a read on a thread of its own and tells
// a read that waits by what its thread waits in, as the kernel names it
// (waitsInAFifoOpen), not by how long it takes: on a busy machine a reader
// that refuses at once may still take long to run. A read that waits is let
// go by writers opening and closing the FIFO until it returns, so that a
// test of a reader that waits fails rather than hangs.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "ProcessThreads.h" // threadFolder, forEachThread, threadStatFields: what a thread waits in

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

// What a thread waits in, from /proc: whether it sleeps, and its wait
// channel, the kernel function it sleeps in ("0" while it runs; "0", an
// address or nothing where the kernel does not say).
struct ThreadWait {
    bool sleeping = false;
    std::string channel;
};

inline ThreadWait threadWait(const std::string& folder) {
    ThreadWait wait;
    const std::string fields = threadStatFields(folder);
    wait.sleeping = !fields.empty() && (fields[0] == 'S' || fields[0] == 'D');
    std::ifstream channel(folder + "wchan");
    std::getline(channel, wait.channel);
    return wait;
}

// An open of a FIFO that waits for the other end sleeps in the kernel's
// wait_for_partner (named fifo_open where that is inlined), and only there.
inline bool waitsInAFifoOpen(const ThreadWait& wait) {
    return wait.sleeping && (wait.channel == "wait_for_partner" || wait.channel == "fifo_open");
}

// True when some thread of `process` waits in an open of a FIFO for the
// other end: it waits for ever unless a writer comes.
inline bool waitsOnAFifo(pid_t process) {
    bool waits = false;
    forEachThread(process, [&waits](const std::string& folder) {
        if (waitsInAFifoOpen(threadWait(folder))) waits = true;
    });
    return waits;
}

// Runs `read` to its end. False when it waited on the FIFO at `path`: its
// thread was seen asleep in the FIFO's open. Where the kernel does not name
// what a thread sleeps in, a read asleep past a deadline counts as waiting:
// a reader that refuses sleeps briefly if at all (a disk read, a lock), and
// one that gets little of the machine is runnable, not asleep.
inline bool returnsWithoutWaiting(const std::string& path, const std::function<void()>& read) {
    std::atomic<pid_t> reader{0};
    std::future<void> done = std::async(std::launch::async, [&reader, &read] {
        reader = static_cast<pid_t>(::syscall(SYS_gettid));
        read();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool waited = false;
    while (!waited && done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (reader == 0) continue;
        const ThreadWait wait = threadWait(threadFolder(::getpid(), reader));
        // "0", or an address where the kernel keeps its names to itself.
        const bool unnamed = wait.channel.find_first_not_of("0123456789abcdefx") == std::string::npos;
        waited = waitsInAFifoOpen(wait) ||
                 (wait.sleeping && unnamed && std::chrono::steady_clock::now() > deadline);
    }
    if (!waited) {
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
