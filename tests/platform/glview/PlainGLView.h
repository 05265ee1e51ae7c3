// A GL view with only the platform-neutral behaviour: no surface, nothing
// to swap. Like every view it is reference counted; end() releases the
// caller's reference.
#pragma once

#include "platform/GLView.h"

namespace glviewtest {

class PlainGLView : public kite::GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

} // namespace glviewtest
