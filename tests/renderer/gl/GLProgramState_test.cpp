// Program states: one shared state per program, uniform and attribute values
// sent to the right locations through the program's value cache, and drawing
// with them on the real Mesa driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "support/GLCallRecorder.h"
#include "support/LogCapture.h"

using kite::GLProgram;
using kite::GLProgramState;
using kite::Mat4;
using kite::Vec2;
using kite::Vec3;
using kite::Vec4;

namespace {

// Adds two helpers to the plain GL fixture.
class GLProgramStateTest : public gltest::GLTest {
protected:
    // Reaches built-ins through the program cache, so a state and the cache can be compared by
    // program pointer.
    static GLProgram* builtIn(const char* key) { return kite::GLProgramCache::getInstance()->getGLProgram(key); }

    // The calls made for one location, by name.
    static std::vector<kitetest::GLCall> sentTo(const kitetest::GLCallRecorder& recorder, const std::string& name,
                                              int32_t location) {
        // Filters the recorder's calls of one name by their first argument, which for the uniform
        // calls here is the location.
        std::vector<kitetest::GLCall> result;
        for (const kitetest::GLCall& call : recorder.named(name)) {
            if (call.args[0] == location) result.push_back(call);
        }
        return result;
    }
};

// ---------------------------------------------------------------------------
// Sharing

TEST_F(GLProgramStateTest, NodesAskingForOneProgramShareOneState) {
    // Both lookups return the state the state cache holds for that program.
    GLProgramState* a = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    GLProgramState* b = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // A count of 1 means the caller receives the cache's own reference without a retain, so a
    // caller that never retains must never release.
    EXPECT_EQ(a->getReferenceCount(), 1u); // the state cache's reference only
    EXPECT_EQ(a->getGLProgram(), builtIn("ShaderPositionTextureColor_noMVP"));
    // Lookup by program pointer finds the same state as lookup by name.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(a->getGLProgram()), a);
    // The state retains its program beside the program cache.
    EXPECT_EQ(a->getGLProgram()->getReferenceCount(), 2u);

    // A different program gets a different state.
    GLProgramState* other = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, a);
}

// All three entry points answer unknown names and null programs with null rather than a new state.
TEST_F(GLProgramStateTest, UnknownKeysAndNullProgramsGiveNothing) {
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderNoSuchThing"), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);
    EXPECT_EQ(kite::GLProgramStateCache::getInstance()->getGLProgramState(nullptr), nullptr);
}

TEST_F(GLProgramStateTest, DestroyingTheCacheReleasesItsStates) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderLabelNormal");
    ASSERT_NE(state, nullptr);
    state->retain();
    // Destroying the state cache drops its reference; the test's retain keeps the state alive at
    // count 1.
    kite::GLProgramStateCache::destroyInstance();
    EXPECT_EQ(state->getReferenceCount(), 1u);
    // A new cache makes a new state for the same program.
    GLProgramState* again = GLProgramState::getOrCreateWithGLProgram(state->getGLProgram());
    EXPECT_NE(again, state);
    state->release();
}

// ---------------------------------------------------------------------------
// Uniform values

TEST_F(GLProgramStateTest, ALabelStateSendsItsOneUniformZeroUntilSet) {
    // The label program's one user uniform gets a value slot as soon as the state exists, before
    // anything is set.
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderLabelNormal");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getUniformCount(), 1);
    ASSERT_NE(state->getUniformValue("u_textColor"), nullptr);
    const int32_t location = state->getGLProgram()->getUniformLocation("u_textColor");

    kitetest::GLCallRecorder recorder;
    state->apply(Mat4());
    auto sent = sentTo(recorder, "Uniform4f", location);
    ASSERT_EQ(sent.size(), 1u) << recorder.dump();
    // An unset vec4 is sent as zeros. The recorded arguments are the location followed by the four
    // components.
    EXPECT_EQ(sent[0].args, (std::vector<double>{double(location), 0, 0, 0, 0}));

    state->setUniformVec4("u_textColor", Vec4(1.0f, 0.5f, 0.0f, 1.0f));
    recorder.clear();
    state->apply(Mat4());
    sent = sentTo(recorder, "Uniform4f", location);
    ASSERT_EQ(sent.size(), 1u) << recorder.dump();
    // After the set, the same location receives 1, 0.5, 0, 1.
    EXPECT_EQ(sent[0].args, (std::vector<double>{double(location), 1, 0.5, 0, 1}));

    // Nothing changed: the program is current and every value cached.
    recorder.clear();
    state->apply(Mat4());
    EXPECT_TRUE(recorder.calls().empty()) << recorder.dump();
}

