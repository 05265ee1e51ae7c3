/*
 * Holds one process-wide solid-colour program and its two uniform locations, filled by lazyInit
 * and cleared by free, and draws a filled polygon straight to GL with it. drawSolidPoly takes the
 * program lazily, so a draw after free takes it again, and a draw does nothing while the cache has
 * no such program. The draw binds no vertex buffer and points the position attribute at the
 * caller's array, which GL reads during glDrawArrays.
 */
#include "2d/DrawPrimitives.h"

#include <cstdint>

#include "base/Director.h"
#include "base/Macros.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace kite {
namespace DrawPrimitives {

namespace {

GLProgram* s_program = nullptr;
int32_t s_colorLocation = -1;
int32_t s_pointSizeLocation = -1;
bool s_initialized = false;

} // namespace

void lazyInit() {
    // s_initialized is set only after the program is retained, so a missing program is looked up
    // again on every later call.
    if (s_initialized) {
        return;
    }
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* program = cache ? cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR) : nullptr;
    if (program == nullptr) {
        return;
    }
    s_program = program;
    s_program->retain();
    s_colorLocation = s_program->getUniformLocation("u_color");
    s_pointSizeLocation = s_program->getUniformLocation("u_pointSize");
    s_initialized = true;
}

void free() {
    // Besides releasing the program, the locations are reset so that nothing refers to the old
    // program's uniforms.
    KT_SAFE_RELEASE_NULL(s_program);
    s_colorLocation = -1;
    s_pointSizeLocation = -1;
    s_initialized = false;
}

bool isInitialized() { return s_initialized; }

GLProgram* getProgram() { return s_program; }

void drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color) {
    // The upper bound keeps the later cast to the signed 32-bit GLsizei from wrapping to a
    // negative count.
    if (points == nullptr || count == 0 || count > static_cast<unsigned int>(INT32_MAX)) {
        return;
    }
    lazyInit();
    if (!s_initialized) {
        return;
    }
    s_program->use();
    s_program->setUniformsForBuiltins();
    s_program->setUniformFloat4(s_colorLocation, color.r, color.g, color.b, color.a);

    GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POSITION);
    // The points come from client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(count));

    // Statistics are skipped when there is no director or renderer; the drawing itself has already
    // happened.
    if (Director::hasInstance()) {
        if (Renderer* renderer = Director::getInstance()->getRenderer()) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(count);
        }
    }
}

} // namespace DrawPrimitives
} // namespace kite
