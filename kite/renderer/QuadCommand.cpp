// QuadCommand: quads under one material, with the material id that decides
// which neighbours share a draw call.
#include "renderer/QuadCommand.h"

#include "renderer/MaterialId.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace kite {

QuadCommand::QuadCommand() { _type = Type::QUAD_COMMAND; }

QuadCommand::~QuadCommand() = default;

void QuadCommand::init(float globalOrder, uint32_t textureId, GLProgramState* glProgramState,
                       const BlendFunc& blendType, const TexturedQuad* quads, int64_t quadCount,
                       const Mat4& modelView) {
    _globalOrder = globalOrder;
    _quads = quads;
    _quadCount = quadCount;
    _mv = modelView;

    if (_textureID == textureId && _blendType == blendType && _glProgramState == glProgramState) return;

    _textureID = textureId;
    _blendType = blendType;
    _glProgramState = glProgramState;
    generateMaterialID();
}

void QuadCommand::generateMaterialID() {
    // A program with uniforms of its own may be given other values by every
    // node that uses it, so its commands never share a draw call.
    _materialID = makeMaterialID(_glProgramState, _textureID, _blendType);
}

void QuadCommand::useMaterial() const {
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState != nullptr) _glProgramState->apply(_mv);
}

} // namespace kite
