// The layout managers against worked numbers: vertical and horizontal
// stacking with margins and gravities, every relative alignment, neighbours
// later in child order, missing and mutual neighbours, and the parameters a
// container hands its children when its type changes.
#include <gtest/gtest.h>

#include "support/DrainPool.h"
#include "ui/Layout.h"
#include "ui/LayoutManager.h"
#include "ui/LayoutParameter.h"

using kite::Node;
using kite::Size;
using kite::Vec2;
using kite::ui::Layout;
using kite::ui::LayoutParameter;
using kite::ui::LinearLayoutParameter;
using kite::ui::Margin;
using kite::ui::RelativeLayoutParameter;
using kite::ui::Widget;
using Gravity = kite::ui::LinearLayoutParameter::LinearGravity;
using Align = kite::ui::RelativeLayoutParameter::RelativeAlign;

namespace {

// Every test builds its containers and widgets unattached to any scene, and TearDown drains the
// pool after each one; layout runs only when a test calls doLayout itself.
class LayoutManagerTest : public ::testing::Test {
protected:
    void TearDown() override { kitetest::drainPool(); }

    // Children added after setLayoutType get the parameter kind the type calls for: linear for
    // VERTICAL and HORIZONTAL, relative for RELATIVE, none for ABSOLUTE, as the type-change test
    // below checks.
    static Layout* container(Layout::Type type, float w, float h) {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(w, h));
        layout->setLayoutType(type);
        return layout;
    }
    // The default anchor is the centre, so most expected positions are of a widget's centre: a 100
    // x 50 widget against the top of a 300-high container sits at y 300 - 25 = 275.
    static Widget* widget(float w, float h, Vec2 anchor = Vec2(0.5f, 0.5f)) {
        Widget* widget = Widget::create();
        widget->setContentSize(Size(w, h));
        widget->setAnchorPoint(anchor);
        return widget;
    }
    // The dynamic_cast gives nullptr when the current parameter is of the other kind or missing;
    // most tests rely on the container having supplied the right kind and dereference straight
    // away.
    static LinearLayoutParameter* linear(Widget* w) {
        return dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter());
    }
    static RelativeLayoutParameter* relative(Widget* w) {
        return dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
    }
};

// Checks both coordinates with EXPECT_FLOAT_EQ and streams the node's expression text so a failure
// names the widget; the do-while makes the macro a single statement.
#define EXPECT_AT(node, ex, ey)                                   \
    do {                                                          \
        EXPECT_FLOAT_EQ((node)->getPosition().x, (ex)) << #node;  \
        EXPECT_FLOAT_EQ((node)->getPosition().y, (ey)) << #node;  \
    } while (0)

} // namespace

TEST_F(LayoutManagerTest, VerticalStacksFromTheTopWithMargins) {
    struct Case {
        const char* what;
        Margin firstMargin, secondMargin;
        float secondY;
    };
    // Container 200 x 300 with two 100 x 50 centred widgets: the first's box ends at 250, so the
    // second's centre is 250 - 25 = 225, less its own top margin (215) or the first's bottom
    // margin (220).
    const Case cases[] = {
        {"no margins", Margin(), Margin(), 225.0f},
        {"top margin of the second", Margin(), Margin(0, 10, 0, 0), 215.0f},
        {"bottom margin of the first", Margin(0, 0, 0, 5), Margin(), 220.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout* layout = container(Layout::Type::VERTICAL, 200, 300);
        Widget* a = widget(100, 50);
        Widget* b = widget(100, 50);
        layout->addChild(a);
        layout->addChild(b);
        // The margins are set after addChild because only then does the widget hold the linear
        // parameter the container supplied.
        linear(a)->setMargin(c.firstMargin);
        linear(b)->setMargin(c.secondMargin);
        layout->doLayout();
        EXPECT_AT(a, 50.0f, 275.0f);
        EXPECT_AT(b, 50.0f, c.secondY);
    }
}

TEST_F(LayoutManagerTest, VerticalGravityPlacesAcross) {
    struct Case {
        Gravity gravity;
        float x;
    };
    // In a 200-wide container a 100-wide child centres at 50 when left-aligned, 150 right and 100
    // centred; BOTTOM and NONE place it like LEFT.
    const Case cases[] = {
        {Gravity::NONE, 50.0f}, {Gravity::LEFT, 50.0f}, {Gravity::RIGHT, 150.0f},
        {Gravity::CENTER_HORIZONTAL, 100.0f}, {Gravity::BOTTOM, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gravity));
        Layout* layout = container(Layout::Type::VERTICAL, 200, 300);
        Widget* a = widget(100, 50);
        layout->addChild(a);
        linear(a)->setGravity(c.gravity);
        linear(a)->setMargin(Margin(4, 6, 0, 0));
        layout->doLayout();
        // Every gravity's expected x has the left margin 4 added, and y is 300 - 6 - 25 = 269 from
        // the top margin 6.
        EXPECT_AT(a, c.x + 4.0f, 269.0f);
    }
}

