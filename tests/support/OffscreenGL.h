// Pieces of the fixtures that draw through a bare off-screen GLES 2.0
// context, without a running engine (the GL state, command and renderer
// tests): making the context, and clearing the engine's GL side between
// tests.
#pragma once

#include <memory>

#include "platform/device/Surface.h"

namespace kitetest {

// An off-screen surface of `width` x `height` pixels at scale 1, as
// kite::device::createOffscreenSurface makes it; null when it cannot be made.
std::unique_ptr<kite::device::Surface> makeOffscreenSurface(int width, int height);

// Leaves nothing of the engine's GL side for the next test: empties the
// autorelease pool (buffers and primitives go while their context is still
// current), destroys the program-state and program caches, any director and
// the GPU configuration, and forgets the cached GL state.
void resetEngineGLState();

} // namespace kitetest
