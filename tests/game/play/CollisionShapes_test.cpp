// Collision shapes: the contact rules between every pair of shape types as
// one table, the rectangle test, shape counts, bounds, and polygon corners
// that follow moves but not turns.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PlayTestSupport.h"

using playtest::Probe;

namespace {

// Probes made here sit on the field at the no-update priority, so no step moves them. Each one is
// deactivated before the base fixture's own teardown.
class CollisionShapes : public playtest::PlayTest {
protected:
    // A probe without a sprite, so shapes are placed around its position.
    Probe* make(float x, float y) {
        Probe* probe = Probe::create();
        probe->Activate(field, GameObject::kNoUpdatePriority);
        probe->SetPosition(x, y);
        made.pushBack(probe);
        return probe;
    }
    void TearDown() override {
        for (Probe* probe : made) probe->Deactivate();
        made.clear();
        PlayTest::TearDown();
    }
    kite::Vector<Probe*> made;
};

// A 200 x 200 square around the base point.
const std::vector<kite::Vec2> kBigSquare = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};

// Each case places two new probes, runs one setup on each and checks contact both ways, so every
// rule must hold whichever object asks. Touching edges count between circles and between boxes,
// but not from a circle to a box edge. A radius 10 circle at x 80 reaches exactly the box edge at
// 90 and misses, while one at 80.01 overlaps it by 0.01.
TEST_F(CollisionShapes, ContactRulesByShapeTypes) {
    using Setup = std::function<void(Probe*)>;
    struct Case {
        std::string name;
        kite::Vec2 a;
        Setup shapeA;
        kite::Vec2 b;
        Setup shapeB;
        bool contact;
    };
    const Setup circle10 = [](Probe* p) { p->SetCircle(0, 10); };
    const Setup box20 = [](Probe* p) { p->SetBox(0, 20, 20); };  // edges at +-10
    const Setup bigSquare = [](Probe* p) { p->SetPolygon(0, kBigSquare); };
    // A circle at y 109 reaches down to 99, inside the square's top edge at 100; at 111 it stops
    // at 101. At (107.5, 107.5) its distance to the corner (100, 100) is about 10.61, beyond its
    // radius of 10, so there is no contact.
    const std::vector<Case> cases = {
        {"circles exactly 20 apart touch", {0, 0}, circle10, {20, 0}, circle10, true},
        {"circles 20.001 apart do not", {0, 0}, circle10, {20.001f, 0}, circle10, false},
        {"circle 10 left of a box edge does not", {80, 0}, circle10, {100, 0}, box20, false},
        {"circle 9.99 left of a box edge does", {80.01f, 0}, circle10, {100, 0}, box20, true},
        {"box before circle, same rule", {100, 0}, box20, {80.01f, 0}, circle10, true},
        {"boxes sharing an edge touch", {0, 0}, box20, {20, 0}, box20, true},
        {"boxes apart do not", {0, 0}, box20, {20.5f, 0}, box20, false},
        {"box inside a polygon never", {0, 0}, box20, {0, 0}, bigSquare, false},
        {"two polygons never", {0, 0}, bigSquare, {10, 10}, bigSquare, false},
        {"circle wholly inside a polygon", {0, 0}, circle10, {5, 5}, bigSquare, true},
        {"polygon before circle, same rule", {5, 5}, bigSquare, {0, 0}, circle10, true},
        {"circle near a polygon edge", {0, 109}, circle10, {0, 0}, bigSquare, true},
        {"circle touching only a polygon corner does not", {107.5f, 107.5f}, circle10, {0, 0},
         bigSquare, false},
        {"circle outside a polygon", {0, 111}, circle10, {0, 0}, bigSquare, false},
        {"empty polygon never", {0, 0}, circle10, {0, 0}, [](Probe* p) { p->SetPolygon(0, {}); }, false},
        {"slots circle, none, box count as one shape", {0, 0},
         [](Probe* p) {
             // Shape counting stops at the empty slot 1, so the 500 x 500 box is never tested. The
             // radius 1 circle at 0 falls short of the box edge at 40.
             p->SetCircle(0, 1);
             p->SetSlotType(1, GameObject::kShapeNone);
             p->SetBox(2, 500, 500);
         },
         {50, 0}, box20, false},
        {"a later slot in contact counts", {0, 0},
         [](Probe* p) {
             // The second circle sits 40 to the right with radius 5, so it reaches 45, past that
             // same edge at 40.
             p->SetCircle(0, 1);
             p->SetCircle(1, 5, kite::Vec2(40, 0));
         },
         {50, 0}, box20, true},
        {"a killed object touches nothing", {0, 0},
         [](Probe* p) {
             p->SetCircle(0, 10);
             p->SetKilled(true);
         },
         {5, 0}, circle10, false},
        {"no shapes, no contact", {0, 0}, [](Probe*) {}, {0, 0}, circle10, false},
        {"ignoring collisions touches nothing", {0, 0},
         [](Probe* p) {
             p->SetCircle(0, 10);
             p->SetIgnoreCollisions(true);
         },
         {5, 0}, circle10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe* a = make(c.a.x, c.a.y);
        c.shapeA(a);
        Probe* b = make(c.b.x, c.b.y);
        c.shapeB(b);
        EXPECT_EQ(a->CollidesWith(b), c.contact);
        EXPECT_EQ(b->CollidesWith(a), c.contact);
    }
}

// The rectangle's left edge is at x 90. A circle that only touches it gets no contact, but a box
// whose right edge lies on 90 does: the same strict circle rule and inclusive box rule as between
// objects.
TEST_F(CollisionShapes, RectangleContact) {
    const kite::Rect rect(90, -10, 20, 20);  // left edge at x 90
    Probe* edge = make(80, 0);
    edge->SetCircle(0, 10);
    EXPECT_FALSE(edge->IntersectsRect(rect));
    Probe* near = make(80.01f, 0);
    near->SetCircle(0, 10);
    EXPECT_TRUE(near->IntersectsRect(rect));
    Probe* box = make(70, 0);
    box->SetBox(0, 40, 4);  // right edge on x 90
    EXPECT_TRUE(box->IntersectsRect(rect));
    Probe* poly = make(100, 0);
    poly->SetPolygon(0, kBigSquare);
    EXPECT_FALSE(poly->IntersectsRect(rect));  // polygons are not tested

    // Ignoring collisions does not hide it from rectangles; being killed does.
    near->SetIgnoreCollisions(true);
    EXPECT_TRUE(near->IntersectsRect(rect));
    near->SetKilled(true);
    EXPECT_FALSE(near->IntersectsRect(rect));
}

// Counting stops at the first empty slot: circle, none, box gives 1, and filling slot 1 gives 3.
// The slot 1 circle is centred at (100, 50) + (10, -20) = (110, 30) with radius 5, so its bounds
// start at (105, 25). The 8 x 6 box at (100, 50) starts at (96, 47).
TEST_F(CollisionShapes, CountsBoundsAndSizes) {
    Probe* p = make(100, 50);
    EXPECT_EQ(p->GetShapeCount(), 0);
    p->SetCircle(0, 30);
    p->SetSlotType(1, GameObject::kShapeNone);
    p->SetBox(2, 8, 6);
    EXPECT_EQ(p->GetShapeCount(), 1);

    p->SetCircle(1, 5, kite::Vec2(10, -20));
    EXPECT_EQ(p->GetShapeCount(), 3);
    const kite::Rect bounds = p->GetShapeBounds(1);
    EXPECT_EQ(bounds.origin, kite::Vec2(105, 25));
    EXPECT_EQ(bounds.size, kite::Size(10, 10));
    EXPECT_FLOAT_EQ(p->GetShapeWidth(1), 10);
    EXPECT_FLOAT_EQ(p->GetShapeRadius(2), 7);  // (w + h) / 2 for a box
    EXPECT_FLOAT_EQ(p->GetShapeWidth(2), 8);
    EXPECT_FLOAT_EQ(p->GetShapeHeight(2), 6);
    EXPECT_EQ(p->GetShapeBounds(2).origin, kite::Vec2(96, 47));
}

// The 40 x 20 sprite with anchor (0, 0) at (10, 10) has its centre at (30, 20). Corner (0, 0) plus
// offset (1, 1) therefore lands at (31, 21). A move by (3, 4) puts the lowest corner at (34, 25).
TEST_F(CollisionShapes, PolygonCornersFollowMovesButNotTurns) {
    // With a sprite, the base point is the sprite box's centre.
    Probe* p = Probe::create(40, 20, kite::Vec2(0, 0));
    made.pushBack(p);
    p->Activate(field, GameObject::kNoUpdatePriority);
    p->SetPosition(10, 10);
    p->SetPolygon(0, {{0, 0}, {10, 0}, {0, 10}}, kite::Vec2(1, 1));
    const std::vector<kite::Vec2> before = p->GetShapePolygon(0);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[0], kite::Vec2(31, 21));  // centre (30, 20) + offset

    p->SetRotation(90);
    EXPECT_EQ(p->GetShapePolygon(0), before);

    p->SetPosition(13, 14);
    const std::vector<kite::Vec2>& after = p->GetShapePolygon(0);
    for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(after[k], before[k] + kite::Vec2(3, 4));
    const kite::Rect bounds = p->GetShapeBounds(0);
    EXPECT_EQ(bounds.origin, kite::Vec2(34, 25));
    EXPECT_EQ(bounds.size, kite::Size(10, 10));

    // Deactivation empties the local corners; the next activation rebuilds.
    p->Deactivate();
    p->Activate(field, GameObject::kNoUpdatePriority);
    EXPECT_TRUE(p->GetShapePolygon(0).empty());
}

} // namespace
