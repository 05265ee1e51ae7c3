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
// init fails is deleted; null comes back then, and when memory ran out (with
// a log line).
#pragma once

#include <utility>

#include "base/Log.h"

namespace kite {

// `init(object)` initialises the object and answers whether it worked.
template <typename T, typename Init>
T* finishCreate(T* object, Init&& init) {
    if (object == nullptr) {
        log("create: out of memory");
        return nullptr;
    }
    if (!std::forward<Init>(init)(object)) {
        delete object;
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

} // namespace kite
