// kite::Animate: the action that plays a kite::Animation on a sprite,
// switching the sprite's frame whenever a frame's start time is reached and,
// when the animation asks for it, putting the sprite's previous frame back
// when the action stops. Frames with user information announce themselves
// with the custom event AnimationFrameDisplayedNotification.
//
// The split times are each frame's start as a fraction (0 to 1) of one pass:
// the delay units before it over the animation's total delay units. Subclasses
// (the game's jumping and re-timed animations) work on the protected state
// directly, together with ActionInterval's elapsed time and first-tick flag.
//
// Ownership: an Animate retains its animation for its whole life, and the
// frame it keeps for restoring from a start until the next start or its
// destruction; it owns its split times and its event. Like every action it
// does not retain its target.
//
// Main thread only; the frame-displayed event is dispatched synchronously
// from update.
#pragma once

#include <cstdint>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Animation.h" // AnimationFrameDisplayedInfo

namespace kite {

class EventCustom;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    // Null (logged) for a null animation.
    static Animate* create(Animation* animation);

    Animate() = default;
    ~Animate() override;

    // Duration = one pass x loops (FLT_EPSILON when 0), split times computed.
    // False (logged) for a null animation.
    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return _animation; }
    // Retains the new animation before releasing the old one (the split
    // times are not recomputed).
    void setAnimation(Animation* animation);
    int getCurrentFrameIndex() const { return _nextFrame; }
    const std::vector<float>& getSplitTimes() const { return _splitTimes; }

    // Animate of a clone of the animation.
    Animate* clone() const override;
    // Animate of the cloned frames in the opposite order.
    Animate* reverse() const override;
    // The target must be a Sprite: any other node gets nothing from this
    // action (logged). Keeps the sprite's current frame when the animation
    // restores it.
    void startWithTarget(Node* target) override;
    // Restores the kept frame when the animation asks for it.
    void stop() override;
    // t from 0 to 1 over all loops: starts a new pass when t has crossed
    // into one, then shows, in order, every frame from the next one whose
    // split time t has reached.
    void update(float t) override;

protected:
    // Recomputes the split times from the animation's frames.
    void computeSplitTimes();

    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    SpriteFrame* _origFrame = nullptr;  // retained
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr;  // retained
    EventCustom* _frameDisplayedEvent = nullptr;  // owned, made on first use
    AnimationFrameDisplayedInfo _frameDisplayedEventInfo;
};

} // namespace kite
