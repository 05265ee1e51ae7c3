#include "platform/device/ScreenshotRecorder.h"

#include <unistd.h> // close, unlink

#include <cerrno>
#include <cstdio>
#include <cstdlib> // mkstemp
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "platform/device/Folders.h"
#include "platform/device/Surface.h"

namespace kite {
namespace device {

namespace {

// Whether a file can be made in the directory: made and removed again, as
// permissions alone do not tell (a read-only mount, a full disk of inodes).
bool canWriteInto(const std::string& directory) {
    std::string pattern = directory + ".write-test-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    int fd = mkstemp(path.data());
    if (fd < 0) {
        log("Screenshots: cannot write into %s (%s)", directory.c_str(), std::strerror(errno));
        return false;
    }
    close(fd);
    unlink(path.data());
    return true;
}

} // namespace

ScreenshotRecorder::ScreenshotRecorder(const std::string& directory, int everyFrames)
    : _directory(directory.empty() || directory.back() == '/' ? directory : directory + "/"),
      _every(everyFrames > 0 ? everyFrames : 1),
      _enabled(!_directory.empty() && makeDirectories(_directory) && canWriteInto(_directory)) {
    if (!_enabled) {
        log("Screenshots: not recording into %s", _directory.c_str());
    }
}

ScreenshotRecorder::~ScreenshotRecorder() {
    detach();
}

void ScreenshotRecorder::attach(Surface& surface) {
    detach();
    _surface = &surface;
    surface.setBeforePresent([this](Surface& s) { capture(s); });
}

void ScreenshotRecorder::detach() {
    if (_surface) {
        _surface->setBeforePresent(nullptr);
        _surface = nullptr;
    }
}

void ScreenshotRecorder::capture(Surface& surface) {
    // The frame about to be presented is number presentedFrames() + 1.
    unsigned long long frame = surface.presentedFrames() + 1;
    if (!_enabled || frame % static_cast<unsigned long long>(_every) != 0) {
        return;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "frame_%06llu.png", frame);
    if (surface.saveFrame(_directory + name)) {
        ++_written;
    }
}

} // namespace device
} // namespace kite
