// Shared pieces of the widget tests: a running headless engine with a
// running scene and the flat projection (GL point = (x, 640 - y) of a
// surface pixel), touches injected at the GL view's entry points, and a
// widget that journals its display-state hooks and events.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "support/DrainPool.h"
#include "support/HeadlessApp.h"
#include "ui/Widget.h"

namespace uitest {

using Journal = std::vector<std::string>;

// A widget that notes its press-state hooks as "<label> normal|pressed|
// disabled" and its events as "<label> began|moved|ended|cancelled|click".
class JournalWidget : public kite::ui::Widget {
public:
    static JournalWidget* create(Journal* journal, const std::string& label) {
        auto* w = new JournalWidget(journal, label);
        if (!w->init()) {
            delete w;
            return nullptr;
        }
        w->autorelease();
        w->addTouchEventListener([w](kite::Ref*, TouchEventType type) {
            static const char* names[] = {"began", "moved", "ended", "cancelled"};
            w->note(names[static_cast<int>(type)]);
        });
        w->addClickEventListener([w](kite::Ref*) { w->note("click"); });
        return w;
    }
    void note(const std::string& what) { _journal->push_back(_label + " " + what); }

protected:
    void onPressStateChangedToNormal() override { note("normal"); }
    void onPressStateChangedToPressed() override { note("pressed"); }
    void onPressStateChangedToDisabled() override { note("disabled"); }
    kite::ui::Widget* createCloneInstance() override { return create(_journal, _label + "'"); }

private:
    JournalWidget(Journal* journal, std::string label) : _journal(journal), _label(std::move(label)) {}
    Journal* _journal;
    std::string _label;
};

class RunningSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        app.director()->setProjection(kite::Director::Projection::_2D);
    }
    void TearDown() override {
        kite::GLView::resetTouchesForTesting();
        kitetest::drainPool();
    }

    // GL point (x, y) as surface pixels, y down.
    void touch(int phase, intptr_t id, float x, float y) {
        const float vx = x, vy = 640.0f - y;
        kite::GLView* view = app.glview();
        switch (phase) {
        case 0: view->handleTouchesBegin(1, &id, &vx, &vy); break;
        case 1: view->handleTouchesMove(1, &id, &vx, &vy); break;
        case 2: view->handleTouchesEnd(1, &id, &vx, &vy); break;
        default: view->handleTouchesCancel(1, &id, &vx, &vy); break;
        }
    }
    void begin(float x, float y, intptr_t id = 1) { touch(0, id, x, y); }
    void move(float x, float y, intptr_t id = 1) { touch(1, id, x, y); }
    void end(float x, float y, intptr_t id = 1) { touch(2, id, x, y); }
    void cancel(float x, float y, intptr_t id = 1) { touch(3, id, x, y); }

    kitetest::HeadlessApp app;  // 1136 x 640 pixels; design resolution = frame
    kite::Scene* scene = nullptr;
    Journal journal;
};

} // namespace uitest
