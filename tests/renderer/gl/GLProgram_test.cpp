// One shader program on the real Mesa driver: compiling and linking with
// their failures reported, what link records, the per-location value cache
// and the built-in uniforms sent before a draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>

#include "GLTestSupport.h"
#include "base/Director.h"
#include "platform/device/Clock.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "support/GLCallRecorder.h"
#include "support/LogCapture.h"

using kite::GLProgram;
using kite::Mat4;

namespace {

// Vertex stage for most tests; it uses KT_MVPMatrix without declaring it, so the program must
// supply that declaration before compiling, and it passes v_color on to kFragment.
const char* const kVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying lowp vec4 v_color;
void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    v_color = a_color;
}
)";

// Reads only the varying that kVertex writes, so linking the pair succeeds; pairing it with a
// stage that does not write v_color would fail to link.
const char* const kFragment = R"(
varying lowp vec4 v_color;
void main()
{
    gl_FragColor = v_color;
}
)";

// For vertex stages that pass nothing on.
const char* const kPlainFragment = "void main() { gl_FragColor = vec4(1.0); }";

// Holds one reference to a program for the test's scope.
struct ProgramRef {
    // The object starts with the one reference that new gives it, and the destructor drops it with
    // release when the test's scope ends; copying a ProgramRef would make two owners of that
    // single reference.
    GLProgram* program = new GLProgram();
    ~ProgramRef() { program->release(); }
    GLProgram* operator->() const { return program; }
};

// Compiles, links and finds the built-ins; asserts every step succeeded.
void build(GLProgram* program, const char* vertex, const char* fragment) {
    // ASSERT_TRUE inside a void helper only returns from build, so a caller that must stop on
    // failure has to check itself; the program log is streamed so a link failure shows the
    // driver's reason.
    ASSERT_TRUE(program->initWithShaderSources(vertex, fragment));
    ASSERT_TRUE(program->link()) << program->getProgramLog();
    // Looks up the built-in uniform locations after link; tests that skip this call see -1 for
    // every built-in location.
    program->updateUniforms();
}

class GLProgramTest : public gltest::GLTest {};

// ---------------------------------------------------------------------------
// Compiling and linking

