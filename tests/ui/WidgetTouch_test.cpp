// Touches injected at the GL view's entry points reach widgets through the
// director's real event dispatcher: the pressed look follows the finger, a
// release outside cancels, hidden or disabled ancestors and clipping
// containers stop the hit, and a callback may remove its own widget.
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "UITestSupport.h"
#include "ui/Layout.h"

using kite::Node;
using kite::Size;
using kite::Vec2;
using kite::ui::Layout;
using kite::ui::Widget;
using uitest::Journal;
using uitest::JournalWidget;

namespace {

class WidgetTouchTest : public uitest::RunningSceneTest {
protected:
    // A touchable 100 x 100 widget with its lower-left corner at (x, y).
    JournalWidget* button(const std::string& label, float x, float y, Node* parent) {
        JournalWidget* w = JournalWidget::create(&journal, label);
        w->setAnchorPoint(Vec2::ZERO);
        w->setContentSize(Size(100, 100));
        w->setPosition(Vec2(x, y));
        w->setTouchEnabled(true);
        parent->addChild(w);
        return w;
    }
    // A listener below everything that notes the touches nobody claimed.
    void addFloor() {
        auto* listener = kite::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](kite::Touch*, kite::Event*) {
            journal.push_back("floor began");
            return true;
        };
        listener->onTouchEnded = [this](kite::Touch*, kite::Event*) { journal.push_back("floor ended"); };
        app.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 100);
        _floor = listener;
    }
    void TearDown() override {
        if (_floor) app.director()->getEventDispatcher()->removeEventListener(_floor);
        uitest::RunningSceneTest::TearDown();
    }

    kite::EventListener* _floor = nullptr;
};

} // namespace

TEST_F(WidgetTouchTest, LeavingAndEndingOutsideCancelsWithoutAClick) {
    JournalWidget* w = button("b", 100, 100, scene);
    journal.clear();
    begin(150, 150);
    move(160, 160);
    move(300, 300);
    end(300, 300);
    EXPECT_EQ(journal, (Journal{"b pressed", "b began", "b moved", "b normal", "b moved", "b cancelled"}));
    EXPECT_FALSE(w->isHighlighted());
    // World points (the GL view's mapping goes through an inverse matrix).
    EXPECT_TRUE(w->getTouchBeganPosition().fuzzyEquals(Vec2(150, 150), 1e-3f));
    EXPECT_TRUE(w->getTouchMovePosition().fuzzyEquals(Vec2(300, 300), 1e-3f));
    EXPECT_TRUE(w->getTouchEndPosition().fuzzyEquals(Vec2(300, 300), 1e-3f));
}

TEST_F(WidgetTouchTest, LeavingAndComingBackEndsWithAClick) {
    button("b", 100, 100, scene);
    journal.clear();
    begin(150, 150);
    move(300, 300);
    move(120, 110);
    end(120, 110);
    EXPECT_EQ(journal, (Journal{"b pressed", "b began", "b normal", "b moved", "b pressed", "b moved",
                                "b normal", "b ended", "b click"}));

    journal.clear();
    begin(150, 150, 2);
    cancel(150, 150, 2);
    EXPECT_EQ(journal, (Journal{"b pressed", "b began", "b normal", "b cancelled"}));
}

TEST_F(WidgetTouchTest, RightAndTopEdgesHitAndJustBeyondMisses) {
    addFloor();
    // The GL view's inverse projection puts these points a few ulps beyond
    // the edges; they still hit.
    button("b", 468, 220, scene);
    struct Case {
        float x, y;
        const char* claimedBy;
    };
    const Case cases[] = {
        {568, 320, "b began"},      // top-right corner
        {568, 270, "b began"},      // right edge
        {518, 320, "b began"},      // top edge
        {569, 300, "floor began"},  // one past the right edge
        {530, 321, "floor began"},  // one past the top edge
    };
    intptr_t id = 10;
    for (const Case& c : cases) {
        journal.clear();
        begin(c.x, c.y, id);
        end(c.x, c.y, id);
        ++id;
        EXPECT_NE(std::find(journal.begin(), journal.end(), c.claimedBy), journal.end())
            << c.x << "," << c.y << ": " << (journal.empty() ? "nothing" : journal.front());
    }
    // The hit test itself includes its edges exactly.
    Widget* w = dynamic_cast<Widget*>(scene->getChildren().back());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->hitTest(Vec2(568, 320)));
    EXPECT_TRUE(w->hitTest(Vec2(468, 220)));
    EXPECT_FALSE(w->hitTest(Vec2(568.01f, 320)));
    EXPECT_FALSE(w->hitTest(Vec2(467.99f, 220)));
}

