// Frame animations driven with fixed time steps: split times, frames shown
// in order (several in one long step), passes of a looping animation,
// restoring the previous frame, reversing, the frame-displayed event,
// animations without delay or frames, targets that are not sprites, the
// animation cache and a subclass working on the protected state.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/HeadlessApp.h"
#include "support/LogCapture.h"

using kite::Animate;
using kite::Animation;
using kite::AnimationFrame;
using kite::Rect;
using kite::Sprite;
using kite::SpriteFrame;
using kite::Vec2;

namespace {

// A sprite that records the rectangles of the frames it is asked to show.
class RecordingSprite : public Sprite {
public:
    // Builds the sprite on a 1 x 1 rect at the texture's origin and autoreleases it, so a caller
    // that keeps it must retain it, as SetUp does.
    static RecordingSprite* create(kite::Texture2D* texture) {
        auto* s = new RecordingSprite();
        s->initWithTexture(texture, Rect(0, 0, 1, 1));
        s->autorelease();
        return s;
    }
    // Records only non-null frames, then forwards every call. Because frameAt(i) puts frame i at x
    // = i, the recorded x values read as frame indices.
    void setSpriteFrame(SpriteFrame* frame) override {
        if (frame) shown.push_back(frame->getRectInPixels().origin.x);
        Sprite::setSpriteFrame(frame);
    }
    using Sprite::setSpriteFrame;
    // Appended in call order, so a test sees both which frames were shown and in what order,
    // including repeats.
    std::vector<float> shown;  // x of each frame shown: frame i is at x = i
};

class AnimateTest : public ::testing::Test {
protected:
    static kitetest::HeadlessOptions options() {
        kitetest::HeadlessOptions o;
        o.pixelWidth = 64;
        o.pixelHeight = 64;
        o.pointScale = 1.0f;
        return o;
    }

    // A 16 x 16 opaque white image (1024 bytes of 255, straight alpha) becomes the cached texture
    // "frames". The test then drops its own reference to the image. The sprite is retained so that
    // it outlives the autorelease pools that ticks drain.
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        std::vector<unsigned char> pixels(16 * 16 * 4, 255);
        auto* image = new kite::Image();
        ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), 16, 16, 8, false));
        texture = app.director()->getTextureCache()->addImageForKey(image, "frames");
        image->release();
        ASSERT_NE(texture, nullptr);
        sprite = RecordingSprite::create(texture);
        sprite->retain();
    }
    // Balances the retain in SetUp.
    void TearDown() override { sprite->release(); }

    // Frame i shows the 1 x 1 rect at x = i.
    SpriteFrame* frameAt(int i) { return SpriteFrame::createWithTexture(texture, Rect(static_cast<float>(i), 0, 1, 1)); }

    // Frame i gets units[i] delay units, so one pass lasts the sum of the units times
    // delayPerUnit. For example, {1, 2, 1} at 0.1 gives 0.4 s.
    Animation* animation(const std::vector<float>& units, float delayPerUnit, unsigned loops = 1) {
        kite::Vector<AnimationFrame*> frames;
        for (size_t i = 0; i < units.size(); ++i) {
            frames.pushBack(AnimationFrame::create(frameAt(static_cast<int>(i)), units[i], kite::ValueMap()));
        }
        return Animation::createWithAnimationFrames(frames, delayPerUnit, loops);
    }

    kitetest::HeadlessApp app{options()};
    kite::Texture2D* texture = nullptr;
    RecordingSprite* sprite = nullptr;
};

} // namespace

