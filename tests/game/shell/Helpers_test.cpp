// The sprite, animation and menu-item helpers: a MySprite is placed by its
// own matrix only (read back from the drawn frame), MyAnimate jumps to frames
// and changes speed in place, MyMenuItem sits on whole points; and a layer's
// cursor made from a sprite frame follows the cursor point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "2d/Animation.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/math/Mat4.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "shell/MyAnimate.h"
#include "shell/MyMenuItem.h"
#include "shell/MySprite.h"
#include "ShellTestSupport.h"
#include "support/LogCapture.h"

using shelltest::Journal;
using shelltest::RecordingLayer;

namespace {

// A texture of `frames` vertical 16 x 16 strips, strip i of grey level
// 40 * (i + 1), and one sprite frame per strip.
struct Strips {
    kite::Texture2D* texture = nullptr;
    kite::Vector<kite::SpriteFrame*> frames;

    explicit Strips(int count, uint8_t red = 255) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16 * count; ++x) {
                const uint8_t level = static_cast<uint8_t>(40 * (x / 16 + 1));
                rgba.insert(rgba.end(), {red, level, 0, 255});
            }
        }
        texture = new kite::Texture2D();
        texture->initWithData(rgba.data(), static_cast<int64_t>(rgba.size()), kite::Texture2D::PixelFormat::RGBA8888,
                              16 * count, 16, kite::Size(16.0f * count, 16));
        for (int i = 0; i < count; ++i) {
            frames.pushBack(kite::SpriteFrame::createWithTexture(texture, kite::Rect(16.0f * i, 0, 16, 16)));
        }
    }
    ~Strips() { texture->release(); }
};

class Helpers : public shelltest::ShellTest {};

// RGBA of the captured frame at GL point (x, y) (origin bottom-left).
uint32_t pixel(const std::vector<uint8_t>& rgba, int width, int height, int x, int y) {
    return kitetest::HeadlessApp::pixelAt(rgba, width, x, height - 1 - y);
}

// pixelAt packs red in the top byte.
bool isRed(uint32_t rgba) { return (rgba >> 24) > 200 && ((rgba >> 8) & 0xFF) < 60; }

TEST_F(Helpers, MySpriteIsPlacedByItsMatrixOnly) {
    Strips strips(1);
    kite::Scene* scene = kite::Scene::create();
    kite::Node* parent = kite::Node::create();
    parent->setPosition(kite::Vec2(300, 200));
    scene->addChild(parent);
    MySprite* sprite = MySprite::createWithSpriteFrame(strips.frames.at(0));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->UsesOwnTransform());
    // Position, rotation and scale play no part.
    sprite->setPosition(kite::Vec2(600, 400));
    sprite->setRotation(45);
    sprite->setScale(3);
    parent->addChild(sprite);
    app.director()->runWithScene(scene);
    app.tick(2);

    const int w = static_cast<int>(app.glview()->getFrameSize().width);
    const int h = static_cast<int>(app.glview()->getFrameSize().height);
    std::vector<uint8_t> frame = app.tickAndCapture();
    ASSERT_FALSE(frame.empty());
    // Identity: the 16 x 16 sprite covers (300, 200) to (316, 216).
    EXPECT_TRUE(isRed(pixel(frame, w, h, 302, 202)));
    EXPECT_TRUE(isRed(pixel(frame, w, h, 314, 214)));
    EXPECT_FALSE(isRed(pixel(frame, w, h, 298, 202)));
    EXPECT_FALSE(isRed(pixel(frame, w, h, 318, 214)));
    EXPECT_FALSE(isRed(pixel(frame, w, h, 600, 400)));

    // A new matrix moves it on the next frame: twice the size, 500 right
    // and 100 up of the parent's origin.
    kite::Mat4 m;
    m.translate(500, 100, 0);
    m.scale(kite::Vec3(2, 2, 1));
    sprite->SetNodeToParentTransform(m);
    frame = app.tickAndCapture();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(isRed(pixel(frame, w, h, 802, 302)));
    EXPECT_TRUE(isRed(pixel(frame, w, h, 830, 330)));
    EXPECT_FALSE(isRed(pixel(frame, w, h, 834, 302)));
    EXPECT_FALSE(isRed(pixel(frame, w, h, 302, 202)));
    EXPECT_EQ(&sprite->getNodeToParentTransform(), &sprite->getNodeToParentTransform());
    EXPECT_FLOAT_EQ(sprite->getNodeToParentTransform().m[12], 500.0f);
}