TEST_F(WidgetTouchTest, HiddenOrDisabledAncestorsLetTheTouchThrough) {
    addFloor();
    Node* plain = Node::create();
    scene->addChild(plain);
    Widget* parentWidget = Widget::create();
    plain->addChild(parentWidget);
    JournalWidget* w = button("b", 100, 100, parentWidget);
    (void)w;

    struct Case {
        const char* what;
        bool plainVisible, parentEnabled;
        const char* expected;
    };
    const Case cases[] = {
        {"all shown and enabled", true, true, "b began"},
        {"plain ancestor hidden", false, true, "floor began"},
        {"widget ancestor disabled", true, false, "floor began"},
    };
    intptr_t id = 20;
    for (const Case& c : cases) {
        plain->setVisible(c.plainVisible);
        parentWidget->setEnabled(c.parentEnabled);
        journal.clear();
        begin(150, 150, id);
        end(150, 150, id);
        ++id;
        ASSERT_FALSE(journal.empty()) << c.what;
        EXPECT_NE(std::find(journal.begin(), journal.end(), c.expected), journal.end()) << c.what;
    }
}

TEST_F(WidgetTouchTest, OutsideAClippingContainerMisses) {
    addFloor();
    Layout* clip = Layout::create();
    clip->setContentSize(Size(100, 100));
    clip->setPosition(Vec2(100, 100));
    clip->setClippingType(Layout::ClippingType::SCISSOR);
    clip->setClippingEnabled(true);
    scene->addChild(clip);
    JournalWidget* w = JournalWidget::create(&journal, "inner");
    w->setAnchorPoint(Vec2::ZERO);
    w->setContentSize(Size(300, 300));
    w->setTouchEnabled(true);
    clip->addChild(w);

    journal.clear();
    begin(150, 150, 30);  // inside both
    end(150, 150, 30);
    EXPECT_EQ(journal.front(), "inner pressed");
    journal.clear();
    begin(250, 250, 31);  // inside the widget, outside its clipping container
    end(250, 250, 31);
    EXPECT_EQ(journal, (Journal{"floor began", "floor ended"}));

    // A plain node between them ends the climb: no clipping applies.
    clip->removeChild(w, false);
    Node* plain = Node::create();
    clip->addChild(plain);
    plain->addChild(w);
    journal.clear();
    begin(250, 250, 32);
    end(250, 250, 32);
    EXPECT_EQ(journal.front(), "inner pressed");
}

TEST_F(WidgetTouchTest, ACallbackMayRemoveItsOwnWidget) {
    JournalWidget* w = button("b", 100, 100, scene);
    w->addClickEventListener([this, w](kite::Ref*) {
        journal.push_back("click removes");
        w->removeFromParent();
    });
    kitetest::drainPool();  // the scene's reference is the only one
    journal.clear();
    begin(150, 150);
    end(150, 150);
    EXPECT_EQ(journal.back(), "click removes");
    EXPECT_EQ(scene->getChildrenCount(), 1);  // only the scene's camera is left

    // Removed at the start of a touch: the rest of it goes nowhere.
    JournalWidget* v = button("v", 100, 100, scene);
    v->addTouchEventListener([v](kite::Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::BEGAN) v->removeFromParent();
    });
    kitetest::drainPool();
    begin(150, 150, 2);
    move(160, 160, 2);
    end(160, 160, 2);
    EXPECT_EQ(scene->getChildrenCount(), 1);
}

TEST_F(WidgetTouchTest, TouchEnabledTwiceMakesOneListenerAndOffTwiceIsHarmless) {
    JournalWidget* w = button("b", 100, 100, scene);
    w->setTouchEnabled(true);
    journal.clear();
    begin(150, 150);
    end(150, 150);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b began"), 1);

    w->setTouchEnabled(false);
    w->setTouchEnabled(false);
    journal.clear();
    begin(150, 150, 2);
    end(150, 150, 2);
    EXPECT_TRUE(journal.empty());
}

namespace {

// A widget that notes the touch phases its descendants pass up.
class Interceptor : public Widget {
public:
    static Interceptor* create(Journal* journal) {
        auto* w = new Interceptor(journal);
        w->init();
        w->autorelease();
        return w;
    }
    void interceptTouchEvent(TouchEventType type, Widget* sender, kite::Touch* touch) override {
        _journal->push_back("intercept " + std::to_string(static_cast<int>(type)) + " " + sender->getName());
        Widget::interceptTouchEvent(type, sender, touch);
    }

private:
    explicit Interceptor(Journal* journal) : _journal(journal) {}
    Journal* _journal;
};

} // namespace

TEST_F(WidgetTouchTest, PhasesClimbToTheParentWidgetUnlessPropagationIsOff) {
    Interceptor* top = Interceptor::create(&journal);
    scene->addChild(top);
    Widget* middle = Widget::create();
    top->addChild(middle);
    JournalWidget* w = button("b", 100, 100, middle);
    w->setName("b");
    journal.clear();
    begin(150, 150);
    move(155, 155);
    end(155, 155);
    EXPECT_EQ(journal, (Journal{"b pressed", "intercept 0 b", "b began", "intercept 1 b", "b moved",
                                "intercept 2 b", "b normal", "b ended", "b click"}));

    w->setPropagateTouchEvents(false);
    journal.clear();
    begin(150, 150, 2);
    end(150, 150, 2);
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& s) { return s.rfind("intercept", 0) == 0; }),
              0);
}
