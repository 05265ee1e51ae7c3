/*
 * Creates a plain component in steps: nothrow allocation, then init, which always succeeds here,
 * then autorelease; the component is released instead when init fails.
 */
#include "2d/Component.h"

#include <new>

#include "base/Log.h"

namespace kite {

Component* Component::create() {
    auto* component = new (std::nothrow) Component();
    if (!component) {
        log("Component::create: out of memory");
        return nullptr;
    }
    if (!component->init()) {
        component->release();
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool Component::init() {
    return true;
}

} // namespace kite