// In a batch node too: after moves the quad is rewritten from the sprite's
// own matrix, never from its position. The matrix here is the one the
// position first given would make, so a rewrite that used the position
// would go unnoticed until the next move.
TEST_F(Helpers, MySpriteInABatchIsPlacedByItsMatrixOnly) {
    Strips strips(1);
    kite::Scene* scene = kite::Scene::create();
    kite::SpriteBatchNode* batch = kite::SpriteBatchNode::createWithTexture(strips.texture);
    ASSERT_NE(batch, nullptr);
    scene->addChild(batch);
    MySprite* sprite = MySprite::createWithSpriteFrame(strips.frames.at(0));
    ASSERT_NE(sprite, nullptr);
    kite::Mat4 m;
    m.translate(100, 200, 0);
    sprite->SetNodeToParentTransform(m);
    batch->addChild(sprite);
    app.director()->runWithScene(scene);
    app.tick(2);

    sprite->setPosition(kite::Vec2(108, 208));  // centred anchor: corner at (100, 200)
    sprite->setPosition(kite::Vec2(400, 300));
    sprite->setPosition(kite::Vec2(420, 310));
    app.tick();
    const kite::TexturedQuad& quad = batch->getTextureAtlas()->getQuads()[sprite->getAtlasIndex()];
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 100.0f);
    EXPECT_FLOAT_EQ(quad.bl.vertices.y, 200.0f);
    EXPECT_FLOAT_EQ(quad.tr.vertices.x, 116.0f);
}

