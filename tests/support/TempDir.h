// A temporary folder for file tests: created empty, removed with everything
// in it when the object goes. Paths end with "/".
#pragma once

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kitetest {

// The names directly inside a folder ("." and ".." left out), sorted; none
// when it cannot be read.
inline std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (struct dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kite-files-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data())) _path = std::string(name.data()) + "/";
    }
    ~TempDir() {
        if (_path.empty()) return;
        ::nftw(_path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) {
            ::remove(p);
            return 0; // keep going: remove what can be removed
        }, 64, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !_path.empty(); }
    const std::string& path() const { return _path; }
    std::string operator/(const std::string& relative) const { return _path + relative; }

    // Writes the bytes to path()/relative, creating the folders on the way.
    void write(const std::string& relative, const std::string& bytes) const {
        makeFolders(relative);
        std::ofstream out(_path + relative, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Creates path()/relative and its parents; `relative` ending with "/"
    // names a folder, otherwise its last part is a file that is not made.
    void makeFolders(const std::string& relative) const {
        for (size_t pos = relative.find('/'); pos != std::string::npos;
             pos = relative.find('/', pos + 1)) {
            ::mkdir((_path + relative.substr(0, pos)).c_str(), 0777);
        }
    }
    bool exists(const std::string& relative) const {
        struct stat st;
        return ::lstat((_path + relative).c_str(), &st) == 0;
    }
    // The names in path()/relative, sorted.
    std::vector<std::string> list(const std::string& relative) const { return listFolder(_path + relative); }
    std::string read(const std::string& relative) const {
        std::ifstream in(_path + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string _path;
};

// Builds nested folders under `root` so that the returned folder path
// (ending with "/") is exactly `length` characters long. Used to make a
// file's own path valid while any longer name beside it is too long for the
// system (PATH_MAX), which makes writes fail even for the superuser.
inline std::string makeFolderOfLength(const std::string& root, size_t length) {
    std::string path = root;
    while (path.size() < length) {
        size_t remaining = length - path.size(); // includes the trailing "/"
        size_t part = remaining - 1;
        if (part > 200) part = remaining - 1 > 400 ? 200 : (remaining - 1) / 2;
        if (part == 0) break;
        path += std::string(part, 'd');
        ::mkdir(path.c_str(), 0777);
        path += "/";
    }
    return path;
}

} // namespace kitetest
