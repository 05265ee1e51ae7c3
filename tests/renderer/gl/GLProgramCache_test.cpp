// The 21 built-in programs on the real Mesa driver: they compile and link
// without a word from the driver, expose the attributes at the engine's fixed
// locations and exactly their own uniforms, are found by their keys, and are
// each built only when first asked for.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "support/GLCallRecorder.h"
#include "support/GLTableOverride.h"
#include "support/LogCapture.h"

using kite::GLProgram;
using kite::GLProgramCache;

namespace {

// Plain GL fixture; every test here reaches the cache singleton through getInstance.
class GLProgramCacheTest : public gltest::GLTest {};

// One row of expectations per built-in program, in the order of GLProgramCache's type indices.
struct BuiltIn {
    const char* key;
    // Attributes that must be active, each at its fixed location when it has
    // one (-1: wherever the linker put it).
    std::vector<std::pair<std::string, int>> attributes;
    // The user uniforms the program must record: exactly these, no more and no fewer.
    std::set<std::string> uniforms;
    // Which built-in matrices the program reads.
    bool p, mv, mvp, normal, texture0;
};

// The twelve light uniforms that every lit 3D program declares on top of its own.
const std::set<std::string> kLightUniforms = {
    "u_AmbientLightSourceColor",       "u_DirLightSourceColor",          "u_DirLightSourceDirection",
    "u_PointLightSourceColor",         "u_PointLightSourcePosition",     "u_PointLightSourceRangeInverse",
    "u_SpotLightSourceColor",          "u_SpotLightSourcePosition",      "u_SpotLightSourceDirection",
    "u_SpotLightSourceInnerAngleCos",  "u_SpotLightSourceOuterAngleCos", "u_SpotLightSourceRangeInverse",
};

// Takes the set by value, so each call extends a fresh copy; for example, withLights({"u_color"})
// yields 13 names.
std::set<std::string> withLights(std::set<std::string> own) {
    own.insert(kLightUniforms.begin(), kLightUniforms.end());
    return own;
}

// Order matters. KeysFollowTheTypeOrder indexes this vector by type, so moving a row here breaks
// that test even when the cache is right.
std::vector<BuiltIn> builtIns() {
    // Shared attribute lists. Position 0, colour 1 and texture coordinates 2 are the fixed
    // locations the tests require.
    const std::vector<std::pair<std::string, int>> ptc = {{"a_position", 0}, {"a_color", 1}, {"a_texCoord", 2}};
    const std::vector<std::pair<std::string, int>> pt = {{"a_position", 0}, {"a_texCoord", 2}};
    // The blend attributes carry -1 because they have no fixed location; for them only the
    // linker's choice is checked.
    const std::vector<std::pair<std::string, int>> skin = {
        {"a_position", 0}, {"a_texCoord", 2}, {"a_blendWeight", -1}, {"a_blendIndex", -1}};
    auto skinNormal = skin;
    // The lit skinned program adds the normal at its fixed location 6.
    skinNormal.push_back({"a_normal", 6});
    // The matrix flags follow the program kind. 2D programs read only MVP, the noMVP and NoMV
    // variants read only P, and the lit 3D programs read P, MV and the normal matrix but not MVP.
    return {
        {"ShaderPositionTextureColor", ptc, {}, false, false, true, false, true},
        {"ShaderPositionTextureColor_noMVP", ptc, {}, true, false, false, false, true},
        {"ShaderPositionTextureColorAlphaTest", ptc, {}, false, false, true, false, true},
        {"ShaderPositionTextureColorAlphaTest_NoMV", ptc, {}, true, false, false, false, true},
        {"ShaderPositionColor", {{"a_position", 0}, {"a_color", 1}}, {}, false, false, true, false, false},
        {"ShaderPositionColor_noMVP", {{"a_position", 0}, {"a_color", 1}}, {}, true, false, false, false, false},
        {"ShaderPositionTexture", pt, {}, false, false, true, false, true},
        {"ShaderPositionTexture_uColor", pt, {"u_color"}, false, false, true, false, true},
        {"ShaderPositionTextureA8Color", ptc, {}, false, false, true, false, true},
        {"ShaderPosition_uColor", {{"a_position", 0}}, {"u_color", "u_pointSize"}, false, false, true, false, false},
        {"ShaderPositionLengthTextureColor", {{"a_position", 0}, {"a_color", 1}, {"a_texcoord", 2}}, {}, false,
         false, true, false, false},
        {"ShaderLabelDFNormal", ptc, {"u_textColor"}, false, false, true, false, true},
        {"ShaderLabelDFGlow", ptc, {"u_effectColor", "u_textColor"}, false, false, true, false, true},
        {"ShaderLabelNormal", ptc, {"u_textColor"}, false, false, true, false, true},
        {"ShaderLabelOutline", ptc, {"u_effectColor", "u_textColor"}, false, false, true, false, true},
        {"Shader3DPosition", {{"a_position", 0}}, {"u_color"}, false, false, true, false, false},
        {"Shader3DPositionTexture", pt, {"u_color"}, false, false, true, false, true},
        {"Shader3DSkinPositionTexture", skin, {"u_color", "u_matrixPalette"}, false, false, true, false, true},
        {"Shader3DPositionNormal", {{"a_position", 0}, {"a_normal", 6}}, withLights({"u_color"}), true, true, false,
         true, false},
        {"Shader3DPositionNormalTexture", {{"a_position", 0}, {"a_normal", 6}, {"a_texCoord", 2}},
         withLights({"u_color"}), true, true, false, true, true},
        {"Shader3DSkinPositionNormalTexture", skinNormal, withLights({"u_color", "u_matrixPalette"}), true, true,
         false, true, true},
    };
}

TEST_F(GLProgramCacheTest, EveryBuiltInCompilesAndLinksWithoutAWordFromTheDriver) {
    // Logs are captured from before getInstance, so any compile or link message emitted while the
    // cache is built is caught. front is streamed only when the check fails, that is, when lines
    // exist.
    kitetest::LogCapture logs;
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(logs.lines().empty()) << logs.lines().front();

    // Collecting the pointers in a set shows that no two keys share a program: 21 distinct entries
    // for 21 types.
    std::set<GLProgram*> distinct;
    for (int type = 0; type < GLProgramCache::kBuiltInProgramCount; ++type) {
        const char* key = GLProgramCache::getKeyForType(type);
        ASSERT_NE(key, nullptr) << type;
        SCOPED_TRACE(key);
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->isLinked());
        // An empty program log means the linker reported nothing, not even warnings.
        EXPECT_EQ(program->getProgramLog(), "");
        EXPECT_NE(program->getProgram(), 0u);
        distinct.insert(program);
    }
    EXPECT_EQ(distinct.size(), 21u);
    // Building all the programs must leave no GL error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramCacheTest, KeysFollowTheTypeOrder) {
    const std::vector<BuiltIn> expected = builtIns();
    ASSERT_EQ(expected.size(), static_cast<size_t>(GLProgramCache::kBuiltInProgramCount));
    for (int type = 0; type < GLProgramCache::kBuiltInProgramCount; ++type) {
        EXPECT_STREQ(GLProgramCache::getKeyForType(type), expected[static_cast<size_t>(type)].key) << type;
    }
    // Type indices run from 0 to 20. One step past either end gives null rather than a wrong key.
    EXPECT_EQ(GLProgramCache::getKeyForType(-1), nullptr);
    EXPECT_EQ(GLProgramCache::getKeyForType(21), nullptr);
    // The public name constants must match the cache keys, so a program can be looked up by
    // either.
    EXPECT_STREQ(GLProgram::SHADER_NAME_POSITION_U_COLOR, "ShaderPosition_uColor");
    EXPECT_STREQ(GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, "Shader3DSkinPositionNormalTexture");
}