TEST_F(GLProgramTest, AFragmentOnlyProgramAttachesOnlyTheFragmentShader) {
    ProgramRef p;
    // A null vertex source means no vertex shader is created, so the driver reports one attached
    // shader and the description keeps a zero vertex id next to a nonzero fragment id.
    ASSERT_TRUE(p->initWithShaderSources(nullptr, kFragment));
    GLint attached = 0;
    glGetProgramiv(p->getProgram(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 1);
    EXPECT_NE(p->getDescription().find("VertexShader = 0, FragmentShader = "), std::string::npos);
    EXPECT_EQ(p->getDescription().find("FragmentShader = 0>"), std::string::npos);
}

// Each case breaks exactly one stage, so the single log line must name that stage and carry the
// driver's own text, which contains "error".
TEST_F(GLProgramTest, ACompileFailureIsLoggedWithTheDriversMessage) {
    const struct {
        const char* vertex;
        const char* fragment;
        const char* stage;
    } cases[] = {
        {"void main() { gl_Position = undeclared; }", kFragment, "vertex"},
        {kVertex, "void main() { gl_FragColor = vec4(1.0) +; }", "fragment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        ProgramRef p;
        kitetest::LogCapture logs;
        EXPECT_FALSE(p->initWithShaderSources(c.vertex, c.fragment));
        // Exactly one line is expected, so a failure is logged once and the other stage adds
        // nothing.
        ASSERT_EQ(logs.lines().size(), 1u);
        const std::string& line = logs.lines()[0];
        EXPECT_NE(line.find(std::string("the ") + c.stage + " shader failed to compile: "), std::string::npos)
            << line;
        // Mesa names the offending line: "0:<line>(<column>): error: ...".
        EXPECT_NE(line.find("error"), std::string::npos) << line;
    }
}

// Both stages compile on their own; the mismatch is found only when linking, so
// initWithShaderSources succeeds and link fails.
TEST_F(GLProgramTest, ALinkFailureIsLoggedAndRecordsNothing) {
    // The fragment stage reads a varying no vertex stage writes.
    const char* fragment = R"(
varying lowp vec4 v_missing;
void main() { gl_FragColor = v_missing; }
)";
    ProgramRef p;
    ASSERT_TRUE(p->initWithShaderSources(kVertex, fragment));
    kitetest::LogCapture logs;
    EXPECT_FALSE(p->link());
    EXPECT_FALSE(p->isLinked());
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find("failed to link: "), std::string::npos);
    EXPECT_NE(logs.lines()[0].find("v_missing"), std::string::npos) << logs.lines()[0];
    // A failed link leaves the attribute and uniform tables empty rather than partly filled.
    EXPECT_TRUE(p->getVertexAttribs().empty());
    EXPECT_TRUE(p->getUserUniforms().empty());
    // The shaders are gone either way.
    EXPECT_NE(p->getDescription().find("VertexShader = 0, FragmentShader = 0>"), std::string::npos);

    // Looking up built-ins on an unlinked program must leave every location at -1 and raise no GL
    // error.
    p->updateUniforms();
    EXPECT_EQ(p->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramTest, ProgramsAreDescribedByAddressAndNames) {
    ProgramRef p;
    build(p.program, kVertex, kFragment);
    // The address is printed as 8 to 16 uppercase hex digits, and both shader ids read 0 because
    // the shaders are deleted after a successful link.
    const std::regex format("<GLProgram = [0-9A-F]{8,16} \\| Program = ([0-9]+), VertexShader = 0, "
                            "FragmentShader = 0>");
    std::smatch match;
    const std::string description = p->getDescription();
    ASSERT_TRUE(std::regex_match(description, match, format)) << description;
    // The captured group is the GL program name, so the text and getProgram agree.
    EXPECT_EQ(std::stoul(match[1].str()), p->getProgram());
}

TEST_F(GLProgramTest, InitialisingAgainDeletesTheEarlierProgram) {
    ProgramRef p;
    build(p.program, kVertex, kFragment);
    const uint32_t first = p->getProgram();
    kitetest::GLCallRecorder recorder;
    // The second build on the same object creates a new GL program; the recorder checks that
    // exactly one DeleteProgram happens, with the first program's id.
    build(p.program, kVertex, kFragment);
    ASSERT_EQ(recorder.count("DeleteProgram"), 1);
    EXPECT_EQ(recorder.named("DeleteProgram")[0].args[0], first);
    EXPECT_TRUE(p->isLinked());
}

// ---------------------------------------------------------------------------
// What link records

TEST_F(GLProgramTest, ArraysAreRecordedWithoutTheirIndexAndBuiltInsAreSkipped) {
    // u_values is an array, KT_custom has the reserved prefix but no built-in slot, and KT_Time is
    // a built-in; the assertions below show which of these reach the user uniform table.
    const char* vertex = R"(
attribute vec4 a_position;
uniform vec4 u_values[3];
uniform float KT_custom;
void main()
{
    gl_Position = KT_MVPMatrix * a_position + u_values[0] + u_values[2] * KT_custom + KT_Time;
}
)";
    ProgramRef p;
    build(p.program, vertex, kPlainFragment);
    // Only u_values is kept: names starting with KT_ stay out of the user table even when, like
    // KT_custom, they are not built-ins.
    ASSERT_EQ(p->getUserUniforms().size(), 1u);
    const kite::Uniform* values = p->getUniform("u_values");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->name, "u_values");
    EXPECT_EQ(values->size, 3);
    EXPECT_EQ(values->type, static_cast<uint32_t>(GL_FLOAT_VEC4));
    EXPECT_EQ(values->location, glGetUniformLocation(p->getProgram(), "u_values"));
    // The driver reports array uniforms as "u_values[0]"; the index suffix is stripped, so only
    // the bare name finds the entry, with size 3.
    EXPECT_EQ(p->getUniform("u_values[0]"), nullptr);
    EXPECT_EQ(p->getUniform("KT_custom"), nullptr);
    EXPECT_EQ(p->getUniform("KT_Time"), nullptr);
    // KT_Time is skipped as a user uniform but still gets a built-in location.
    EXPECT_NE(p->getBuiltInUniformLocation(GLProgram::UNIFORM_TIME), -1);
}

