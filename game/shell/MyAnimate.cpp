/*
 * Adjusts a running Animate in place by editing the timing state the base action reads on each
 * step: the elapsed time, the frame to show next, and the split times that mark where each frame
 * begins within a pass.
 */
#include "shell/MyAnimate.h"

#include <new>

#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/RefCreate.h"

MyAnimate* MyAnimate::create(kite::Animation* animation) {
    return kite::finishCreate(new (std::nothrow) MyAnimate(), [animation](MyAnimate* action) {
        return action->initWithAnimation(animation);
    });
}

void MyAnimate::SetFrame(int index, float elapsed) {
    const long count = _animation != nullptr ? static_cast<long>(_animation->getFrames().size()) : 0;
    if (index < 0 || index >= count) {
        kite::log("MyAnimate::SetFrame: frame %d is not among the animation's %ld frames", index, count);
        return;
    }
    if (elapsed != 0.0f) _elapsed = elapsed;
    // The base action keeps the frame after the one shown, so showing frame 2 here leaves 3 as the
    // next.
    _nextFrame = index + 1;
    _firstTick = false;
    if (auto* sprite = dynamic_cast<kite::Sprite*>(_target)) {
        sprite->setDisplayFrame(_animation->getFrames().at(index)->getSpriteFrame());
    }
}

int MyAnimate::GetFrameIndex() const { return _nextFrame > 0 ? _nextFrame - 1 : 0; }

void MyAnimate::SetDuration(float seconds) {
    const size_t count = _animation != nullptr ? _animation->getFrames().size() : 0;
    const unsigned int loops = _animation != nullptr ? _animation->getLoops() : 0;
    const float totalUnits = _animation != nullptr ? _animation->getTotalDelayUnits() : 0.0f;
    // Each of these would divide by zero or leave a zero-length action.
    if (count == 0 || _duration == 0.0f || !(seconds > 0.0f) || loops == 0 || totalUnits <= 0.0f) {
        kite::log("MyAnimate::SetDuration(%g): the animation has no frames or no length; nothing changed",
                  static_cast<double>(seconds));
        return;
    }
    // Scaling elapsed by loops times seconds over the old duration keeps the place in the pass for
    // one-unit frames: 4 frames, 2 loops, old duration 2 and elapsed 0.5 become, for 3 seconds,
    // delay 0.75, duration 6 and elapsed 1.5, a quarter through in both.
    _elapsed = _elapsed * (static_cast<float>(loops) * seconds / _duration);
    _animation->setDelayPerUnit(seconds / static_cast<float>(count));
    const float onePass = _animation->getDuration();
    _duration = onePass * static_cast<float>(loops);
    _splitTimes.clear();
    _splitTimes.reserve(count);
    float unitsBefore = 0.0f;
    for (kite::AnimationFrame* frame : _animation->getFrames()) {
        // Each split is the units before the frame divided by the total units: 0, 0.25, 0.5 and
        // 0.75 for four one-unit frames.
        _splitTimes.push_back((onePass / totalUnits * unitsBefore) / onePass);
        unitsBefore += frame->getDelayUnits();
    }
}
