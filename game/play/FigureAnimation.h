// Frame animations of the figures (the player and the zombies): building an
// animation from numbered sprite-frame names, and finding a sprite's running
// MyAnimate by action tag (also inside a RepeatForever) to read or set the
// frame it shows.
//
// Ownership: MakeFrameAnimation returns an autoreleased animation that the
// caller wraps in an action and retains. The lookups return the action
// manager's running actions: valid until the action stops or is removed.
// Main thread only.
#pragma once

#include <string>

namespace kite {
class Animation;
class Node;
class SpriteFrame;
} // namespace kite
class MyAnimate;

namespace figure_animation {

// "<stem>NN.psd": the frame number written with two digits ("zombie1_walk_lower_" and 3
// give "zombie1_walk_lower_03.psd").
std::string NumberedFrame(const std::string& stem, int number);

// An animation of the frames stem + first .. stem + last (two-digit numbers),
// `delay` seconds each, one loop, putting the previous frame back at its end
// when `restore`. Null (logged) when a frame is missing from the cache.
kite::Animation* MakeFrameAnimation(const std::string& stem, int first, int last, float delay, bool restore);

// The node's running action with this tag when it is a MyAnimate, or the
// MyAnimate that a RepeatForever with this tag repeats; null otherwise.
MyAnimate* GetAnimateByTag(kite::Node* node, int tag);
// MyAnimate::SetFrame on that animation; nothing when there is none.
void SetAnimationFrame(kite::Node* node, int tag, int index, float elapsed);
// The index of the frame that animation shows last, -1 when there is none.
int GetAnimationFrame(kite::Node* node, int tag);
// Whether the node is a sprite showing the named frame of the loaded sheets.
bool ShowsFrame(kite::Node* node, const std::string& frameName);
// Whether the node is a sprite showing `frame`; false for a null frame.
bool ShowsFrame(kite::Node* node, kite::SpriteFrame* frame);
// The elapsed seconds of that animation, 0 when there is none.
float GetAnimationElapsed(kite::Node* node, int tag);

} // namespace figure_animation