// Each attribute's recorded index must equal what GL reports for the linked program, and must also
// equal the fixed location where the row gives one.
TEST_F(GLProgramCacheTest, AttributesSitAtTheFixedLocations) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const BuiltIn& b : builtIns()) {
        SCOPED_TRACE(b.key);
        GLProgram* program = cache->getGLProgram(b.key);
        ASSERT_NE(program, nullptr);
        for (const auto& attribute : b.attributes) {
            const kite::VertexAttribute* recorded = program->getVertexAttrib(attribute.first);
            ASSERT_NE(recorded, nullptr) << attribute.first;
            EXPECT_EQ(recorded->name, attribute.first);
            EXPECT_EQ(recorded->index, glGetAttribLocation(program->getProgram(), attribute.first.c_str()));
            // A -1 in the row means no fixed location is required.
            if (attribute.second >= 0) {
                EXPECT_EQ(recorded->index, attribute.second) << attribute.first;
            }
        }
    }
}

// User uniforms exclude the built-ins. No row lists a matrix or the sampler, yet the recorded set
// must equal the row's set exactly.
TEST_F(GLProgramCacheTest, EachProgramRecordsExactlyItsOwnUniforms) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const BuiltIn& b : builtIns()) {
        SCOPED_TRACE(b.key);
        GLProgram* program = cache->getGLProgram(b.key);
        ASSERT_NE(program, nullptr);
        std::set<std::string> names;
        for (const auto& entry : program->getUserUniforms()) {
            names.insert(entry.first);
            EXPECT_EQ(entry.second.name, entry.first);
            // The recorded location must match a fresh lookup. A -1 here would mean a uniform was
            // recorded while inactive.
            EXPECT_EQ(entry.second.location, program->getUniformLocation(entry.first));
            EXPECT_NE(entry.second.location, -1);
        }
        EXPECT_EQ(names, b.uniforms);
    }
    // The palette is an array uniform; the test expects its recorded size to be 180 vec4 elements.
    const kite::Uniform* palette = cache->getGLProgram("Shader3DSkinPositionTexture")->getUniform("u_matrixPalette");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->size, 180);
    EXPECT_EQ(palette->type, static_cast<uint32_t>(GL_FLOAT_VEC4));
}

