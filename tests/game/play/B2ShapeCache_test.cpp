// The physics shape cache: one instance with ratio 1, fixtures added to a
// body in their order, and the two programming errors (a second instance,
// an unknown shape name) stopping the program.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "play/B2ShapeCache.h"

namespace {

class ShapeCache : public ::testing::Test {
protected:
    // Destroying the shared instance after each test is what lets the next GetInstance start with
    // a count of 0. Without it, shapes added in one test would still be there in the next.
    void TearDown() override { B2ShapeCache::DestroyInstance(); }
};

// Two calls return one pointer, and a new instance reports a ratio of exactly 1.0f and no shapes.
TEST_F(ShapeCache, OneInstanceWithRatioOne) {
    B2ShapeCache* cache = B2ShapeCache::GetInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(B2ShapeCache::GetInstance(), cache);
    EXPECT_EQ(cache->ptmRatio, 1.0f);
    EXPECT_EQ(cache->count(), 0u);
}

TEST_F(ShapeCache, FixturesReachTheBodyInOrder) {
    b2PolygonShape box;
    box.SetAsBox(1.0f, 2.0f);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    b2FixtureDef first;
    first.shape = &box;
    first.density = 3.0f;
    b2FixtureDef second;
    second.shape = &circle;
    second.friction = 0.7f;
    {
        // The cache keeps copies: the caller's shapes may go.
        b2PolygonShape gone;
        // A box of half-widths 9 has its third vertex at (9, 9). Reading an x of 9 from the other
        // body after this block has ended shows that the cache kept its own copy of the shape.
        gone.SetAsBox(9.0f, 9.0f);
        b2FixtureDef third;
        third.shape = &gone;
        // The definitions and the anchor are stored under the name, and the anchor is read back
        // unchanged after the fixtures are on the body.
        B2ShapeCache::GetInstance()->AddShape("crate", {first, second}, kite::Vec2(0.25f, 0.75f));
        B2ShapeCache::GetInstance()->AddShape("other", {third}, kite::Vec2(0.5f, 0.5f));
    }

    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&bodyDef);
    B2ShapeCache::GetInstance()->AddFixturesToBody(body, "crate");

    // Box2D links each new fixture in front of the older ones.
    std::vector<b2Fixture*> fixtures;
    // Inserting each fixture at the front undoes Box2D's newest-first order, so index 0 is the
    // first definition given.
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) fixtures.insert(fixtures.begin(), f);
    ASSERT_EQ(fixtures.size(), 2u);
    EXPECT_EQ(fixtures[0]->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(fixtures[0]->GetDensity(), 3.0f);
    EXPECT_EQ(fixtures[1]->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(fixtures[1]->GetFriction(), 0.7f);
    EXPECT_FLOAT_EQ(fixtures[1]->GetShape()->m_radius, 0.5f);
    EXPECT_EQ(B2ShapeCache::GetInstance()->AnchorPointForShape("crate"), kite::Vec2(0.25f, 0.75f));

    b2Body* other = world.CreateBody(&bodyDef);
    B2ShapeCache::GetInstance()->AddFixturesToBody(other, "other");
    ASSERT_NE(other->GetFixtureList(), nullptr);
    const auto* polygon = static_cast<const b2PolygonShape*>(other->GetFixtureList()->GetShape());
    EXPECT_FLOAT_EQ(polygon->m_vertices[2].x, 9.0f);
}

using ShapeCacheDeathTest = ShapeCache;

TEST_F(ShapeCacheDeathTest, SecondInstanceStopsTheProgram) {
    // An instance must already exist for the constructor's singleton check to fail. The expected
    // message is matched as a regular expression.
    B2ShapeCache::GetInstance();
    EXPECT_DEATH(new B2ShapeCache(), "0 == Singleton");
}

TEST_F(ShapeCacheDeathTest, UnknownShapeStopsTheProgram) {
    B2ShapeCache* cache = B2ShapeCache::GetInstance();
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef bodyDef;
    b2Body* body = world.CreateBody(&bodyDef);
    // Both lookups of a name that was never added abort with output containing pShapeObj.
    EXPECT_DEATH(cache->AddFixturesToBody(body, "missing"), "pShapeObj");
    EXPECT_DEATH(cache->AnchorPointForShape("missing"), "pShapeObj");
}

} // namespace
