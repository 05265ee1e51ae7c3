// Light nodes: kinds and defaults, directions, and the scene light list that
// lights join while they run under a scene.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Light.h"
#include "MeshTestSupport.h"
#include "support/DrainPool.h"

using kite::AmbientLight;
using kite::BaseLight;
using kite::Color3B;
using kite::DirectionLight;
using kite::LightType;
using kite::PointLight;
using kite::SpotLight;
using kite::Vec3;

namespace {

// The fixture supplies the running scene that lights are added to.
class LightTest : public meshtest::MeshTest {};

TEST_F(LightTest, KindsAndDefaults) {
    DirectionLight* directional = DirectionLight::create(Vec3(0, 0, -1), Color3B(1, 2, 3));
    PointLight* point = PointLight::create(Vec3(4, 5, 6), Color3B(7, 8, 9), 100.0f);
    SpotLight* spot = SpotLight::create(Vec3(0, 0, -1), Vec3(1, 1, 1), Color3B::WHITE, 0.25f, 0.75f, 40.0f);
    AmbientLight* ambient = AmbientLight::create(Color3B(10, 11, 12));
    struct Case {
        BaseLight* light;
        LightType type;
        Color3B color;
    };
    const Case cases[] = {
        {directional, LightType::DIRECTIONAL, Color3B(1, 2, 3)},
        {point, LightType::POINT, Color3B(7, 8, 9)},
        {spot, LightType::SPOT, Color3B::WHITE},
        {ambient, LightType::AMBIENT, Color3B(10, 11, 12)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.light, nullptr);
        EXPECT_EQ(c.light->getLightType(), c.type);
        EXPECT_EQ(c.light->getDisplayedColor(), c.color);
        EXPECT_FLOAT_EQ(c.light->getIntensity(), 1.0f);
        // Every kind starts with intensity 1, the LIGHT0 flag and enabled.
        EXPECT_EQ(c.light->getLightFlag(), static_cast<uint32_t>(kite::LightFlag::LIGHT0));
        EXPECT_TRUE(c.light->isEnabled());
    }
    EXPECT_FLOAT_EQ(point->getRange(), 100.0f);
    // The position given to PointLight::create becomes the node's 3D position.
    EXPECT_FLOAT_EQ(point->getPosition3D().z, 6.0f);
    // Angles are given in radians and read back as their cosines.
    EXPECT_FLOAT_EQ(spot->getCosInnerAngle(), std::cos(0.25f));
    EXPECT_FLOAT_EQ(spot->getCosOuterAngle(), std::cos(0.75f));
    EXPECT_FLOAT_EQ(spot->getRange(), 40.0f);
}

TEST_F(LightTest, DirectionLightsShineWhereTheyAreTurned) {
    const Vec3 directions[] = {
        Vec3(0, 0, -1), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(-1, 0, 0),
        Vec3(0, 1, 0),  Vec3(0, -1, 0), Vec3(1, 1, 1), Vec3(-2, 3, -0.5f),
    };
    for (const Vec3& d : directions) {
        DirectionLight* light = DirectionLight::create(d, Color3B::WHITE);
        scene->addChild(light);
        // The scene is not turned, so the world direction is the normalised input; for example
        // (1,1,1) gives about 0.577 on each axis.
        const Vec3 expected = d.getNormalized();
        const Vec3 world = light->getDirectionInWorld();
        EXPECT_NEAR(world.x, expected.x, 1e-4f) << d.x << "," << d.y << "," << d.z;
        EXPECT_NEAR(world.y, expected.y, 1e-4f) << d.x << "," << d.y << "," << d.z;
        EXPECT_NEAR(world.z, expected.z, 1e-4f) << d.x << "," << d.y << "," << d.z;
        // Only x of the local direction is compared; the world check above covers all three axes.
        const Vec3 local = light->getDirection().getNormalized();
        EXPECT_NEAR(local.x, expected.x, 1e-4f);
    }
}

TEST_F(LightTest, LightsJoinTheSceneListWhileRunningInOrderOfEntering) {
    EXPECT_TRUE(BaseLight::getSceneLights(scene).empty());
    // A null scene gives an empty list.
    EXPECT_TRUE(BaseLight::getSceneLights(nullptr).empty());

    AmbientLight* a = AmbientLight::create(Color3B::WHITE);
    PointLight* b = PointLight::create(Vec3(0, 0, 0), Color3B::WHITE, 1.0f);
    kite::Node* group = kite::Node::create();
    // Adding the light to a node outside the scene does not list it; a light is listed only when
    // it enters under a running scene.
    group->addChild(b);  // not running yet: not listed
    EXPECT_TRUE(BaseLight::getSceneLights(scene).empty());

    scene->addChild(a);
    scene->addChild(group);  // b enters with its parent
    // Listed in order of entering: a first, then b when its parent group enters.
    ASSERT_EQ(BaseLight::getSceneLights(scene).size(), 2u);
    EXPECT_EQ(BaseLight::getSceneLights(scene)[0], a);
    EXPECT_EQ(BaseLight::getSceneLights(scene)[1], b);

    scene->removeChild(a);
    ASSERT_EQ(BaseLight::getSceneLights(scene).size(), 1u);
    EXPECT_EQ(BaseLight::getSceneLights(scene)[0], b);
    // Removing the group takes b out of the list with it.
    group->removeFromParent();
    EXPECT_TRUE(BaseLight::getSceneLights(scene).empty());
}

TEST_F(LightTest, LightsOutsideAnySceneAndOfOtherScenesAreNotListed) {
    kite::Node* root = kite::Node::create();
    // Nothing else holds root, so it is retained to keep it alive across onEnter and onExit and
    // released at the end.
    root->retain();
    root->addChild(AmbientLight::create(Color3B::WHITE));
    // Calling onEnter directly marks the subtree as running although it has no scene above it.
    root->onEnter();  // running, but not under a scene
    EXPECT_TRUE(BaseLight::getSceneLights(scene).empty());
    root->onExit();
    root->release();

    kite::Scene* other = kite::Scene::create();
    other->addChild(AmbientLight::create(Color3B::WHITE));
    // The other scene is entered by hand; its list is separate from the fixture's scene.
    other->onEnter();
    EXPECT_EQ(BaseLight::getSceneLights(other).size(), 1u);
    EXPECT_TRUE(BaseLight::getSceneLights(scene).empty());
    other->onExit();
    // Leaving the scene empties its list.
    EXPECT_TRUE(BaseLight::getSceneLights(other).empty());
}

TEST_F(LightTest, ADestroyedLightLeavesTheList) {
    {
        kite::Scene* other = kite::Scene::create();
        // Retained so that the release below, followed by draining the pool, frees the scene while
        // it is still marked running, without an onExit.
        other->retain();
        other->addChild(AmbientLight::create(Color3B::WHITE));
        other->onEnter();
        ASSERT_EQ(BaseLight::getSceneLights(other).size(), 1u);
        // Destroyed while still marked running: the light must not stay listed.
        other->release();
        // Draining the autorelease pool drops the last references, so the scene and its light are
        // destroyed here.
        kitetest::drainPool();
        EXPECT_TRUE(BaseLight::getSceneLights(other).empty());
    }
}

} // namespace