TEST_F(GLProgramStateTest, AStateWithoutUniformsAppliesProgramAndBuiltInsOnly) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getUniformCount(), 0);
    kitetest::GLCallRecorder recorder;
    state->apply(Mat4());
    // Exactly two calls: binding the program and sending the MVP matrix to its built-in location.
    // A state with no user uniforms adds nothing more.
    ASSERT_EQ(recorder.calls().size(), 2u) << recorder.dump();
    EXPECT_EQ(recorder.calls()[0].name, "UseProgram");
    EXPECT_EQ(recorder.calls()[0].args[0], state->getGLProgram()->getProgram());
    EXPECT_EQ(recorder.calls()[1].name, "UniformMatrix4fv");
    EXPECT_EQ(recorder.calls()[1].args[0],
              state->getGLProgram()->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX));
}

// A name the program lacks is dropped silently: no value slot, no count and nothing sent on apply,
// even for a name another program owns.
TEST_F(GLProgramStateTest, SettingANameTheProgramLacksDoesNothing) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    state->setUniformVec4("u_color", Vec4(1, 1, 1, 1));
    state->setUniformFloat("u_textColor", 1.0f);
    EXPECT_EQ(state->getUniformValue("u_color"), nullptr);
    EXPECT_EQ(state->getUniformCount(), 0);
    kitetest::GLCallRecorder recorder;
    state->apply(Mat4());
    EXPECT_EQ(recorder.count("Uniform4f"), 0);
    EXPECT_EQ(recorder.count("Uniform1f"), 0);
}

// All eight vertex uniforms feed gl_Position, so each stays active. With u_s from the fragment
// shader, that makes the nine the typed tests expect.
const char* const kTypedVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform float u_f;
uniform vec2 u_v2;
uniform vec3 u_v3;
uniform vec4 u_v4;
uniform int u_i;
uniform mat4 u_m4;
uniform mat3 u_m3;
uniform bool u_b;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main()
{
    vec4 s = vec4(u_f + float(u_i), u_v2, 0.0) + vec4(u_v3 + u_m3[0], u_b ? 1.0 : 0.0) + u_v4;
    gl_Position = u_m4 * a_position + s;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Multiplies the vertex colour by one texel, so the drawn colour shows which texture the sampler
// read.
const char* const kSamplerFragment = R"(
uniform sampler2D u_s;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = v_color * texture2D(u_s, v_texCoord);
}
)";

class TypedStateTest : public GLProgramStateTest {
protected:
    void SetUp() override {
        GLProgramStateTest::SetUp();
        // A program built by hand, outside the program cache. updateUniforms runs after link, so
        // the uniforms are recorded before the state is made from the program.
        _program = new GLProgram();
        ASSERT_TRUE(_program->initWithShaderSources(kTypedVertex, kSamplerFragment));
        ASSERT_TRUE(_program->link());
        _program->updateUniforms();
        _state = GLProgramState::getOrCreateWithGLProgram(_program);
        ASSERT_NE(_state, nullptr);
        glGenTextures(1, &_texture);
    }
    void TearDown() override {
        kite::GLStateCache::deleteTexture(_texture);
        kite::GLProgramStateCache::destroyInstance(); // before the program goes
        // The fixture's own reference to the program is released last.
        if (_program) _program->release();
        GLProgramStateTest::TearDown();
    }
    // Looks up a location by name on the typed program, for comparison with recorded call
    // arguments.
    int32_t loc(const char* name) const { return _program->getUniformLocation(name); }

    GLProgram* _program = nullptr;
    GLProgramState* _state = nullptr;
    GLuint _texture = 0;
};