TEST_F(GLProgramCacheTest, BuiltInUniformsAreFoundAndSamplersPointAtUnitZero) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const BuiltIn& b : builtIns()) {
        SCOPED_TRACE(b.key);
        GLProgram* program = cache->getGLProgram(b.key);
        ASSERT_NE(program, nullptr);
        // Each built-in matrix is checked in both directions: a program that should not read it
        // must give -1.
        EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX) != -1, b.p);
        EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_MV_MATRIX) != -1, b.mv);
        EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX) != -1, b.mvp);
        EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_NORMAL_MATRIX) != -1, b.normal);
        // None of the built-ins reads the ambient colour, the time or the second sampler.
        EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_AMBIENT_COLOR), -1);
        EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_TIME), -1);
        EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER1), -1);
        const int32_t sampler = program->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER0);
        EXPECT_EQ(sampler != -1, b.texture0);
        if (sampler != -1) {
            GLint unit = -1;
            // Reading the sampler back from GL shows it was set to texture unit 0 when the program
            // was prepared, so the shader samples whatever texture is bound on unit 0.
            glGetUniformiv(program->getProgram(), sampler, &unit);
            EXPECT_EQ(unit, 0);
        }
    }
}

TEST_F(GLProgramCacheTest, UnknownKeysGiveNothing) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    EXPECT_EQ(cache->getGLProgram("ShaderNoSuchThing"), nullptr);
    EXPECT_EQ(cache->getGLProgram(""), nullptr);
    // Lookup is exact: the empty key and a lowercase spelling of a real key both miss.
    EXPECT_EQ(cache->getGLProgram("shaderpositiontexturecolor"), nullptr);
}

TEST_F(GLProgramCacheTest, LoadingAgainKeepsTheProgramsAlreadyStored) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    std::vector<GLProgram*> before;
    for (int type = 0; type < GLProgramCache::kBuiltInProgramCount; ++type) {
        before.push_back(cache->getGLProgram(GLProgramCache::getKeyForType(type)));
    }
    // Loading the defaults after all 21 were fetched must keep each stored pointer and add no
    // reference, since each count stays at 1.
    cache->loadDefaultGLPrograms();
    for (int type = 0; type < GLProgramCache::kBuiltInProgramCount; ++type) {
        EXPECT_EQ(cache->getGLProgram(GLProgramCache::getKeyForType(type)), before[static_cast<size_t>(type)]);
        EXPECT_EQ(before[static_cast<size_t>(type)]->getReferenceCount(), 1u);
    }
}

// Counts the programs GL is asked to make, for the lazy-compile test.
int s_programsMade = 0;
// Declared with the dispatch table's own slot type so that countingCreateProgram can be stored in
// that slot.
decltype(kite::gl::DispatchTable::CreateProgram) s_realCreateProgram = nullptr;
// Counts each program creation, then forwards to the saved real entry point so the programs still
// link.
GLuint countingCreateProgram() {
    ++s_programsMade;
    return s_realCreateProgram();
}

TEST_F(GLProgramCacheTest, ABuiltInIsBuiltWhenFirstAskedForAndOnlyOnce) {
    // Destroying the cache first makes the getInstance below build a new one, so its creation is
    // what gets counted.
    GLProgramCache::destroyInstance();
    kitetest::GLTableOverride gl;
    s_realCreateProgram = gl.original().CreateProgram;
    s_programsMade = 0;
    gl.table().CreateProgram = &countingCreateProgram;

    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    // Making the cache builds no program; building waits for the first lookup of each key.
    EXPECT_EQ(s_programsMade, 0) << "making the cache builds nothing";

    // Saved before the lookup so the test can show that building a program leaves the previously
    // current one in place.
    const int32_t current = kite::GLStateCache::currentProgram();
    GLProgram* label = cache->getGLProgram("ShaderLabelNormal");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isLinked());
    EXPECT_EQ(kite::GLStateCache::currentProgram(), current) << "a lookup leaves the current program alone";
    EXPECT_NE(label->getUniform("u_textColor"), nullptr);
    // One creation for one key.
    EXPECT_EQ(s_programsMade, 1);
    EXPECT_EQ(cache->getGLProgram("ShaderLabelNormal"), label);
    EXPECT_EQ(cache->getGLProgram("ShaderNoSuchThing"), nullptr);
    // A cached hit and an unknown key both avoid CreateProgram.
    EXPECT_EQ(s_programsMade, 1) << "a second lookup and an unknown key build nothing";

    // Loading them all builds only the 20 still missing and keeps the first.
    cache->loadDefaultGLPrograms();
    // The one built earlier plus the 20 missing equals kBuiltInProgramCount, 21.
    EXPECT_EQ(s_programsMade, GLProgramCache::kBuiltInProgramCount);
    EXPECT_EQ(cache->getGLProgram("ShaderLabelNormal"), label);
    // The stored program is neither replaced nor retained again.
    EXPECT_EQ(label->getReferenceCount(), 1u);
}