// Split times are cumulative units over the total: frame 0 at 0/4, frame 1 at 1/4, frame 2 at 3/4.
// update(0.3) passes 0.25 and shows frame 1. update(0.5) is still below 0.75, so nothing new
// appears. update(0.8) shows frame 2.
TEST_F(AnimateTest, SplitTimesAreTheUnitsBeforeEachFrameOverTheTotal) {
    Animate* animate = Animate::create(animation({1, 2, 1}, 0.1f));
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    ASSERT_EQ(animate->getSplitTimes().size(), 3u);
    EXPECT_FLOAT_EQ(animate->getSplitTimes()[0], 0.0f);
    EXPECT_FLOAT_EQ(animate->getSplitTimes()[1], 0.25f);
    EXPECT_FLOAT_EQ(animate->getSplitTimes()[2], 0.75f);

    animate->startWithTarget(sprite);
    animate->update(0.0f);
    EXPECT_EQ(sprite->shown, (std::vector<float>{0}));
    animate->update(0.3f);
    EXPECT_EQ(sprite->shown, (std::vector<float>{0, 1}));
    animate->update(0.5f);
    EXPECT_EQ(sprite->shown, (std::vector<float>{0, 1}));
    animate->update(0.8f);
    EXPECT_EQ(sprite->shown, (std::vector<float>{0, 1, 2}));
    EXPECT_TRUE(sprite->isFrameDisplayed(animate->getAnimation()->getFrames().at(2)->getSpriteFrame()));
}

// Each frame starts at i x 0.1 s. Entry k of countAfterStep is taken after k x 0.05 s has been
// added to the clock, so a new frame appears at every even k.
TEST_F(AnimateTest, FixedStepsShowEachFrameWhenItsTimeComes) {
    // Four frames of 0.1 s, stepped at 1/20 s: a frame every second step.
    Animate* animate = Animate::create(animation({1, 1, 1, 1}, 0.1f));
    animate->startWithTarget(sprite);
    std::vector<size_t> countAfterStep;
    animate->step(0.05f);  // the first step only starts the clock
    countAfterStep.push_back(sprite->shown.size());
    while (!animate->isDone()) {
        animate->step(0.05f);
        countAfterStep.push_back(sprite->shown.size());
    }
    EXPECT_EQ(sprite->shown, (std::vector<float>{0, 1, 2, 3}));
    ASSERT_GE(countAfterStep.size(), 8u);
    EXPECT_EQ(countAfterStep[0], 1u);
    EXPECT_EQ(countAfterStep[1], 1u);  // 0.05 s
    EXPECT_EQ(countAfterStep[2], 2u);  // 0.1 s
    EXPECT_EQ(countAfterStep[4], 3u);  // 0.2 s
    EXPECT_EQ(countAfterStep[6], 4u);  // 0.3 s
}

// All five split times (0, 0.2, ... 0.8) are at or below 1. A single jump from 0 to the end
// therefore shows every frame once, not just the last.
TEST_F(AnimateTest, ALongStepShowsEveryRemainingFrameInOrder) {
    Animate* animate = Animate::create(animation({1, 1, 1, 1, 1}, 0.2f));
    animate->startWithTarget(sprite);
    animate->update(0.0f);
    animate->update(1.0f);
    EXPECT_EQ(sprite->shown, (std::vector<float>{0, 1, 2, 3, 4}));
}

// With two loops, the normalised time is scaled by 2. update(0.45) is 0.9 into pass one, past all
// four splits. update(0.55) is 1.1: a new pass starts at frame 0. update(1.0) then adds frames 1
// to 3 of that pass to the {0} already recorded.
TEST_F(AnimateTest, EachPassOfALoopingAnimationStartsFromTheFirstFrame) {
    Animate* animate = Animate::create(animation({1, 1, 1, 1}, 0.1f, 2));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    animate->startWithTarget(sprite);
    animate->update(0.0f);
    animate->update(0.45f);  // 0.9 of the first pass
    EXPECT_EQ(sprite->shown, (std::vector<float>{0, 1, 2, 3}));
    sprite->shown.clear();
    animate->update(0.55f);  // 0.1 into the second pass
    EXPECT_EQ(sprite->shown, (std::vector<float>{0}));
    animate->update(1.0f);  // the end: the last pass finishes
    EXPECT_EQ(sprite->shown, (std::vector<float>{0, 1, 2, 3}));
}

// Each pass lasts 0.2 s, so 8 steps of 0.05 s cover two passes. The alternating 0, 1 pattern shows
// that each restart begins at frame 0 and that no frame is skipped or doubled.
TEST_F(AnimateTest, RepeatForeverPlaysThePassesAgainAndAgain) {
    Animate* animate = Animate::create(animation({1, 1}, 0.1f));
    kite::RepeatForever* forever = kite::RepeatForever::create(animate);
    forever->startWithTarget(sprite);
    forever->step(0.0f);
    for (int i = 0; i < 8; ++i) forever->step(0.05f);  // 0.4 s: two whole passes
    ASSERT_GE(sprite->shown.size(), 4u);
    for (size_t i = 0; i < sprite->shown.size(); ++i) EXPECT_EQ(sprite->shown[i], static_cast<float>(i % 2)) << i;
}

