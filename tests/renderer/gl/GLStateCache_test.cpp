// The GL state cache: each kind of state reaches GL once per change, and an
// invalidation makes the next request of each reach GL again. State calls
// are recorded and not passed to the driver, so that made-up names are
// harmless.
#include <gtest/gtest.h>

#include <memory>

#include "GLTestSupport.h"
#include "base/Director.h"
#include "renderer/Configuration.h"
#include "renderer/GLStateCache.h"
#include "support/GLCallRecorder.h"
#include "support/LogCapture.h"

namespace GLStateCache = kite::GLStateCache;

namespace {

// Every call the state cache makes.
class GLStateCacheTest : public gltest::GLTest {
protected:
    // Returns the recorder made in SetUp, so it is only usable between SetUp and TearDown.
    kitetest::GLCallRecorder& calls() { return *_recorder; }

    // The base SetUp makes the context current and invalidates the cache before the recorder
    // exists. The recorder therefore holds only the test's own calls, narrowed to
    // kStateAndUniformCalls. With Driver::Skipped those calls never reach the driver, so made-up
    // names such as program 7 or texture 5 need no real GL object.
    void SetUp() override {
        gltest::GLTest::SetUp();
        _recorder = std::make_unique<kitetest::GLCallRecorder>(gltest::kStateAndUniformCalls,
                                                               kitetest::GLCallRecorder::Driver::Skipped);
    }
    // The recorder goes before the base teardown, so none of the teardown's calls land in it.
    void TearDown() override {
        _recorder.reset();
        gltest::GLTest::TearDown();
    }

