// A fixture owning a fresh action manager, and nodes that use it: every node
// made here has this manager as its action manager, so Node::runAction,
// stopAllActions and cleanup reach it. Nodes can journal their destruction.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "ActionProbe.h"

namespace kitetest {

class JournaledNode : public kite::Node {
public:
    JournaledNode(std::string name, Journal* journal) : _name(std::move(name)), _journal(journal) {}
    ~JournaledNode() override {
        if (_journal) _journal->push_back("~" + _name);
    }

private:
    std::string _name;
    Journal* _journal;
};

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override { manager = new kite::ActionManager(); }

    void TearDown() override {
        // Break the manager-node cycle first: a node with actions is retained
        // by the manager, and every node retains its manager.
        for (kite::Node* node : _kept) {
            manager->removeAllActionsFromTarget(node);
            node->release();
        }
        _kept.clear();
        drainPool();
        EXPECT_EQ(manager->getReferenceCount(), 1u) << "a node or entry outlived its test";
        manager->release();
    }

    // A node on this manager, kept alive by the fixture until the test ends.
    kite::Node* keptNode(const std::string& name = "node") {
        kite::Node* node = looseNode(name);
        node->retain();
        _kept.push_back(node);
        return node;
    }

    // A node on this manager that only its creator's reference (autoreleased)
    // keeps alive; it journals its destruction.
    kite::Node* looseNode(const std::string& name = "node") {
        auto* node = new JournaledNode(name, &journal);
        node->setActionManager(manager);
        node->autorelease();
        return node;
    }

    // One manager update, returning what was journaled during it.
    Journal frame(float dt) {
        journal.clear();
        manager->update(dt);
        return journal;
    }

    kite::ActionManager* manager = nullptr;
    Journal journal;

private:
    std::vector<kite::Node*> _kept;
};

// An action with no duration of its own: done as soon as it has been stepped.
class InstantProbe : public kite::Action {
public:
    static InstantProbe* create(std::string name, Journal* journal) {
        auto* action = new InstantProbe(std::move(name), journal);
        action->autorelease();
        return action;
    }
    ~InstantProbe() override { _journal->push_back("~" + _name); }
    void step(float) override { _journal->push_back(_name); }
    void stop() override {
        _journal->push_back(_name + ".stop");
        Action::stop();
    }

private:
    InstantProbe(std::string name, Journal* journal) : _name(std::move(name)), _journal(journal) {}
    std::string _name;
    Journal* _journal;
};

} // namespace kitetest
