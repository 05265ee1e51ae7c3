// kite::DrawPrimitives: immediate drawing of a filled polygon with one shared
// solid-colour program, outside the render queue. Meant for code that runs
// inside a custom command's callback (the game's debug drawing), where the
// renderer has already drawn everything queued before.
//
// Module state (one per process): the program "ShaderPosition_uColor", taken
// from the program cache and retained by lazyInit, and its uniform
// locations. free() releases it; the director calls it at its purge, before
// the program cache goes. Main thread only, with the GL context current.
#pragma once

#include <cstdint>

#include "base/Types.h"     // Color4F
#include "base/math/Vec2.h"

namespace kite {

class GLProgram;

namespace DrawPrimitives {

// Takes and retains the program and its "u_color" and "u_pointSize"
// locations, once; again after free(). Nothing when the program cache has no
// such program (no GL).
void lazyInit();
// Releases the program; the next drawing takes it again.
void free();
// Whether lazyInit holds the program now.
bool isInitialized();
// The program held (null when not initialised).
GLProgram* getProgram();

// Draws the points (two floats each, tightly packed, the caller's array) as
// one GL_TRIANGLE_FAN in `color` at once, with the director's current
// matrices, and counts one draw call and `count` vertices in the director's
// renderer. Nothing for a null array or no points.
void drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color);

} // namespace DrawPrimitives
} // namespace kite