// The sprite is put in the running scene so that runAction and app.tick drive the animation. Frame
// 9 marks the frame that was shown before the animation.
TEST_F(AnimateTest, RestoringPutsThePreviousFrameBackWhenItEnds) {
    kite::Scene* scene = app.runEmptyScene();
    ASSERT_NE(scene, nullptr);
    scene->addChild(sprite);
    SpriteFrame* before = frameAt(9);
    before->retain();  // the frames below go with the ticks' autorelease pools
    sprite->setSpriteFrame(before);

    Animation* restoring = animation({1, 1, 1}, 1.0f / 60.0f);
    restoring->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(restoring));
    // Mid-animation, one of the animation's own frames is on screen.
    app.tick(2);
    EXPECT_FALSE(sprite->isFrameDisplayed(before));
    // By now the action has finished and been removed. Restoring goes through setSpriteFrame,
    // which is why x = 9 is the last entry recorded.
    app.tick(5);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(sprite->isFrameDisplayed(before));
    EXPECT_EQ(sprite->shown.back(), 9.0f);

    // Without the flag the last frame stays.
    sprite->runAction(Animate::create(animation({1, 1, 1}, 1.0f / 60.0f)));
    // Without the restore flag, the final frame (x = 2) is left showing.
    app.tick(8);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
    EXPECT_EQ(sprite->shown.back(), 2.0f);
    before->release();
}

// The reverse keeps loops, delay per unit and the restore flag. Its frames are new AnimationFrame
// and SpriteFrame objects in backward order, each with the same rect and units as its original.
TEST_F(AnimateTest, TheReverseShowsClonesOfTheFramesBackwards) {
    Animation* forward = animation({1, 2, 3}, 0.1f, 2);
    forward->setRestoreOriginalFrame(true);
    Animate* reversed = Animate::create(forward)->reverse();
    ASSERT_NE(reversed, nullptr);
    const Animation* backward = reversed->getAnimation();
    ASSERT_EQ(backward->getFrames().size(), 3);
    EXPECT_EQ(backward->getLoops(), 2u);
    EXPECT_TRUE(backward->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(backward->getDelayPerUnit(), 0.1f);
    for (int i = 0; i < 3; ++i) {
        const AnimationFrame* original = forward->getFrames().at(2 - i);
        const AnimationFrame* copy = backward->getFrames().at(i);
        EXPECT_NE(copy, original);
        EXPECT_NE(copy->getSpriteFrame(), original->getSpriteFrame());
        EXPECT_EQ(copy->getSpriteFrame()->getRectInPixels(), original->getSpriteFrame()->getRectInPixels());
        EXPECT_EQ(copy->getDelayUnits(), original->getDelayUnits());
    }
    // Jumping from 0 straight to 1 shows each backward frame once: x = 2, 1, 0.
    reversed->startWithTarget(sprite);
    reversed->update(0.0f);
    reversed->update(1.0f);
    EXPECT_EQ(sprite->shown, (std::vector<float>{2, 1, 0}));

    // A clone plays the same frames.
    Animate* copy = reversed->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSplitTimes(), reversed->getSplitTimes());
    EXPECT_EQ(copy->getAnimation()->getFrames().at(0), backward->getFrames().at(0));
}

