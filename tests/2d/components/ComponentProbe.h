// Test helpers for components: a component that journals each hook it gets
// (with whether it had an owner then) and its destruction, and can run extra
// work from its update.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Component.h"

namespace kitetest {

using Journal = std::vector<std::string>;

class ProbeComponent : public kite::Component {
public:
    // Autoreleased, named `name`.
    static ProbeComponent* create(const std::string& name, Journal* journal) {
        auto* component = new ProbeComponent(journal);
        component->setName(name);
        component->autorelease();
        return component;
    }
    ~ProbeComponent() override { record("~"); }

    void onAdd() override { record("add"); }
    void onEnter() override { record("enter"); }
    void onExit() override { record("exit"); }
    void onRemove() override { record("remove"); }
    void update(float dt) override {
        updates.push_back(dt);
        record("update");
        if (onUpdate) onUpdate(this);
    }

    std::function<void(ProbeComponent*)> onUpdate;
    std::vector<float> updates;

private:
    explicit ProbeComponent(Journal* journal) : _journal(journal) {}

    // "<name>.<hook>", with "(owned)" when the component had an owner then.
    void record(const char* hook) {
        if (!_journal) return;
        std::string line = hook[0] == '~' ? "~" + getName() : getName() + "." + hook;
        if (hook[0] != '~' && getOwner()) line += "(owned)";
        _journal->push_back(line);
    }

    Journal* _journal;
};

} // namespace kitetest