TEST_F(LayoutManagerTest, HorizontalStacksFromTheLeftWithGravities) {
    struct Case {
        Gravity gravity;
        float y;  // of a 60 x 40 child anchored at (0, 0) in a container 200 high
    };
    // TOP and NONE put the 40-high box's bottom at 200 - 40 = 160, BOTTOM at 0 and CENTER_VERTICAL
    // at (200 - 40) / 2 = 80; the top margin 4 is taken off each.
    const Case cases[] = {
        {Gravity::NONE, 160.0f}, {Gravity::TOP, 160.0f}, {Gravity::BOTTOM, 0.0f},
        {Gravity::CENTER_VERTICAL, 80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gravity));
        Layout* layout = container(Layout::Type::HORIZONTAL, 300, 200);
        Widget* a = widget(60, 40, Vec2::ZERO);
        Widget* b = widget(30, 20, Vec2(0.5f, 0.5f));
        layout->addChild(a);
        layout->addChild(b);
        linear(a)->setGravity(c.gravity);
        linear(a)->setMargin(Margin(3, 4, 7, 0));
        layout->doLayout();
        // x is the left margin 3, because this child's anchor is (0, 0).
        EXPECT_AT(a, 3.0f, c.y - 4.0f);
        // The next one starts at the first's right edge plus its right margin.
        EXPECT_AT(b, 63.0f + 7.0f + 15.0f, 190.0f);
    }
}

// Only widgets with a linear parameter are stacked; a plain Node neither moves nor takes up room
// in the row.
TEST_F(LayoutManagerTest, PlainNodesAndChildrenWithoutALinearParameterKeepTheirPlace) {
    Layout* layout = container(Layout::Type::HORIZONTAL, 300, 200);
    Widget* a = widget(10, 10, Vec2::ZERO);
    Node* plain = Node::create();
    plain->setPosition(Vec2(123, 45));
    Widget* b = widget(10, 10, Vec2::ZERO);
    Widget* c = widget(10, 10, Vec2::ZERO);
    layout->addChild(a);
    layout->addChild(plain);
    layout->addChild(b);
    layout->addChild(c);
    layout->doLayout();
    // Each 10 x 10 child anchored at (0, 0) sits at 200 - 10 = 190; b follows a at x 10 because
    // the plain node between them adds no width.
    EXPECT_AT(a, 0.0f, 190.0f);
    EXPECT_AT(plain, 123.0f, 45.0f);
    EXPECT_AT(b, 10.0f, 190.0f);
    EXPECT_AT(c, 20.0f, 190.0f);

    // A child whose current parameter is relative is skipped by a linear pass.
    c->setLayoutParameter(RelativeLayoutParameter::create());
    c->setPosition(Vec2(1, 2));
    // requestDoLayout marks the container so the second doLayout runs a pass, which then skips c.
    layout->requestDoLayout();
    layout->doLayout();
    EXPECT_AT(c, 1.0f, 2.0f);
}

