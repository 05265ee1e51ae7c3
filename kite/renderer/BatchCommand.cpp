/*
 * Holds what one atlas draw needs. The owner calls init() every frame to record order, program,
 * blend, atlas, texture name and matrix, and execute() later turns them into GL state and draws.
 */
#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kite {

BatchCommand::BatchCommand() {
    _type = Type::BATCH_COMMAND;
}

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float globalOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
                        const Mat4& modelView) {
    _globalOrder = globalOrder;
    // The texture's GL name is read now, when the command is queued, not when it runs; no atlas or
    // no texture gives 0.
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    _textureID = texture ? texture->getNameForDrawing() : 0;
    _shader = shader;
    _blendType = blendType;
    _textureAtlas = textureAtlas;
    _modelView = modelView;
}

void BatchCommand::execute() {
    if (_shader == nullptr || _textureAtlas == nullptr) {
        return;
    }
    _shader->use();
    // Must follow use(): glUniform calls write to whichever program is current.
    _shader->setUniformsForBuiltinsWithMatrix(_modelView);
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    _textureAtlas->drawQuads();
}

} // namespace kite
