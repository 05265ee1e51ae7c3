// The threads of a process as the kernel lists them in /proc: for tests that
// check a layer ends (joins) the threads it started, and for tests that look
// at what a thread waits in.
#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace kitetest {

// The /proc folder of one thread of `process`.
inline std::string threadFolder(pid_t process, pid_t thread) {
    return "/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) + "/";
}

// Calls `each` with the /proc folder of every thread of `process`; false
// when they cannot be listed (the process is gone).
template <typename Each> bool forEachThread(pid_t process, Each each) {
    const std::string tasks = "/proc/" + std::to_string(process) + "/task/";
    DIR* listing = ::opendir(tasks.c_str());
    if (!listing) return false;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.') each(tasks + entry->d_name + "/");
    }
    ::closedir(listing);
    return true;
}

// The fields of a thread's stat line after its name, the state first
// ("S 1 2 ..."); empty when the thread is gone. The name, in parentheses,
// may hold spaces and parentheses of its own, so it ends at the last ')'.
inline std::string threadStatFields(const std::string& folder) {
    std::ifstream in(folder + "stat");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t nameEnd = line.rfind(')');
    return nameEnd == std::string::npos || nameEnd + 2 > line.size() ? std::string() : line.substr(nameEnd + 2);
}

// The threads of this process that have not begun to exit; -1 when they
// cannot be listed. A joined thread can still be listed for a while after
// the join returns: the kernel wakes the joiner on the thread's way out,
// before it drops the thread, and on a busy machine the rest of that way
// can wait for a core. The thread is marked as exiting (PF_EXITING in the
// flags of its stat line) before it wakes the joiner, so such a thread is
// not counted, and neither is one whose stat line is already gone.
inline int processThreadCount() {
    constexpr unsigned long kExiting = 0x4; // PF_EXITING
    int count = 0;
    const bool listed = forEachThread(::getpid(), [&count](const std::string& folder) {
        // State, ppid, pgrp, session, tty_nr, tpgid, then the flags.
        std::istringstream fields(threadStatFields(folder));
        std::string skipped;
        unsigned long flags = 0;
        for (int i = 0; i < 6; ++i) fields >> skipped;
        if (fields >> flags && (flags & kExiting) == 0) ++count;
    });
    return listed ? count : -1;
}

} // namespace kitetest
