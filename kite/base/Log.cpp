#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace kite {

namespace {
// The installed sink. Lines may be logged from any thread (the texture
// loader's, for one), so the sink is read and replaced under the lock; it is
// called outside it.
struct SinkSlot {
    std::mutex mutex;
    LogSink sink;
    LogSink console;
};

SinkSlot& sinkSlot() {
    static SinkSlot slot;
    return slot;
}
} // namespace

void log(const char* format, ...) {
    // At most 16,380 characters, leaving room for the line feed and the zero.
    constexpr size_t kMaxChars = 16380;
    char buffer[MAX_LOG_LENGTH];
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, kMaxChars + 1, format, args);
    va_end(args);
    size_t length = 0;
    if (written > 0) {
        length = static_cast<size_t>(written) < kMaxChars ? static_cast<size_t>(written) : kMaxChars;
    }
    buffer[length] = '\n';
    buffer[length + 1] = '\0';
    std::fputs(buffer, stdout);
    std::fflush(stdout);

    // A line logged by the sink itself goes to standard output only, so a
    // sink that logs cannot recurse without end.
    thread_local bool inSink = false;
    if (inSink) return;
    // Called through a copy: the sink may replace itself (setLogSink) while
    // it runs, which would otherwise destroy the function being executed.
    LogSink sink;
    {
        SinkSlot& slot = sinkSlot();
        std::lock_guard<std::mutex> lock(slot.mutex);
        sink = slot.sink;
        if (slot.console) slot.console(std::string(buffer, length + 1));
    }
    if (!sink) return;
    struct SinkCall {
        SinkCall() { inSink = true; }
        ~SinkCall() { inSink = false; }  // also when the sink throws
    } call;
    sink(std::string(buffer, length + 1));
}

void setLogConsole(LogSink console) {
    SinkSlot& slot = sinkSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.console = std::move(console);
}

LogSink setLogSink(LogSink sink) {
    SinkSlot& slot = sinkSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    LogSink previous = std::move(slot.sink);
    slot.sink = std::move(sink);
    return previous;
}

} // namespace kite
