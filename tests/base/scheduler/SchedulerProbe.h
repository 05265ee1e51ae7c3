// Test helpers for the scheduler: a target that writes every call it gets
// into a shared journal, and a fixture owning a fresh scheduler.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Scheduler.h"

namespace kitetest {

using Journal = std::vector<std::string>;

class Probe : public kite::Ref {
public:
    Probe(std::string name, Journal* journal) : _name(std::move(name)), _journal(journal) {}

    // Per-frame update (scheduleUpdate) and three timer selectors.
    void update(float dt) { record("", dt, onUpdate); }
    void tick(float elapsed) { record(".tick", elapsed, onTick); }
    void tock(float elapsed) { record(".tock", elapsed, onTock); }
    void tack(float elapsed) { record(".tack", elapsed, onTack); }

    // Optional extra work run after the call was journaled.
    std::function<void(float)> onUpdate, onTick, onTock, onTack;
    // Every value passed to any of the four, in order.
    std::vector<float> values;
    const std::string& name() const { return _name; }

private:
    void record(const char* what, float value, const std::function<void(float)>& hook) {
        _journal->push_back(_name + what);
        values.push_back(value);
        if (hook) hook(value);
    }

    std::string _name;
    Journal* _journal;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new kite::Scheduler(); }
    void TearDown() override { scheduler->release(); }

    // Runs one frame and returns what was journaled during it.
    Journal frame(float dt) {
        journal.clear();
        scheduler->update(dt);
        return journal;
    }

    kite::Scheduler* scheduler = nullptr;
    Journal journal;
};

} // namespace kitetest
