// Physics-bound sprite: without a body a plain sprite (and the Box2D entry
// points do nothing); with a Chipmunk body, position and rotation read and
// write the body, the local transform comes from it, and the sprite is drawn
// centred on the body and turned with it, in the scene's space, wherever
// the body moves.
#include <gtest/gtest.h>

#include <chipmunk.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "2d/PhysicsSprite.h"
#include "2d/Scene.h"
#include "2d/SpriteBatchNode.h"
#include "renderer/TextureAtlas.h"
#include "base/Director.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "support/HeadlessApp.h"
#include "support/Pixels.h"

using kite::Mat4;
using kite::Vec2;
using kite::extension::PhysicsSprite;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 480;
constexpr double kPi = 3.14159265358979323846;

kitetest::HeadlessOptions smallWindow() {
    kitetest::HeadlessOptions options;
    options.pixelWidth = kWidth;
    options.pixelHeight = kHeight;
    options.pointScale = 1.0f;
    return options;
}

class PhysicsSpriteTest : public ::testing::Test {
protected:
    PhysicsSpriteTest() : app(smallWindow()) {}

    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        body = cpBodyNew(1.0, 1.0);
        other = cpBodyNew(1.0, 1.0);
        // An opaque white 20 x 10 texture.
        std::vector<uint8_t> white(20 * 10 * 4, 255);
        kite::Image* image = new kite::Image();
        ASSERT_TRUE(image->initWithRawData(white.data(), static_cast<int64_t>(white.size()), 20, 10, 8, true));
        texture = new kite::Texture2D();
        ASSERT_TRUE(texture->initWithImage(image));
        image->release();
    }

    void TearDown() override {
        // Sprites still in the scene keep pointing at the bodies until the
        // scene goes; detach them first.
        for (PhysicsSprite* sprite : sprites) sprite->setCPBody(nullptr);
        cpBodyFree(body);
        cpBodyFree(other);
        if (texture) texture->release();
    }

    PhysicsSprite* makeSprite() {
        PhysicsSprite* sprite = PhysicsSprite::createWithTexture(texture);
        EXPECT_NE(sprite, nullptr);
        sprites.push_back(sprite);
        return sprite;
    }

    kitetest::RGB at(const std::vector<uint8_t>& frame, int x, int y) const {
        return kitetest::rgbAt(frame, kWidth, kHeight, x, y);
    }

    kitetest::HeadlessApp app;
    kite::Scene* scene = nullptr;
    cpBody* body = nullptr;
    cpBody* other = nullptr;
    kite::Texture2D* texture = nullptr;
    std::vector<PhysicsSprite*> sprites;
};

void expectMatrix(const Mat4& m, const float (&expected)[16]) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-4f) << "element " << i;
}

} // namespace

TEST_F(PhysicsSpriteTest, WithoutABodyItIsAPlainSprite) {
    PhysicsSprite* sprite = makeSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getCPBody(), nullptr);
    EXPECT_EQ(sprite->getB2Body(), nullptr);
    sprite->setB2Body(reinterpret_cast<b2Body*>(sprite)); // never looked at
    EXPECT_EQ(sprite->getB2Body(), nullptr);
    sprite->setPTMRatio(32.0f);
    EXPECT_FALSE(sprite->isIgnoreBodyRotation());

    sprite->setPosition(Vec2(30, 40));
    EXPECT_EQ(sprite->getPosition(), Vec2(30, 40));
    EXPECT_EQ(&sprite->getPosition(), &sprite->Node::getPosition()) << "the node's own field";
    float x = 0, y = 0;
    sprite->getPosition(&x, &y);
    EXPECT_EQ(x, 30.0f);
    EXPECT_EQ(y, 40.0f);
    sprite->setRotation(30.0f);
    EXPECT_EQ(sprite->getRotation(), 30.0f);
    // Marked for rewriting exactly as a plain sprite would be.
    kite::Sprite* plain = kite::Sprite::createWithTexture(texture);
    plain->setPosition(Vec2(30, 40));
    plain->setRotation(30.0f);
    EXPECT_EQ(sprite->isDirty(), plain->isDirty());
    plain->setDirty(false);
    sprite->setDirty(false);
    EXPECT_FALSE(sprite->isDirty()) << "without a body only the sprite's own mark counts";
    sprite->setRotation(0.0f);
    const Mat4& local = sprite->getNodeToParentTransform();
    EXPECT_NEAR(local.m[12], 30.0f - 10.0f, 1e-5f) << "anchor in the middle, as any sprite";
    EXPECT_NEAR(local.m[13], 40.0f - 5.0f, 1e-5f);

    scene->addChild(sprite);
    const std::vector<uint8_t> frame = app.tickAndCapture();
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 30, 40), {255, 255, 255}, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 30, 48), {0, 0, 0}, 0));
}

