// The layout container: defaults, lazy layout at the visit, colour
// backgrounds, clones and focus movement between children.
#include <gtest/gtest.h>

#include "2d/Layer.h"
#include "UITestSupport.h"
#include "ui/Layout.h"
#include "ui/LayoutParameter.h"

using kite::Color3B;
using kite::LayerColor;
using kite::LayerGradient;
using kite::Node;
using kite::Size;
using kite::Vec2;
using kite::ui::Layout;
using kite::ui::LinearLayoutParameter;
using kite::ui::Margin;
using kite::ui::Widget;
using Dir = kite::ui::Widget::FocusDirection;

namespace {

// Runs against a live scene: app.tick() runs a frame, and containers are arranged during that
// frame's visit.
class LayoutTest : public uitest::RunningSceneTest {
protected:
    // The type is set before the size; the size change later marks the container for layout too.
    static Layout* layout(Layout::Type type, float w, float h) {
        Layout* l = Layout::create();
        l->setLayoutType(type);
        l->setContentSize(Size(w, h));
        return l;
    }
    // Leaves the default anchor, which the expected positions show to be the centre.
    static Widget* item(float w, float h) {
        Widget* widget = Widget::create();
        widget->setContentSize(Size(w, h));
        return widget;
    }
};

} // namespace

