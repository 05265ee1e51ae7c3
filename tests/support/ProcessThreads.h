// The threads of this process as the kernel lists them, for tests that check
// a layer ends (joins) the threads it started.
#pragma once

#include <dirent.h>

namespace kitetest {

// A thread that has not finished exiting is still counted.
inline int processThreadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] != '.') ++count;
        }
        closedir(tasks);
    }
    return count;
}

} // namespace kitetest
