// Frame animations: kite::AnimationFrame (a sprite frame and how many delay
// units it stays, with optional user information) and kite::Animation (the
// frames in playing order, the length of one delay unit, the loop count and
// whether the sprite's previous frame comes back when an Animate of it
// stops). kite::Animate plays an Animation on a sprite.
//
// Ownership: an AnimationFrame retains its sprite frame; an Animation retains
// its frames (they may be shared between animations: clone shares them).
// create* and clone return autoreleased objects, null when memory runs out.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "base/Value.h"  // ValueMap
#include "base/Vector.h"

namespace kite {

class Node;
class SpriteFrame;

// The custom event an Animate posts each time it shows a frame whose user
// information is not empty. Its user data is an AnimationFrameDisplayedInfo,
// valid during the dispatch only.
extern const char* const AnimationFrameDisplayedNotification;  // "KTAnimationFrameDisplayedNotification"

struct AnimationFrameDisplayedInfo {
    Node* target = nullptr;                // the sprite showing the frame
    const ValueMap* userInfo = nullptr;    // the frame's user information
};

class AnimationFrame : public Ref, public Clonable {
public:
    // The sprite frame is retained; the user information is copied.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    AnimationFrame() = default;
    ~AnimationFrame() override;

    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    // Retains the new frame before releasing the old one.
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    // Not empty: showing the frame posts the frame-displayed event.
    const ValueMap& getUserInfo() const { return _userInfo; }
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

    // A clone of the sprite frame, the same delay units and user info.
    AnimationFrame* clone() const override;

private:
    SpriteFrame* _spriteFrame = nullptr;  // retained
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

class Animation : public Ref, public Clonable {
public:
    // Empty, one loop, no delay, no restore.
    static Animation* create();
    // A copy of the frame list (each retained), its delay units summed.
    static Animation* createWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                                unsigned int loops = 1);
    // One frame of one delay unit per sprite frame.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             unsigned int loops = 1);

    Animation() = default;
    ~Animation() override = default;

    bool init();
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops);
    bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops);

    // Appends a frame of one delay unit (total delay units + 1).
    void addSpriteFrame(SpriteFrame* frame);

    // One pass in seconds: total delay units x delay per unit.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }

    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    // Replaces the frames; the total delay units are summed again.
    void setFrames(const Vector<AnimationFrame*>& frames);
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    unsigned int getLoops() const { return _loops; }
    void setLoops(unsigned int loops) { _loops = loops; }

    // The same frames (shared), delay, loops and restore flag.
    Animation* clone() const override;

private:
    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    Vector<AnimationFrame*> _frames;
    bool _restoreOriginalFrame = false;
    unsigned int _loops = 0;
};

} // namespace kite