TEST_F(Helpers, MySpriteCreationRefusesMissingFrames) {
    EXPECT_EQ(MySprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(MySprite::createWithSpriteFrameName("no-such-frame.png"), nullptr);
    EXPECT_EQ(MySprite::createWithSpriteFrameName(nullptr), nullptr);
    Strips strips(1);
    kite::SpriteFrameCache::getInstance()->addSpriteFrame(strips.frames.at(0), "body.png");
    MySprite* sprite = MySprite::createWithSpriteFrameName("body.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFrameDisplayed(strips.frames.at(0)));
    kite::SpriteFrameCache::destroyInstance();
}

// Six frames of 0.1 s on a sprite, stepped by hand.
class Animations : public Helpers {
protected:
    void SetUp() override {
        Helpers::SetUp();
        strips.reset(new Strips(6));
        sprite = kite::Sprite::createWithSpriteFrame(strips->frames.at(0));
        sprite->retain();
    }
    void TearDown() override {
        sprite->release();
        strips.reset();
        Helpers::TearDown();
    }
    MyAnimate* start(unsigned int loops = 1, float delay = 0.1f) {
        kite::Animation* animation = kite::Animation::createWithSpriteFrames(strips->frames, delay, loops);
        MyAnimate* action = MyAnimate::create(animation);
        action->startWithTarget(sprite);
        return action;
    }
    int shown() {
        for (int i = 0; i < 6; ++i) {
            if (sprite->isFrameDisplayed(strips->frames.at(i))) return i;
        }
        return -1;
    }
    std::unique_ptr<Strips> strips;
    kite::Sprite* sprite = nullptr;
};

TEST_F(Animations, SetFrameJumpsAndPlayContinuesFromTheNextFrame) {
    MyAnimate* action = start();
    EXPECT_EQ(action->GetFrameIndex(), 0);  // nothing shown yet
    action->SetFrame(3, 0.4f);
    EXPECT_EQ(action->GetFrameIndex(), 3);
    EXPECT_FLOAT_EQ(action->getElapsed(), 0.4f);
    EXPECT_EQ(shown(), 3);
    // The next step continues from 0.4 s rather than restarting at 0:
    // 0.45 s of 0.6 s reaches frame 4's start (4/6) but not frame 5's.
    action->step(0.05f);
    EXPECT_FLOAT_EQ(action->getElapsed(), 0.45f);
    EXPECT_EQ(action->GetFrameIndex(), 4);
    EXPECT_EQ(shown(), 4);

    // With 0 s the elapsed time stays, so the next step may pass frames at once.
    action->SetFrame(1, 0.0f);
    EXPECT_FLOAT_EQ(action->getElapsed(), 0.45f);
    EXPECT_EQ(shown(), 1);
    action->step(0.01f);
    EXPECT_EQ(action->GetFrameIndex(), 4);
    EXPECT_EQ(shown(), 4);
}

TEST_F(Animations, SetFrameOutsideTheFramesChangesNothing) {
    MyAnimate* action = start();
    action->step(0.0f);
    action->step(0.15f);
    const int index = action->GetFrameIndex();
    const float elapsed = action->getElapsed();
    for (int bad : {-1, 6, 1000}) {
        SCOPED_TRACE(bad);
        kitetest::LogCapture log;
        action->SetFrame(bad, 0.3f);
        EXPECT_TRUE(log.contains("MyAnimate::SetFrame"));
        EXPECT_EQ(action->GetFrameIndex(), index);
        EXPECT_FLOAT_EQ(action->getElapsed(), elapsed);
        EXPECT_EQ(shown(), index);
    }
}

TEST_F(Animations, SetDurationKeepsTheActionsPlaceInThePass) {
    struct Case {
        unsigned int loops;
        float elapsed, newPass, expectedElapsed;
    };
    const Case cases[] = {
        {1, 0.3f, 1.2f, 0.6f},   // halfway through a 0.6 s pass, now 1.2 s long
        {1, 0.3f, 0.3f, 0.15f},  // and now 0.3 s long
        {2, 0.3f, 1.2f, 0.6f},   // halfway through the first of two passes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.loops << " loops, " << c.newPass << " s");
        MyAnimate* action = start(c.loops);
        action->step(0.0f);
        action->step(c.elapsed);
        const float progressBefore = action->getElapsed() / action->getDuration();
        const int frameBefore = action->GetFrameIndex();
        action->SetDuration(c.newPass);
        EXPECT_NEAR(action->getElapsed(), c.expectedElapsed, 1e-5f);
        EXPECT_NEAR(action->getDuration(), c.newPass * c.loops, 1e-5f);
        EXPECT_NEAR(action->getElapsed() / action->getDuration(), progressBefore, 1e-5f);
        EXPECT_NEAR(action->getAnimation()->getDelayPerUnit(), c.newPass / 6, 1e-6f);
        const std::vector<float>& splits = action->getSplitTimes();
        ASSERT_EQ(splits.size(), 6u);
        for (size_t i = 0; i < splits.size(); ++i) EXPECT_NEAR(splits[i], i / 6.0f, 1e-6f);
        EXPECT_EQ(action->GetFrameIndex(), frameBefore);
        // Playing on runs at the new speed: a sixth of the new pass later
        // (one frame's length) the next frame shows.
        action->step(c.newPass / 6 + 1e-4f);
        EXPECT_EQ(action->GetFrameIndex(), (frameBefore + 1) % 6);
    }
}

TEST_F(Animations, SetDurationKeepsUnevenSplitTimes) {
    kite::Vector<kite::AnimationFrame*> frames;
    const float units[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) frames.pushBack(kite::AnimationFrame::create(strips->frames.at(i), units[i], {}));
    MyAnimate* action = MyAnimate::create(kite::Animation::createWithAnimationFrames(frames, 0.1f));
    action->startWithTarget(sprite);
    action->SetDuration(0.9f);
    EXPECT_NEAR(action->getAnimation()->getDelayPerUnit(), 0.3f, 1e-6f);
    EXPECT_NEAR(action->getDuration(), 1.2f, 1e-6f);  // 4 units of 0.3 s
    const std::vector<float>& splits = action->getSplitTimes();
    ASSERT_EQ(splits.size(), 3u);
    EXPECT_NEAR(splits[0], 0.0f, 1e-6f);
    EXPECT_NEAR(splits[1], 0.25f, 1e-6f);
    EXPECT_NEAR(splits[2], 0.75f, 1e-6f);
}

TEST_F(Animations, SetDurationWithoutFramesOrLengthChangesNothing) {
    MyAnimate* empty = MyAnimate::create(kite::Animation::create());
    ASSERT_NE(empty, nullptr);
    const float duration = empty->getDuration();
    {
        kitetest::LogCapture log;
        empty->SetDuration(1.0f);
        EXPECT_TRUE(log.contains("MyAnimate::SetDuration"));
    }
    EXPECT_FLOAT_EQ(empty->getDuration(), duration);
    EXPECT_TRUE(empty->getSplitTimes().empty());

    MyAnimate* action = start();
    action->step(0.0f);
    action->step(0.2f);
    action->setDuration(0.0f);  // a zero-length action
    action->SetDuration(1.0f);
    EXPECT_FLOAT_EQ(action->getElapsed(), 0.2f);
    EXPECT_FLOAT_EQ(action->getAnimation()->getDelayPerUnit(), 0.1f);
    action->setDuration(0.6f);
    for (float bad : {0.0f, -1.0f}) {
        action->SetDuration(bad);
        EXPECT_FLOAT_EQ(action->getDuration(), 0.6f);
        EXPECT_FLOAT_EQ(action->getElapsed(), 0.2f);
    }
    EXPECT_EQ(MyAnimate::create(nullptr), nullptr);
}

TEST_F(Helpers, MenuItemPositionsAreTruncatedToWholePoints) {
    struct Case {
        float x, y, expectedX, expectedY;
    };
    const Case cases[] = {
        {100.9f, 47.5f, 100, 47}, {-0.5f, 3, 0, 3}, {12.7f, -3.5f, 12, -3}, {-7.99f, -0.01f, -7, 0}, {5, 6, 5, 6},
    };
    int presses = 0;
    kite::Node* image = kite::Node::create();
    image->setContentSize(kite::Size(40, 20));
    MyMenuItem* item = MyMenuItem::create(image, nullptr, nullptr, [&](kite::Ref* sender) {
        EXPECT_EQ(sender, item);
        ++presses;
    });
    ASSERT_NE(item, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        item->setPosition(kite::Vec2(c.x, c.y));
        EXPECT_EQ(item->getPosition().x, c.expectedX);
        EXPECT_EQ(item->getPosition().y, c.expectedY);
        EXPECT_FALSE(std::signbit(item->getPosition().x) && item->getPosition().x == 0.0f);
    }
    // The two-float form keeps fractions.
    item->setPosition(1.5f, 2.25f);
    EXPECT_FLOAT_EQ(item->getPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(item->getPosition().y, 2.25f);
    EXPECT_FLOAT_EQ(item->getContentSize().width, 40.0f);
    item->activate();
    EXPECT_EQ(presses, 1);

    EXPECT_EQ(MyMenuItem::create(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Helpers, CursorFromASpriteFrameFollowsTheCursorPoint) {
    Journal journal;
    RecordingLayer* layer = RecordingLayer::Create(&journal, "a");
    EXPECT_FALSE(layer->CreateCursor("crosshair.psd", layer, 96));
    EXPECT_EQ(layer->getChildrenCount(), 0);
    EXPECT_EQ(layer->GetCursorSprite(), nullptr);

    Strips strips(1);
    kite::SpriteFrameCache::getInstance()->addSpriteFrame(strips.frames.at(0), "crosshair.psd");
    ASSERT_TRUE(layer->CreateCursor("crosshair.psd", layer, 96));
    kite::Node* cursor = layer->GetCursorSprite();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->getParent(), layer);
    EXPECT_EQ(cursor->getLocalZOrder(), 96);

    // A cursor point in screen pixels lands at its whole-pixel place inside
    // the scaled layer (scale 640/768 on this phone).
    layer->SetCursorPoint(kite::Vec2(100.7f, 50.2f));
    layer->update(0.01f);
    const float s = 640.0f / 768.0f;
    EXPECT_FLOAT_EQ(cursor->getPosition().x, 100 / s);
    EXPECT_FLOAT_EQ(cursor->getPosition().y, 50 / s);
    kite::SpriteFrameCache::destroyInstance();
}

} // namespace
