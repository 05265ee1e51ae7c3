/*
 * Keeps animations by name in one lazily created shared cache; its map retains each animation
 * until it is removed or destroyInstance releases the cache.
 */
#include "2d/AnimationCache.h"

#include <new>

#include "2d/Animation.h"
#include "base/Log.h"

namespace kite {

AnimationCache* AnimationCache::s_instance = nullptr;

AnimationCache* AnimationCache::getInstance() {
    if (!s_instance) {
        s_instance = new (std::nothrow) AnimationCache();
        if (!s_instance) log("AnimationCache::getInstance: out of memory");
    }
    return s_instance;
}

void AnimationCache::destroyInstance() {
    AnimationCache* cache = s_instance;
    // s_instance is cleared before the release, so a getInstance reached during it creates a new
    // cache instead of returning the one being destroyed.
    s_instance = nullptr;
    if (cache) cache->release();
}

AnimationCache::~AnimationCache() = default;

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) {
        log("AnimationCache::addAnimation: refusing a null animation for %s", name.c_str());
        return;
    }
    _animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name) { _animations.erase(name); }

Animation* AnimationCache::getAnimation(const std::string& name) const { return _animations.at(name); }

} // namespace kite
