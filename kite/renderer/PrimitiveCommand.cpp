// PrimitiveCommand: one primitive drawn under a material.
#include "renderer/PrimitiveCommand.h"

#include "base/Log.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Primitive.h"

namespace kite {

// init stores a draw's texture, blend factors, program state, primitive and model-view,
// overwriting every field on each call and retaining neither pointer. execute then sets that GL
// state in a fixed order and hands off to the primitive's draw.
PrimitiveCommand::PrimitiveCommand() { _type = Type::PRIMITIVE_COMMAND; }

PrimitiveCommand::~PrimitiveCommand() = default;

void PrimitiveCommand::init(float globalOrder, uint32_t textureId, GLProgramState* glProgramState,
                            const BlendFunc& blendType, DrawPrimitive* primitive, const Mat4& modelView) {
    _globalOrder = globalOrder;
    _textureID = textureId;
    _glProgramState = glProgramState;
    _blendType = blendType;
    _primitive = primitive;
    _mv = modelView;
}

bool PrimitiveCommand::execute() const {
    // Checked before any state change, so a skipped command leaves the texture and blend state
    // untouched.
    if (_glProgramState == nullptr || _primitive == nullptr) {
        log("PrimitiveCommand: no program state or no primitive; nothing drawn");
        return false;
    }
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    _glProgramState->apply(_mv);
    return _primitive->draw();
}

} // namespace kite