// Only frame 1 carries user info, so only it raises the frame-displayed event. update(0) shows
// frame 0 with no event. update(0.3) is 0.6 into pass one and reaches frame 1 (event one).
// update(0.8) is 0.6 into pass two and shows frames 0 and 1, giving one more event.
TEST_F(AnimateTest, FramesWithUserInfoAnnounceThemselves) {
    kite::ValueMap info;
    info["sound"] = kite::Value("step");
    kite::Vector<AnimationFrame*> frames;
    frames.pushBack(AnimationFrame::create(frameAt(0), 1, kite::ValueMap()));
    frames.pushBack(AnimationFrame::create(frameAt(1), 1, info));
    Animation* anim = Animation::createWithAnimationFrames(frames, 0.1f, 2);

    struct Seen {
        kite::Node* target;
        std::string sound;
    };
    std::vector<Seen> seen;
    auto* listener = kite::EventListenerCustom::create(
        kite::AnimationFrameDisplayedNotification, [&seen](kite::EventCustom* event) {
            auto* data = static_cast<kite::AnimationFrameDisplayedInfo*>(event->getUserData());
            seen.push_back({data->target, data->userInfo->at("sound").asString()});
        });
    kite::EventDispatcher* dispatcher = app.director()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    Animate* animate = Animate::create(anim);
    animate->startWithTarget(sprite);
    animate->update(0.0f);
    EXPECT_TRUE(seen.empty());
    animate->update(0.3f);  // frame 1 of the first pass
    animate->update(0.8f);  // frame 0 and 1 of the second pass
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, sprite);
    EXPECT_EQ(seen[0].sound, "step");
    EXPECT_EQ(seen[1].target, sprite);
    // The listener's lambda captures `seen` by reference, and the dispatcher belongs to the
    // director, which outlives this test. Removing the listener keeps later events from writing to
    // a dead vector.
    dispatcher->removeEventListener(listener);
}

// A zero delay gives an epsilon duration rather than 0, and the split times come from the units
// alone. The first step starts the clock and shows frame 0. The second step of 1/60 s is far past
// epsilon, so it shows frames 1 and 2 and ends the action.
TEST_F(AnimateTest, WithoutADelayTheFramesStillComeInOrder) {
    Animate* animate = Animate::create(animation({1, 1, 1}, 0.0f));
    EXPECT_FLOAT_EQ(animate->getDuration(), FLT_EPSILON);
    EXPECT_EQ(animate->getSplitTimes(), (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f}));
    animate->startWithTarget(sprite);
    animate->step(1.0f / 60.0f);
    EXPECT_EQ(sprite->shown, (std::vector<float>{0}));
    animate->step(1.0f / 60.0f);
    EXPECT_EQ(sprite->shown, (std::vector<float>{0, 1, 2}));
    EXPECT_TRUE(animate->isDone());

    // No frames: nothing to show, and nothing breaks.
    Animate* empty = Animate::create(Animation::create());
    ASSERT_NE(empty, nullptr);
    sprite->shown.clear();
    empty->startWithTarget(sprite);
    empty->step(0.0f);
    empty->step(1.0f);
    EXPECT_TRUE(sprite->shown.empty());
    EXPECT_TRUE(empty->isDone());
}

// A plain Node is not a sprite. Start logs "not a sprite", and the steps and the stop, even with
// the restore flag set, show nothing on the node and leave the action done.
TEST_F(AnimateTest, ANodeThatIsNotASpriteGetsNothingAndALogLine) {
    kite::Node* node = kite::Node::create();
    Animation* restoring = animation({1, 1}, 0.1f);
    restoring->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(restoring);
    kitetest::LogCapture log;
    animate->startWithTarget(node);
    EXPECT_TRUE(log.contains("not a sprite"));
    animate->step(0.0f);
    animate->step(1.0f);
    animate->stop();
    EXPECT_TRUE(animate->isDone());

    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

// addSpriteFrame gives each frame one unit, so the total is 4 units. One pass is 4 x 0.05 = 0.2 s,
// and the Animate multiplies by three loops: 0.6 s.
TEST_F(AnimateTest, TheGameSetsDelayLoopsAndRestoreOnAnAnimation) {
    Animation* anim = Animation::create();
    EXPECT_EQ(anim->getLoops(), 1u);
    EXPECT_EQ(anim->getDelayPerUnit(), 0.0f);
    EXPECT_FALSE(anim->getRestoreOriginalFrame());
    for (int i = 0; i < 4; ++i) anim->addSpriteFrame(frameAt(i));
    EXPECT_EQ(anim->getTotalDelayUnits(), 4.0f);
    anim->setDelayPerUnit(0.05f);
    anim->setLoops(3);
    anim->setRestoreOriginalFrame(true);
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.2f);
    Animate* animate = Animate::create(anim);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);

    // The clone copies loops and the restore flag but shares the AnimationFrame objects rather
    // than copying them.
    Animation* copy = anim->clone();
    EXPECT_EQ(copy->getLoops(), 3u);
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_EQ(copy->getFrames().at(0), anim->getFrames().at(0));  // shared
}

