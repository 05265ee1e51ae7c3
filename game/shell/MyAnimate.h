// MyAnimate: an Animate that can jump to a frame, tell which frame it shows
// and change its speed while it runs. Every zombie animation is one.
//
// It works on the state Animate keeps (elapsed time, first-tick flag, next
// frame, split times) and on its animation's delay per unit, which it
// changes: an animation shared by several actions is re-timed for all of
// them. Ownership as Animate: the action retains its animation, not its
// target. Main thread only.
#pragma once

#include "2d/Animate.h"

class MyAnimate : public kite::Animate {
public:
    // An autoreleased action playing the animation; null (logged) for a null
    // animation.
    static MyAnimate* create(kite::Animation* animation);

    // Shows frame `index` at once and goes on from the next one. A non-zero
    // `elapsed` becomes the action's elapsed time; 0 keeps it. An index
    // outside the frames changes nothing (logged).
    void SetFrame(int index, float elapsed);
    // The frame shown last; 0 before the first.
    int GetFrameIndex() const;
    // One pass takes `seconds` (for frames of one delay unit each) from now
    // on; a running action keeps its place in the pass. Changes nothing
    // (logged) without frames, with a zero current duration or a duration
    // that is not positive.
    void SetDuration(float seconds);

protected:
    MyAnimate() = default;
};