    // Owned by the fixture; it lives from SetUp to TearDown and is replaced for each test.
    std::unique_ptr<kitetest::GLCallRecorder> _recorder;
};

// ---------------------------------------------------------------------------
// Programs

TEST_F(GLStateCacheTest, UseProgramReachesGLOncePerChange) {
    // The cache remembers only the last program. For 7, 7, 9, 7 the second 7 is dropped, while 9
    // and the return to 7 both reach GL, which gives three calls in that order.
    GLStateCache::useProgram(7);
    GLStateCache::useProgram(7);
    GLStateCache::useProgram(9);
    GLStateCache::useProgram(7);
    const auto uses = calls().named("UseProgram");
    ASSERT_EQ(uses.size(), 3u) << calls().dump();
    EXPECT_EQ(uses[0].args[0], 7);
    EXPECT_EQ(uses[1].args[0], 9);
    EXPECT_EQ(uses[2].args[0], 7);
}

TEST_F(GLStateCacheTest, DeletingTheCurrentProgramForgetsIt) {
    GLStateCache::useProgram(7);
    // deleteProgram goes through the cache: it is recorded once and clears the cached current
    // program, because it matches.
    GLStateCache::deleteProgram(7);
    EXPECT_EQ(calls().count("DeleteProgram"), 1);
    // GL may hand the same name out again: the next use must reach GL.
    GLStateCache::useProgram(7);
    EXPECT_EQ(calls().count("UseProgram"), 2);
}

TEST_F(GLStateCacheTest, DeletingAnotherProgramKeepsTheCurrentOne) {
    GLStateCache::useProgram(7);
    // Program 8 is not current, so the cached 7 survives and the second useProgram(7) is dropped.
    GLStateCache::deleteProgram(8);
    GLStateCache::useProgram(7);
    EXPECT_EQ(calls().count("UseProgram"), 1);
}

// ---------------------------------------------------------------------------
// Blending

TEST_F(GLStateCacheTest, BlendOffOnlyDisablesBlending) {
    // The pair (GL_ONE, GL_ZERO) is treated as blending off. It yields only Disable(GL_BLEND) and
    // no BlendFunc, and the identical second request yields nothing.
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    ASSERT_EQ(calls().calls().size(), 1u) << calls().dump();
    EXPECT_EQ(calls().calls()[0].name, "Disable");
    EXPECT_EQ(calls().calls()[0].args[0], GL_BLEND);

    // Clearing restarts the recorded list, so the indices below count from 0 again.
    calls().clear();
    // Turning blending on takes two calls in a fixed order: Enable(GL_BLEND) first, then BlendFunc
    // with the pair.
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ASSERT_EQ(calls().calls().size(), 2u) << calls().dump();
    EXPECT_EQ(calls().calls()[0].name, "Enable");
    EXPECT_EQ(calls().calls()[0].args[0], GL_BLEND);
    EXPECT_EQ(calls().calls()[1].name, "BlendFunc");
    EXPECT_EQ(calls().calls()[1].args, (std::vector<double>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
}

TEST_F(GLStateCacheTest, BlendPairIsComparedWhole) {
    // The first pair reaches GL because SetUp invalidated the cache, and the repeat is dropped.
    // Each pair that differs in only one factor still reaches GL, which gives three BlendFunc
    // calls.
    GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // source differs only
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE);                 // destination differs only
    EXPECT_EQ(calls().count("BlendFunc"), 3) << calls().dump();
}

// ---------------------------------------------------------------------------
// Textures

TEST_F(GLStateCacheTest, BindingOnAnotherUnitActivatesItFirst) {
    // bindTexture2D binds on unit 0. The trace is ActiveTexture(TEXTURE1) then Bind 5 for unit 1,
    // then ActiveTexture(TEXTURE0) then Bind 5 again for unit 0, because the cache keeps one bound
    // name per unit.
    GLStateCache::bindTexture2DN(1, 5);
    GLStateCache::bindTexture2D(5);
    const std::vector<std::string> expected = {"ActiveTexture", "BindTexture", "ActiveTexture", "BindTexture"};
    ASSERT_EQ(calls().calls().size(), expected.size()) << calls().dump();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(calls().calls()[i].name, expected[i]);
    }
    EXPECT_EQ(calls().calls()[0].args[0], GL_TEXTURE1);
    EXPECT_EQ(calls().calls()[1].args, (std::vector<double>{GL_TEXTURE_2D, 5}));
    EXPECT_EQ(calls().calls()[2].args[0], GL_TEXTURE0);
    EXPECT_EQ(calls().calls()[3].args, (std::vector<double>{GL_TEXTURE_2D, 5}));
}

TEST_F(GLStateCacheTest, RebindingTheSameTextureDoesNothing) {
    GLStateCache::bindTexture2D(5);
    GLStateCache::bindTexture2D(5);
    // bindTexture2D and bindTexture2DN(0, ...) share the unit-0 entry. After invalidation the
    // active unit is unknown, so even unit 0 costs one ActiveTexture.
    GLStateCache::bindTexture2DN(0, 5);
    EXPECT_EQ(calls().count("BindTexture"), 1);
    EXPECT_EQ(calls().count("ActiveTexture"), 1);
}

TEST_F(GLStateCacheTest, TheActiveUnitIsOnlyChangedWhenNeeded) {
    // Once unit 2 is active it stays cached, but each call names a different texture, so all three
    // binds reach GL.
    GLStateCache::bindTexture2DN(2, 5);
    GLStateCache::bindTexture2DN(2, 6);
    GLStateCache::bindTexture2DN(2, 7);
    EXPECT_EQ(calls().count("ActiveTexture"), 1);
    EXPECT_EQ(calls().count("BindTexture"), 3);
}

TEST_F(GLStateCacheTest, DeletingATextureForgetsItOnEveryUnit) {
    GLStateCache::bindTexture2DN(0, 5);
    GLStateCache::bindTexture2DN(3, 5);
    GLStateCache::bindTexture2DN(4, 6);
    // One DeleteTextures(1, 5) is recorded, which is a count of one and the name 5. Texture 5 is
    // then forgotten on every unit that held it, here units 0 and 3.
    GLStateCache::deleteTexture(5);
    const auto deletes = calls().named("DeleteTextures");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].args, (std::vector<double>{1, 5}));

    // Only the rebinding is counted. Units 0 and 3 must bind 5 again, while unit 4 still holds 6
    // in the cache.
    calls().clear();
    GLStateCache::bindTexture2DN(0, 5); // the reused name reaches GL on both units
    GLStateCache::bindTexture2DN(3, 5);
    GLStateCache::bindTexture2DN(4, 6); // still bound
    EXPECT_EQ(calls().count("BindTexture"), 2) << calls().dump();
}