namespace {

// Jumps to a frame and re-times a running animation, as the game's own
// animate action does, through the protected state.
class JumpingAnimate : public Animate {
public:
    static JumpingAnimate* create(Animation* animation) {
        auto* a = new JumpingAnimate();
        a->initWithAnimation(animation);
        a->autorelease();
        return a;
    }
    // An elapsed of 0 keeps the current clock. Setting _nextFrame to index + 1 makes the next
    // update look only for later frames. Clearing _firstTick makes the following step add its dt
    // instead of restarting the clock. The cast requires the target to be a Sprite.
    void setFrame(int index, float elapsed) {
        if (elapsed != 0.0f) _elapsed = elapsed;
        _nextFrame = index + 1;
        _firstTick = false;
        static_cast<Sprite*>(_target)->setDisplayFrame(_animation->getFrames().at(index)->getSpriteFrame());
    }
    // A _nextFrame of 0 means no frame has been shown yet, which is also reported as frame 0.
    int frameIndex() const { return _nextFrame == 0 ? 0 : _nextFrame - 1; }
    // Elapsed is rescaled first, while _duration is still the old total, so the same fraction of
    // the run is kept. Example: 4 frames of 0.1 s, one loop, 0.2 s elapsed; d = 0.8 gives 0.2 x
    // 0.8 / 0.4 = 0.4. The new delay per unit divides d by the frame count, so a pass lasts d only
    // when each frame has one unit.
    void setPassDuration(float d) {
        const float loops = static_cast<float>(_animation->getLoops());
        _elapsed = _elapsed * (loops * d / _duration);
        _animation->setDelayPerUnit(d / static_cast<float>(_animation->getFrames().size()));
        const float pass = _animation->getDuration();
        _duration = pass * loops;
        computeSplitTimes();
    }
};

} // namespace

TEST_F(AnimateTest, ASubclassCanJumpToAFrameAndRetimeThePass) {
    JumpingAnimate* animate = JumpingAnimate::create(animation({1, 1, 1, 1, 1}, 0.1f));
    animate->startWithTarget(sprite);
    EXPECT_EQ(animate->frameIndex(), 0);
    animate->setFrame(3, 0.35f);
    EXPECT_EQ(animate->frameIndex(), 3);
    EXPECT_EQ(sprite->shown.back(), 3.0f);
    animate->step(0.1f);  // 0.45 s of 0.5: frame 4
    EXPECT_EQ(sprite->shown.back(), 4.0f);

    JumpingAnimate* slow = JumpingAnimate::create(animation({1, 1, 1, 1}, 0.1f));
    slow->startWithTarget(sprite);
    slow->step(0.0f);
    slow->step(0.2f);  // halfway
    slow->setPassDuration(0.8f);
    EXPECT_FLOAT_EQ(slow->getDuration(), 0.8f);
    EXPECT_FLOAT_EQ(slow->getElapsed(), 0.4f);  // still halfway
}

// The cache is a singleton, so whatever this test adds would persist. Index 3 of a three-frame
// animation and the unknown name "run" each log one line and show nothing. destroyInstance
// discards "walk", and the next getInstance starts empty.
TEST_F(AnimateTest, TheAnimationCacheHoldsAnimationsForSprites) {
    kite::AnimationCache* cache = kite::AnimationCache::getInstance();
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    cache->addAnimation(animation({1, 1, 1}, 0.1f), "walk");
    ASSERT_NE(cache->getAnimation("walk"), nullptr);
    sprite->setDisplayFrameWithAnimationName("walk", 2);
    EXPECT_EQ(sprite->shown, (std::vector<float>{2}));
    kitetest::LogCapture log;
    sprite->setDisplayFrameWithAnimationName("walk", 3);
    sprite->setDisplayFrameWithAnimationName("run", 0);
    EXPECT_EQ(sprite->shown.size(), 1u);
    EXPECT_EQ(log.lines().size(), 2u);
    kite::AnimationCache::destroyInstance();
    EXPECT_EQ(kite::AnimationCache::getInstance()->getAnimation("walk"), nullptr);
}
