/*
 * Builds the engine's built-in GL programs on demand and keeps them in a map by key. A table
 * indexed by program type gives each program its key and up to four source pieces per stage, and
 * marks which programs also get the light-count macros in front. getGLProgram answers from the map
 * first and otherwise builds the matching built-in through makeBuiltIn. makeBuiltIn saves the
 * current program and restores it around loadDefaultGLProgram, which compiles, binds, links and
 * reads the uniforms. The shared instance is made lazily by getInstance, and every build first
 * checks that GL can be called.
 */
#include "renderer/GLProgramCache.h"

#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "base/StringUtils.h"
#include "platform/GL.h" // whether GL can be called at all
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/shaders/BuiltinShaders.h"

namespace kite {

namespace {

// The shared instance; it is null until the first successful getInstance.
GLProgramCache* s_sharedProgramCache = nullptr;

// Up to four pieces per stage, joined in order; unused slots are null.
constexpr int kMaxPieces = 4;

// Recipe for one built-in program. Aggregate initialisation leaves the unlisted piece slots null,
// so SHADER_NAME_POSITION_COLOR has one piece per stage and three null slots that joinPieces
// skips.
struct BuiltInSources {
    const char* key;
    const char* vertex[kMaxPieces];
    const char* fragment[kMaxPieces];
    bool lit; // the light-count macros go in front of both stages
};

using namespace shaders;

// Indexed by GLProgramCache::BuiltInProgram.
const BuiltInSources kBuiltIns[GLProgramCache::kBuiltInProgramCount] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, {textureColorVaryings, positionTextureColorVert},
     {textureColorVaryings, positionTextureColorFrag}, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, {textureColorVaryings, positionTextureColorNoMVPVert},
     {textureColorVaryings, positionTextureColorFrag}, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, {textureColorVaryings, positionTextureColorVert},
     {textureColorVaryings, positionTextureColorAlphaTestFrag}, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, {textureColorVaryings, positionTextureColorNoMVPVert},
     {textureColorVaryings, positionTextureColorAlphaTestFrag}, false},
    {GLProgram::SHADER_NAME_POSITION_COLOR, {positionColorVert}, {positionColorFrag}, false},
    {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, {textureColorVaryings, positionTextureColorNoMVPVert},
     {textureColorVaryings, positionColorNoMVPFrag}, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE, {positionTextureVert}, {positionTextureFrag}, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, {positionTextureVert}, {positionTextureUColorFrag}, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, {textureColorVaryings, positionTextureColorVert},
     {textureColorVaryings, positionTextureA8ColorFrag}, false},
    {GLProgram::SHADER_NAME_POSITION_U_COLOR, {positionUColorVert}, {positionColorFrag}, false},
    {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, {positionLengthTextureColorVert},
     {positionLengthTextureColorFrag}, false},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, {textureColorVaryings, positionTextureColorVert},
     {textureColorVaryings, labelDistanceFieldNormalFrag}, false},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, {textureColorVaryings, positionTextureColorVert},
     {textureColorVaryings, labelDistanceFieldGlowFrag}, false},
    {GLProgram::SHADER_NAME_LABEL_NORMAL, {textureColorVaryings, positionTextureColorVert},
     {textureColorVaryings, labelNormalFrag}, false},
    {GLProgram::SHADER_NAME_LABEL_OUTLINE, {textureColorVaryings, positionTextureColorVert},
     {textureColorVaryings, labelOutlineFrag}, false},
    {GLProgram::SHADER_3D_POSITION, {position3DVert}, {position3DFrag}, false},
    {GLProgram::SHADER_3D_POSITION_TEXTURE, {position3DVert}, {positionTexture3DFrag}, false},
    {GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, {skinning, skinPositionTexture3DVert}, {positionTexture3DFrag},
     false},
    {GLProgram::SHADER_3D_POSITION_NORMAL, {lightVaryings, lightVertex, positionNormal3DVert},
     {lightVaryings, lightFragment, positionNormal3DFrag}, true},
    {GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, {lightVaryings, lightVertex, positionNormal3DVert},
     {lightVaryings, lightFragment, positionNormalTexture3DFrag}, true},
    {GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE,
     {skinning, lightVaryings, lightVertex, skinPositionNormalTexture3DVert},
     {lightVaryings, lightFragment, positionNormalTexture3DFrag}, true},
};

// Starts from the prefix and appends the non-null pieces in slot order. For the
// SHADER_3D_POSITION_NORMAL vertex stage this gives macros + lightVaryings + lightVertex +
// positionNormal3DVert.
std::string joinPieces(const std::string& prefix, const char* const (&pieces)[kMaxPieces]) {
    std::string source = prefix;
    for (const char* piece : pieces) {
        if (piece) {
            source += piece;
        }
    }
    return source;
}

// The light macros are at most this long, as the engine has always cut them.
constexpr size_t kMaxLightMacrosLength = 255;

// GL is callable only when the dispatch table is loaded and has a CreateProgram entry. Every build
// path checks this first, so no GL call is made without it.
bool glCanBuildPrograms() {
    return gl::isDispatchTableLoaded() && gl::table().CreateProgram;
}

} // namespace

