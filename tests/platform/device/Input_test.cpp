// Input delivery: injected touches and keys reach the handler in time order
// with their data, in calls of at most ten touches; scripts feed the queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Clock.h"
#include "platform/device/DisplayLink.h"
#include "platform/device/EventQueue.h"
#include "platform/device/RunLoop.h"
#include "platform/device/TouchScript.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace kite::device;

namespace {

// One record per handler call: touch calls fill the three parallel vectors with one entry per
// touch, key calls fill `key`, and background and foreground calls leave both empty, with `key`
// staying 0.
struct Call {
    std::string what;
    std::vector<intptr_t> ids;
    std::vector<float> xs;
    std::vector<float> ys;
    double timestamp;
    KeyCode key = 0;
};

// Copies every callback's arguments into `calls`, so a test can check order, kinds and data after
// `deliverDue` has returned without keeping any pointer it was given.
class RecordingHandler : public InputHandler {
public:
    std::vector<Call> calls;

    void touchesBegan(int n, const intptr_t ids[], const float xs[], const float ys[], double t) override {
        record("began", n, ids, xs, ys, t);
    }
    void touchesMoved(int n, const intptr_t ids[], const float xs[], const float ys[], double t) override {
        record("moved", n, ids, xs, ys, t);
    }
    void touchesEnded(int n, const intptr_t ids[], const float xs[], const float ys[], double t) override {
        record("ended", n, ids, xs, ys, t);
    }
    void touchesCancelled(int n, const intptr_t ids[], const float xs[], const float ys[], double t) override {
        record("cancelled", n, ids, xs, ys, t);
    }
    void keyPressed(KeyCode key, double t) override { calls.push_back({"keydown", {}, {}, {}, t, key}); }
    void keyReleased(KeyCode key, double t) override { calls.push_back({"keyup", {}, {}, {}, t, key}); }
    void didEnterBackground(double t) override { calls.push_back({"background", {}, {}, {}, t}); }
    void willEnterForeground(double t) override { calls.push_back({"foreground", {}, {}, {}, t}); }

private:
    // `n` is the touch count and bounds every copy: for the two-touch Moved batch in the first
    // test, n = 2 gives ids {7, 9}, xs {11, 50} and ys {21, 60}.
    void record(const char* what, int n, const intptr_t ids[], const float xs[], const float ys[], double t) {
        Call call{what, {}, {}, {}, t};
        call.ids.assign(ids, ids + n);
        call.xs.assign(xs, xs + n);
        call.ys.assign(ys, ys + n);
        calls.push_back(call);
    }
};

// Reduces the calls to their kind names so a whole sequence can be compared in one assertion.
std::vector<std::string> kinds(const std::vector<Call>& calls) {
    std::vector<std::string> out;
    for (const Call& c : calls) {
        out.push_back(c.what);
    }
    return out;
}

} // namespace

// Six events at times 1.0, 1.5 and 2.0; where a touch and a key share a time, they come out in the
// order they were pushed.
TEST(EventQueue, InjectedTouchesReachTheHandlerInOrderWithTheirData) {
    EventQueue queue;
    RecordingHandler handler;
    queue.pushTouch(TouchPhase::Began, 7, 10.5f, 20.25f, 1.0);
    queue.pushTouches(TouchPhase::Moved, {{7, 11.0f, 21.0f}, {9, 50.0f, 60.0f}}, 1.5);
    queue.pushKey(true, 27, 1.5);
    queue.pushTouch(TouchPhase::Ended, 7, 12.0f, 22.0f, 2.0);
    queue.pushTouch(TouchPhase::Cancelled, 9, 51.0f, 61.0f, 2.0);
    queue.pushKey(false, 27, 2.0);

    // Every timestamp is at most 2.0, so one call delivers all six and empties the queue; it
    // returns false because no quit event was pushed.
    EXPECT_FALSE(queue.deliverDue(2.0, &handler));
    EXPECT_TRUE(queue.empty());
    ASSERT_EQ(kinds(handler.calls),
              (std::vector<std::string>{"began", "moved", "keydown", "ended", "cancelled", "keyup"}));
    const Call& began = handler.calls[0];
    EXPECT_EQ(began.ids, std::vector<intptr_t>{7});
    EXPECT_EQ(began.xs, std::vector<float>{10.5f});
    EXPECT_EQ(began.ys, std::vector<float>{20.25f});
    EXPECT_EQ(began.timestamp, 1.0);
    const Call& moved = handler.calls[1];
    EXPECT_EQ(moved.ids, (std::vector<intptr_t>{7, 9}));
    EXPECT_EQ(moved.xs, (std::vector<float>{11.0f, 50.0f}));
    EXPECT_EQ(moved.ys, (std::vector<float>{21.0f, 60.0f}));
    EXPECT_EQ(handler.calls[2].key, 27);
    EXPECT_EQ(handler.calls[4].ids, std::vector<intptr_t>{9});
    EXPECT_EQ(handler.calls[5].timestamp, 2.0);
}

