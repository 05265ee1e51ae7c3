// TrianglesCommand: indexed triangles under one material.
#include "renderer/TrianglesCommand.h"

namespace kite {

// The renderer's batching and dispatch go by _type, so the command is known as a triangles command
// from the moment it is built.
TrianglesCommand::TrianglesCommand() { _type = Type::TRIANGLES_COMMAND; }

TrianglesCommand::~TrianglesCommand() = default;

void TrianglesCommand::init(float globalOrder, uint32_t textureId, GLProgramState* glProgramState,
                            const BlendFunc& blendType, const Triangles& triangles, const Mat4& modelView) {
    _globalOrder = globalOrder;
    _triangles = triangles;
    _mv = modelView;
    // set recomputes the material id only when texture, blend factors or program state changed.
    _material.set(textureId, glProgramState, blendType);
}

// The stored model-view goes to the program state as the material is applied.
void TrianglesCommand::useMaterial() const { _material.use(_mv); }

} // namespace kite
