// The widget without touches: display states, percent sizes and positions,
// flips, clones and focus events.
#include <gtest/gtest.h>

#include "2d/Node.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerFocus.h"
#include "UITestSupport.h"
#include "ui/Layout.h"
#include "ui/LayoutParameter.h"

using kite::Color3B;
using kite::Node;
using kite::Size;
using kite::Vec2;
using kite::ui::LayoutParameter;
using kite::ui::LinearLayoutParameter;
using kite::ui::Margin;
using kite::ui::RelativeLayoutParameter;
using kite::ui::Widget;
using uitest::Journal;
using uitest::JournalWidget;

namespace {

// Each test gets a running scene, the app and a shared journal; journalWidget makes a widget that,
// going by the expected entries, appends "label look" to that journal each time it applies a look.
class WidgetTest : public uitest::RunningSceneTest {
protected:
    JournalWidget* journalWidget(const std::string& label) { return JournalWidget::create(&journal, label); }
};

} // namespace

// Creation applies the normal look exactly once, so the journal holds a single entry before any
// call is made.
TEST_F(WidgetTest, CreatedWidgetIsCentredFollowsItsRendererAndShowsTheNormalLook) {
    JournalWidget* w = journalWidget("w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(journal, (Journal{"w normal"}));
    EXPECT_EQ(w->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(w->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->isBright());
    EXPECT_FALSE(w->isTouchEnabled());
    EXPECT_FALSE(w->isFocused());
    EXPECT_EQ(w->getBrightStyle(), Widget::BrightStyle::NORMAL);
    EXPECT_EQ(w->getDescription(), "Widget");
}

TEST_F(WidgetTest, DisplayStateMachine) {
    JournalWidget* w = journalWidget("w");
    // Clearing drops the creation entry so that only the calls below are counted.
    journal.clear();
    w->setHighlighted(true);
    w->setHighlighted(true);  // unchanged: nothing
    w->setHighlighted(false);
    w->setEnabled(false);     // the look does not follow
    w->setBright(false);
    w->setHighlighted(true);  // not bright: the disabled look
    w->setBright(true);       // always re-applies the normal look
    w->setBright(true);
    // Traced call by call: pressed, nothing for the repeat, normal, nothing for setEnabled,
    // disabled, disabled again because the widget is not bright, then normal twice since
    // setBright(true) re-applies even when unchanged.
    EXPECT_EQ(journal, (Journal{"w pressed", "w normal", "w disabled", "w disabled", "w normal", "w normal"}));
}

// The percent forms are set before the widget has a parent; they take effect only once the parent
// enters the running scene.
TEST_F(WidgetTest, PercentSizeAndPositionFollowTheParentOnEntry) {
    Node* parent = Node::create();
    parent->setContentSize(Size(400, 200));
    Widget* w = Widget::create();
    w->ignoreContentAdaptWithSize(false);
    w->setSizeType(Widget::SizeType::PERCENT);
    w->setSizePercent(Vec2(0.5f, 0.25f));
    w->setPositionType(Widget::PositionType::PERCENT);
    w->setPositionPercent(Vec2(0.25f, 0.5f));
    parent->addChild(w);
    scene->addChild(parent);

    // Size is 400 x 0.5 = 200 by 200 x 0.25 = 50, and position is 400 x 0.25 = 100 by 200 x 0.5 =
    // 100.
    EXPECT_EQ(w->getContentSize(), Size(200, 50));
    EXPECT_EQ(w->getCustomSize(), Size(200, 50));
    EXPECT_EQ(w->getPosition(), Vec2(100, 100));

    // While running the percent form follows the parent at once.
    w->setSizePercent(Vec2(0.25f, 1.0f));
    EXPECT_EQ(w->getContentSize(), Size(100, 200));
    // An absolute size while running recomputes the percent form.
    w->setContentSize(Size(40, 50));
    // The percent form is derived back from the parent: 40 / 400 = 0.1 and 50 / 200 = 0.25.
    EXPECT_FLOAT_EQ(w->getSizePercent().x, 0.1f);
    EXPECT_FLOAT_EQ(w->getSizePercent().y, 0.25f);
}

// The parent here is a widget, so resizing it must push new percent sizes and positions down to
// its widget children.
TEST_F(WidgetTest, WidgetChildrenRederiveWhenTheParentWidgetResizes) {
    Widget* parent = Widget::create();
    parent->ignoreContentAdaptWithSize(false);
    parent->setContentSize(Size(100, 100));
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setSizeType(Widget::SizeType::PERCENT);
    child->setSizePercent(Vec2(0.5f, 0.5f));
    child->setPositionType(Widget::PositionType::PERCENT);
    child->setPositionPercent(Vec2(1.0f, 0.0f));
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_EQ(child->getContentSize(), Size(50, 50));

    parent->setContentSize(Size(300, 60));
    // 300 x 0.5 = 150 and 60 x 0.5 = 30; the position is 300 x 1 = 300 and 60 x 0 = 0.
    EXPECT_EQ(child->getContentSize(), Size(150, 30));
    EXPECT_EQ(child->getPosition(), Vec2(300, 0));

    // Absolute positions under a widget parent keep their percent form current.
    child->setPositionType(Widget::PositionType::ABSOLUTE);
    child->setPosition(Vec2(30, 30));
    // 30 / 300 = 0.1 and 30 / 60 = 0.5, kept current even though the position type is absolute.
    EXPECT_FLOAT_EQ(child->getPositionPercent().x, 0.1f);
    EXPECT_FLOAT_EQ(child->getPositionPercent().y, 0.5f);
}

// A zero parent dimension cannot serve as a divisor; the expected result is that the absolute
// position stays and both percent forms become zero, including y, even though the height of 100 is
// usable.
TEST_F(WidgetTest, AbsolutePositionUnderAZeroWidthParentKeepsThePositionWithZeroPercent) {
    Node* parent = Node::create();
    parent->setContentSize(Size(0, 100));
    Widget* w = Widget::create();
    w->setPosition(Vec2(30, 40));
    w->setPositionPercent(Vec2(0.7f, 0.7f));
    parent->addChild(w);
    scene->addChild(parent);
    EXPECT_EQ(w->getPosition(), Vec2(30, 40));
    EXPECT_EQ(w->getPositionPercent(), Vec2::ZERO);
    EXPECT_EQ(w->getSizePercent(), Vec2::ZERO);
}

// onEnter is called directly with no parent, so there is nothing to take percentages of; the
// absolute size and position set first must survive.
TEST_F(WidgetTest, AWidgetEnteredWithoutAParentKeepsItsSizeAndPosition) {
    Widget* w = Widget::create();
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(30, 20));
    w->setPosition(Vec2(5, 6));
    w->setSizeType(Widget::SizeType::PERCENT);
    w->setSizePercent(Vec2(0.5f, 0.5f));
    w->setPositionType(Widget::PositionType::PERCENT);
    w->setPositionPercent(Vec2(0.5f, 0.5f));
    w->onEnter();
    EXPECT_EQ(w->getContentSize(), Size(30, 20));
    EXPECT_EQ(w->getPosition(), Vec2(5, 6));
    // Balances the direct onEnter so the widget does not stay marked as running.
    w->onExit();
}

// A flip is stored as the sign of the node's scale, while the widget's own scale getters report
// only the magnitude.
TEST_F(WidgetTest, FlipsAreKeptAsTheScalesSignAndSurviveACloneWithEverythingElse) {
    Widget* w = JournalWidget::create(&journal, "model");
    w->setScale(2.0f);
    w->setFlippedX(true);
    EXPECT_FLOAT_EQ(w->getScaleX(), 2.0f);
    // Qualifying the call with Node bypasses the widget's override and shows the raw signed value,
    // -2.
    EXPECT_FLOAT_EQ(w->Node::getScaleX(), -2.0f);
    EXPECT_FLOAT_EQ(w->getScale(), 2.0f);
    w->setScaleY(3.0f);
    w->setFlippedY(true);
    EXPECT_FLOAT_EQ(w->Node::getScaleY(), -3.0f);

    w->setEnabled(false);
    w->setBright(false);
    w->setTouchEnabled(true);
    w->setLocalZOrder(4);
    w->setTag(12);
    w->setName("named");
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(30, 40));
    w->setPosition(Vec2(7, 8));
    w->setAnchorPoint(Vec2(0.1f, 0.2f));
    w->setRotation(15.0f);
    w->setColor(Color3B(10, 20, 30));
    w->setOpacity(99);
    w->setFocusEnabled(false);
    w->setPropagateTouchEvents(false);
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setMargin(Margin(1, 2, 3, 4));
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setRelativeName("r");
    w->setLayoutParameter(relative);
    // Both parameters stay stored, one per layout type; the linear one, set last, becomes the one
    // returned without a type.
    w->setLayoutParameter(linear);  // current
    Widget* child = Widget::create();
    child->setTag(5);
    w->addChild(child);
    w->addChild(Node::create());  // plain nodes are not cloned

    // The copy must have the model's dynamic type, so JournalWidget must also survive cloning.
    Widget* copy = w->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(dynamic_cast<JournalWidget*>(copy), nullptr);
    EXPECT_FLOAT_EQ(copy->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(copy->Node::getScaleX(), -2.0f);
    EXPECT_FLOAT_EQ(copy->getScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(copy->Node::getScaleY(), -3.0f);
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_TRUE(copy->isFlippedY());
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(copy->isBright());
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_EQ(copy->getLocalZOrder(), 4);
    EXPECT_EQ(copy->getTag(), 12);
    EXPECT_EQ(copy->getName(), "named");
    EXPECT_EQ(copy->getContentSize(), Size(30, 40));
    EXPECT_EQ(copy->getPosition(), Vec2(7, 8));
    EXPECT_EQ(copy->getAnchorPoint(), Vec2(0.1f, 0.2f));
    EXPECT_FLOAT_EQ(copy->getRotation(), 15.0f);
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getOpacity(), 99);
    EXPECT_FALSE(copy->isFocusEnabled());
    EXPECT_FALSE(copy->isPropagateTouchEvents());

    auto* copiedLinear = dynamic_cast<LinearLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(copiedLinear, nullptr);
    // The layout parameter is copied into a new object, not shared with the model.
    EXPECT_NE(copiedLinear, linear);
    EXPECT_TRUE(copiedLinear->getMargin().equals(Margin(1, 2, 3, 4)));
    auto* copiedRelative =
        dynamic_cast<RelativeLayoutParameter*>(copy->getLayoutParameter(LayoutParameter::Type::RELATIVE));
    ASSERT_NE(copiedRelative, nullptr);
    EXPECT_EQ(copiedRelative->getRelativeName(), "r");

    // Of the two children only the widget one is copied, so the count is 1 and that child is a new
    // object.
    ASSERT_EQ(copy->getChildrenCount(), 1);
    EXPECT_EQ(copy->getChildren().at(0)->getTag(), 5);
    EXPECT_NE(copy->getChildren().at(0), child);
}

// The dispatcher's focus listener records each (lost, gained) pair it receives.
TEST_F(WidgetTest, FocusEventsReachBothWidgetsAndTheDispatcherOnlyWhenTheyDiffer) {
    std::vector<std::pair<Widget*, Widget*>> events;
    auto* listener = kite::EventListenerFocus::create();
    listener->onFocusChanged = [&events](Widget* lost, Widget* gained) { events.emplace_back(lost, gained); };
    app.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    Widget* a = Widget::create();
    Widget* b = Widget::create();
    // The first focus has no previous holder, so it gives the first event, (nullptr, a).
    a->dispatchFocusEvent(nullptr, a);
    EXPECT_TRUE(a->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);

    // Lost and gained are the same widget, so no event is sent and the count stays at 1.
    a->dispatchFocusEvent(a, a);  // the same widget: nothing
    ASSERT_EQ(events.size(), 1u);

    // A "losing" widget that has no focus stands for the focused one.
    b->dispatchFocusEvent(b, b);  // b unfocused, so lost becomes a
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_pair(a, b));
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);

    app.director()->getEventDispatcher()->removeEventListener(listener);
    // Draining the pool destroys the autoreleased widgets; the focused pointer must be cleared
    // rather than left pointing at the freed b.
    kitetest::drainPool();  // b is destroyed: it must not stay the focused one
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
}

TEST_F(WidgetTest, NextFocusedWidgetHookIsAskedOnceAndAnnounced) {
    Widget* a = Widget::create();
    Widget* b = Widget::create();
    int asked = 0;
    // The hook counts its calls and returns b only on the first one, so a second call would be
    // visible as a nullptr result.
    a->onNextFocusedWidget = [&](Widget::FocusDirection) {
        ++asked;
        return asked == 1 ? b : nullptr;
    };
    a->dispatchFocusEvent(nullptr, a);
    // The hook is consulted once; focus moves from a to b, and b is returned.
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::RIGHT, a), b);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(b->isFocused());
    EXPECT_FALSE(a->isFocused());

    // Without a hook an unfocused widget hands back the current one.
    Widget* c = Widget::create();
    // c is not focused and has no hook, so the widget passed in as current, b, is returned
    // unchanged.
    EXPECT_EQ(c->findNextFocusedWidget(Widget::FocusDirection::LEFT, b), b);
}
