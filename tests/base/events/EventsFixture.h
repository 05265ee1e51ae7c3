// Test helpers for event delivery: a fixture with its own dispatcher (enabled)
// and a scene root for scene-graph order, nodes bound to that dispatcher,
// listeners that journal every callback as "<label> <phase> <touch ids>", and
// touches that live until the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "support/DrainPool.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

namespace kitetest {

using Journal = std::vector<std::string>;

class DispatcherTest : public ::testing::Test {
protected:
    using Code = kite::EventTouch::EventCode;

    void SetUp() override {
        dispatcher = new kite::EventDispatcher();
        dispatcher->setEnabled(true);
        root = makeNode(nullptr);
        root->retain();
        dispatcher->setSceneRootProviderForTesting([this] { return root; });
    }

    void TearDown() override {
        if (root->isRunning()) root->onExit();
        root->release();
        drainPool();
        for (kite::Touch* t : touches) t->release();
        dispatcher->release();
    }

    // A node bound to the test dispatcher, added to `parent` with local z-order
    // `z` when a parent is given. Autoreleased (the parent holds it).
    kite::Node* makeNode(kite::Node* parent, int z = 0) {
        kite::Node* node = kite::Node::create();
        node->setEventDispatcher(dispatcher);
        if (parent) parent->addChild(node, z);
        return node;
    }

    // Makes the tree under the root running (nodes resume their listeners).
    void runTree() { root->onEnter(); }

    kite::Touch* newTouch(int id, float x = 0.0f, float y = 0.0f) {
        auto* t = new kite::Touch();
        t->setTouchInfo(id, x, y);
        touches.push_back(t);
        return t;
    }

    void dispatchTouches(Code code, const std::vector<kite::Touch*>& list) {
        kite::EventTouch event;
        event.setEventCode(code);
        event.setTouches(list);
        dispatcher->dispatchEvent(&event);
    }

    static std::string idsOf(const std::vector<kite::Touch*>& list) {
        std::string out;
        for (kite::Touch* t : list) out += (out.empty() ? "" : ",") + std::to_string(t->getId());
        return out;
    }

    // One-by-one listener that claims (or not) every touch and journals each phase.
    kite::EventListenerTouchOneByOne* oneByOne(const std::string& label, bool claim = true, bool swallow = false) {
        auto* l = kite::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, label, claim](kite::Touch* t, kite::Event*) {
            journal.push_back(label + " began " + std::to_string(t->getId()));
            return claim;
        };
        l->onTouchMoved = [this, label](kite::Touch* t, kite::Event*) {
            journal.push_back(label + " moved " + std::to_string(t->getId()));
        };
        l->onTouchEnded = [this, label](kite::Touch* t, kite::Event*) {
            journal.push_back(label + " ended " + std::to_string(t->getId()));
        };
        l->onTouchCancelled = [this, label](kite::Touch* t, kite::Event*) {
            journal.push_back(label + " cancelled " + std::to_string(t->getId()));
        };
        return l;
    }

    kite::EventListenerTouchAllAtOnce* allAtOnce(const std::string& label) {
        auto* l = kite::EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this, label](const std::vector<kite::Touch*>& ts, kite::Event*) {
            journal.push_back(label + " began " + idsOf(ts));
        };
        l->onTouchesMoved = [this, label](const std::vector<kite::Touch*>& ts, kite::Event*) {
            journal.push_back(label + " moved " + idsOf(ts));
        };
        l->onTouchesEnded = [this, label](const std::vector<kite::Touch*>& ts, kite::Event*) {
            journal.push_back(label + " ended " + idsOf(ts));
        };
        l->onTouchesCancelled = [this, label](const std::vector<kite::Touch*>& ts, kite::Event*) {
            journal.push_back(label + " cancelled " + idsOf(ts));
        };
        return l;
    }

    // Custom listener journaling "<label>", registered with a fixed priority.
    kite::EventListenerCustom* customAt(const std::string& name, const std::string& label, int priority) {
        auto* l = kite::EventListenerCustom::create(name, [this, label](kite::EventCustom*) { journal.push_back(label); });
        dispatcher->addEventListenerWithFixedPriority(l, priority);
        return l;
    }

    // Scene-graph listener journaling "<label>" for custom events of `name`.
    kite::EventListenerCustom* customOn(const std::string& name, const std::string& label, kite::Node* node) {
        auto* l = kite::EventListenerCustom::create(name, [this, label](kite::EventCustom*) { journal.push_back(label); });
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    Journal dispatchCustom(const std::string& name) {
        journal.clear();
        dispatcher->dispatchCustomEvent(name);
        return journal;
    }

    kite::EventDispatcher* dispatcher = nullptr;
    kite::Node* root = nullptr;
    Journal journal;
    std::vector<kite::Touch*> touches;
};

} // namespace kitetest