// Delivery is by timestamp first and push order second, whatever order the events were pushed in.
TEST(EventQueue, EventsWaitForTheirTimeAndEarlierOnesGoFirst) {
    EventQueue queue;
    RecordingHandler handler;
    queue.pushTouch(TouchPhase::Began, 1, 0, 0, 3.0);
    queue.pushTouch(TouchPhase::Began, 2, 0, 0, 1.0); // pushed later, due earlier
    queue.pushTouch(TouchPhase::Began, 3, 0, 0, 1.0); // same time: push order kept
    // Only events due at or before 2.0 go out: ids 2 and 3, both at 1.0. Id 1, due at 3.0, stays
    // queued and sets `nextTimestamp`.
    queue.deliverDue(2.0, &handler);
    ASSERT_EQ(handler.calls.size(), 2u);
    EXPECT_EQ(handler.calls[0].ids[0], 2);
    EXPECT_EQ(handler.calls[1].ids[0], 3);
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.nextTimestamp(), 3.0);
    queue.deliverDue(3.0, &handler);
    EXPECT_EQ(handler.calls.size(), 3u);
}

// Twelve touches in one batch reach the handler as one call of ten and one of two, and a batch
// with no touches is never queued.
TEST(EventQueue, LargeBatchesAreSplitIntoCallsOfTenAndEmptyOnesDropped) {
    EventQueue queue;
    RecordingHandler handler;
    std::vector<TouchPoint> twelve;
    for (int i = 0; i < 12; ++i) {
        twelve.push_back({100 + i, static_cast<float>(i), static_cast<float>(2 * i)});
    }
    queue.pushTouches(TouchPhase::Began, twelve, 0.0);
    queue.pushTouches(TouchPhase::Moved, {}, 0.0);
    // A size of 1 shows that the twelve touches are one queue entry before delivery splits them,
    // and that the empty Moved batch added nothing.
    EXPECT_EQ(queue.size(), 1u);
    queue.deliverDue(0.0, &handler);
    ASSERT_EQ(handler.calls.size(), 2u);
    EXPECT_EQ(handler.calls[0].ids.size(), 10u);
    // The second call holds the touches for i = 10 and 11: ids 100 + i give 110 and 111, and ys 2
    // * i give 20 and 22.
    EXPECT_EQ(handler.calls[1].ids, (std::vector<intptr_t>{110, 111}));
    EXPECT_EQ(handler.calls[1].ys, (std::vector<float>{20.0f, 22.0f}));
}

// With a null handler the due touch is discarded, not kept for later, yet the quit still makes
// `deliverDue` return true.
TEST(EventQueue, WithoutAHandlerDueInputIsDroppedButQuitStillCounts) {
    EventQueue queue;
    queue.pushTouch(TouchPhase::Began, 1, 0, 0, 0.0);
    queue.pushQuit(0.0);
    EXPECT_TRUE(queue.deliverDue(0.0, nullptr));
    EXPECT_TRUE(queue.empty());
}

