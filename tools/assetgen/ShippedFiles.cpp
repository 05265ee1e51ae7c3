#include "ShippedFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ImageFiles.h"

namespace assetgen {

namespace {

// The whole file, or false (with a message) when it cannot be read.
bool readWhole(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot read the shipped file %s\n", path.c_str());
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

bool addShippedFiles(const std::string& folder, const std::set<std::string>& taken,
                     std::vector<OutputFile>& outputs, std::string* error) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        *error = "cannot read the folder of shipped files " + folder + ": " + std::strerror(errno) +
                 " (--shipped=DIR names it)";
        return false;
    }
    std::vector<std::string> names;
    bool ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        // stat, not lstat: a link to a file ships the file it leads to.
        struct stat info;
        const std::string path = folder + "/" + name;
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            *error = "the shipped " + path + " is not a readable file (the game's resource folder holds files only)";
            ok = false;
            break;
        }
        if (taken.count(name) != 0) {
            *error = "the shipped " + path + " has the name of a generated file";
            ok = false;
            break;
        }
        names.push_back(name);
    }
    ::closedir(dir);
    if (!ok) return false;
    // readdir's order is the file system's; the outputs' order is the same on every run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string source = folder + "/" + name;
        outputs.push_back({name, [source](const std::string& path) {
                               std::string bytes;
                               return readWhole(source, &bytes) && writeFile(path, bytes);
                           }});
    }
    return true;
}

} // namespace assetgen