// The GL check here only logs; the instance is still returned, and the lookups then get null from
// makeBuiltIn. A failed allocation leaves the pointer null, so the next call tries again.
GLProgramCache* GLProgramCache::getInstance() {
    if (!s_sharedProgramCache) {
        s_sharedProgramCache = new (std::nothrow) GLProgramCache();
        if (!s_sharedProgramCache) {
            log("GLProgramCache: out of memory");
            return nullptr;
        }
        if (!glCanBuildPrograms()) {
            // Without GL (a test without a context) there is nothing to
            // build; every lookup then answers null.
            log("GLProgramCache: GL is not loaded; no built-in programs");
        }
    }
    return s_sharedProgramCache;
}

void GLProgramCache::destroyInstance() {
    KT_SAFE_RELEASE_NULL(s_sharedProgramCache);
}

GLProgramCache::GLProgramCache() : _programs(kBuiltInProgramCount) {}

GLProgramCache::~GLProgramCache() = default;

// Turns a BuiltInProgram index into its table key. Any index outside 0..kBuiltInProgramCount-1,
// such as -1, gives null.
const char* GLProgramCache::getKeyForType(int type) {
    if (type < 0 || type >= kBuiltInProgramCount) {
        return nullptr;
    }
    return kBuiltIns[type].key;
}

// Gives the cached program if there is one; otherwise it scans the built-in keys and builds a
// match on first request. A key that is neither cached nor built-in gives null. The returned
// pointer is held by the map, not by the caller.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) {
    if (GLProgram* program = _programs.at(key)) {
        return program;
    }
    for (int type = 0; type < kBuiltInProgramCount; ++type) {
        if (key == kBuiltIns[type].key) {
            return makeBuiltIn(type);
        }
    }
    return nullptr;
}

// Builds only the built-ins not yet in the map, so a second call after all are cached builds
// nothing.
void GLProgramCache::loadDefaultGLPrograms() {
    if (!glCanBuildPrograms()) {
        log("GLProgramCache: GL is not loaded; no built-in programs");
        return;
    }
    for (int type = 0; type < kBuiltInProgramCount; ++type) {
        if (!_programs.at(kBuiltIns[type].key)) {
            makeBuiltIn(type);
        }
    }
}

// The type indexes kBuiltIns without a bounds check; both callers pass loop indices within range.
// The program is inserted even when loadDefaultGLProgram returns false, so a failed build stays
// cached and is not retried.
GLProgram* GLProgramCache::makeBuiltIn(int type) {
    if (!glCanBuildPrograms()) {
        return nullptr;
    }
    const char* key = kBuiltIns[type].key;
    GLProgram* program = new (std::nothrow) GLProgram();
    if (!program) {
        log("GLProgramCache: out of memory making program %s", key);
        return nullptr;
    }
    // Building a program makes it current; a lookup leaves the current
    // program as it was.
    const int32_t previous = GLStateCache::currentProgram();
    loadDefaultGLProgram(program, type);
    GLStateCache::resumeProgram(previous);
    _programs.insert(key, program);
    program->release(); // the map's reference is the only one
    return program;
}

// Returns true only when both compile and link succeed. When no GL program object was created, it
// returns false before any link.
bool GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) {
    KT_ASSERT(program, "loadDefaultGLProgram needs a program");
    if (!program || type < 0 || type >= kBuiltInProgramCount) {
        log("GLProgramCache: no built-in program of type %d", type);
        return false;
    }
    const BuiltInSources& sources = kBuiltIns[type];
    // Only the entries marked lit (the three position-normal programs) get the light macros; the
    // rest get an empty prefix.
    const std::string macros = sources.lit ? getShaderMacrosForLight() : std::string();
    const std::string vertex = joinPieces(macros, sources.vertex);
    const std::string fragment = joinPieces(macros, sources.fragment);
    const bool compiled = program->initWithShaderSources(vertex.c_str(), fragment.c_str());
    if (!compiled) {
        // The program is still linked and kept, so that a lookup by key
        // finds it; it draws nothing.
        log("GLProgramCache: built-in program %s did not compile", sources.key);
    }
    if (program->getProgram() == 0) {
        return false; // no GL program to link (already logged)
    }
    // These extra name bindings must come before link(), because attribute locations take effect
    // when the program links.
    switch (type) {
    case kPositionUColor:
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
        break;
    case kPositionLengthTextureColor:
        // Spelled differently from the fixed "a_texCoord", but fed from the
        // same vertex slot by the drawing node.
        program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);
        break;
    default:
        break;
    }
    const bool linked = program->link();
    // This runs whatever link() returned, so the built-in locations and sampler units are set up
    // for every program that is kept.
    program->updateUniforms();
    return compiled && linked;
}

// Each light count falls back to 1 when there is no Configuration. Counts 2, 3 and 1 give the
// lines "#define MAX_DIRECTIONAL_LIGHT_NUM 2", "#define MAX_POINT_LIGHT_NUM 3" and "#define
// MAX_SPOT_LIGHT_NUM 1", each framed by newlines.
std::string GLProgramCache::getShaderMacrosForLight() const {
    Configuration* configuration = Configuration::getInstance();
    const int directional = configuration ? configuration->getMaxSupportDirLightInShader() : 1;
    const int point = configuration ? configuration->getMaxSupportPointLightInShader() : 1;
    const int spot = configuration ? configuration->getMaxSupportSpotLightInShader() : 1;
    std::string macros = StringUtils::format(
        "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define MAX_SPOT_LIGHT_NUM %d \n",
        directional, point, spot);
    // The cut applies only past 255 characters, which takes very large counts, and it can fall in
    // the middle of a line.
    if (macros.size() > kMaxLightMacrosLength) {
        macros.resize(kMaxLightMacrosLength);
    }
    return macros;
}

} // namespace kite
