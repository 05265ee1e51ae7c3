#include "platform/device/StartupLog.h"

#include <cstdio>
#include <utility>

namespace kite {
namespace device {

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
    for (const std::string& line : _lines) {
        std::fputs(line.c_str(), stderr);
    }
    std::fflush(stderr);
}

} // namespace device
} // namespace kite