// a_extra is not one of the fixed attribute names, so it keeps whatever index is bound before
// link.
TEST_F(GLProgramTest, AttributesOutsideTheFixedTableCanBeBoundBeforeLinking) {
    const char* vertex = R"(
attribute vec4 a_position;
attribute vec4 a_extra;
void main() { gl_Position = KT_MVPMatrix * a_position + a_extra; }
)";
    ProgramRef p;
    ASSERT_TRUE(p->initWithShaderSources(vertex, kPlainFragment));
    // The binding must come before link, since GL applies attribute bindings only when linking.
    p->bindAttribLocation("a_extra", 9);
    ASSERT_TRUE(p->link());
    ASSERT_NE(p->getVertexAttrib("a_extra"), nullptr);
    EXPECT_EQ(p->getVertexAttrib("a_extra")->index, 9);
    // a_position still gets its fixed table index, showing that the extra binding does not disturb
    // the fixed ones.
    EXPECT_EQ(p->getVertexAttrib("a_position")->index, GLProgram::VERTEX_ATTRIB_POSITION);
    EXPECT_EQ(p->getVertexAttrib("a_position")->type, static_cast<uint32_t>(GL_FLOAT_VEC4));
    // a_color is in the fixed table but not declared here, so nothing is recorded for it.
    EXPECT_EQ(p->getVertexAttrib("a_color"), nullptr);
}

// ---------------------------------------------------------------------------
// The value cache

const char* const kUniformsVertex = R"(
attribute vec4 a_position;
uniform int u_i;
uniform float u_f;
uniform vec2 u_v2;
uniform vec3 u_v3;
uniform vec4 u_v4;
uniform float u_fa[2];
uniform vec3 u_v3a[2];
uniform vec4 u_v4a[2];
uniform mat3 u_m3;
uniform mat4 u_m4;
void main()
{
    vec4 sum = vec4(float(u_i) + u_f + u_fa[1], u_v2, 0.0) + vec4(u_v3 + u_v3a[1] + u_m3[0], 0.0) + u_v4 + u_v4a[1];
    gl_Position = u_m4 * a_position + sum;
}
)";