TEST_F(LayoutManagerTest, EveryRelativeAlignment) {
    // Container 400 x 300; neighbour A 100 x 60 centred (box 150..250 x
    // 120..180); B 40 x 20 anchored at (0.25, 0.75) with margins left 1, top
    // 2, right 3, bottom 4.
    struct Case {
        // The alignment is stored as an int and cast to Align, so each case is named by its enum
        // index.
        int align;
        float x, y;
    };
    // B's anchor lies 10 right of and 15 above its bottom-left corner. Case 0: x = 1 + 10 = 11, y
    // = 300 - 2 - 20 + 15 = 293. Case 10: x = A's left 150 + 1 + 10 = 161, y = A's top 180 +
    // bottom margin 4 + 15 = 199. Case 13: right edge 150 - 3 = 147, so x = 147 - 40 + 10 = 117.
    const Case cases[] = {
        {0, 11, 293},   {1, 11, 293},   {2, 190, 293},  {3, 367, 293},  {4, 11, 155},   {5, 190, 155},
        {6, 367, 155},  {7, 11, 19},    {8, 190, 19},   {9, 367, 19},   {10, 161, 199}, {11, 190, 199},
        {12, 217, 199}, {13, 117, 173}, {14, 117, 155}, {15, 117, 139}, {16, 261, 173}, {17, 261, 155},
        {18, 261, 139}, {19, 161, 113}, {20, 190, 113}, {21, 217, 113},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        Layout* layout = container(Layout::Type::RELATIVE, 400, 300);
        Widget* a = widget(100, 60);
        Widget* b = widget(40, 20, Vec2(0.25f, 0.75f));
        layout->addChild(a);
        layout->addChild(b);
        // A has no neighbour name and is centred in the parent, so its centre anchor lands at
        // (200, 150) in every case.
        relative(a)->setAlign(Align::CENTER_IN_PARENT);
        relative(a)->setRelativeName("A");
        relative(b)->setAlign(static_cast<Align>(c.align));
        relative(b)->setRelativeToWidgetName("A");
        relative(b)->setMargin(Margin(1, 2, 3, 4));
        layout->doLayout();
        EXPECT_AT(a, 200.0f, 150.0f);
        EXPECT_AT(b, c.x, c.y);
    }
}

TEST_F(LayoutManagerTest, RelativeNeighbourLaterInChildOrderMissingOrMutual) {
    {
        SCOPED_TRACE("neighbour later in child order");
        Layout* layout = container(Layout::Type::RELATIVE, 400, 300);
        Widget* b = widget(40, 20, Vec2::ZERO);
        Widget* a = widget(100, 60, Vec2::ZERO);
        layout->addChild(b);
        layout->addChild(a);
        // B names A before A is named or placed, so the pass must place A before it can place B.
        relative(b)->setAlign(Align::LOCATION_RIGHT_OF_TOPALIGN);
        relative(b)->setRelativeToWidgetName("A");
        relative(a)->setRelativeName("A");
        relative(a)->setAlign(Align::PARENT_LEFT_BOTTOM);
        layout->doLayout();
        EXPECT_AT(a, 0.0f, 0.0f);
        // A is 100 x 60 at the origin; B is right of it at x 100 with tops aligned, so y = 60 - 20
        // = 40.
        EXPECT_AT(b, 100.0f, 40.0f);
    }
    {
        SCOPED_TRACE("no widget has the name");
        Layout* layout = container(Layout::Type::RELATIVE, 400, 300);
        Widget* b = widget(40, 20, Vec2::ZERO);
        layout->addChild(b);
        relative(b)->setAlign(Align::LOCATION_RIGHT_OF_TOPALIGN);
        relative(b)->setRelativeToWidgetName("nobody");
        relative(b)->setMargin(Margin(5, 6, 0, 0));
        layout->doLayout();
        // With no widget of that name, only the margins move B: left 5 gives x 5 and top 6 gives y
        // -6.
        EXPECT_AT(b, 5.0f, -6.0f);
    }
    {
        SCOPED_TRACE("two widgets naming each other");
        Layout* layout = container(Layout::Type::RELATIVE, 400, 300);
        Widget* a = widget(10, 10);
        Widget* b = widget(10, 10);
        a->setPosition(Vec2(7, 8));
        b->setPosition(Vec2(9, 10));
        layout->addChild(a);
        layout->addChild(b);
        relative(a)->setRelativeName("A");
        relative(a)->setRelativeToWidgetName("B");
        relative(a)->setAlign(Align::LOCATION_BELOW_CENTER);
        relative(b)->setRelativeName("B");
        relative(b)->setRelativeToWidgetName("A");
        relative(b)->setAlign(Align::LOCATION_ABOVE_CENTER);
        layout->doLayout();
        // Each widget waits on the other, so neither is placed and both keep the positions they
        // had.
        EXPECT_AT(a, 7.0f, 8.0f);
        EXPECT_AT(b, 9.0f, 10.0f);
    }
}

