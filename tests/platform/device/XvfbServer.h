// A private X server for window tests: starts Xvfb on a display number it
// picks itself (-displayfd), points DISPLAY at it, and on destruction puts
// DISPLAY back and stops the server. Used only when no display is present.
#pragma once

#include <sys/types.h>

#include <string>

namespace kitetest {

class XvfbServer {
public:
    // True when an Xvfb program is on the PATH.
    static bool available();

    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return _pid > 0 && !_display.empty(); }
    const std::string& display() const { return _display; }
    // Why the server did not start, for the skip or failure message.
    const std::string& error() const { return _error; }

private:
    pid_t _pid = -1;
    std::string _display;
    std::string _error;
    std::string _previousDisplay;
    bool _hadDisplay = false;
};

} // namespace kitetest