// Each setter is called twice with a, then twice with b; the cache must send once for the first a
// and once for the first b, and skip both repeats.
TEST_F(GLProgramTest, EachSetterSendsOnlyChangedValues) {
    ProgramRef p;
    build(p.program, kUniformsVertex, kPlainFragment);
    auto loc = [&](const char* name) { return p->getUniformLocation(name); };
    // Two copies of 1..16 fill 32 floats, so every slice used below starts with known values.
    const float a[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                         1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    float b[32];
    std::copy(a, a + 32, b);
    // Every setter reads float 31 as its last value: u_fa reads 30..31, u_v3a reads 26..31 (2 x
    // 3), u_v4a reads 24..31 (2 x 4), u_m3 reads 23..31 (9) and u_m4 reads 16..31 (16), so a and b
    // differ in each call's final float only.
    b[31] = 99; // differs only in the last float of two 4x4 matrices

    struct Setter {
        const char* glName;
        std::function<void(const float*)> set;
    };
    // Each setter sends one value at one location: Uniform1i gets float 31 cast to int, and the
    // others pass the slices listed above.
    const Setter setters[] = {
        {"Uniform1i", [&](const float* v) { p->setUniformInt(loc("u_i"), static_cast<int>(v[31])); }},
        {"Uniform1f", [&](const float* v) { p->setUniformFloat(loc("u_f"), v[31]); }},
        {"Uniform2f", [&](const float* v) { p->setUniformFloat2(loc("u_v2"), v[0], v[31]); }},
        {"Uniform3f", [&](const float* v) { p->setUniformFloat3(loc("u_v3"), v[0], v[1], v[31]); }},
        {"Uniform4f", [&](const float* v) { p->setUniformFloat4(loc("u_v4"), v[0], v[1], v[2], v[31]); }},
        {"Uniform1fv", [&](const float* v) { p->setUniformFloatArray(loc("u_fa"), v + 30, 2); }},
        {"Uniform3fv", [&](const float* v) { p->setUniformFloat3Array(loc("u_v3a"), v + 26, 2); }},
        {"Uniform4fv", [&](const float* v) { p->setUniformFloat4Array(loc("u_v4a"), v + 24, 2); }},
        {"UniformMatrix3fv", [&](const float* v) { p->setUniformMatrix3Array(loc("u_m3"), v + 23, 1); }},
        {"UniformMatrix4fv", [&](const float* v) { p->setUniformMatrix4Array(loc("u_m4"), v + 16, 1); }},
    };
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.glName);
        // A fresh recorder per setter, limited to state and uniform calls, so the counts below
        // cover only this setter.
        kitetest::GLCallRecorder recorder(gltest::kStateAndUniformCalls);
        s.set(a);
        s.set(a);
        EXPECT_EQ(recorder.count(s.glName), 1);
        s.set(b);
        EXPECT_EQ(recorder.count(s.glName), 2);
        s.set(b);
        EXPECT_EQ(recorder.count(s.glName), 2);
        // Exactly two calls show that skipping a repeat also issues no other state call.
        EXPECT_EQ(recorder.calls().size(), 2u) << recorder.dump();
    }
    // What was sent is what GL holds.
    GLfloat m4[16] = {};
    // u_m4 was last sent from b + 16, so its first float is a[16] = 1 and its last is b[31] = 99.
    glGetUniformfv(p->getProgram(), loc("u_m4"), m4);
    EXPECT_EQ(m4[0], 1.0f);
    EXPECT_EQ(m4[15], 99.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// u_f and u_fa get the same value 2.0 but both are sent, because the cache is kept per location,
// not per value.
TEST_F(GLProgramTest, LocationsAreCachedSeparatelyAndMinusOneSendsNothing) {
    ProgramRef p;
    build(p.program, kUniformsVertex, kPlainFragment);
    kitetest::GLCallRecorder recorder(gltest::kStateAndUniformCalls);
    p->setUniformFloat(p->getUniformLocation("u_f"), 2.0f);
    p->setUniformFloat(p->getUniformLocation("u_fa"), 2.0f);
    EXPECT_EQ(recorder.count("Uniform1f"), 2);
    // Location -1 marks a uniform the program lacks; every setter returns without a GL call for
    // it.
    p->setUniformFloat(-1, 3.0f);
    p->setUniformFloat4(-1, 1, 2, 3, 4);
    p->setUniformMatrix4Array(-1, Mat4().m, 1);
    EXPECT_EQ(recorder.calls().size(), 2u) << recorder.dump();
}

// The cache entry at one location can hold values of different lengths: a longer value whose start
// matches must still be sent, and a later shorter one differs again.
TEST_F(GLProgramTest, ALongerValueAtTheSameLocationIsSentWhole) {
    ProgramRef p;
    build(p.program, kUniformsVertex, kPlainFragment);
    const int32_t location = p->getUniformLocation("u_v4a");
    const float one[4] = {1, 2, 3, 4};
    const float two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    kitetest::GLCallRecorder recorder;
    p->setUniformFloat4Array(location, one, 1);
    // The first four floats match what was sent, yet eight are now given, so the call goes out
    // with count 2 and last float 8; the repeat on the next line is skipped.
    p->setUniformFloat4Array(location, two, 2); // same first element, more after it
    p->setUniformFloat4Array(location, two, 2);
    const auto sent = recorder.named("Uniform4fv");
    ASSERT_EQ(sent.size(), 2u) << recorder.dump();
    EXPECT_EQ(sent[1].args[1], 2);
    EXPECT_EQ(sent[1].args.back(), 8);
    // Going back to one element changes the cached value, so it is sent a third time.
    p->setUniformFloat4Array(location, one, 1); // and back to the short one
    EXPECT_EQ(recorder.count("Uniform4fv"), 3);
}

// A null pointer, a zero count and a negative count each make the setter return before touching GL
// or the cache.
TEST_F(GLProgramTest, NullOrEmptyArraysSendNothing) {
    ProgramRef p;
    build(p.program, kUniformsVertex, kPlainFragment);
    kitetest::GLCallRecorder recorder(gltest::kStateAndUniformCalls);
    const float values[4] = {1, 2, 3, 4};
    p->setUniformFloat4Array(p->getUniformLocation("u_v4a"), nullptr, 1);
    p->setUniformFloat4Array(p->getUniformLocation("u_v4a"), values, 0);
    p->setUniformFloatArray(p->getUniformLocation("u_fa"), values, -1);
    EXPECT_TRUE(recorder.calls().empty()) << recorder.dump();
}

// ---------------------------------------------------------------------------
// Built-in uniforms

class GLProgramBuiltInsTest : public GLProgramTest {
protected:
    // The projection has 2 and 3 on the diagonal and -1 in m[14], so products with it can be
    // checked exactly; loading it into the director's projection stack is what the built-in
    // senders read.
    void SetUp() override {
        GLProgramTest::SetUp();
        _director = kite::Director::getInstance();
        _projection.m[0] = 2.0f;
        _projection.m[5] = 3.0f;
        _projection.m[14] = -1.0f;
        _director->loadMatrix(kite::MatrixStackType::PROJECTION, _projection);
    }
    // Drops the leading arguments of a recorded call: 3 (location, count, transpose) for matrix
    // calls and 1 (location) for Uniform4f.
    std::vector<double> floatsOf(const kitetest::GLCall& call, size_t skip) {
        return std::vector<double>(call.args.begin() + static_cast<long>(skip), call.args.end());
    }
    // Widens floats to doubles so they compare element by element with the recorded arguments.
    static std::vector<double> doubles(const float* values, size_t n) { return std::vector<double>(values, values + n); }

    kite::Director* _director = nullptr;
    Mat4 _projection;
};

// The cached position-color program sends its product as one matrix; the second call with the same
// model-view must be skipped.
TEST_F(GLProgramBuiltInsTest, MVPIsProjectionTimesModelViewAndSentOnlyWhenItChanges) {
    GLProgram* program = kite::GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    ASSERT_NE(program, nullptr);
    Mat4 modelView;
    modelView.m[12] = 10.0f;
    modelView.m[13] = 20.0f;

    kitetest::GLCallRecorder recorder;
    program->use();
    program->setUniformsForBuiltinsWithMatrix(modelView);
    program->setUniformsForBuiltinsWithMatrix(modelView);
    const auto sent = recorder.named("UniformMatrix4fv");
    ASSERT_EQ(sent.size(), 1u) << recorder.dump();
    EXPECT_EQ(sent[0].args[0], program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX));
    // Argument 2 is the transpose flag, which must be false since Mat4 is already in GL's
    // column-major order.
    EXPECT_EQ(sent[0].args[2], GL_FALSE);
    const Mat4 mvp = _projection * modelView;
    EXPECT_EQ(floatsOf(sent[0], 3), doubles(mvp.m, 16));

    // Changing only the x translation changes the product, so a second send is expected.
    modelView.m[12] = 11.0f;
    program->setUniformsForBuiltinsWithMatrix(modelView);
    EXPECT_EQ(recorder.count("UniformMatrix4fv"), 2);
}

