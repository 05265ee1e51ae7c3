// Test helpers for the scheduler: a target that writes every call it gets
// into a shared journal, its timer selectors, and a fresh scheduler with that
// journal, held by the fixture or made by a case of a table.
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

inline const kite::SEL_SCHEDULE kTick = KT_SCHEDULE_SELECTOR(Probe::tick);
inline const kite::SEL_SCHEDULE kTock = KT_SCHEDULE_SELECTOR(Probe::tock);
inline const kite::SEL_SCHEDULE kTack = KT_SCHEDULE_SELECTOR(Probe::tack);

// A fresh scheduler (released with the rig) and the journal for its probes.
// Probes may go before the rig: releasing the scheduler calls no target.
class SchedulerRig {
public:
    SchedulerRig() : scheduler(new kite::Scheduler()) {}
    ~SchedulerRig() { scheduler->release(); }
    SchedulerRig(const SchedulerRig&) = delete;
    SchedulerRig& operator=(const SchedulerRig&) = delete;

    // Runs one frame and returns what was journaled during it.
    Journal frame(float dt) {
        journal.clear();
        scheduler->update(dt);
        return journal;
    }

    kite::Scheduler* const scheduler;
    Journal journal;
};

// One rig per test; a case of a table that needs a clean start makes its own.
class SchedulerTest : public ::testing::Test, protected SchedulerRig {};

} // namespace kitetest
