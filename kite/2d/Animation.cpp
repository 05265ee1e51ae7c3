/*
 * Builds the frame lists that Animate plays. AnimationFrame pairs a retained sprite frame with its
 * delay units and user information. Animation keeps its frames in order with their summed delay
 * units, the seconds per unit and the loop count, so one pass lasts the sum times the delay. Every
 * creator allocates without throwing and passes the object with its init result to finishCreate.
 */
#include "2d/Animation.h"

#include <new>

#include "2d/SpriteFrame.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/RefCreate.h"

namespace kite {

const char* const AnimationFrameDisplayedNotification = "KTAnimationFrameDisplayedNotification";

// ---------------------------------------------------------------------------
// AnimationFrame

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* frame = new (std::nothrow) AnimationFrame();
    if (!frame) {
        log("AnimationFrame::create: out of memory");
        return nullptr;
    }
    return finishCreate(frame, frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo));
}

AnimationFrame::~AnimationFrame() { KT_SAFE_RELEASE(_spriteFrame); }

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    // A null sprite frame is accepted; this init never fails.
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    // The user information is copied, so later changes to the caller's map do not reach the frame.
    _userInfo = userInfo;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    // Retaining before releasing keeps the frame alive when the same frame is set again.
    KT_SAFE_RETAIN(frame);
    KT_SAFE_RELEASE(_spriteFrame);
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const {
    SpriteFrame* frameCopy = _spriteFrame ? _spriteFrame->clone() : nullptr;
    // A frame without a sprite frame clones to one without; a failed sprite-frame clone makes the
    // whole clone null.
    if (_spriteFrame && !frameCopy) return nullptr;
    return create(frameCopy, _delayUnits, _userInfo);
}

// ---------------------------------------------------------------------------
// Animation

Animation* Animation::create() {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) {
        log("Animation::create: out of memory");
        return nullptr;
    }
    return finishCreate(animation, animation->init());
}

Animation* Animation::createWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                                unsigned int loops) {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) {
        log("Animation::createWithAnimationFrames: out of memory");
        return nullptr;
    }
    return finishCreate(animation, animation->initWithAnimationFrames(frames, delayPerUnit, loops));
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) {
        log("Animation::createWithSpriteFrames: out of memory");
        return nullptr;
    }
    return finishCreate(animation, animation->initWithSpriteFrames(frames, delay, loops));
}

bool Animation::init() {
    // init gives one loop, while a default-constructed Animation has zero.
    _loops = 1;
    _delayPerUnit = 0.0f;
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                        unsigned int loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    setFrames(frames);
    return true;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    _delayPerUnit = delay;
    _loops = loops;
    // Frames are appended to any already held, each lasting one unit: four sprite frames with
    // delay 0.1 give a pass of 0.4 seconds.
    for (SpriteFrame* frame : frames) {
        AnimationFrame* animationFrame = AnimationFrame::create(frame, 1.0f, ValueMap());
        // A failed frame leaves those added so far in place and fails init.
        if (!animationFrame) return false;
        _frames.pushBack(animationFrame);
        _totalDelayUnits += 1.0f;
    }
    return true;
}

void Animation::setFrames(const Vector<AnimationFrame*>& frames) {
    _frames = frames;
    _totalDelayUnits = 0.0f;
    // Example: frames of 1, 2 and 1 units give a total of 4.
    for (const AnimationFrame* frame : _frames) _totalDelayUnits += frame->getDelayUnits();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    AnimationFrame* animationFrame = AnimationFrame::create(frame, 1.0f, ValueMap());
    // A frame that cannot be made is dropped without a log here, and the total stays unchanged.
    if (!animationFrame) return;
    _frames.pushBack(animationFrame);
    _totalDelayUnits += 1.0f;
}

Animation* Animation::clone() const {
    // The frames are shared, not cloned, so a change to one frame shows in both animations.
    Animation* copy = createWithAnimationFrames(_frames, _delayPerUnit, _loops);
    if (copy) copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    return copy;
}

} // namespace kite