TEST_F(GLStateCacheTest, UnitsAboveFifteenAreRefused) {
    // Collects log lines while it exists, so both refusals below can be counted.
    kitetest::LogCapture logs;
    // A refused unit makes no GL call at all, not even ActiveTexture, and logs one line. Units 16
    // and 1000 therefore give two lines.
    GLStateCache::bindTexture2DN(16, 5);
    GLStateCache::bindTexture2DN(1000, 5);
    EXPECT_TRUE(calls().calls().empty()) << calls().dump();
    EXPECT_EQ(logs.lines().size(), 2u);
    EXPECT_TRUE(logs.contains("texture unit 16 refused"));

    // Unit 15 is the highest one accepted, and it is activated as GL_TEXTURE0 + 15.
    GLStateCache::bindTexture2DN(15, 5);
    ASSERT_EQ(calls().count("ActiveTexture"), 1);
    EXPECT_EQ(calls().named("ActiveTexture")[0].args[0], GL_TEXTURE0 + 15);
}

// ---------------------------------------------------------------------------
// Vertex attributes and VAOs

TEST_F(GLStateCacheTest, AttributeArraysChangeOnlyWhereTheMaskDiffers) {
    // As the expected enables show, this flag covers arrays 0, 1 and 2. The repeated mask changes
    // nothing.
    GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    const auto enables = calls().named("EnableVertexAttribArray");
    ASSERT_EQ(enables.size(), 3u) << calls().dump();
    EXPECT_EQ(enables[0].args[0], 0);
    EXPECT_EQ(enables[1].args[0], 1);
    EXPECT_EQ(enables[2].args[0], 2);
    EXPECT_EQ(calls().count("DisableVertexAttribArray"), 0);

    calls().clear();
    // Going from position, colour and texture to position alone disables only arrays 1 and 2, in
    // ascending order, and leaves array 0 untouched.
    GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POSITION);
    const auto disables = calls().named("DisableVertexAttribArray");
    ASSERT_EQ(disables.size(), 2u) << calls().dump();
    EXPECT_EQ(disables[0].args[0], 1);
    EXPECT_EQ(disables[1].args[0], 2);
    EXPECT_EQ(calls().count("EnableVertexAttribArray"), 0);
}

TEST_F(GLStateCacheTest, OnlyAttributesZeroToFifteenAreTouched) {
    // Only the low 16 bits are acted on, so a mask with all 32 bits set enables exactly indices 0
    // to 15.
    GLStateCache::enableVertexAttribs(0xFFFFFFFFu);
    EXPECT_EQ(calls().count("EnableVertexAttribArray"), 16);
    calls().clear();
    // The low 16 bits match the cached mask, so no array changes and nothing is recorded.
    GLStateCache::enableVertexAttribs(0x0000FFFFu);
    EXPECT_TRUE(calls().calls().empty()) << calls().dump();
}

TEST_F(GLStateCacheTest, WithoutVAOSupportBindVAONeverCallsGL) {
    // The configuration starts fresh for each test and, until GPU info is gathered, reports no
    // shareable VAO. bindVAO then never reaches GL.
    ASSERT_FALSE(kite::Configuration::getInstance()->supportsShareableVAO());
    GLStateCache::bindVAO(3);
    GLStateCache::enableVertexAttribs(1);
    EXPECT_EQ(calls().count("BindVertexArrayOES"), 0);
}

const GLubyte* GL_APIENTRY vaoExtensionText(GLenum name) {
    static const char* const kText = "GL_OES_vertex_array_object";
    static const char* const kOther = "fake";
    return reinterpret_cast<const GLubyte*>(name == GL_EXTENSIONS ? kText : kOther);
}
void GL_APIENTRY noGenVertexArrays(GLsizei, GLuint*) {}
void GL_APIENTRY noDeleteVertexArrays(GLsizei, const GLuint*) {}
// Answers every integer query with 0.
void GL_APIENTRY noGetIntegerv(GLenum, GLint* data) { *data = 0; }
GLenum GL_APIENTRY noError() { return GL_NO_ERROR; }