TEST_F(PhysicsSpriteTest, PositionAndRotationReadAndWriteTheBody) {
    PhysicsSprite* sprite = makeSprite();
    cpBodySetPosition(body, cpv(100, 50));
    cpBodySetAngle(body, kPi / 2);
    sprite->setCPBody(body);

    EXPECT_NEAR(sprite->getRotation(), -90.0f, 1e-4f);
    EXPECT_EQ(sprite->getPosition(), Vec2(100, 50));
    EXPECT_EQ(sprite->getPositionX(), 100.0f);
    EXPECT_EQ(sprite->getPositionY(), 50.0f);
    float x = 0, y = 0;
    sprite->getPosition(&x, &y);
    EXPECT_EQ(x, 100.0f);
    EXPECT_EQ(y, 50.0f);
    sprite->getPosition(nullptr, &y); // one pointer missing: nothing written, no crash
    EXPECT_TRUE(sprite->isDirty());

    sprite->setRotation(90.0f);
    EXPECT_NEAR(cpBodyGetAngle(body), -kPi / 2, 1e-6);
    sprite->setPosition(Vec2(7, 8));
    EXPECT_EQ(cpBodyGetPosition(body).x, 7.0);
    EXPECT_EQ(cpBodyGetPosition(body).y, 8.0);
    EXPECT_EQ(sprite->Node::getPosition(), Vec2(0, 0)) << "the node fields stay";

    // The two-number form moves the node fields only.
    sprite->setPosition(1.0f, 2.0f);
    EXPECT_EQ(cpBodyGetPosition(body).x, 7.0);
    EXPECT_EQ(sprite->Node::getPosition(), Vec2(1, 2));
    EXPECT_EQ(sprite->getPosition(), Vec2(7, 8));

    // Detached, the node fields drive it again.
    sprite->setCPBody(nullptr);
    EXPECT_EQ(sprite->getPosition(), Vec2(1, 2));
    EXPECT_EQ(sprite->getRotation(), 0.0f);
}

TEST_F(PhysicsSpriteTest, EachSpriteAnswersItsOwnPosition) {
    PhysicsSprite* first = makeSprite();
    PhysicsSprite* second = makeSprite();
    cpBodySetPosition(body, cpv(1, 2));
    cpBodySetPosition(other, cpv(3, 4));
    first->setCPBody(body);
    second->setCPBody(other);

    const Vec2& a = first->getPosition();
    const Vec2& b = second->getPosition();
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a, Vec2(1, 2)) << "not overwritten by the second sprite's call";
    EXPECT_EQ(b, Vec2(3, 4));
    cpBodySetPosition(body, cpv(5, 6));
    EXPECT_EQ(first->getPosition(), Vec2(5, 6)) << "each call reads the body again";
}

