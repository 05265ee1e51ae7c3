/*
 * Records each log line while alive, chaining to the replaced sink and restoring it on
 * destruction.
 */
#include "support/LogCapture.h"

namespace kitetest {

LogCapture::LogCapture() {
    _previous = kite::setLogSink([this](const std::string& line) {
        _lines.push_back(line);
        // Forwarding lets an enclosing LogCapture still see each line.
        if (_previous) _previous(line);
    });
}

LogCapture::~LogCapture() {
    kite::setLogSink(std::move(_previous));
}

bool LogCapture::contains(const std::string& text) const {
    for (const std::string& line : _lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

} // namespace kitetest