TEST_F(LayoutManagerTest, ATypeChangeSuppliesOnlyMissingParameters) {
    Layout* layout = container(Layout::Type::RELATIVE, 200, 300);
    Widget* hadRelative = widget(100, 50);
    Widget* hadLinear = widget(100, 50);
    Node* plain = Node::create();
    layout->addChild(hadRelative);
    LinearLayoutParameter* own = LinearLayoutParameter::create();
    own->setMargin(Margin(0, 10, 0, 0));
    hadLinear->setLayoutParameter(own);
    layout->addChild(hadLinear);  // already linear: a relative one is supplied
    layout->addChild(plain);
    // addChild to a RELATIVE container supplied a relative parameter to both widgets, even the one
    // that already held a linear parameter.
    ASSERT_NE(relative(hadRelative), nullptr);
    ASSERT_NE(relative(hadLinear), nullptr);

    // To vertical: a current linear parameter is kept with its margins; a
    // current relative one gets a new linear one beside it.
    hadLinear->setLayoutParameter(own);  // the linear one is current again
    // The type change keeps a current linear parameter as it is and adds a linear one only where
    // the current parameter is relative.
    layout->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(hadLinear->getLayoutParameter(), own);
    ASSERT_NE(linear(hadRelative), nullptr);
    EXPECT_TRUE(linear(hadRelative)->getMargin().equals(Margin::ZERO));
    // The widget keeps one parameter per kind, so the relative one is still there after the new
    // linear one becomes current.
    EXPECT_NE(hadRelative->getLayoutParameter(LayoutParameter::Type::RELATIVE), nullptr);

    layout->doLayout();
    // hadLinear keeps its top margin 10: below the first box's bottom at 250, 250 - 10 - 25 = 215.
    EXPECT_AT(hadRelative, 50.0f, 275.0f);
    EXPECT_AT(hadLinear, 50.0f, 215.0f);

    // Absolute supplies nothing.
    layout->setLayoutType(Layout::Type::ABSOLUTE);
    Widget* late = widget(1, 1);
    layout->addChild(late);
    EXPECT_EQ(late->getLayoutParameter(), nullptr);
    // An ABSOLUTE container supplies no parameter and has no layout manager.
    EXPECT_EQ(layout->createLayoutManager(), nullptr);
}

TEST_F(LayoutManagerTest, ParameterClonesCopyTheirKindsSettings) {
    RelativeLayoutParameter* r = RelativeLayoutParameter::create();
    r->setMargin(Margin(1, 2, 3, 4));
    r->setAlign(Align::LOCATION_BELOW_CENTER);
    r->setRelativeName("me");
    r->setRelativeToWidgetName("you");
    r->setPlaced(true);
    auto* rc = dynamic_cast<RelativeLayoutParameter*>(r->clone());
    ASSERT_NE(rc, nullptr);
    EXPECT_NE(rc, r);
    EXPECT_TRUE(rc->getMargin().equals(Margin(1, 2, 3, 4)));
    EXPECT_EQ(rc->getAlign(), Align::LOCATION_BELOW_CENTER);
    EXPECT_EQ(rc->getRelativeName(), "me");
    EXPECT_EQ(rc->getRelativeToWidgetName(), "you");
    // A clone copies margin, alignment and both names but comes out unplaced, ready for a fresh
    // relative pass.
    EXPECT_FALSE(rc->isPlaced());

    LinearLayoutParameter* l = LinearLayoutParameter::create();
    l->setGravity(Gravity::RIGHT);
    auto* lc = dynamic_cast<LinearLayoutParameter*>(l->clone());
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->getGravity(), Gravity::RIGHT);
    // The linear clone keeps the gravity and reports the LINEAR kind.
    EXPECT_EQ(lc->getLayoutType(), LayoutParameter::Type::LINEAR);
}
