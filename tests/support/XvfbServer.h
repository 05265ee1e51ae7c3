// A private X server for window tests: starts Xvfb on a display number it
// picks itself (-displayfd), points DISPLAY at it, and on destruction puts
// DISPLAY back and stops the server. Used only when no display is present.
#pragma once

#include <sys/types.h>

#include <memory>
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

// What a window test needs before it makes a window: the display named by
// DISPLAY, or else a private Xvfb started here (stopped on destruction).
// Also keeps Mesa's software driver loaded for the rest of the process
// through an off-screen display: otherwise closing the window's display
// unloads it, and LeakSanitizer reports what it kept as leaks it cannot
// trace (a full test run loads it off-screen first anyway). Destroy every
// window before this object.
class WindowDisplay {
public:
    WindowDisplay();
    ~WindowDisplay();
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    // False when neither a display nor Xvfb is there (skip), or when Xvfb
    // failed to start (fail); the message says which.
    bool ready() const { return _ready; }
    bool shouldSkip() const { return !_ready && _skip; }
    const std::string& message() const { return _message; }

private:
    std::unique_ptr<XvfbServer> _server;
    bool _ready = false;
    bool _skip = false;
    std::string _message;
};

} // namespace kitetest