TEST_F(GLStateCacheTest, WithVAOSupportBindsOncePerChangeAndAttributesUnbindFirst) {
    calls().table().GetString = &vaoExtensionText;
    calls().table().GetIntegerv = &noGetIntegerv;
    calls().table().GetError = &noError;
    calls().table().GenVertexArraysOES = &noGenVertexArrays;
    calls().table().DeleteVertexArraysOES = &noDeleteVertexArrays;
    kite::Configuration::getInstance()->gatherGPUInfo();
    ASSERT_TRUE(kite::Configuration::getInstance()->supportsShareableVAO());

    // Trace: bindVAO(3) twice gives one BindVertexArrayOES(3). enableVertexAttribs(1) then gives
    // BindVertexArrayOES(0) followed by EnableVertexAttribArray(0), three calls in all.
    GLStateCache::bindVAO(3);
    GLStateCache::bindVAO(3);
    GLStateCache::enableVertexAttribs(1);
    ASSERT_EQ(calls().calls().size(), 3u) << calls().dump();
    EXPECT_EQ(calls().calls()[0].name, "BindVertexArrayOES");
    EXPECT_EQ(calls().calls()[0].args[0], 3);
    // The VAO is unbound before the arrays change, so they do not leak into it.
    EXPECT_EQ(calls().calls()[1].name, "BindVertexArrayOES");
    EXPECT_EQ(calls().calls()[1].args[0], 0);
    EXPECT_EQ(calls().calls()[2].name, "EnableVertexAttribArray");
}

// ---------------------------------------------------------------------------
// Invalidation

TEST_F(GLStateCacheTest, InvalidationMakesEveryStateReachGLAgain) {
    // Makes one request of each cached kind: program, blending, texture unit and attribute arrays.
    auto applyAll = [] {
        GLStateCache::useProgram(7);
        GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GLStateCache::bindTexture2DN(2, 5);
        GLStateCache::enableVertexAttribs(1);
    };
    applyAll();
    // The first pass follows SetUp's invalidation, so every state reaches GL. Its call count is
    // the reference for the pass after invalidateStateCache.
    const size_t first = calls().calls().size();
    calls().clear();
    // Every request now matches the cache, so nothing is recorded.
    applyAll();
    EXPECT_TRUE(calls().calls().empty()) << calls().dump();

    GLStateCache::invalidateStateCache();
    EXPECT_TRUE(calls().calls().empty()) << "invalidation itself makes no GL call";
    applyAll();
    EXPECT_EQ(calls().count("UseProgram"), 1);
    EXPECT_EQ(calls().count("BlendFunc"), 1);
    EXPECT_EQ(calls().count("BindTexture"), 1);
    // The active unit is forgotten too: a new context starts on unit 0.
    EXPECT_EQ(calls().count("ActiveTexture"), 1);
    // The arrays were forgotten as disabled: enabling reaches GL again.
    EXPECT_EQ(calls().count("EnableVertexAttribArray"), 1);
    // After invalidation the same number of calls is made as in the first pass, so invalidation
    // puts the cache back where SetUp left it.
    EXPECT_EQ(calls().calls().size(), first);
}

TEST_F(GLStateCacheTest, InvalidationResetsTheDirectorsMatrixStacks) {
    kite::Director* director = kite::Director::getInstance();
    // One push raises the model-view stack from its base depth of 1 to 2.
    director->pushMatrix(kite::MatrixStackType::MODELVIEW);
    kite::Mat4 scaled;
    scaled.m[0] = 3.0f;
    // The projection is loaded with a non-default matrix, m[0] = 3, so a reset is visible.
    director->loadMatrix(kite::MatrixStackType::PROJECTION, scaled);
    ASSERT_EQ(director->getMatrixStackDepth(kite::MatrixStackType::MODELVIEW), 2u);

    GLStateCache::invalidateStateCache();
    EXPECT_EQ(director->getMatrixStackDepth(kite::MatrixStackType::MODELVIEW), 1u);
    // The projection is expected back at a default-constructed Mat4.
    EXPECT_EQ(director->getMatrix(kite::MatrixStackType::PROJECTION), kite::Mat4());
}

TEST_F(GLStateCacheTest, InvalidationDoesNotCreateADirector) {
    // The base teardown drops any director, so each test starts without one. invalidateStateCache
    // resets the director's stacks only when a director already exists, and does not create one.
    ASSERT_FALSE(kite::Director::hasInstance());
    GLStateCache::invalidateStateCache();
    EXPECT_FALSE(kite::Director::hasInstance());
}

} // namespace
