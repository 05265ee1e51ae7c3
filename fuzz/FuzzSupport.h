// Helpers shared by the fuzz targets: a scratch folder for targets whose
// entry points read files, and a check that stops the run on a broken
// promise (libFuzzer and the replay driver both report the abort).
#pragma once

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h" // the tests' self-removing temporary folder

namespace kitefuzz {

// One folder for the whole run, removed at exit. The path ends with "/".
inline const std::string& scratchFolder() {
    static kitetest::TempDir dir;
    if (!dir.ok()) {
        std::fprintf(stderr, "fuzz: cannot create a temporary folder\n");
        std::abort();
    }
    return dir.path();
}

// Replaces the file's content with the bytes. Aborts when it cannot: the
// target would test nothing.
inline void writeFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

// Removes the files directly inside a folder (the folder stays).
inline void clearFolder(const std::string& folder) {
    if (DIR* d = ::opendir(folder.c_str())) {
        while (struct dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") ::remove((folder + "/" + name).c_str());
        }
        ::closedir(d);
    }
}

// The names directly inside a folder ("." and ".." left out), sorted.
inline std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (struct dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kitefuzz

// A property every input must keep; a failure is a finding.
#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "fuzz: check failed at %s:%d: %s\n", __FILE__, __LINE__, \
                         #condition);                                                      \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)
