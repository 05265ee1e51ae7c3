// kite::log formatting, truncation and the sink hand-over.
#include <gtest/gtest.h>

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
