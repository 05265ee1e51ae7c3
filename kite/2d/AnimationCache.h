// kite::AnimationCache: the process-wide registry of animations by name.
//
// Ownership: the cache retains every animation stored in it until it is
// removed or the cache is destroyed (destroyInstance, at the director's
// purge). getAnimation returns the cached animation without a reference for
// the caller.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Animation.h" // complete type for the Map
#include "base/Map.h"
#include "base/Ref.h"

namespace kite {

class AnimationCache : public Ref {
public:
    // The shared cache, created on first use.
    static AnimationCache* getInstance();
    // Releases the cache and its animations.
    static void destroyInstance();

    ~AnimationCache() override;

    // Stores (retains) the animation under the name, replacing any other.
    // A null animation is refused (logged).
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    // The animation stored under the name, or null.
    Animation* getAnimation(const std::string& name) const;

private:
    AnimationCache() = default;

    Map<std::string, Animation*> _animations;

    static AnimationCache* s_instance;
};

} // namespace kite
