// kite::Ref: the intrusive reference count every engine and game object
// derives from, plus kite::Clonable for objects that can copy themselves.
//
// Ownership: a new object has count 1 and that reference belongs to whoever
// constructed it. create functions hand it to the current autorelease pool
// (autorelease), which releases it once at the end of the frame. Anyone who
// keeps an object past the frame retains it and releases it when done; the
// object deletes itself when the count reaches 0. Main thread only: retain and
// release are a plain increment and decrement.
#pragma once

#include <cstdint>

namespace kite {

class Ref;

// An object that can return an autoreleased copy of itself.
class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

class Ref {
public:
    // Inline: every node visit retains and releases its node.
    void retain() { ++_referenceCount; }
    // Drops one reference; deletes the object when the count reaches 0.
    void release() {
        --_referenceCount;
        if (_referenceCount == 0) delete this;
    }
    // Hands the caller's reference to the current autorelease pool (no extra
    // retain) and returns this.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    virtual ~Ref();

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Process-wide, consecutive from 1 in order of construction.
    unsigned int _ID;
    // Non-zero only for objects bound to a script engine; always 0 here.
    int _luaID = 0;
    void* _scriptObject = nullptr;

protected:
    Ref();

    unsigned int _referenceCount;
};

} // namespace kite
