// Work handed to the main thread with performFunctionInKiteThread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "SchedulerProbe.h"

using kitetest::Journal;
using kitetest::kTick;
using kitetest::Probe;
using kitetest::SchedulerTest;

using FunctionQueue = SchedulerTest;

TEST_F(FunctionQueue, FunctionFromAnotherThreadRunsOnTheCallingThreadAtTheEndOfTheNextUpdate) {
    Probe p("p", &journal);
    scheduler->scheduleUpdate(&p, 0, false);
    scheduler->schedule(kTick, &p, 0.0f, false);
    // A settling frame runs before the journal is cleared, so later checks see only what the
    // queued function adds.
    frame(0.5f);
    journal.clear();

    std::thread::id ranOn;
    std::thread worker([&] {
        // The worker only queues the function. It must not run on the worker thread.
        scheduler->performFunctionInKiteThread([&] {
            ranOn = std::this_thread::get_id();
            journal.push_back("queued");
        });
    });
    // join guarantees the function is already queued before the journal is checked.
    worker.join();
    EXPECT_TRUE(journal.empty());  // nothing runs before the next update

    // The queued function runs after the per-frame update and the timer tick of the same frame,
    // and on the thread that calls update.
    EXPECT_EQ(frame(0.5f), (Journal{"p", "p.tick", "queued"}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(frame(0.5f), (Journal{"p", "p.tick"}));  // ran once only
}

TEST_F(FunctionQueue, FunctionQueuedByAQueuedFunctionWaitsForTheNextUpdate) {
    scheduler->performFunctionInKiteThread([&] {
        journal.push_back("first");
        // This call is made while the queue is being drained. The test expects it to be held back
        // until the next update rather than run in the current pass.
        scheduler->performFunctionInKiteThread([&] { journal.push_back("second"); });
    });
    EXPECT_EQ(frame(0.1f), (Journal{"first"}));
    EXPECT_EQ(frame(0.1f), (Journal{"second"}));
    EXPECT_EQ(frame(0.1f), (Journal{}));
}

TEST_F(FunctionQueue, ConcurrentProducersLoseNothingAndKeepTheirOwnOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Queued functions run on the thread calling update, so each seen[t] is written
                // only there. t and i are captured by value, so each function records its own
                // index.
                scheduler->performFunctionInKiteThread([&seen, t, i] { seen[t].push_back(i); });
            }
        });
    }
    // The main thread keeps updating while the producers run.
    for (int i = 0; i < 20; ++i) scheduler->update(0.01f);
    for (auto& th : producers) th.join();
    // One last update after every producer has joined runs whatever the earlier updates did not
    // reach.
    scheduler->update(0.01f);

    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        // Within one producer, functions must run in the order that producer queued them.
        for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(seen[t][i], i);
    }
}