// A handler that reacts to a touch by queueing more input (as a test driver
// might) sees the new input when it is due.
TEST(EventQueue, InputPushedDuringDeliveryIsDeliveredWhenDue) {
    EventQueue queue;
    // Pushes an Ended touch due at the same time t, which is delivered within the same
    // `deliverDue(0.0)` call, and a Began touch at t + 10, which stays queued.
    struct Chaining : RecordingHandler {
        EventQueue* queue = nullptr;
        void touchesBegan(int n, const intptr_t ids[], const float xs[], const float ys[], double t) override {
            RecordingHandler::touchesBegan(n, ids, xs, ys, t);
            queue->pushTouch(TouchPhase::Ended, ids[0], xs[0], ys[0], t);
            queue->pushTouch(TouchPhase::Began, 99, 0, 0, t + 10.0);
        }
    } handler;
    handler.queue = &queue;
    queue.pushTouch(TouchPhase::Began, 5, 1, 2, 0.0);
    queue.deliverDue(0.0, &handler);
    EXPECT_EQ(kinds(handler.calls), (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(queue.size(), 1u);
}

// With the virtual clock installed, the frame callback records how many handler calls had arrived
// before each frame. {0, 1, 2} means the Began and Ended touches each reached the handler before a
// frame ran, one more by each of the last two frames.
TEST(RunLoopInput, InputIsDeliveredBeforeTheFrameOfItsRefresh) {
    VirtualClock clock;
    ScopedClock installed(clock);
    RunLoop loop;
    RecordingHandler handler;
    loop.setInputHandler(&handler);
    std::vector<size_t> callsSeenByFrame;
    auto link = DisplayLink::create([&](DisplayLink&) { callsSeenByFrame.push_back(handler.calls.size()); });
    link->addToRunLoop(loop);
    loop.events().pushTouch(TouchPhase::Began, 1, 5, 5, 2.0 / 60.0);
    loop.events().pushTouch(TouchPhase::Ended, 1, 5, 5, 2.5 / 60.0);
    for (int i = 0; i < 3; ++i) {
        loop.runOnce();
    }
    EXPECT_EQ(callsSeenByFrame, (std::vector<size_t>{0, 1, 2}));
    // The handler gets the time the event was pushed with, not the time of the frame that
    // delivered it.
    EXPECT_EQ(handler.calls[1].timestamp, 2.5 / 60.0);
}

// Each script line is a time, a kind and that kind's arguments. A '#' comments out the rest of its
// line and runs of spaces are allowed, so eleven lines give nine events.
TEST(TouchScript, ParsesEventsCommentsAndBlankLines) {
    const std::string text =
        "# a tap and a key\n"
        "\n"
        "0.5 began 1 100 200\n"
        "0.6   moved 1 110.5 200   # dragging\n"
        "0.7 ended 1 110.5 200\n"
        "0.8 cancelled -3 0 0\n"
        "1 keydown 27\n"
        "1.1 keyup 27\n"
        "1.5 background\n"
        "1.6 foreground\n"
        "2 quit\n";
    std::vector<InputEvent> events;
    ASSERT_TRUE(parseTouchScript(text, "inline", events));
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::Touches);
    EXPECT_EQ(events[0].phase, TouchPhase::Began);
    EXPECT_EQ(events[0].timestamp, 0.5);
    ASSERT_EQ(events[1].touches.size(), 1u);
    EXPECT_EQ(events[1].touches[0].x, 110.5f);
    EXPECT_EQ(events[1].phase, TouchPhase::Moved);
    EXPECT_EQ(events[3].phase, TouchPhase::Cancelled);
    EXPECT_EQ(events[3].touches[0].id, -3);
    EXPECT_EQ(events[4].kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(events[4].key, 27);
    EXPECT_EQ(events[5].kind, InputEvent::Kind::KeyUp);
    EXPECT_EQ(events[6].kind, InputEvent::Kind::EnterBackground);
    EXPECT_EQ(events[7].kind, InputEvent::Kind::EnterForeground);
    EXPECT_EQ(events[8].kind, InputEvent::Kind::Quit);

    EventQueue queue;
    // Every event is shifted by the start time 10.0, so the first one at 0.5 becomes 10.5.
    scheduleTouchScript(events, 10.0, queue);
    EXPECT_EQ(queue.nextTimestamp(), 10.5);
    RecordingHandler handler;
    // At 10.75 only the events at 10.5, 10.6 and 10.7 are due; the cancel at 10.8 waits, and false
    // means the quit is not delivered yet.
    EXPECT_FALSE(queue.deliverDue(10.75, &handler));
    EXPECT_EQ(kinds(handler.calls), (std::vector<std::string>{"began", "moved", "ended"}));
    // At 12.0 the remaining events go out, the quit at 12.0 among them, which makes this call
    // return true. The quit itself is never passed to the handler.
    EXPECT_TRUE(queue.deliverDue(12.0, &handler));
    EXPECT_EQ(kinds(handler.calls),
              (std::vector<std::string>{"began", "moved", "ended", "cancelled", "keydown", "keyup",
                                        "background", "foreground"}));
}

TEST(TouchScript, MalformedLinesFailWithTheirLineNumber) {
    const char* bad[] = {
        "x began 1 0 0",     "-1 began 1 0 0",   "nan began 1 0 0", "1 began 1 0",      "1 began a 0 0",
        "1 began 1 inf 0",   "1 began 1 0 0 9",  "1 tapped 1 0 0",  "1 keydown",        "1 keydown esc",
        "1 began 1.5 0 0",   "1 quit now",       "1",               "1 began 1 1e40 0", "1 began 99999999999999999999 0 0",
    };
    for (const char* line : bad) {
        std::vector<InputEvent> events;
        kitetest::LogCapture log;
        EXPECT_FALSE(parseTouchScript(std::string("0 began 1 0 0\n") + line + "\n", "script.txt", events)) << line;
        EXPECT_TRUE(events.empty()) << line;
        EXPECT_TRUE(log.contains("script.txt line 2")) << line;
    }
}

// A path that does not exist and a path that is a folder both fail, and the log names the path.
TEST(TouchScript, FilesThatCannotBeReadFailWithALogLine) {
    kitetest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    dir.makeFolders("folder/");
    for (const std::string& path : {std::string("/nonexistent/touches.txt"), dir / "folder"}) {
        std::vector<InputEvent> events;
        kitetest::LogCapture log;
        EXPECT_FALSE(loadTouchScript(path, events)) << path;
        EXPECT_TRUE(log.contains(path)) << path;
    }
    // A readable one-line file gives exactly one event, with its y coordinate parsed as 3.
    dir.write("taps.txt", "0.5 began 1 2 3\n");
    std::vector<InputEvent> events;
    ASSERT_TRUE(loadTouchScript(dir / "taps.txt", events));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].touches[0].y, 3.0f);
}
