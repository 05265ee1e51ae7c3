// The batching key of quad and triangles commands.
#include "renderer/MaterialId.h"

#include <xxhash.h> // XXH32

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace kite {

uint32_t makeMaterialID(const GLProgramState* glProgramState, uint32_t textureId, const BlendFunc& blendType) {
    if (glProgramState == nullptr || glProgramState->getGLProgram() == nullptr ||
        glProgramState->getUniformCount() > 0) {
        return 0;
    }
    // The words are hashed as they lie in memory (little-endian here).
    const uint32_t words[4] = {glProgramState->getGLProgram()->getProgram(), textureId, blendType.src,
                               blendType.dst};
    return XXH32(words, sizeof(words), 0);
}

} // namespace kite
