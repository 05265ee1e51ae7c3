/*
 * Plays an Animation on a sprite as an interval action. initWithAnimation sets the duration to one
 * pass times the loop count and turns each frame's delay units into its start as a fraction of a
 * pass. startWithTarget resets playback and may keep the sprite's current frame. update maps the
 * action's progress to a pass and a position within it, then shows every frame whose start has
 * been reached. stop puts the kept frame back; _nextFrame and _executedLoops carry the playing
 * position from one update to the next.
 */
#include "2d/Animate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/Macros.h"

namespace kite {

Animate* Animate::create(Animation* animation) {
    auto* animate = new (std::nothrow) Animate();
    if (!animate) {
        log("Animate::create: out of memory");
        return nullptr;
    }
    if (!animate->initWithAnimation(animation)) {
        // The object was never autoreleased, so a failed init deletes it directly.
        delete animate;
        return nullptr;
    }
    animate->autorelease();
    return animate;
}

Animate::~Animate() {
    KT_SAFE_RELEASE(_animation);
    KT_SAFE_RELEASE(_origFrame);
    KT_SAFE_RELEASE(_frameDisplayedEvent);
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) {
        log("Animate::initWithAnimation: no animation");
        return false;
    }
    const float singleDuration = animation->getDuration();
    // An animation of zero loops gives a zero duration here, whatever its pass length.
    initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));

    _nextFrame = 0;
    setAnimation(animation);
    // A frame kept by an earlier start is dropped; the next start decides again whether to keep
    // one.
    KT_SAFE_RELEASE_NULL(_origFrame);
    _executedLoops = 0;
    computeSplitTimes();
    return true;
}

void Animate::computeSplitTimes() {
    _splitTimes.clear();
    _splitTimes.reserve(static_cast<size_t>(_animation->getFrames().size()));
    const float singleDuration = _animation->getDuration();
    const float totalUnits = _animation->getTotalDelayUnits();
    // Without a positive, finite pass length the time-based form divides by
    // zero; the plain fraction of units keeps the frames in order.
    const bool timed = singleDuration > 0.0f && std::isfinite(singleDuration) && totalUnits > 0.0f;
    const float unitOfTime = timed ? singleDuration / totalUnits : 0.0f;

    // Each split is the units before the frame over the total: delay units 1, 2 and 1 (total 4)
    // give 0, 0.25 and 0.75; with a total of 0 every split stays 0.
    float accumUnits = 0.0f;
    for (const AnimationFrame* frame : _animation->getFrames()) {
        float split = 0.0f;
        if (timed) {
            split = (accumUnits * unitOfTime) / singleDuration;
        } else if (totalUnits > 0.0f) {
            split = accumUnits / totalUnits;
        }
        _splitTimes.push_back(split);
        accumUnits += frame->getDelayUnits();
    }
}

void Animate::setAnimation(Animation* animation) {
    // Setting the animation already held does nothing.
    if (_animation == animation) return;
    KT_SAFE_RETAIN(animation);
    KT_SAFE_RELEASE(_animation);
    _animation = animation;
}

Animate* Animate::clone() const {
    // The cloned animation shares its frames with this one, and create retains it for the new
    // action.
    Animation* copy = _animation->clone();
    return copy ? create(copy) : nullptr;
}

Animate* Animate::reverse() const {
    Vector<AnimationFrame*> newFrames(_animation->getFrames().size());
    const auto& frames = _animation->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (!*it) break;
        AnimationFrame* frame = (*it)->clone();
        // One failed frame clone fails the whole reverse.
        if (!frame) return nullptr;
        newFrames.pushBack(frame);
    }
    Animation* reversed =
        Animation::createWithAnimationFrames(newFrames, _animation->getDelayPerUnit(), _animation->getLoops());
    if (!reversed) return nullptr;
    // Delay per unit, loops and the restore flag carry over, so the reversed action lasts as long
    // as this one.
    reversed->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(reversed);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    KT_SAFE_RELEASE_NULL(_origFrame);

    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) {
        log("Animate: the target is not a sprite; the animation shows nothing");
    } else if (_animation->getRestoreOriginalFrame()) {
        _origFrame = sprite->getSpriteFrame();
        KT_SAFE_RETAIN(_origFrame);
    }
    // Each start plays again from the first frame of the first pass.
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop() {
    // The restore runs before ActionInterval::stop, while _target still names the sprite the
    // action ran on; update relies on stopping changing _target.
    if (_animation->getRestoreOriginalFrame() && _target && _origFrame) {
        if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setSpriteFrame(_origFrame);
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (t < 1.0f) {
        // Example: with 3 loops, t = 0.5 becomes 1.5, so pass 1 is entered (_nextFrame back to 0,
        // _executedLoops 1) and t becomes 0.5 within it. At t = 1 no scaling is done, so the final
        // update shows every frame of the last pass not yet shown.
        t *= static_cast<float>(_animation->getLoops());
        // One new pass per update, however many were crossed.
        const auto loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            _executedLoops++;
        }
        t = std::fmod(t, 1.0f);
    }

    // Most updates show no new frame: those return before the target's type
    // is asked and before the copy below (which retains and releases every
    // frame).
    const long framesDue = std::min<long>(_animation->getFrames().size(), static_cast<long>(_splitTimes.size()));
    // The bound is the smaller of the frame count and the split count, since the frames can change
    // after the split times were computed; the negated comparison also returns for a NaN split or
    // t.
    if (_nextFrame >= framesDue || !(_splitTimes[static_cast<size_t>(_nextFrame)] <= t)) return;

    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (!sprite) return;

    // A copy, so frames stay alive if a listener of the event changes the
    // animation; the sprite is kept alive through the listeners too.
    const Vector<AnimationFrame*> frames = _animation->getFrames();
    const long numberOfFrames = std::min<long>(frames.size(), static_cast<long>(_splitTimes.size()));
    sprite->retain();
    for (long i = _nextFrame; i < numberOfFrames; ++i) {
        if (!(_splitTimes[static_cast<size_t>(i)] <= t)) break;

        AnimationFrame* frame = frames.at(i);
        sprite->setSpriteFrame(frame->getSpriteFrame());
        // Advanced before the dispatch, so a listener reading getCurrentFrameIndex sees the frame
        // just shown counted.
        _nextFrame = static_cast<int>(i) + 1;
        const ValueMap& userInfo = frame->getUserInfo();
        if (!userInfo.empty()) {
            if (!_frameDisplayedEvent) {
                // Made on first need and reused for every later frame, then released in the
                // destructor.
                _frameDisplayedEvent = new (std::nothrow) EventCustom(AnimationFrameDisplayedNotification);
            }
            if (_frameDisplayedEvent) {
                _frameDisplayedEventInfo.target = sprite;
                // The pointer is into the copied frame list, which lives until this update
                // returns, so it holds for the synchronous dispatch.
                _frameDisplayedEventInfo.userInfo = &userInfo;
                _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
                Director::getInstance()->getEventDispatcher()->dispatchEvent(_frameDisplayedEvent);
            }
            // A listener may have stopped the action.
            if (_target != sprite) break;
        }
    }
    // Balances the retain above on every way out of the loop, breaks included.
    sprite->release();
}

} // namespace kite
