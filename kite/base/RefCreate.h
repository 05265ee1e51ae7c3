// kite::finishCreate: the end every create() function shares. A create()
// makes its object with `new (std::nothrow)` and hands it here:
//
//   MyLayer* MyLayer::create() { return kite::finishCreate(new (std::nothrow) MyLayer()); }
//   MyItem* MyItem::create(Node* image) {
//       return kite::finishCreate(new (std::nothrow) MyItem(), [image](MyItem* item) {
//           return item->initWithImage(image);
//       });
//   }
//
// Ownership: a returned object is autoreleased (Ref.h): the current pool
// holds the only reference until it drains at the end of the frame, so a
// caller that keeps it adds it to a parent or retains it. An object whose
// init fails is released (its only reference, so it is deleted); null comes
// back then, and when memory ran out (with a log line).
#pragma once

#include <type_traits>
#include <utility>

#include "base/Log.h"

namespace kite {

// `init(object)` initialises the object and answers whether it worked.
template <typename T, typename Init, typename = std::enable_if_t<std::is_invocable_r_v<bool, Init&&, T*>>>
T* finishCreate(T* object, Init&& init) {
    if (object == nullptr) {
        log("create: out of memory");
        return nullptr;
    }
    if (!std::forward<Init>(init)(object)) {
        object->release();  // the only reference: deletes it
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The common form: the object's own init().
template <typename T>
T* finishCreate(T* object) {
    return finishCreate(object, [](T* created) { return created->init(); });
}

// For a create() that has run its initialisation already:
//   return sprite ? kite::finishCreate(sprite, sprite->initWithFile(name)) : nullptr;
template <typename T>
T* finishCreate(T* object, bool initialised) {
    return finishCreate(object, [initialised](T*) { return initialised; });
}

// For an object with nothing to initialise (or initialised already in a
// way that cannot fail): autoreleased, or null with a log line when memory
// ran out.
template <typename T>
T* autoreleased(T* object) {
    return finishCreate(object, [](T*) { return true; });
}

} // namespace kite
