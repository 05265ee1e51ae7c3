// A file-utilities object for testing the platform-independent half of
// kite::FileUtils: files exist when the file system says so, the writable
// folder is chosen by the test, and every directory/file trial is recorded.
#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "base/FileUtils.h"

namespace kitetest {

class ProbeFileUtils : public kite::FileUtils {
public:
    explicit ProbeFileUtils(std::string writable, std::string root = "")
        : _writable(std::move(writable)) {
        _defaultResRootPath = std::move(root);
        init();
    }

    std::string getWritablePath() const override { return _writable; }

    // (directory, file) of every trial since the last clear.
    mutable std::vector<std::pair<std::string, std::string>> trials;

protected:
    bool isFileExistInternal(const std::string& path) const override {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    }
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override {
        trials.emplace_back(directory, filename);
        return FileUtils::getFullPathForDirectoryAndFilename(directory, filename);
    }

private:
    std::string _writable;
};

} // namespace kitetest
