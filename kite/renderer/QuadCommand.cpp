// QuadCommand: quads under one material, with the material id that decides
// which neighbours share a draw call.
#include "renderer/QuadCommand.h"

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
    _material.set(textureId, glProgramState, blendType);
}

void QuadCommand::useMaterial() const { _material.use(_mv); }

} // namespace kite
