// The lines logged while a program starts, kept so that a start that fails
// can also write them to standard error: a script that reads errors there
// learns why the program did not run, while the engine's log keeps writing
// every line to standard output as always. Where standard error is
// standard output's file (a terminal, or `>f 2>&1`) the lines are there
// already and are not written again.
//
// A StartupLog installs a log sink for its lifetime that keeps each line and
// passes it on to the sink it replaced; the destructor puts that sink back.
// Main thread only; one at a time (the application host makes it around
// reading the command line and starting the device).
#pragma once

#include <string>
#include <vector>

#include "base/Log.h"

namespace kite {
namespace device {

class StartupLog {
public:
    StartupLog();
    ~StartupLog();
    StartupLog(const StartupLog&) = delete;
    StartupLog& operator=(const StartupLog&) = delete;

    // The start failed: every line kept so far goes to standard error,
    // unless standard error is the file standard output is.
    void startFailed();

    const std::vector<std::string>& lines() const { return _lines; }

private:
    LogSink _previous;
    std::vector<std::string> _lines;
};

} // namespace device
} // namespace kite
