// kite::makeMaterialID: the batching key shared by quad and triangles
// commands. Commands with equal non-zero ids may be drawn in one call.
#pragma once

#include <cstdint>

#include "base/Types.h" // BlendFunc

namespace kite {

class GLProgramState;

// 0 when there is no program state (or program) or when the program has
// uniforms of its own (their values may differ per node); otherwise XXH32,
// seed 0, over the four 32-bit words program name, texture name, blend
// source, blend destination, in that order.
uint32_t makeMaterialID(const GLProgramState* glProgramState, uint32_t textureId, const BlendFunc& blendType);

} // namespace kite