TEST_F(TypedStateTest, EachValueGoesToItsLocationByItsType) {
    // Nine uniforms: the eight vertex uniforms plus the sampler. All nine get value slots, even
    // though two are never sent.
    EXPECT_EQ(_state->getUniformCount(), 9);
    Mat4 matrix;
    // Element 12 is set so one distinctive value can be found in the recorded matrix arguments.
    matrix.m[12] = 4.0f;
    _state->setUniformFloat("u_f", 1.5f);
    _state->setUniformVec2("u_v2", Vec2(1, 2));
    _state->setUniformVec3("u_v3", Vec3(1, 2, 3));
    _state->setUniformVec4("u_v4", Vec4(1, 2, 3, 4));
    _state->setUniformInt("u_i", 7);
    _state->setUniformMat4("u_m4", matrix);
    // Unit 2 is used, so applying must both point u_s at 2 and bind the texture on that unit.
    _state->setUniformTexture("u_s", _texture, 2);

    // The recorder is limited to the support's list of state and uniform calls, so the final count
    // covers only those.
    kitetest::GLCallRecorder recorder(gltest::kStateAndUniformCalls);
    _state->applyUniforms();
    EXPECT_EQ(sentTo(recorder, "Uniform1f", loc("u_f")).at(0).args, (std::vector<double>{double(loc("u_f")), 1.5}));
    EXPECT_EQ(sentTo(recorder, "Uniform2f", loc("u_v2")).at(0).args,
              (std::vector<double>{double(loc("u_v2")), 1, 2}));
    EXPECT_EQ(sentTo(recorder, "Uniform3f", loc("u_v3")).at(0).args,
              (std::vector<double>{double(loc("u_v3")), 1, 2, 3}));
    EXPECT_EQ(sentTo(recorder, "Uniform4f", loc("u_v4")).at(0).args,
              (std::vector<double>{double(loc("u_v4")), 1, 2, 3, 4}));
    EXPECT_EQ(sentTo(recorder, "Uniform1i", loc("u_i")).at(0).args, (std::vector<double>{double(loc("u_i")), 7}));
    const auto m4 = sentTo(recorder, "UniformMatrix4fv", loc("u_m4"));
    ASSERT_EQ(m4.size(), 1u);
    // The recorded matrix call is location, count, transpose, then the 16 elements, so element 12
    // sits at index 15 and reads the 4 set above.
    EXPECT_EQ(m4[0].args[1], 1); // one matrix
    EXPECT_EQ(m4[0].args[3 + 12], 4);
    // The sampler points at its unit, and the texture is bound on that unit.
    EXPECT_EQ(sentTo(recorder, "Uniform1i", loc("u_s")).at(0).args, (std::vector<double>{double(loc("u_s")), 2}));
    ASSERT_EQ(recorder.count("ActiveTexture"), 1) << recorder.dump();
    EXPECT_EQ(recorder.named("ActiveTexture")[0].args[0], GL_TEXTURE2);
    // Binding happens on GL_TEXTURE2, with the texture that was set.
    EXPECT_EQ(recorder.named("BindTexture")[0].args, (std::vector<double>{GL_TEXTURE_2D, double(_texture)}));
    // 3x3 matrices and booleans are not sent through a state.
    EXPECT_TRUE(sentTo(recorder, "UniformMatrix3fv", loc("u_m3")).empty());
    // u_b is a boolean, and no Uniform1i reaches its location.
    EXPECT_TRUE(sentTo(recorder, "Uniform1i", loc("u_b")).empty());
    // Nine calls in all: seven uniform sends (f, v2, v3, v4, i, m4, s) plus ActiveTexture and
    // BindTexture.
    EXPECT_EQ(recorder.calls().size(), 9u) << recorder.dump();

    // What GL holds is what was set.
    _program->use();
    // Reading the values back from GL confirms that what the recorder saw reached the driver.
    GLfloat v4[4] = {};
    glGetUniformfv(_program->getProgram(), loc("u_v4"), v4);
    EXPECT_EQ(v4[3], 4.0f);
    GLint unit = -1;
    glGetUniformiv(_program->getProgram(), loc("u_s"), &unit);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Units 0 to 15 are accepted. Unit 3 is set first so the test can show that a refused unit leaves
// it in place.
TEST_F(TypedStateTest, TextureUnitsAboveFifteenAreRefused) {
    _state->setUniformTexture("u_s", _texture, 3);
    kitetest::LogCapture logs;
    _state->setUniformTexture("u_s", _texture, 16);
    _state->setUniformTexture("u_s", _texture, -1);
    // One log line per refused unit, 16 and -1, with the unit named in the text.
    EXPECT_EQ(logs.lines().size(), 2u);
    EXPECT_TRUE(logs.contains("texture unit 16 refused"));
    // The value slot refuses 99 directly by returning false; the logs were counted before this
    // call.
    EXPECT_FALSE(_state->getUniformValue("u_s")->setTexture(_texture, 99));

    kitetest::GLCallRecorder recorder;
    _state->applyUniforms();
    // The earlier unit stays.
    EXPECT_EQ(sentTo(recorder, "Uniform1i", loc("u_s")).at(0).args, (std::vector<double>{double(loc("u_s")), 3}));
    // The texture is still bound on unit 3, the last unit accepted.
    EXPECT_EQ(recorder.named("ActiveTexture").at(0).args[0], GL_TEXTURE3);
}

// The callback takes over sending u_f. It is handed the program and the uniform record, and sends
// 9 itself.
TEST_F(TypedStateTest, ACallbackReplacesTheValueUntilAValueIsSetAgain) {
    std::vector<std::pair<GLProgram*, std::string>> seen;
    _state->setUniformCallback("u_f", [&](GLProgram* program, kite::Uniform* uniform) {
        seen.emplace_back(program, uniform->name);
        program->setUniformFloat(uniform->location, 9.0f);
    });
    kitetest::GLCallRecorder recorder;
    _state->applyUniforms();
    _state->applyUniforms();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, _program);
    EXPECT_EQ(seen[0].second, "u_f");
    // The callback ran on both applies, but only one Uniform1f reached GL, because the second 9.0
    // matched the value the program last sent to that location.
    EXPECT_EQ(sentTo(recorder, "Uniform1f", loc("u_f")).size(), 1u); // cached by the program

    _state->setUniformFloat("u_f", 2.0f);
    _state->applyUniforms();
    // Setting a plain value removes the callback, so seen stays at 2. The 2.0 is sent because it
    // differs from the cached 9.0.
    EXPECT_EQ(seen.size(), 2u);
    const auto sent = sentTo(recorder, "Uniform1f", loc("u_f"));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].args[1], 2.0);
}

