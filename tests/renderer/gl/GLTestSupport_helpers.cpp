/*
 * One 64 x 64 off-screen surface is shared by every GL test. A global gtest environment,
 * registered during static initialisation, creates it before the first test and destroys it after
 * the last. Each GLTest::SetUp requires that surface, makes it current and invalidates the state
 * cache, so no cached state crosses tests. TearDown resets the engine's GL state and drains
 * pending GL errors, and the pixel and size helpers read the same surface.
 */
#include "GLTestSupport.h"

#include <memory>

#include "platform/device/Surface.h"
#include "renderer/GLStateCache.h"
#include "support/OffscreenGL.h"

namespace gltest {

namespace {

// ---------------------------------------------------------------------------
// The shared off-screen context, made before the first test and destroyed
// after the last one.

std::unique_ptr<kite::device::Surface> s_surface;

class ContextEnvironment : public ::testing::Environment {
public:
    void SetUp() override { s_surface = kitetest::makeOffscreenSurface(64, 64); }
    void TearDown() override { s_surface.reset(); }
};

// gtest takes ownership of the environment; the pointer itself is never read.
[[maybe_unused]] ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new ContextEnvironment);

} // namespace

// The recorders look calls up by these exact strings.
const std::vector<std::string> kStateAndUniformCalls = {
    "UseProgram", "DeleteProgram", "BlendFunc", "Enable", "Disable", "ActiveTexture", "BindTexture",
    "DeleteTextures", "EnableVertexAttribArray", "DisableVertexAttribArray", "BindVertexArrayOES",
    "VertexAttribPointer", "BindAttribLocation", "Uniform1i", "Uniform1f", "Uniform2f", "Uniform3f", "Uniform4f",
    "Uniform1fv", "Uniform3fv", "Uniform4fv", "UniformMatrix3fv", "UniformMatrix4fv",
};

void GLTest::SetUp() {
    ASSERT_TRUE(s_surface) << "no off-screen GL context";
    ASSERT_TRUE(s_surface->makeCurrent());
    // Every first request of each state in a test then reaches GL.
    kite::GLStateCache::invalidateStateCache();
}

void GLTest::TearDown() {
    kitetest::resetEngineGLState();
    // glGetError reports one flag per call, so it is drained in a loop capped at 32 reads.
    if (s_surface) {
        // Leave no error behind for the next test to trip over.
        for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
        }
    }
}

std::vector<int> GLTest::readPixel(int x, int y) {
    GLubyte rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

int GLTest::surfaceWidth() {
    // Returns 0 when no context was made.
    return s_surface ? s_surface->pixelWidth() : 0;
}

int GLTest::surfaceHeight() {
    return s_surface ? s_surface->pixelHeight() : 0;
}

} // namespace gltest
