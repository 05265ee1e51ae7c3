// The GL pieces inside a running engine (director with an off-screen GL
// view): installing the view gathers the GPU facts and sets the default
// blending through the state cache, and a program state draws into the
// engine's surface.
#include <gtest/gtest.h>

#include "GLTestSupport.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "support/HeadlessApp.h"
#include "support/GLCallRecorder.h"
#include "support/LogCapture.h"

namespace {

// Each test gets a fresh 32 x 32 headless app at a point scale of 1. Its director and view are
// installed before the test body runs.
class HeadlessEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        kitetest::HeadlessOptions options;
        options.pixelWidth = 32;
        options.pixelHeight = 32;
        options.pointScale = 1.0f;
        _app = std::make_unique<kitetest::HeadlessApp>(options);
        // A failed start ends the test here and reports the app's error text.
        ASSERT_TRUE(_app->ok()) << _app->error();
    }
    void TearDown() override {
        // GL names belong to the engine's context: the programs go first.
        kite::GLProgramStateCache::destroyInstance();
        kite::GLProgramCache::destroyInstance();
        _app.reset();
        // The configuration and cached state go last, so the next test gathers GPU facts again and
        // sends every state to GL.
        kite::Configuration::destroyInstance();
        kite::GLStateCache::invalidateStateCache();
    }
    std::unique_ptr<kitetest::HeadlessApp> _app;
};

TEST_F(HeadlessEngineTest, InstallingTheViewGathersTheGPUFacts) {
    kite::Configuration* conf = kite::Configuration::getInstance();
    // These facts exist only because installing the view filled the configuration, and that step
    // must leave no GL error behind.
    EXPECT_GT(conf->getMaxTextureSize(), 0);
    EXPECT_TRUE(conf->supportsNPOT());
    EXPECT_FALSE(conf->getValue("gl.renderer").asString().empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeadlessEngineTest, TheDirectorsBlendDefaultIsCached) {
    // This recorder starts after the view is installed, so only this test's calls appear in it.
    kitetest::GLCallRecorder recorder;
    // No call is made, which shows that the view installation already set this pair through the
    // cache.
    kite::GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(recorder.calls().empty()) << recorder.dump();
    // Switching to (GL_ONE, GL_ZERO) turns blending off, which is one Disable.
    kite::GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(recorder.count("Disable"), 1);
}

TEST_F(HeadlessEngineTest, AProgramStateDrawsIntoTheEnginesSurface) {
    kitetest::LogCapture logs;
    kite::GLProgramState* state = kite::GLProgramState::getOrCreateWithGLProgramName("ShaderPosition_uColor");
    ASSERT_NE(state, nullptr);
    // Getting the program state must log nothing.
    EXPECT_TRUE(logs.lines().empty());

    // Clip-space positions: identity projection and model-view.
    kite::Director* director = _app->director();
    // With identity matrices the positions -1 to 1 span the whole 32 x 32 viewport.
    director->loadIdentityMatrix(kite::MatrixStackType::PROJECTION);
    glViewport(0, 0, 32, 32);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Blending is off, so the yellow is written as is and not mixed with the black clear colour.
    kite::GLStateCache::blendFunc(GL_ONE, GL_ZERO);

    state->setUniformVec4("u_color", kite::Vec4(1, 1, 0, 1));
    state->apply(director->getMatrix(kite::MatrixStackType::MODELVIEW));
    static const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Only array 0 is enabled, fed from client memory by the next line.
    kite::GLStateCache::enableVertexAttribs(kite::GLStateCache::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    const std::vector<uint8_t> rgba = _app->surface().readPixels();
    ASSERT_EQ(rgba.size(), 32u * 32u * 4u);
    // Pixel (16, 16) starts at (16 x 32 + 16) x 4 = 2112, and all four channels are expected to be
    // opaque yellow.
    const size_t centre = (16u * 32u + 16u) * 4u;
    EXPECT_EQ(rgba[centre + 0], 255);
    EXPECT_EQ(rgba[centre + 1], 255);
    EXPECT_EQ(rgba[centre + 2], 0);
    EXPECT_EQ(rgba[centre + 3], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