// ---------------------------------------------------------------------------
// Attribute values

TEST_F(GLProgramStateTest, AttributesStayDisabledUntilGivenASource) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    // The state knows the program's three attributes, but none has a source yet.
    EXPECT_EQ(state->getVertexAttribCount(), 3);
    kitetest::GLCallRecorder recorder;
    state->apply(Mat4());
    // With no source, the flag mask stays 0, and apply neither enables an array nor sets a
    // pointer.
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);
    EXPECT_EQ(recorder.count("EnableVertexAttribArray"), 0);
    EXPECT_EQ(recorder.count("VertexAttribPointer"), 0);
}

TEST_F(GLProgramStateTest, AttributeSourcesApplyAtTheAttributesLocations) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    // Passed as a pointer-typed offset; the recorder shows it as 12.
    const void* colorOffset = reinterpret_cast<const void*>(12);
    state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, true, 24, colorOffset);
    std::vector<int32_t> callbackIndices;
    state->setVertexAttribCallback("a_texCoord", [&](kite::VertexAttribute* attribute) {
        callbackIndices.push_back(attribute->index);
    });
    // a_missing is not in the program, so it is ignored and sets no flag.
    state->setVertexAttribPointer("a_missing", 2, GL_FLOAT, false, 0, nullptr);
    // The flags hold one bit per attribute location. a_color at 1 and a_texCoord at 2 give 2 + 4 =
    // 6, while a_position at 0 has no source and stays clear.
    EXPECT_EQ(state->getVertexAttribsFlags(), (1u << 1) | (1u << 2));

    kitetest::GLCallRecorder recorder;
    state->apply(Mat4());
    const auto enabled = recorder.named("EnableVertexAttribArray");
    // Arrays are enabled in index order, 1 then 2.
    ASSERT_EQ(enabled.size(), 2u) << recorder.dump();
    EXPECT_EQ(enabled[0].args[0], 1);
    EXPECT_EQ(enabled[1].args[0], 2);
    const auto pointers = recorder.named("VertexAttribPointer");
    ASSERT_EQ(pointers.size(), 1u);
    // The pointer call carries index 1, size 4, unsigned bytes, normalized, stride 24 and offset
    // 12. The callback attribute makes no pointer call but is invoked with its index, 2.
    EXPECT_EQ(pointers[0].args, (std::vector<double>{1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, 12}));
    EXPECT_EQ(callbackIndices, std::vector<int32_t>{2});

    // Without enabling, only the sources are applied.
    recorder.clear();
    // Every array is turned off through the state cache, then applyAttributes(false) must turn
    // none back on while still setting the pointer and running the callback again.
    kite::GLStateCache::enableVertexAttribs(0);
    recorder.clear();
    state->applyAttributes(false);
    EXPECT_EQ(recorder.count("EnableVertexAttribArray"), 0);
    EXPECT_EQ(recorder.count("VertexAttribPointer"), 1);
    EXPECT_EQ(callbackIndices.size(), 2u);
}

// ---------------------------------------------------------------------------
// Drawing on the real driver

