// The material of quad and triangles commands: kite::makeMaterialID, the
// batching key (commands with equal non-zero ids may be drawn in one call),
// and kite::BatchMaterial, the texture, blend factors and program state the
// key is made from, held by each such command.
#pragma once

#include <cstdint>

#include "base/Types.h" // BlendFunc

namespace kite {

class GLProgramState;
class Mat4;

// 0 when there is no program state (or program) or when the program has
// uniforms of its own (their values may differ per node); otherwise XXH32,
// seed 0, over the four 32-bit words program name, texture name, blend
// source, blend destination, in that order.
uint32_t makeMaterialID(const GLProgramState* glProgramState, uint32_t textureId, const BlendFunc& blendType);

// A command's material and its batching id. Refers to, but neither owns nor
// retains, the program state: the command's owner keeps it alive.
struct BatchMaterial {
    // makeMaterialID of the other three, as of the last change.
    uint32_t id = 0;
    uint32_t textureId = 0;
    GLProgramState* glProgramState = nullptr;
    BlendFunc blendType = BlendFunc::OFF;

    // Stores the three parts; the id is recomputed only when one of them
    // changed (the program state compared by identity).
    void set(uint32_t texture, GLProgramState* programState, const BlendFunc& blend);
    // Binds the texture on unit 0, sets the blend factors and applies the
    // program state (when there is one) with the model-view.
    void use(const Mat4& modelView) const;
};

} // namespace kite