// A new container keeps a zero size and a (0, 0) anchor, so setPosition places its bottom-left
// corner; clipping defaults to stencil but starts off.
TEST_F(LayoutTest, NewContainerKeepsItsGivenSizeAndIsPlacedByItsCorner) {
    Layout* l = Layout::create();
    EXPECT_EQ(l->getDescription(), "Layout");
    EXPECT_EQ(l->getContentSize(), Size::ZERO);
    EXPECT_EQ(l->getAnchorPoint(), Vec2::ZERO);
    EXPECT_FALSE(l->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(l->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_EQ(l->getClippingType(), Layout::ClippingType::STENCIL);
    EXPECT_FALSE(l->isClippingEnabled());
    l->setContentSize(Size(40, 30));
    EXPECT_EQ(l->getContentSize(), Size(40, 30));
}

TEST_F(LayoutTest, ChildrenAreArrangedAtTheNextVisitOnly) {
    Layout* l = layout(Layout::Type::VERTICAL, 200, 300);
    scene->addChild(l);
    app.tick();
    Widget* a = item(100, 50);
    l->addChild(a);
    // addChild alone does not arrange; the widget stays at the origin until the next visit.
    EXPECT_EQ(a->getPosition(), Vec2::ZERO);
    app.tick();
    EXPECT_EQ(a->getPosition(), Vec2(50, 275));

    // A changed parameter shows once the container is marked.
    static_cast<LinearLayoutParameter*>(a->getLayoutParameter())->setMargin(Margin(0, 10, 0, 0));
    app.tick();
    // Changing a parameter does not mark the container, so the next frame leaves the old place of
    // 300 - 25 = 275.
    EXPECT_EQ(a->getPosition(), Vec2(50, 275));
    // After requestDoLayout the margin shows: 300 - 10 - 25 = 265.
    l->requestDoLayout();
    app.tick();
    EXPECT_EQ(a->getPosition(), Vec2(50, 265));

    // A size change marks it too.
    l->setContentSize(Size(200, 400));
    app.tick();
    // The height change marks the container: 400 - 10 - 25 = 365.
    EXPECT_EQ(a->getPosition(), Vec2(50, 365));
}

TEST_F(LayoutTest, ColourTypeSwitchReplacesTheLayerWithTheStoredSettings) {
    Layout* l = layout(Layout::Type::ABSOLUTE, 120, 80);
    l->setBackGroundColor(Color3B(200, 10, 20));
    // The two-colour call stores the gradient's colours; the solid colour set above is kept, as
    // the solid layer's colour shows.
    l->setBackGroundColor(Color3B(1, 2, 3), Color3B(4, 5, 6));
    l->setBackGroundColorOpacity(150);

    l->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    LayerColor* solid = l->getBackGroundColorLayer();
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->getParent(), l);
    // The background is a protected child at z -2 with tag -1, so getChildrenCount and layout
    // passes never see it.
    EXPECT_EQ(solid->getLocalZOrder(), -2);
    EXPECT_EQ(solid->getTag(), -1);
    EXPECT_EQ(l->getChildrenCount(), 0);  // protected, out of the children's reach
    EXPECT_EQ(solid->getContentSize(), Size(120, 80));
    EXPECT_EQ(solid->getColor(), Color3B(200, 10, 20));
    EXPECT_EQ(solid->getOpacity(), 150);

    // Setting the same type again keeps the existing layer.
    l->setBackGroundColorType(Layout::BackGroundColorType::SOLID);  // unchanged
    EXPECT_EQ(l->getBackGroundColorLayer(), solid);

    // Switching type removes the old layer and builds the new one from the stored colours, opacity
    // and vector.
    l->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(l->getBackGroundColorLayer(), nullptr);
    LayerGradient* gradient = l->getBackGroundGradientLayer();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(l->getProtectedChildren().size(), 1);
    EXPECT_EQ(gradient->getStartColor(), Color3B(1, 2, 3));
    EXPECT_EQ(gradient->getEndColor(), Color3B(4, 5, 6));
    EXPECT_EQ(gradient->getOpacity(), 150);
    // No vector was set, so the gradient gets (0, -1).
    EXPECT_EQ(gradient->getVector(), Vec2(0, -1));
    EXPECT_EQ(gradient->getContentSize(), Size(120, 80));

    // The layer follows later changes to the container's size and the background opacity.
    l->setContentSize(Size(60, 20));
    EXPECT_EQ(gradient->getContentSize(), Size(60, 20));
    l->setBackGroundColorOpacity(40);
    EXPECT_EQ(gradient->getOpacity(), 40);

    // NONE removes the background and leaves no protected children.
    l->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_EQ(l->getBackGroundGradientLayer(), nullptr);
    EXPECT_TRUE(l->getProtectedChildren().empty());
}

TEST_F(LayoutTest, CloneKeepsContainerSettingsChildrenAndTheirParameters) {
    Layout* l = layout(Layout::Type::HORIZONTAL, 300, 100);
    l->setBackGroundColor(Color3B(9, 8, 7), Color3B(6, 5, 4));
    l->setBackGroundColorVector(Vec2(1, 0));
    l->setBackGroundColorOpacity(77);
    l->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    l->setClippingType(Layout::ClippingType::SCISSOR);
    l->setClippingEnabled(true);
    l->setFlippedX(true);
    Widget* child = item(10, 10);
    l->addChild(child);
    static_cast<LinearLayoutParameter*>(child->getLayoutParameter())->setMargin(Margin(3, 0, 0, 0));

    // The clone copies layout type, flip, clipping, background settings and children; its child's
    // linear parameter keeps the margin set here.
    auto* copy = dynamic_cast<Layout*>(l->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_EQ(copy->getContentSize(), Size(300, 100));
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
    ASSERT_NE(copy->getBackGroundGradientLayer(), nullptr);
    EXPECT_EQ(copy->getBackGroundGradientLayer()->getStartColor(), Color3B(9, 8, 7));
    EXPECT_EQ(copy->getBackGroundGradientLayer()->getVector(), Vec2(1, 0));
    EXPECT_EQ(copy->getBackGroundGradientLayer()->getOpacity(), 77);
    ASSERT_EQ(copy->getChildrenCount(), 1);
    auto* copiedChild = dynamic_cast<Widget*>(copy->getChildren().at(0));
    ASSERT_NE(copiedChild, nullptr);
    auto* p = dynamic_cast<LinearLayoutParameter*>(copiedChild->getLayoutParameter());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getMargin().left, 3.0f);
}

// ---- focus ----

namespace {

// row() ticks once so the children are arranged, and focus search compares their world positions.
class LayoutFocusTest : public LayoutTest {
protected:
    // A horizontal row of three 50 x 50 widgets, 100 apart, in the scene.
    Layout* row() {
        // With 50 x 50 centred widgets and a right margin of 50 each, the centres fall at x 25,
        // 125 and 225.
        Layout* l = layout(Layout::Type::HORIZONTAL, 300, 50);
        for (int i = 0; i < 3; ++i) {
            Widget* w = item(50, 50);
            w->setName("w" + std::to_string(i));
            LinearLayoutParameter* p = LinearLayoutParameter::create();
            p->setMargin(Margin(0, 0, 50, 0));
            w->setLayoutParameter(p);
            l->addChild(w);
        }
        scene->addChild(l);
        app.tick();
        return l;
    }
    // A static_cast with no check: every child the row adds is a Widget.
    static Widget* child(Layout* l, int i) { return static_cast<Widget*>(l->getChildren().at(i)); }
    // Dispatches a focus event with no widget losing focus and w gaining it.
    static void focus(Widget* w) { w->dispatchFocusEvent(nullptr, w); }
};

} // namespace

// findNextFocusedWidget moves focus as well as returning the widget, as the isFocused checks show.
TEST_F(LayoutFocusTest, MovesAlongAHorizontalRowAndStopsAtItsEnds) {
    Layout* l = row();
    Widget* w0 = child(l, 0);
    Widget* w1 = child(l, 1);
    Widget* w2 = child(l, 2);
    focus(w0);
    EXPECT_EQ(w0->findNextFocusedWidget(Dir::RIGHT, w0), w1);
    EXPECT_TRUE(w1->isFocused());
    EXPECT_FALSE(w0->isFocused());
    EXPECT_EQ(w1->findNextFocusedWidget(Dir::RIGHT, w1), w2);
    // The last child, no enclosing container: the focus stays.
    EXPECT_EQ(w2->findNextFocusedWidget(Dir::RIGHT, w2), w2);
    EXPECT_TRUE(w2->isFocused());
    EXPECT_EQ(w2->findNextFocusedWidget(Dir::LEFT, w2), w1);
    // Across the row's direction nothing moves.
    EXPECT_EQ(w1->findNextFocusedWidget(Dir::UP, w1), w1);

    // A child that takes no focus is passed over.
    focus(w0);
    // w1 no longer takes focus, so moving right from w0 passes over it to w2.
    w1->setFocusEnabled(false);
    EXPECT_EQ(w0->findNextFocusedWidget(Dir::RIGHT, w0), w2);
}

// inner sits right after left at x 50, so its vertical children centre at (75, 75) and (75, 25),
// each sqrt(50² + 25²) from left's centre (25, 50); the tie goes to top, the first child.
TEST_F(LayoutFocusTest, FocusPassedIntoAContainerGoesToTheNearestChildFirstOfEquals) {
    Layout* outer = layout(Layout::Type::HORIZONTAL, 600, 100);
    Widget* left = item(50, 100);  // centre (25, 50)
    Layout* inner = layout(Layout::Type::VERTICAL, 100, 100);
    outer->addChild(left);
    outer->addChild(inner);
    // Two children the same distance from `left`'s centre: (75, 75) and
    // (75, 25) in the world.
    Widget* top = item(50, 50);
    Widget* bottom = item(50, 50);
    inner->addChild(top);
    inner->addChild(bottom);
    scene->addChild(outer);
    app.tick();

    // Checks the layout gave the tied positions before the focus search relies on them.
    ASSERT_EQ(top->convertToWorldSpace(Vec2(25, 25)), Vec2(75, 75));
    ASSERT_EQ(bottom->convertToWorldSpace(Vec2(25, 25)), Vec2(75, 25));
    focus(left);
    Widget* next = left->findNextFocusedWidget(Dir::RIGHT, left);
    EXPECT_EQ(next, top);
    EXPECT_TRUE(top->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), top);
}

// Neither empty nor deeper holds a widget that takes focus.
TEST_F(LayoutFocusTest, ContainersWithNothingFocusableEndTheSearch) {
    Layout* outer = layout(Layout::Type::HORIZONTAL, 600, 100);
    Widget* left = item(50, 50);
    outer->addChild(left);
    Layout* empty = layout(Layout::Type::VERTICAL, 100, 100);
    outer->addChild(empty);
    Layout* deeper = layout(Layout::Type::HORIZONTAL, 100, 100);
    empty->addChild(deeper);
    scene->addChild(outer);
    app.tick();

    // Passing into containers that hold nothing to focus bounces back up to
    // the container being passed into, which would choose the same way again
    // for ever: the search ends with no widget and the focus stays.
    focus(left);
    // nullptr means no widget was found; the current focus is not touched.
    EXPECT_EQ(left->findNextFocusedWidget(Dir::RIGHT, left), nullptr);
    EXPECT_TRUE(left->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), left);
}