class DrawingTest : public GLProgramStateTest {
protected:
    void SetUp() override {
        GLProgramStateTest::SetUp();
        // Draws cover the whole surface, cleared to opaque black. The blend function makes each
        // fragment's colour replace what is already there.
        glViewport(0, 0, surfaceWidth(), surfaceHeight());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        kite::GLStateCache::blendFunc(GL_ONE, GL_ZERO);
        // Projection and model-view stay identity: positions are clip space.
        kite::Director::getInstance();
    }
    // Textures made by solidTexture are deleted through the state cache.
    void TearDown() override {
        for (GLuint texture : _textures) {
            kite::GLStateCache::deleteTexture(texture);
        }
        GLProgramStateTest::TearDown();
    }

    // A 1x1 texture of one colour.
    GLuint solidTexture(GLubyte r, GLubyte g, GLubyte b) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        _textures.push_back(texture);
        // Bound before the upload, since glTexImage2D and glTexParameteri act on the texture bound
        // on the active unit.
        kite::GLStateCache::bindTexture2D(texture);
        const GLubyte pixel[4] = {r, g, b, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // Nearest filtering needs no mipmaps, so the 1x1 texture is complete and samples as its
        // one colour.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return texture;
    }

    // A quad over the whole surface, position (attribute 0), colour (1) and
    // texture coordinates (2) from client memory.
    void drawQuad() {
        // Four clip-space corners drawn as a triangle strip cover the surface.
        static const GLfloat positions[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
        // All-white vertex colours, so the output equals the texel or uniform colour.
        static const GLubyte colors[] = {255, 255, 255, 255, 255, 255, 255, 255,
                                         255, 255, 255, 255, 255, 255, 255, 255};
        static const GLfloat texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
        // Attributes 0, 1 and 2 are enabled through the state cache. The pointers that follow are
        // client memory, which GL reads only while no array buffer is bound.
        kite::GLStateCache::enableVertexAttribs(kite::GLStateCache::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    void expectCentre(int r, int g, int b) {
        // Checks the centre pixel with a tolerance of 2 per channel for rounding; alpha must be
        // exactly 255.
        const std::vector<int> pixel = readPixel(surfaceWidth() / 2, surfaceHeight() / 2);
        EXPECT_NEAR(pixel[0], r, 2);
        EXPECT_NEAR(pixel[1], g, 2);
        EXPECT_NEAR(pixel[2], b, 2);
        EXPECT_EQ(pixel[3], 255);
    }

    std::vector<GLuint> _textures;
};

TEST_F(DrawingTest, AUniformColourSetThroughTheStateIsDrawn) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPosition_uColor");
    ASSERT_NE(state, nullptr);
    // ShaderPosition_uColor draws u_color, which the state sends on apply.
    state->setUniformVec4("u_color", Vec4(1, 0, 0, 1));
    state->apply(Mat4());
    drawQuad();
    expectCentre(255, 0, 0);

    state->setUniformVec4("u_color", Vec4(0, 0.5f, 1, 1));
    state->apply(Mat4());
    drawQuad();
    // 0.5 becomes 127.5 in eight bits, and the tolerance accepts it as 128.
    expectCentre(0, 128, 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawingTest, BuiltInTexturedProgramsSampleUnitZero) {
    const GLuint green = solidTexture(0, 255, 0);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(state, nullptr);
    // The program samples unit 0, so the green texture bound there, multiplied by white, draws
    // green.
    kite::GLStateCache::bindTexture2D(green);
    state->apply(Mat4());
    drawQuad();
    expectCentre(0, 255, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DrawingTest, ASamplerValueDrawsFromItsOwnUnit) {
    const GLuint red = solidTexture(255, 0, 0);
    const GLuint blue = solidTexture(0, 0, 255);
    GLProgram* program = new GLProgram();
    ASSERT_TRUE(program->initWithShaderSources(kTypedVertex, kSamplerFragment));
    ASSERT_TRUE(program->link());
    program->updateUniforms();
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    // The state retained the program when it was made, so releasing the test's reference leaves
    // the state as the owner.
    program->release(); // the state holds it now
    Mat4 identity;
    // u_m4 must be identity. Every other uniform stays zero, so s is zero and positions reach clip
    // space unchanged, whereas a zero matrix would collapse the quad.
    state->setUniformMat4("u_m4", identity);

    // Red on unit 0 is a decoy: a sampler left on unit 0 would draw red.
    kite::GLStateCache::bindTexture2DN(0, red);
    state->setUniformTexture("u_s", blue, 5);
    state->apply(Mat4());
    drawQuad();
    // Blue shows that the sampler read unit 5, where the state bound the blue texture.
    expectCentre(0, 0, 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