// This program takes only the projection, so exactly one 4x4 matrix goes out, to the P location,
// holding the projection unchanged.
TEST_F(GLProgramBuiltInsTest, ProjectionOnlyProgramsGetTheProjection) {
    GLProgram* program =
        kite::GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(program, nullptr);
    kitetest::GLCallRecorder recorder;
    program->use();
    program->setUniformsForBuiltins();
    const auto sent = recorder.named("UniformMatrix4fv");
    ASSERT_EQ(sent.size(), 1u) << recorder.dump();
    EXPECT_EQ(sent[0].args[0], program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX));
    EXPECT_EQ(floatsOf(sent[0], 3), doubles(_projection.m, 16));
}

// The normal matrix is the inverse transpose of the model-view's upper 3x3, so the translation in
// m[12..14] never reaches it.
TEST_F(GLProgramBuiltInsTest, TheNormalMatrixIsTheInverseTransposeWithoutTranslation) {
    GLProgram* program = kite::GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_3D_POSITION_NORMAL);
    ASSERT_NE(program, nullptr);
    // A shear (x += y) moved away from the origin.
    Mat4 modelView;
    modelView.m[4] = 1.0f;
    modelView.m[12] = 5.0f;
    modelView.m[13] = 6.0f;
    modelView.m[14] = 7.0f;
    kitetest::GLCallRecorder recorder;
    program->use();
    program->setUniformsForBuiltinsWithMatrix(modelView);
    const auto normal = recorder.named("UniformMatrix3fv");
    ASSERT_EQ(normal.size(), 1u) << recorder.dump();
    EXPECT_EQ(normal[0].args[0], program->getBuiltInUniformLocation(GLProgram::UNIFORM_NORMAL_MATRIX));
    // With m[4] = 1 the 3x3 is [[1,1,0],[0,1,0],[0,0,1]]; its inverse has -1 in that place, and
    // transposing moves it to column 0, row 1, giving 1,-1,0 / 0,1,0 / 0,0,1 in column order.
    EXPECT_EQ(floatsOf(normal[0], 3), (std::vector<double>{1, -1, 0, 0, 1, 0, 0, 0, 1}));

    // P and MV go separately for the lit programs.
    const auto matrices = recorder.named("UniformMatrix4fv");
    ASSERT_EQ(matrices.size(), 2u);
    EXPECT_EQ(floatsOf(matrices[0], 3), doubles(_projection.m, 16));
    EXPECT_EQ(floatsOf(matrices[1], 3), doubles(modelView.m, 16));
}

