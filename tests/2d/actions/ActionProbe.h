// Test helpers for actions: an interval action that journals what it is told
// (steps, progress values, stop, its own destruction) and can run a hook from
// inside its step or stop, plus a helper that drains the autorelease pool so
// the action manager's references are the only ones left.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "support/DrainPool.h"

namespace kitetest {

using Journal = std::vector<std::string>;

class ProbeAction : public kite::ActionInterval {
public:
    // Autoreleased, like every create function.
    static ProbeAction* create(float duration, std::string name = "a", Journal* journal = nullptr) {
        auto* action = new ProbeAction(std::move(name), journal);
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }

    ~ProbeAction() override {
        if (_journal) _journal->push_back("~" + _name);
    }

    void step(float dt) override {
        if (_journal) _journal->push_back(_name);
        ActionInterval::step(dt);
        if (onStep) onStep(this);
    }
    void update(float t) override { updates.push_back(t); }
    void stop() override {
        ++stops;
        if (_journal) _journal->push_back(_name + ".stop");
        ActionInterval::stop();
        if (onStop) onStop(this);
    }
    void startWithTarget(kite::Node* target) override {
        ++starts;
        ActionInterval::startWithTarget(target);
    }

    ProbeAction* clone() const override {
        auto* copy = create(_duration, _name + "'", _journal);
        copy->setTag(_tag);
        return copy;
    }

    bool isFirstTickPending() const { return _firstTick; }
    void setElapsed(float elapsed) { _elapsed = elapsed; }
    void clearUpdates() { updates.clear(); }

    // Run at the end of step / stop, with the action itself.
    std::function<void(ProbeAction*)> onStep, onStop;
    std::vector<float> updates;  // every progress value passed to update
    int starts = 0;
    int stops = 0;
    const std::string& name() const { return _name; }

private:
    ProbeAction(std::string name, Journal* journal) : _name(std::move(name)), _journal(journal) {}

    std::string _name;
    Journal* _journal;
};

// Drains the pool after each test, so what a test created is gone before the
// next one starts.
class PoolDrainedTest : public ::testing::Test {
protected:
    void TearDown() override { drainPool(); }
};

} // namespace kitetest
