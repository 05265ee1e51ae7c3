// kite::log: the engine's printf-style log line.
//
// Formats at most 16,380 characters, appends a line feed, writes the line to
// standard output (flushed) and offers it to the installed log sink (a
// test's capture, say) and to the director's debug console once one exists.
// Logging never creates the director.
#pragma once

#include <functional>
#include <string>

namespace kite {

static constexpr int MAX_LOG_LENGTH = 16 * 1024;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives each finished line, line feed included. A sink may call
// setLogSink; lines it logs itself go to standard output only.
using LogSink = std::function<void(const std::string& line)>;

// Installs a sink and returns the previous one (empty when there was none).
// The sink is called on whichever thread logs; a line logged while the sink
// is being replaced reaches the old sink or the new one.
LogSink setLogSink(LogSink sink);

// The director's debug console (Console::log), offered every line besides
// the sink; empty removes it. Unlike the sink it is called under the log's
// lock, so once setLogConsole returns no call is still running in the
// console that was replaced. It must not log. Any thread.
void setLogConsole(LogSink console);

} // namespace kite