const char* const kTimeVertex = R"(
attribute vec4 a_position;
void main() { gl_Position = KT_MVPMatrix * a_position + KT_Time + KT_SinTime + KT_CosTime + KT_Random01; }
)";

// A virtual clock is installed so that 120 drawn frames at 1/60 s make exactly 2.0 seconds of
// total time.
TEST_F(GLProgramBuiltInsTest, TimeValuesFollowTheFrameCountAndInterval) {
    kite::device::VirtualClock clock;
    kite::device::ScopedClock installed(clock);
    ASSERT_DOUBLE_EQ(_director->getAnimationInterval(), 1.0 / 60);
    // Stops at 120 frames, and the 200-iteration bound ends the loop if frames stop counting.
    for (int i = 0; i < 200 && _director->getTotalFrames() < 120; ++i) {
        clock.advance(1.0 / 60);
        _director->drawScene();
    }
    ASSERT_EQ(_director->getTotalFrames(), 120u);

    ProgramRef p;
    build(p.program, kTimeVertex, kPlainFragment);
    kitetest::GLCallRecorder recorder;
    // The program is not bound with use here; only the recorded values are checked.
    p->setUniformsForBuiltinsWithMatrix(Mat4());
    auto sentTo = [&](GLProgram::BuiltInUniform which) {
        for (const kitetest::GLCall& call : recorder.named("Uniform4f")) {
            if (call.args[0] == p->getBuiltInUniformLocation(which)) return floatsOf(call, 1);
        }
        return std::vector<double>();
    };
    // With t = 2.0, KT_Time carries t/10, t, 2t and 4t: 0.2, 2, 4, 8.
    const std::vector<double> time = sentTo(GLProgram::UNIFORM_TIME);
    ASSERT_EQ(time.size(), 4u);
    EXPECT_FLOAT_EQ(time[0], 0.2f);
    EXPECT_FLOAT_EQ(time[1], 2.0f);
    EXPECT_FLOAT_EQ(time[2], 4.0f);
    EXPECT_FLOAT_EQ(time[3], 8.0f);
    const std::vector<double> sinTime = sentTo(GLProgram::UNIFORM_SIN_TIME);
    ASSERT_EQ(sinTime.size(), 4u);
    // The first three components of KT_SinTime are t/8, t/4 and t/2 (0.25, 0.5, 1.0); only w is
    // sin(t).
    EXPECT_FLOAT_EQ(sinTime[0], 0.25f);
    EXPECT_FLOAT_EQ(sinTime[1], 0.5f);
    EXPECT_FLOAT_EQ(sinTime[2], 1.0f);
    EXPECT_FLOAT_EQ(sinTime[3], std::sin(2.0f));
    const std::vector<double> cosTime = sentTo(GLProgram::UNIFORM_COS_TIME);
    ASSERT_EQ(cosTime.size(), 4u);
    // KT_CosTime follows the same pattern: x is t/8 = 0.25 and w is cos(2).
    EXPECT_FLOAT_EQ(cosTime[0], 0.25f);
    EXPECT_FLOAT_EQ(cosTime[3], std::cos(2.0f));
}

