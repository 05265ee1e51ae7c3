#include "platform/device/StartupLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace kite {
namespace device {

namespace {

// Standard error on standard output's own file (a terminal, or `>f 2>&1`)
// already shows every line: the engine's log wrote it there. When either
// cannot be told, the lines are written, as a failed start must say why.
bool errorsGoWhereOutputGoes() {
    struct stat output {};
    struct stat errors {};
    if (::fstat(STDOUT_FILENO, &output) != 0 || ::fstat(STDERR_FILENO, &errors) != 0) {
        return false;
    }
    return output.st_dev == errors.st_dev && output.st_ino == errors.st_ino;
}

} // namespace

StartupLog::StartupLog() {
    _previous = setLogSink([this](const std::string& line) {
        _lines.push_back(line);
        if (_previous) {
            _previous(line);
        }
    });
}

StartupLog::~StartupLog() {
    setLogSink(std::move(_previous));
}

void StartupLog::startFailed() {
    if (errorsGoWhereOutputGoes()) {
        return;
    }
    for (const std::string& line : _lines) {
        std::fputs(line.c_str(), stderr);
    }
    std::fflush(stderr);
}

} // namespace device
} // namespace kite
