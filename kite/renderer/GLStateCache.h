// kite::GLStateCache: the free functions through which all engine drawing
// changes the GL state that changes most often — the current program, the 2D
// texture bound on each of units 0-15, the active texture unit, the blend
// function, the enabled vertex attribute arrays and the bound vertex array
// object. Each function remembers what it last set and makes no GL call when
// asked for the same value again, so nothing may change this state around
// these functions (or the remembered values go stale until
// invalidateStateCache()).
//
// Names are GL object names (GLuint) and enums (GLenum); plain 32-bit types
// are used so that this header does not pull in the GL headers. The state is
// process-wide and owns nothing. Main thread (the GL thread) only.
#pragma once

#include <cstdint>

namespace kite {
namespace GLStateCache {

// Texture units the cache tracks: 0 to 15. Higher units are refused.
constexpr int MAX_TEXTURE_UNITS = 16;

// Attribute bits of enableVertexAttribs, matching the fixed attribute
// locations of the programs (position 0, colour 1, texture coordinates 2).
enum : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_NORMAL = 1 << 6,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX = VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Forgets everything remembered (program, bindings on every unit, active unit,
// blend pair, attribute mask, VAO) so that the next request of each reaches
// GL, and resets the director's matrix stacks when a director exists. Makes
// no GL call. Needed after anything changed this state behind the cache's
// back, including a new GL context.
void invalidateStateCache();

// Deletes the program; when it is the current one, the next useProgram of any
// name reaches GL.
void deleteProgram(uint32_t program);
// glUseProgram unless the program is already current.
void useProgram(uint32_t program);
// The program useProgram last made current; -1 when not known.
int32_t currentProgram();
// Makes a program currentProgram() gave current again; -1 forgets which
// program is current, so that the next useProgram calls GL.
void resumeProgram(int32_t program);

// Sets blending for a pair of factors, calling GL only for what changes.
// (GL_ONE, GL_ZERO) means blending off: glDisable(GL_BLEND) when it was on,
// the factors left as they were. Any other pair: glEnable(GL_BLEND) when it
// was off, glBlendFunc when the pair differs from the last one set.
void blendFunc(uint32_t sfactor, uint32_t dfactor);

// bindTexture2DN on unit 0.
void bindTexture2D(uint32_t textureId);
// Binds a 2D texture on a unit (0-15) unless it is bound there already,
// activating the unit first when another one is active. A unit outside 0-15
// is refused with a log line and no GL call.
void bindTexture2DN(uint32_t textureUnit, uint32_t textureId);
// Makes a unit (0-15) the active one unless it is already. bindTexture2DN
// makes no call for a texture already bound on its unit, so the active unit
// can still be another (one a sampler uniform used last); code that changes
// a texture (parameters, uploads) calls this after binding it.
void activeTexture(uint32_t textureUnit);
// Forgets the texture on every unit it is bound on, then deletes it.
void deleteTexture(uint32_t textureId);

// Binds a vertex array object when the GPU supports them
// (Configuration::supportsShareableVAO) and it is not bound already;
// otherwise nothing.
void bindVAO(uint32_t vaoId);

// Unbinds any VAO (bindVAO(0)), then leaves exactly the attribute arrays of
// the mask (bits 0-15) enabled, calling GL only for those whose state
// changes. Code drawing from its own VAO binds it after this call.
void enableVertexAttribs(uint32_t flags);

// Called by the director after each projection change; nothing to do here.
void markProjectionMatrixDirty();

} // namespace GLStateCache
} // namespace kite
