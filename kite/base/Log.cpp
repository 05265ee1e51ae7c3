#include "base/Log.h"

#include <cstdarg>
#include <cstdio>

namespace kite {

namespace {
LogSink& sinkSlot() {
    static LogSink sink;
    return sink;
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
    const LogSink& sink = sinkSlot();
    if (sink) sink(std::string(buffer, length + 1));
}

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return previous;
}

} // namespace kite
