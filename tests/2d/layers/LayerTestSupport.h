// Shared pieces of the layer tests: a running headless engine with a running
// scene, a layer subclass that journals every handler the layer's listeners
// call, and helpers that dispatch touch, key and acceleration events through
// the director's dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventAcceleration.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/Device.h"
#include "support/HeadlessApp.h"

namespace layertest {

using Journal = std::vector<std::string>;

// A layer that records each handler call as "<label> <handler>[ <detail>]".
class JournalLayer : public kite::Layer {
public:
    static JournalLayer* create(Journal* journal, const std::string& label) {
        auto* layer = new JournalLayer(journal, label);
        layer->init();
        layer->autorelease();
        return layer;
    }

    bool claimTouches = true;

    bool onTouchBegan(kite::Touch* touch, kite::Event*) override {
        note("began " + std::to_string(touch->getId()));
        return claimTouches;
    }
    void onTouchMoved(kite::Touch* touch, kite::Event*) override { note("moved " + std::to_string(touch->getId())); }
    void onTouchEnded(kite::Touch* touch, kite::Event*) override { note("ended " + std::to_string(touch->getId())); }
    void onTouchCancelled(kite::Touch* touch, kite::Event*) override {
        note("cancelled " + std::to_string(touch->getId()));
    }
    void onTouchesBegan(const std::vector<kite::Touch*>& touches, kite::Event*) override {
        note("touchesBegan " + std::to_string(touches.size()));
    }
    void onTouchesMoved(const std::vector<kite::Touch*>& touches, kite::Event*) override {
        note("touchesMoved " + std::to_string(touches.size()));
    }
    void onTouchesEnded(const std::vector<kite::Touch*>& touches, kite::Event*) override {
        note("touchesEnded " + std::to_string(touches.size()));
    }
    void onTouchesCancelled(const std::vector<kite::Touch*>& touches, kite::Event*) override {
        note("touchesCancelled " + std::to_string(touches.size()));
    }
    void onKeyPressed(kite::EventKeyboard::KeyCode key, kite::Event*) override {
        note("keyPressed " + std::to_string(static_cast<int>(key)));
    }
    void onKeyReleased(kite::EventKeyboard::KeyCode key, kite::Event*) override {
        note("keyReleased " + std::to_string(static_cast<int>(key)));
    }
    void onAcceleration(kite::Acceleration* acceleration, kite::Event*) override {
        lastAcceleration = *acceleration;
        note("acceleration");
    }

    kite::Acceleration lastAcceleration;

private:
    JournalLayer(Journal* journal, const std::string& label) : _journal(journal), _label(label) {}
    void note(const std::string& what) { _journal->push_back(_label + " " + what); }

    Journal* _journal;
    std::string _label;
};

// A headless engine running an empty scene (entered after two ticks).
class RunningSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        kite::KTAccelerometerDispatcher::resetForTesting();
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->isRunning());
    }

    void TearDown() override {
        for (kite::Touch* touch : touches) touch->release();
        touches.clear();
        kite::KTAccelerometerDispatcher::resetForTesting();
    }

    kite::EventDispatcher* dispatcher() { return app.director()->getEventDispatcher(); }

    // One touch object per id for the whole test, as the GL view keeps one
    // per finger (claimed touches are tracked by object).
    void dispatchTouch(kite::EventTouch::EventCode code, int id, float x = 10.0f, float y = 10.0f) {
        kite::Touch* touch = nullptr;
        for (kite::Touch* known : touches) {
            if (known->getId() == id) touch = known;
        }
        if (touch == nullptr) {
            touch = new kite::Touch();
            touches.push_back(touch);
        }
        touch->setTouchInfo(id, x, y);
        kite::EventTouch event;
        event.setEventCode(code);
        event.setTouches({touch});
        dispatcher()->dispatchEvent(&event);
    }

    void dispatchKey(kite::EventKeyboard::KeyCode key, bool pressed) {
        kite::EventKeyboard event(key, pressed);
        dispatcher()->dispatchEvent(&event);
    }

    kitetest::HeadlessApp app;
    kite::Scene* scene = nullptr;
    std::vector<kite::Touch*> touches;
    Journal journal;
};

} // namespace layertest
