/*
 * Helpers around figure frame animations. They name frames and build animations from the sprite
 * frame cache. They also reach a running MyAnimate by its tag to read or move its frame. Every
 * lookup goes through GetAnimateByTag, so a null node, a missing action or an action of another
 * type gives each function's neutral result.
 */
#include "play/FigureAnimation.h"

#include <cstdio>

#include "2d/ActionInterval.h"
#include "2d/Animation.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "shell/MyAnimate.h"

namespace figure_animation {

std::string NumberedFrame(const std::string& stem, int number) {
    char digits[16];
    // Numbers of three or more digits keep all their digits: 123 gives "123".
    std::snprintf(digits, sizeof digits, "%02d", number);
    return stem + digits + ".psd";
}

kite::Animation* MakeFrameAnimation(const std::string& stem, int first, int last, float delay, bool restore) {
    kite::Animation* animation = kite::Animation::create();
    // A null return from here or from a missing frame gives the caller nothing to retain.
    if (animation == nullptr) return nullptr;
    kite::SpriteFrameCache* cache = kite::SpriteFrameCache::getInstance();
    for (int i = first; i <= last; ++i) {
        const std::string name = NumberedFrame(stem, i);
        kite::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        if (frame == nullptr) {
            kite::log("figure animation: no sprite frame \"%s\" is loaded", name.c_str());
            return nullptr;
        }
        animation->addSpriteFrame(frame);
    }
    // Each frame counts as one unit, so a loop lasts frame count times delay: frames 1 to 8 at 0.1
    // s last 0.8 s.
    animation->setDelayPerUnit(delay);
    animation->setRestoreOriginalFrame(restore);
    return animation;
}

MyAnimate* GetAnimateByTag(kite::Node* node, int tag) {
    if (node == nullptr) return nullptr;
    kite::Action* action = node->getActionByTag(tag);
    if (auto* animate = dynamic_cast<MyAnimate*>(action)) return animate;
    // Only one level of wrapping is looked through; any other wrapper gives null.
    if (auto* repeat = dynamic_cast<kite::RepeatForever*>(action)) {
        return dynamic_cast<MyAnimate*>(repeat->getInnerAction());
    }
    return nullptr;
}

void SetAnimationFrame(kite::Node* node, int tag, int index, float elapsed) {
    if (MyAnimate* animate = GetAnimateByTag(node, tag)) animate->SetFrame(index, elapsed);
}

int GetAnimationFrame(kite::Node* node, int tag) {
    MyAnimate* animate = GetAnimateByTag(node, tag);
    return animate != nullptr ? animate->GetFrameIndex() : -1;
}

bool ShowsFrame(kite::Node* node, const std::string& frameName) {
    // Non-sprites are turned away before the cache lookup, and a name missing from the cache
    // becomes a null frame, which gives false.
    if (dynamic_cast<kite::Sprite*>(node) == nullptr) return false;
    return ShowsFrame(node, kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

bool ShowsFrame(kite::Node* node, kite::SpriteFrame* frame) {
    auto* sprite = dynamic_cast<kite::Sprite*>(node);
    return sprite != nullptr && frame != nullptr && sprite->isFrameDisplayed(frame);
}

float GetAnimationElapsed(kite::Node* node, int tag) {
    MyAnimate* animate = GetAnimateByTag(node, tag);
    return animate != nullptr ? animate->getElapsed() : 0.0f;
}

} // namespace figure_animation
