// kite::log formatting, truncation and the sink hand-over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "support/LogCapture.h"

TEST(Log, FormatsAppendsLineFeedAndReachesTheSink) {
    kitetest::LogCapture capture;
    kite::log("value %d and %s", 42, "text");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "value 42 and text\n");
}

TEST(Log, LongOutputIsCutAt16380Characters) {
    kitetest::LogCapture capture;
    std::string longText(20000, 'x');
    kite::log("%s", longText.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].size(), 16381u);
    EXPECT_EQ(capture.lines()[0].back(), '\n');
}

TEST(Log, CaptureRestoresThePreviousSink) {
    kitetest::LogCapture outer;
    {
        kitetest::LogCapture inner;
        kite::log("inner");
        EXPECT_TRUE(inner.contains("inner"));
    }
    kite::log("outer");
    EXPECT_TRUE(outer.contains("inner"));  // inner forwards to the previous sink
    EXPECT_TRUE(outer.contains("outer"));
}

namespace {

// Installs a sink for one test and puts the previous one back afterwards.
class ScopedSink {
public:
    explicit ScopedSink(kite::LogSink sink) : _previous(kite::setLogSink(std::move(sink))) {}
    ~ScopedSink() { kite::setLogSink(std::move(_previous)); }
    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

private:
    kite::LogSink _previous;
};

} // namespace

TEST(Log, LineLoggedByTheSinkItselfIsNotHandedBackToIt) {
    std::vector<std::string> lines;
    ScopedSink scope([&](const std::string& line) {
        lines.push_back(line);
        kite::log("from the sink");
    });
    kite::log("first");
    kite::log("second");
    EXPECT_EQ(lines, (std::vector<std::string>{"first\n", "second\n"}));
}

TEST(Log, SinkMayReplaceItselfWhileRunning) {
    std::vector<std::string> lines;
    kite::LogSink replacement = [&](const std::string& line) { lines.push_back("replacement: " + line); };
    // The captured text lives on the heap with the sink; it is read after the
    // sink has been replaced.
    const std::string tag(64, 't');
    ScopedSink scope([&lines, replacement, tag](const std::string& line) {
        kite::setLogSink(replacement);
        lines.push_back(tag.substr(0, 3) + ": " + line);
    });
    kite::log("one");
    kite::log("two");
    EXPECT_EQ(lines, (std::vector<std::string>{"ttt: one\n", "replacement: two\n"}));
}
