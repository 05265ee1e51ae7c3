// The batching key of quad and triangles commands and the material it is
// made from.
#include "renderer/MaterialId.h"

#include <xxhash.h> // XXH32

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace kite {

uint32_t makeMaterialID(const GLProgramState* glProgramState, uint32_t textureId, const BlendFunc& blendType) {
    // A program with uniforms of its own may be given other values by every
    // node that uses it, so its commands never share a draw call.
    if (glProgramState == nullptr || glProgramState->getGLProgram() == nullptr ||
        glProgramState->getUniformCount() > 0) {
        return 0;
    }
    // The words are hashed as they lie in memory (little-endian here).
    const uint32_t words[4] = {glProgramState->getGLProgram()->getProgram(), textureId, blendType.src,
                               blendType.dst};
    return XXH32(words, sizeof(words), 0);
}

void BatchMaterial::set(uint32_t texture, GLProgramState* programState, const BlendFunc& blend) {
    if (textureId == texture && blendType == blend && glProgramState == programState) return;

    textureId = texture;
    blendType = blend;
    glProgramState = programState;
    id = makeMaterialID(glProgramState, textureId, blendType);
}

void BatchMaterial::use(const Mat4& modelView) const {
    GLStateCache::bindTexture2D(textureId);
    GLStateCache::blendFunc(blendType.src, blendType.dst);
    if (glProgramState != nullptr) glProgramState->apply(modelView);
}

} // namespace kite