TEST_F(GLProgramCacheTest, TheCacheHoldsTheOnlyReferenceUntilDestroyed) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderLabelNormal");
    ASSERT_NE(program, nullptr);
    // The extra retain keeps the program alive past the cache; the count of 2 shows the cache held
    // exactly one reference.
    program->retain();
    EXPECT_EQ(program->getReferenceCount(), 2u);
    // Destroying the cache releases its one reference and leaves the test's. The GL program
    // survives, still linked, until the last release.
    GLProgramCache::destroyInstance();
    EXPECT_EQ(program->getReferenceCount(), 1u);
    EXPECT_TRUE(program->isLinked());
    program->release();
}

TEST_F(GLProgramCacheTest, NamedAttributesOutsideTheFixedTableAreBoundToo) {
    kitetest::GLCallRecorder recorder;
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Returns the location passed to BindAttribLocation for that program and name, or -1 when the
    // recorder saw no such bind.
    auto boundTo = [&](const char* key, const std::string& name) {
        const uint32_t program = cache->getGLProgram(key)->getProgram();
        for (const kitetest::GLCall& call : recorder.named("BindAttribLocation")) {
            if (call.args[0] == program && call.text == name) {
                return static_cast<int>(call.args[1]);
            }
        }
        return -1;
    };
    // ShaderPosition_uColor binds both aVertex and a_position to 0, and the length program's
    // lowercase a_texcoord goes to 2. ShaderPositionTextureColor must show no aVertex bind at all.
    EXPECT_EQ(boundTo("ShaderPosition_uColor", "aVertex"), 0);
    EXPECT_EQ(boundTo("ShaderPosition_uColor", "a_position"), 0);
    EXPECT_EQ(boundTo("ShaderPositionLengthTextureColor", "a_texcoord"), 2);
    EXPECT_EQ(boundTo("ShaderPositionTextureColor", "aVertex"), -1);
}

// The 1s are the configured light limits, which read 1 by default, as
// CapabilitiesAreFalseUntilGathered shows.
TEST_F(GLProgramCacheTest, LightMacrosComeFromTheConfiguredLimits) {
    EXPECT_EQ(GLProgramCache::getInstance()->getShaderMacrosForLight(),
              "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n"
              "#define MAX_SPOT_LIGHT_NUM 1 \n");
}

TEST_F(GLProgramCacheTest, WithoutGLTheCacheHoldsNothing) {
    kitetest::GLTableOverride gl;
    // Without CreateProgram, the cache sees GL as not loaded. It logs that and holds no program,
    // and no state can be made for a program it lacks.
    gl.table().CreateProgram = nullptr;
    kitetest::LogCapture logs;
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(logs.contains("GL is not loaded"));
    EXPECT_EQ(cache->getGLProgram("ShaderPositionTextureColor"), nullptr);
    EXPECT_EQ(kite::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"), nullptr);

    GLProgram* program = new GLProgram();
    // A program made by hand fails too and is left with no GL name.
    EXPECT_FALSE(program->initWithShaderSources("void main() {}", "void main() {}"));
    EXPECT_EQ(program->getProgram(), 0u);
    program->release();
}

TEST_F(GLProgramCacheTest, LoadingAnUnknownTypeFailsWithALogLine) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* program = new GLProgram();
    kitetest::LogCapture logs;
    // 21 is one past the last type and -1 is below the first. Each is refused with exactly one log
    // line, and the program is left without a GL name.
    EXPECT_FALSE(cache->loadDefaultGLProgram(program, 21));
    EXPECT_FALSE(cache->loadDefaultGLProgram(program, -1));
    EXPECT_EQ(logs.lines().size(), 2u);
    EXPECT_EQ(program->getProgram(), 0u);
    program->release();
}

} // namespace
