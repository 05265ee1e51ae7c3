// TrianglesCommand: indexed triangles under one material.
#include "renderer/TrianglesCommand.h"

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/MaterialId.h"

namespace kite {

TrianglesCommand::TrianglesCommand() { _type = Type::TRIANGLES_COMMAND; }

TrianglesCommand::~TrianglesCommand() = default;

void TrianglesCommand::init(float globalOrder, uint32_t textureId, GLProgramState* glProgramState,
                            const BlendFunc& blendType, const Triangles& triangles, const Mat4& modelView) {
    _globalOrder = globalOrder;
    _triangles = triangles;
    _mv = modelView;

    if (_textureID == textureId && _blendType == blendType && _glProgramState == glProgramState) return;

    _textureID = textureId;
    _blendType = blendType;
    _glProgramState = glProgramState;
    generateMaterialID();
}

void TrianglesCommand::generateMaterialID() { _materialID = makeMaterialID(_glProgramState, _textureID, _blendType); }

void TrianglesCommand::useMaterial() const {
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState != nullptr) _glProgramState->apply(_mv);
}

} // namespace kite
