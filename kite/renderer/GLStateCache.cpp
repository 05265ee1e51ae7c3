#include "renderer/GLStateCache.h"

#include "base/Director.h" // matrix stacks reset together with the cache
#include "base/Log.h"
#include "platform/GL.h"
#include "renderer/Configuration.h" // whether VAOs may be bound

namespace kite {
namespace GLStateCache {

namespace {

// Attribute arrays compared by enableVertexAttribs.
constexpr int kTrackedAttributes = 16;

// -1 never equals a real GL name, so the first request always reaches GL.
struct CachedState {
    GLint currentProgram = -1;
    GLint boundTextures[MAX_TEXTURE_UNITS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    GLint activeTextureUnit = -1;
    // Blending on (1), off (0) or not known (-1); the pair is what
    // glBlendFunc last set, kept while blending is off so that switching it
    // on again for the same pair needs no glBlendFunc.
    GLint blendEnabled = -1;
    GLint blendSource = -1;
    GLint blendDestination = -1;
    uint32_t enabledAttributeMask = 0;
    GLuint boundVAO = 0;
};

CachedState s_state;

} // namespace

void invalidateStateCache() {
    if (Director::hasInstance()) {
        Director::getInstance()->resetMatrixStack();
    }
    // The active unit is forgotten too: after a context change the driver's
    // active unit is GL_TEXTURE0 again, whatever was activated before.
    s_state = CachedState();
}

void deleteProgram(uint32_t program) {
    if (static_cast<GLint>(program) == s_state.currentProgram) {
        s_state.currentProgram = -1;
    }
    glDeleteProgram(program);
}

int32_t currentProgram() {
    return s_state.currentProgram;
}

void resumeProgram(int32_t program) {
    if (program < 0) {
        s_state.currentProgram = -1;
    } else {
        useProgram(static_cast<uint32_t>(program));
    }
}

void useProgram(uint32_t program) {
    if (static_cast<GLint>(program) != s_state.currentProgram) {
        s_state.currentProgram = static_cast<GLint>(program);
        glUseProgram(program);
    }
}

void blendFunc(uint32_t sfactor, uint32_t dfactor) {
    // (GL_ONE, GL_ZERO) writes the source as it is: blending is switched off
    // rather than paid for, and the factors set before stay as they are.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        if (s_state.blendEnabled != 0) {
            s_state.blendEnabled = 0;
            glDisable(GL_BLEND);
        }
        return;
    }
    if (s_state.blendEnabled != 1) {
        s_state.blendEnabled = 1;
        glEnable(GL_BLEND);
    }
    if (static_cast<GLint>(sfactor) != s_state.blendSource || static_cast<GLint>(dfactor) != s_state.blendDestination) {
        s_state.blendSource = static_cast<GLint>(sfactor);
        s_state.blendDestination = static_cast<GLint>(dfactor);
        glBlendFunc(sfactor, dfactor);
    }
}

void bindTexture2D(uint32_t textureId) {
    bindTexture2DN(0, textureId);
}

void bindTexture2DN(uint32_t textureUnit, uint32_t textureId) {
    if (textureUnit >= static_cast<uint32_t>(MAX_TEXTURE_UNITS)) {
        log("GLStateCache: texture unit %u refused; units 0 to %d only", textureUnit, MAX_TEXTURE_UNITS - 1);
        return;
    }
    if (s_state.boundTextures[textureUnit] == static_cast<GLint>(textureId)) {
        return;
    }
    s_state.boundTextures[textureUnit] = static_cast<GLint>(textureId);
    const GLint unitEnum = static_cast<GLint>(GL_TEXTURE0 + textureUnit);
    if (s_state.activeTextureUnit != unitEnum) {
        s_state.activeTextureUnit = unitEnum;
        glActiveTexture(static_cast<GLenum>(unitEnum));
    }
    glBindTexture(GL_TEXTURE_2D, textureId);
}

void activeTexture(uint32_t textureUnit) {
    if (textureUnit >= static_cast<uint32_t>(MAX_TEXTURE_UNITS)) {
        log("GLStateCache: texture unit %u refused; units 0 to %d only", textureUnit, MAX_TEXTURE_UNITS - 1);
        return;
    }
    const GLint unitEnum = static_cast<GLint>(GL_TEXTURE0 + textureUnit);
    if (s_state.activeTextureUnit != unitEnum) {
        s_state.activeTextureUnit = unitEnum;
        glActiveTexture(static_cast<GLenum>(unitEnum));
    }
}

void deleteTexture(uint32_t textureId) {
    for (GLint& bound : s_state.boundTextures) {
        if (bound == static_cast<GLint>(textureId)) {
            bound = -1;
        }
    }
    GLuint name = textureId;
    glDeleteTextures(1, &name);
}

void bindVAO(uint32_t vaoId) {
    Configuration* configuration = Configuration::getInstance();
    if (!configuration || !configuration->supportsShareableVAO()) {
        return;
    }
    if (s_state.boundVAO != vaoId) {
        s_state.boundVAO = vaoId;
        glBindVertexArrayOES(vaoId);
    }
}

void enableVertexAttribs(uint32_t flags) {
    bindVAO(0);
    for (int i = 0; i < kTrackedAttributes; ++i) {
        const uint32_t bit = 1u << i;
        const bool wanted = (flags & bit) != 0;
        const bool enabled = (s_state.enabledAttributeMask & bit) != 0;
        if (wanted != enabled) {
            if (wanted) {
                glEnableVertexAttribArray(static_cast<GLuint>(i));
            } else {
                glDisableVertexAttribArray(static_cast<GLuint>(i));
            }
        }
    }
    s_state.enabledAttributeMask = flags;
}

void markProjectionMatrixDirty() {}

} // namespace GLStateCache
} // namespace kite
