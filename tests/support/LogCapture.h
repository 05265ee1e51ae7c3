// Collects kite::log lines for the lifetime of the object, so tests can
// assert that a failure was reported. Restores the previous sink on scope exit.
#pragma once

#include <string>
#include <vector>

#include "base/Log.h"

namespace kitetest {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return _lines; }
    // True when some captured line contains the text.
    bool contains(const std::string& text) const;
    void clear() { _lines.clear(); }

private:
    std::vector<std::string> _lines;
    kite::LogSink _previous;
};

} // namespace kitetest
