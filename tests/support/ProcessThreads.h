// The threads of this process as the kernel lists them, for tests that check
// a layer ends (joins) the threads it started.
#pragma once

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace kitetest {

// The threads of this process that have not begun to exit; -1 when they
// cannot be listed. A joined thread can still be listed for a while after
// the join returns: the kernel wakes the joiner on the thread's way out,
// before it drops the thread, and on a busy machine the rest of that way
// can wait for a core. The thread is marked as exiting (PF_EXITING in the
// flags of its stat line) before it wakes the joiner, so such a thread is
// not counted, and neither is one whose stat line is already gone.
inline int processThreadCount() {
    constexpr unsigned long kExiting = 0x4; // PF_EXITING
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/stat");
        const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // After the name in parentheses: state, ppid, pgrp, session,
        // tty_nr, tpgid, then the flags.
        const size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos) continue;
        std::istringstream fields(line.substr(nameEnd + 1));
        std::string skipped;
        unsigned long flags = 0;
        for (int i = 0; i < 6; ++i) fields >> skipped;
        if (fields >> flags && (flags & kExiting) == 0) ++count;
    }
    ::closedir(tasks);
    return count;
}

} // namespace kitetest