// Reseeding with the same value makes the four rand calls inside the sender return the same
// numbers as the loop above, so the expected values match exactly.
TEST_F(GLProgramBuiltInsTest, RandomValuesAreFourRandCallsScaledIntoTheUnitRange) {
    ProgramRef p;
    build(p.program, kTimeVertex, kPlainFragment);
    std::srand(1234);
    float expected[4];
    for (float& e : expected) {
        // Each raw rand value is scaled by the same constant the sender is expected to use; the
        // range check below confirms every result lies in [0, 1).
        e = static_cast<float>(std::rand()) * 4.656612873e-10f;
    }
    // Reseeding again rewinds rand, so the sender draws the same four values.
    std::srand(1234);
    kitetest::GLCallRecorder recorder;
    p->setUniformsForBuiltinsWithMatrix(Mat4());
    bool found = false;
    for (const kitetest::GLCall& call : recorder.named("Uniform4f")) {
        if (call.args[0] == p->getBuiltInUniformLocation(GLProgram::UNIFORM_RANDOM01)) {
            found = true;
            EXPECT_EQ(floatsOf(call, 1), doubles(expected, 4));
            // Starts at 1 to skip the location argument.
            for (size_t i = 1; i < call.args.size(); ++i) {
                EXPECT_GE(call.args[i], 0.0);
                EXPECT_LT(call.args[i], 1.0);
            }
        }
    }
    EXPECT_TRUE(found) << recorder.dump();
}

// The shader reads only KT_CosTime, so the other time built-ins have no location and only one
// Uniform4f is sent.
TEST_F(GLProgramBuiltInsTest, OneTimeUniformInUseSendsJustThatOne) {
    const char* vertex = R"(
attribute vec4 a_position;
void main() { gl_Position = KT_MVPMatrix * a_position * KT_CosTime.w; }
)";
    ProgramRef p;
    build(p.program, vertex, kPlainFragment);
    // KT_Time is unused, so the driver gives no location and it is never sent.
    EXPECT_EQ(p->getBuiltInUniformLocation(GLProgram::UNIFORM_TIME), -1);
    kitetest::GLCallRecorder recorder;
    p->setUniformsForBuiltinsWithMatrix(Mat4());
    const auto sent = recorder.named("Uniform4f");
    ASSERT_EQ(sent.size(), 1u) << recorder.dump();
    EXPECT_EQ(sent[0].args[0], p->getBuiltInUniformLocation(GLProgram::UNIFORM_COS_TIME));
}

// The position-texture program uses no time built-ins, so sending its built-ins issues no
// Uniform4f at all.
TEST_F(GLProgramBuiltInsTest, ProgramsWithoutTimeNeverSendIt) {
    GLProgram* program = kite::GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    kitetest::GLCallRecorder recorder;
    program->setUniformsForBuiltinsWithMatrix(Mat4());
    EXPECT_EQ(recorder.count("Uniform4f"), 0) << recorder.dump();
}

} // namespace