TEST_F(PhysicsSpriteTest, LocalTransformPlacesTheAnchorOnTheBody) {
    PhysicsSprite* sprite = makeSprite();
    ASSERT_EQ(sprite->getContentSize(), kite::Size(20, 10));
    sprite->setScale(2.0f, 1.0f);
    cpBodySetPosition(body, cpv(100, 50));
    cpBodySetAngle(body, kPi / 2);
    sprite->setCPBody(body);

    // c = 0, s = 1, anchor (10, 5): x' = 100 + 5, y' = 50 - 10 x 2.
    const float expected[16] = {0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 105, 30, 0, 1};
    expectMatrix(sprite->getNodeToParentTransform(), expected);

    sprite->ignoreAnchorPointForPosition(true);
    const float ignoring[16] = {0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 115, 35, 0, 1};
    expectMatrix(sprite->getNodeToParentTransform(), ignoring);
}

TEST_F(PhysicsSpriteTest, DrawnCentredOnTheBodyTurnedWithItInTheScenesSpace) {
    PhysicsSprite* sprite = makeSprite();
    // A moved parent: the body's transform is the whole model-view.
    kite::Node* parent = kite::Node::create();
    parent->setPosition(60, 70);
    parent->addChild(sprite);
    scene->addChild(parent);
    cpBodySetPosition(body, cpv(100, 50));
    cpBodySetAngle(body, kPi / 2);
    sprite->setCPBody(body);

    std::vector<uint8_t> frame = app.tickAndCapture();
    ASSERT_FALSE(frame.empty());
    // A quarter turn: 10 wide and 20 tall about (100, 50).
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 100, 50), {255, 255, 255}, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 100, 58), {255, 255, 255}, 2)) << "turned: taller than wide";
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 108, 50), {0, 0, 0}, 0)) << "turned: narrower than long";
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 160, 120), {0, 0, 0}, 0)) << "not moved by the parent";

    // Off-screen and back: the sprite is seen again where the body went,
    // though the node's own transform never changed.
    cpBodySetPosition(body, cpv(-500, 50));
    frame = app.tickAndCapture();
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 100, 50), {0, 0, 0}, 0));
    cpBodySetPosition(body, cpv(200, 300));
    cpBodySetAngle(body, 0);
    frame = app.tickAndCapture();
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 208, 300), {255, 255, 255}, 2)) << "unturned: wider than tall";
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 200, 308), {0, 0, 0}, 0));
}

TEST_F(PhysicsSpriteTest, BatchedSpriteRewritesItsQuadFromTheBodyEveryFrame) {
    kite::SpriteBatchNode* batch = kite::SpriteBatchNode::createWithTexture(texture);
    ASSERT_NE(batch, nullptr);
    PhysicsSprite* sprite = makeSprite();
    batch->addChild(sprite);
    scene->addChild(batch);
    cpBodySetPosition(body, cpv(100, 50));
    sprite->setCPBody(body);

    app.tick();
    const kite::TexturedQuad& quad = batch->getTextureAtlas()->getQuads()[0];
    EXPECT_NEAR(quad.bl.vertices.x, 90.0f, 1e-4f);
    EXPECT_NEAR(quad.bl.vertices.y, 45.0f, 1e-4f);

    // Only the body moves; the quad follows in the next frame.
    cpBodySetPosition(body, cpv(150, 80));
    app.tick();
    EXPECT_NEAR(batch->getTextureAtlas()->getQuads()[0].bl.vertices.x, 140.0f, 1e-4f);
    EXPECT_NEAR(batch->getTextureAtlas()->getQuads()[0].tr.vertices.y, 85.0f, 1e-4f);

    // Moving the node fields (even onto the body's own place first, where
    // both give the same quad) must not move the quad away from the body.
    sprite->setPosition(150.0f, 80.0f);
    sprite->setPosition(300.0f, 200.0f);
    sprite->setPosition(310.0f, 210.0f);
    app.tick();
    EXPECT_NEAR(batch->getTextureAtlas()->getQuads()[0].bl.vertices.x, 140.0f, 1e-4f);
    EXPECT_NEAR(batch->getTextureAtlas()->getQuads()[0].tr.vertices.y, 85.0f, 1e-4f);
}
