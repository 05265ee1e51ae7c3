/*
 * Provides one off-screen 64 x 64 GL surface for the whole test run, the fixture bodies, and the
 * texture helpers. A global environment creates the surface before any test and drops it after the
 * last one. Each SetUp makes the surface current, discards cached GL state and the configuration,
 * and, if asked, reads the GPU again. Each TearDown resets the engine's GL state and the default
 * pixel format, then reports any GL errors still pending.
 */
#include "TextureTestSupport.h"

#include <memory>

#include "platform/device/Surface.h"
#include "renderer/Configuration.h"
#include "renderer/GLStateCache.h"
#include "support/OffscreenGL.h"

namespace textest {

namespace {

// Null before the environment's SetUp or when creation fails, which startTest turns into a fatal
// assertion.
std::unique_ptr<kite::device::Surface> s_surface;

class ContextEnvironment : public ::testing::Environment {
public:
    void SetUp() override { s_surface = kitetest::makeOffscreenSurface(64, 64); }
    void TearDown() override { s_surface.reset(); }
};

// Registered during static initialisation; gtest takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new ContextEnvironment);

void startTest(bool configured) {
    ASSERT_TRUE(s_surface) << "no off-screen GL context";
    ASSERT_TRUE(s_surface->makeCurrent());
    kite::GLStateCache::invalidateStateCache();
    // Destroyed first, so an unconfigured run keeps nothing an earlier test read from the GPU.
    kite::Configuration::destroyInstance();
    if (configured) kite::Configuration::getInstance()->gatherGPUInfo();
}

void endTest() {
    kitetest::resetEngineGLState();
    // Restores AUTO because tests may change this process-wide default.
    kite::Texture2D::setDefaultAlphaPixelFormat(kite::Texture2D::PixelFormat::AUTO);
    if (s_surface) {
        GLenum error = GL_NO_ERROR;
        int errors = 0;
        // The cap of 32 ends the loop even if errors keep being reported.
        while ((error = glGetError()) != GL_NO_ERROR && errors < 32) {
            ADD_FAILURE() << "GL error 0x" << std::hex << error << " left behind";
            ++errors;
        }
    }
}

} // namespace

void TextureTest::SetUp() {
    startTest(true);
}

void TextureTest::TearDown() {
    endTest();
}

void ConfiguredTest::SetUp() {
    startTest(GetParam());
}

void ConfiguredTest::TearDown() {
    endTest();
}

kite::Texture2D* makeRgbaTexture(int width, int height, const Bytes& rgba) {
    kite::Texture2D* texture = new kite::Texture2D();
    if (!texture->initWithData(rgba.data(), static_cast<int64_t>(rgba.size()), kite::Texture2D::PixelFormat::RGBA8888,
                               width, height, kite::Size())) {
        // Releasing drops the only reference on failure.
        texture->release();
        return nullptr;
    }
    return texture;
}

Bytes readTexture(kite::Texture2D& texture) {
    GLuint framebuffer = 0;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Asking for the drawing name completes a deferred upload before the texture is attached.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.getNameForDrawing(), 0);
    // The buffer is zero-filled, so an incomplete framebuffer gives all-zero bytes, e.g. 128 for
    // an 8 x 4 texture.
    Bytes pixels(static_cast<size_t>(texture.getPixelsWide() * texture.getPixelsHigh() * 4), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, texture.getPixelsWide(), texture.getPixelsHigh(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        ADD_FAILURE() << "the texture cannot be read through a framebuffer";
    }
    // Restores the caller's binding before the temporary framebuffer is deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

int textureParameter(uint32_t name, uint32_t parameter) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    // The direct bind bypassed the state cache, so the cache is invalidated; otherwise later
    // cached binds could be wrongly skipped.
    kite::GLStateCache::invalidateStateCache();
    return value;
}

} // namespace textest
