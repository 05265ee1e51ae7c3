// Lets a test replace GL and EGL entry points for one scope, to count or
// record calls, and puts the whole dispatch table back afterwards.
//
//   static int clears = 0;
//   static PFNGLCLEARPROC realClear = nullptr;
//   static void GL_APIENTRY countingClear(GLbitfield mask) { ++clears; realClear(mask); }
//   ...
//   kitetest::GLTableOverride guard;
//   realClear = guard.original().Clear;
//   guard.table().Clear = &countingClear;   // glClear(...) now counts
//
// Replacement functions must be plain functions (the table holds C function
// pointers), so their state lives in statics. Overrides nest: each guard
// restores what it found.
#pragma once

#include "platform/GL.h"

namespace kitetest {

class GLTableOverride {
public:
    GLTableOverride() : _saved(kite::gl::table()) {}
    ~GLTableOverride() { kite::gl::table() = _saved; }
    GLTableOverride(const GLTableOverride&) = delete;
    GLTableOverride& operator=(const GLTableOverride&) = delete;

    // The table as it was when the guard was made (call through it to reach
    // the real driver from a wrapper).
    const kite::gl::DispatchTable& original() const { return _saved; }
    // The live table to change.
    kite::gl::DispatchTable& table() { return kite::gl::table(); }

private:
    kite::gl::DispatchTable _saved;
};

} // namespace kitetest
