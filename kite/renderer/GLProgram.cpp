/*
 * Builds a GL program from shader sources and keeps the values it sends to it.
 * initWithShaderSources() creates the program and compiles and attaches each given stage behind
 * the built-in declarations. Callers may then bind attribute locations. link() binds the fixed
 * attribute names, links, records active attributes and non-built-in uniforms, and deletes the
 * shaders. updateUniforms() then looks up the built-in uniform locations, sets flags for the ones
 * present and points the samplers at texture units 0-3. Per draw, use() and
 * setUniformsForBuiltinsWithMatrix() follow. Every setUniform call goes through a per-location
 * byte cache, so an unchanged value makes no GL call.
 */
#include "renderer/GLProgram.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Director.h" // projection, frame count and interval for the built-ins
#include "base/Log.h"
#include "base/Macros.h"
#include "base/StringUtils.h"
#include "platform/GL.h"
#include "renderer/GLStateCache.h"

namespace kite {

const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV = "ShaderPositionTextureColorAlphaTest_NoMV";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* const GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* const GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* const GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* const GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* const GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";

// Every one starts with KT_, which keeps them out of the user uniform map that parseUniforms()
// builds. All but KT_alpha_value are looked up by updateUniforms().
const char* const GLProgram::UNIFORM_NAME_AMBIENT_COLOR = "KT_AmbientColor";
const char* const GLProgram::UNIFORM_NAME_P_MATRIX = "KT_PMatrix";
const char* const GLProgram::UNIFORM_NAME_MV_MATRIX = "KT_MVMatrix";
const char* const GLProgram::UNIFORM_NAME_MVP_MATRIX = "KT_MVPMatrix";
const char* const GLProgram::UNIFORM_NAME_NORMAL_MATRIX = "KT_NormalMatrix";
const char* const GLProgram::UNIFORM_NAME_TIME = "KT_Time";
const char* const GLProgram::UNIFORM_NAME_SIN_TIME = "KT_SinTime";
const char* const GLProgram::UNIFORM_NAME_COS_TIME = "KT_CosTime";
const char* const GLProgram::UNIFORM_NAME_RANDOM01 = "KT_Random01";
const char* const GLProgram::UNIFORM_NAME_SAMPLER0 = "KT_Texture0";
const char* const GLProgram::UNIFORM_NAME_SAMPLER1 = "KT_Texture1";
const char* const GLProgram::UNIFORM_NAME_SAMPLER2 = "KT_Texture2";
const char* const GLProgram::UNIFORM_NAME_SAMPLER3 = "KT_Texture3";
const char* const GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "KT_alpha_value";

// link() binds all but the blend weight and index to fixed locations. Those two keep what the
// linker or bindAttribLocation() gives them.
const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";

namespace {

// Default precisions of the shaders' own code. Vertex stages work at high
// precision; fragment stages at medium unless they ask for less.
const char* const kVertexPrecision = "precision highp float;\n precision highp int;\n";
const char* const kFragmentPrecision = "precision mediump float;\n precision mediump int;\n";

// The fragment stage declares the built-in uniforms at the vertex stage's
// precision where the GPU has it, so that the two declarations of each agree
// (the linker complains about every mismatch, used or not); its own code
// then runs at medium precision again.
const char* const kFragmentBuiltInPrecision =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n";

// The built-in uniforms every shader may use without declaring them.
// KT_AmbientColor is not among them: a shader that wants it declares it.
const char* const kBuiltInPreamble =
    "uniform mat4 KT_PMatrix;\n"
    "uniform mat4 KT_MVMatrix;\n"
    "uniform mat4 KT_MVPMatrix;\n"
    "uniform mat3 KT_NormalMatrix;\n"
    "uniform vec4 KT_Time;\n"
    "uniform vec4 KT_SinTime;\n"
    "uniform vec4 KT_CosTime;\n"
    "uniform vec4 KT_Random01;\n"
    "uniform sampler2D KT_Texture0;\n"
    "uniform sampler2D KT_Texture1;\n"
    "uniform sampler2D KT_Texture2;\n"
    "uniform sampler2D KT_Texture3;\n"
    "//KT INCLUDES END\n"
    "\n";

// Indexed by BuiltInUniform: updateUniforms() stores the location of entry i in
// _builtInUniforms[i]. The order must therefore match that enum, with the four samplers
// consecutive.
const char* const kBuiltInUniformNames[GLProgram::UNIFORM_MAX] = {
    GLProgram::UNIFORM_NAME_AMBIENT_COLOR, GLProgram::UNIFORM_NAME_P_MATRIX,
    GLProgram::UNIFORM_NAME_MV_MATRIX,     GLProgram::UNIFORM_NAME_MVP_MATRIX,
    GLProgram::UNIFORM_NAME_NORMAL_MATRIX, GLProgram::UNIFORM_NAME_TIME,
    GLProgram::UNIFORM_NAME_SIN_TIME,      GLProgram::UNIFORM_NAME_COS_TIME,
    GLProgram::UNIFORM_NAME_RANDOM01,      GLProgram::UNIFORM_NAME_SAMPLER0,
    GLProgram::UNIFORM_NAME_SAMPLER1,      GLProgram::UNIFORM_NAME_SAMPLER2,
    GLProgram::UNIFORM_NAME_SAMPLER3,
};

// 2^-31: maps rand() (at most 2^31 - 1) into [0, 1).
constexpr float kRandomScale = 4.656612873e-10f;

// Drops the line feeds the driver ends its log with (a log line adds its own).
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating NUL, so 1 means an empty log.
    if (length <= 1) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetShaderInfoLog(shader, length, &written, &text[0]);
    // written excludes the NUL; the buffer is cut to it.
    text.resize(static_cast<size_t>(written > 0 ? written : 0));
    return trimmed(text);
}

// Calls visit(name, size, type) for each active attribute or uniform of the
// program, in the driver's order: getActive is glGetActiveAttrib, with
// GL_ACTIVE_ATTRIBUTES and GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, or
// glGetActiveUniform with the two uniform queries. Nothing is visited when
// the program reports no entries or no name length.
template <typename GetActive, typename Visit>
void forEachActive(GLuint program, GLenum countQuery, GLenum maxLengthQuery, GetActive getActive, Visit visit) {
    GLint count = 0;
    glGetProgramiv(program, countQuery, &count);
    if (count <= 0) {
        return;
    }
    GLint maxLength = 0;
    glGetProgramiv(program, maxLengthQuery, &maxLength);
    if (maxLength <= 0) {
        return;
    }
    // One byte more than the longest name, so the terminator always fits.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        getActive(program, static_cast<GLuint>(i), maxLength, &length, &size, &type, name.data());
        name[static_cast<size_t>(length > 0 ? length : 0)] = '\0';
        visit(name.data(), size, type);
    }
}

} // namespace

GLProgram::GLProgram() = default;

// Shaders exist only between init and link; they go first, then the program through the state
// cache.
GLProgram::~GLProgram() {
    deleteShaders();
    if (_program != 0) {
        GLStateCache::deleteProgram(_program);
        _program = 0;
    }
    _uniformValueCache.clear();
}

bool GLProgram::initWithShaderSources(const char* vertexSource, const char* fragmentSource) {
    if (_program != 0) {
        // Starting over: nothing of the earlier program carries across.
        deleteShaders();
        GLStateCache::deleteProgram(_program);
        _program = 0;
        _linked = false;
        _userUniforms.clear();
        _vertexAttribs.clear();
        std::memset(_builtInUniforms, 0, sizeof(_builtInUniforms));
        _flags = Flags();
    }

    // Without a loaded dispatch table no GL entry point can be called.
    if (!gl::table().CreateProgram) {
        log("GLProgram: GL is not loaded; no program made");
        return false;
    }
    _program = glCreateProgram();
    if (_program == 0) {
        log("GLProgram: glCreateProgram failed (GL error 0x%04X)", glGetError());
        return false;
    }
    _vertShader = 0;
    _fragShader = 0;

    // A null source leaves that stage out. A failed compile returns false and leaves the program
    // and any shader in place for deleteShaders() and the destructor.
    if (vertexSource && !compileShader(&_vertShader, GL_VERTEX_SHADER, vertexSource)) {
        return false;
    }
    if (fragmentSource && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fragmentSource)) {
        return false;
    }
    if (_vertShader != 0) {
        glAttachShader(_program, _vertShader);
    }
    if (_fragShader != 0) {
        glAttachShader(_program, _fragShader);
    }
    // A new program has new locations, so no cached value may hold back its first glUniform calls.
    _uniformValueCache.clear();
    return true;
}

bool GLProgram::compileShader(uint32_t* shader, uint32_t type, const char* source) {
    if (!source) {
        return false;
    }
    const bool vertex = type == GL_VERTEX_SHADER;
    *shader = glCreateShader(type);
    if (*shader == 0) {
        log("GLProgram: glCreateShader failed (GL error 0x%04X)", glGetError());
        return false;
    }
    // The precision lines and built-in declarations are passed as separate strings ahead of the
    // caller's source, and GL compiles them as one text.
    if (vertex) {
        const GLchar* sources[] = {kVertexPrecision, kBuiltInPreamble, source};
        glShaderSource(*shader, 3, sources, nullptr);
    } else {
        // kFragmentPrecision must follow the preamble. If it came first, the built-ins would be
        // declared at medium precision and differ from the vertex stage's.
        const GLchar* sources[] = {kFragmentBuiltInPrecision, kBuiltInPreamble, kFragmentPrecision, source};
        glShaderSource(*shader, 4, sources, nullptr);
    }
    glCompileShader(*shader);

    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    // The shader id stays in *shader after a failure, so deleteShaders() still frees it.
    if (status != GL_TRUE) {
        log("GLProgram: the %s shader failed to compile: %s", vertex ? "vertex" : "fragment",
            shaderLog(*shader).c_str());
        return false;
    }
    return true;
}

// Takes effect only at the next link(). link() then rebinds the predefined names, so a binding
// made here for one of those names is replaced.
void GLProgram::bindAttribLocation(const std::string& attributeName, uint32_t index) {
    KT_ASSERT(_program != 0, "bindAttribLocation before initWithShaderSources");
    if (_program != 0) {
        glBindAttribLocation(_program, index, attributeName.c_str());
    }
}

void GLProgram::bindPredefinedVertexAttribs() {
    static const struct {
        const char* name;
        GLuint location;
    } kFixed[] = {
        {ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION},   {ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR},
        {ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD}, {ATTRIBUTE_NAME_TEX_COORD1, VERTEX_ATTRIB_TEX_COORD1},
        {ATTRIBUTE_NAME_TEX_COORD2, VERTEX_ATTRIB_TEX_COORD2}, {ATTRIBUTE_NAME_TEX_COORD3, VERTEX_ATTRIB_TEX_COORD3},
        {ATTRIBUTE_NAME_NORMAL, VERTEX_ATTRIB_NORMAL},
    };
    for (const auto& attribute : kFixed) {
        glBindAttribLocation(_program, attribute.location, attribute.name);
    }
}

bool GLProgram::link() {
    KT_ASSERT(_program != 0, "link before initWithShaderSources");
    if (_program == 0) {
        return false;
    }
    // GL applies attribute bindings only when linking, so they must come before glLinkProgram.
    bindPredefinedVertexAttribs();
    glLinkProgram(_program);

    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    _linked = status == GL_TRUE;
    if (_linked) {
        // Attributes and user uniforms are read from the linked program; built-in locations wait
        // for updateUniforms().
        parseVertexAttribs();
        parseUniforms();
    } else {
        log("GLProgram: program %u failed to link: %s", _program, getProgramLog().c_str());
        // A failed link keeps no entries from an earlier program.
        _vertexAttribs.clear();
        _userUniforms.clear();
    }
    // Runs whether or not the link worked. GL keeps attached shaders alive until the program goes,
    // and a linked program keeps their code.
    deleteShaders();
    return _linked;
}

void GLProgram::parseVertexAttribs() {
    _vertexAttribs.clear();
    forEachActive(_program, GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, glGetActiveAttrib,
                  [this](const GLchar* name, GLint size, GLenum type) {
                      VertexAttribute attribute;
                      attribute.name = name;
                      attribute.size = size;
                      attribute.type = type;
                      // For the predefined names this is the fixed location link() bound.
                      attribute.index = glGetAttribLocation(_program, name);
                      _vertexAttribs[attribute.name] = attribute;
                  });
}

void GLProgram::parseUniforms() {
    _userUniforms.clear();
    forEachActive(_program, GL_ACTIVE_UNIFORMS, GL_ACTIVE_UNIFORM_MAX_LENGTH, glGetActiveUniform,
                  [this](const GLchar* reported, GLint size, GLenum type) {
                      std::string name = reported;
                      if (name.compare(0, 3, "KT_") == 0) {
                          return;
                      }
                      // Arrays are reported as "u_values[0]"; they are known as "u_values".
                      const size_t bracket = name.rfind('[');
                      if (bracket != std::string::npos) {
                          name.erase(bracket);
                      }
                      Uniform uniform;
                      uniform.name = name;
                      uniform.size = size;
                      uniform.type = type;
                      // The location is asked again for the trimmed name, which GL resolves to the
                      // array's first element. A duplicate name after trimming overwrites the
                      // earlier entry.
                      uniform.location = glGetUniformLocation(_program, name.c_str());
                      _userUniforms[name] = uniform;
                  });
}

void GLProgram::deleteShaders() {
    if (_vertShader != 0) {
        glDeleteShader(_vertShader);
        _vertShader = 0;
    }
    if (_fragShader != 0) {
        glDeleteShader(_fragShader);
        _fragShader = 0;
    }
}

void GLProgram::updateUniforms() {
    // Each name is looked up on the linked program. An unlinked one answers -1 for all, so every
    // flag comes out false.
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        _builtInUniforms[i] = getUniformLocationForName(kBuiltInUniformNames[i]);
    }
    // These flags let setUniformsForBuiltinsWithMatrix() skip built-ins the shader never mentions,
    // including ones the driver optimised away (they also answer -1).
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
                      _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    if (!_linked) {
        // glUseProgram of an unlinked program is an error; there is nothing
        // to point at texture units either.
        return;
    }
    // glUniform writes to the current program, so this one is made current before the samplers are
    // set.
    use();
    // KT_TextureN is pointed at texture unit N.
    for (int unit = 0; unit < 4; ++unit) {
        const int32_t location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1) {
            setUniformInt(location, unit);
        }
    }
}

void GLProgram::use() {
    GLStateCache::useProgram(_program);
}

int32_t GLProgram::getUniformLocation(const std::string& name) const {
    return getUniformLocationForName(name.c_str());
}

int32_t GLProgram::getUniformLocationForName(const char* name) const {
    KT_ASSERT(name, "uniform name must not be null");
    // Asking an unlinked program is a GL error; it has no uniforms anyway.
    if (_program == 0 || !_linked || !name) {
        return -1;
    }
    return glGetUniformLocation(_program, name);
}

// The pointer stays valid until the next link() or re-init clears the map; the same holds for
// getVertexAttrib().
Uniform* GLProgram::getUniform(const std::string& name) {
    auto it = _userUniforms.find(name);
    return it != _userUniforms.end() ? &it->second : nullptr;
}

VertexAttribute* GLProgram::getVertexAttrib(const std::string& name) {
    auto it = _vertexAttribs.find(name);
    return it != _vertexAttribs.end() ? &it->second : nullptr;
}

// An out-of-range value answers -1, the same as an absent uniform.
int32_t GLProgram::getBuiltInUniformLocation(BuiltInUniform which) const {
    if (which < 0 || which >= UNIFORM_MAX) {
        return -1;
    }
    return _builtInUniforms[which];
}

void GLProgram::setUniformsForBuiltins() {
    // Takes the model-view matrix from the top of the director's stack.
    setUniformsForBuiltinsWithMatrix(Director::getInstance()->getMatrix(MatrixStackType::MODELVIEW));
}

void GLProgram::setUniformsForBuiltinsWithMatrix(const Mat4& modelView) {
    // Nothing to send when the shader uses none of the built-ins; the director is not even asked.
    if (!_flags.usesP && !_flags.usesMV && !_flags.usesMVP && !_flags.usesNormal && !_flags.usesTime &&
        !_flags.usesRandom) {
        return;
    }
    Director* director = Director::getInstance();
    const Mat4& projection = director->getMatrix(MatrixStackType::PROJECTION);

    if (_flags.usesP) {
        // Each set goes through the value cache, so an unchanged projection costs no GL call.
        setUniformMatrix4Array(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    }
    if (_flags.usesMV) {
        setUniformMatrix4Array(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    }
    if (_flags.usesMVP) {
        // Projection times model-view: vertices are moved into view space, then projected.
        const Mat4 mvp = projection * modelView;
        setUniformMatrix4Array(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
    if (_flags.usesNormal) {
        // Zeroing the translation (m[12..14] in this column-major layout) leaves the rotation and
        // scale. Their inverse transpose keeps normals perpendicular under non-uniform scale.
        Mat4 rotation = modelView;
        rotation.m[12] = rotation.m[13] = rotation.m[14] = 0.0f;
        Mat4 normal = rotation.getInversed();
        normal.transpose();
        // The upper-left 3 x 3 of the column-major 4 x 4 is elements 0-2, 4-6 and 8-10.
        const float n[9] = {normal.m[0], normal.m[1], normal.m[2], normal.m[4], normal.m[5],
                            normal.m[6], normal.m[8], normal.m[9], normal.m[10]};
        setUniformMatrix3Array(_builtInUniforms[UNIFORM_NORMAL_MATRIX], n, 1);
    }
    if (_flags.usesTime) {
        // Time is frames times the frame interval, not clock time. 120 frames at 1/60 s give t =
        // 2, so KT_Time is (0.2, 2, 4, 8) and KT_SinTime is (0.25, 0.5, 1, sin 2).
        const float t =
            static_cast<float>(static_cast<double>(director->getTotalFrames()) * director->getAnimationInterval());
        setUniformFloat4(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2.0f, t * 4.0f);
        setUniformFloat4(_builtInUniforms[UNIFORM_SIN_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::sin(t));
        setUniformFloat4(_builtInUniforms[UNIFORM_COS_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::cos(t));
    }
    if (_flags.usesRandom) {
        // Four new rand() draws on every call. The values differ from draw to draw, so the cache
        // seldom holds back this upload.
        const float r1 = static_cast<float>(std::rand()) * kRandomScale;
        const float r2 = static_cast<float>(std::rand()) * kRandomScale;
        const float r3 = static_cast<float>(std::rand()) * kRandomScale;
        const float r4 = static_cast<float>(std::rand()) * kRandomScale;
        setUniformFloat4(_builtInUniforms[UNIFORM_RANDOM01], r1, r2, r3, r4);
    }
}

// Returns whether the GL call is needed. Values are compared as raw bytes per location, so calling
// setUniformFloat(5, 1.0f) twice sends only once. A negative location returns false, so nothing is
// sent for uniforms the program lacks.
bool GLProgram::cacheUniformValue(int32_t location, const void* data, size_t bytes) {
    if (location < 0) {
        return false;
    }
    const unsigned char* first = static_cast<const unsigned char*>(data);
    try {
        auto it = _uniformValueCache.find(location);
        if (it != _uniformValueCache.end()) {
            std::vector<unsigned char>& held = it->second;
            if (held.size() == bytes && std::memcmp(held.data(), data, bytes) == 0) {
                return false;
            }
            // A value of another size replaces the block whole.
            held.assign(first, first + bytes);
            return true;
        }
        // The first value for a location is stored and sent.
        _uniformValueCache.emplace(location, std::vector<unsigned char>(first, first + bytes));
    } catch (const std::bad_alloc&) {
        // Sent uncached; the next value for this location is sent again.
        log("GLProgram: out of memory caching a uniform value");
        _uniformValueCache.erase(location);
    }
    return true;
}

void GLProgram::setUniformInt(int32_t location, int32_t i1) {
    // glUniform targets the current program, so callers use() this program before any setUniform
    // call.
    if (cacheUniformValue(location, &i1, sizeof(i1))) {
        glUniform1i(location, i1);
    }
}

void GLProgram::setUniformFloat(int32_t location, float f1) {
    if (cacheUniformValue(location, &f1, sizeof(f1))) {
        glUniform1f(location, f1);
    }
}

void GLProgram::setUniformFloat2(int32_t location, float f1, float f2) {
    const float floats[2] = {f1, f2};
    if (cacheUniformValue(location, floats, sizeof(floats))) {
        glUniform2f(location, f1, f2);
    }
}

void GLProgram::setUniformFloat3(int32_t location, float f1, float f2, float f3) {
    const float floats[3] = {f1, f2, f3};
    if (cacheUniformValue(location, floats, sizeof(floats))) {
        glUniform3f(location, f1, f2, f3);
    }
}

void GLProgram::setUniformFloat4(int32_t location, float f1, float f2, float f3, float f4) {
    const float floats[4] = {f1, f2, f3, f4};
    if (cacheUniformValue(location, floats, sizeof(floats))) {
        glUniform4f(location, f1, f2, f3, f4);
    }
}

void GLProgram::setUniformFloatArray(int32_t location, const float* floats, int32_t count) {
    // A null pointer or a count below 1 sends nothing. The cached block is the whole array: count
    // times the element size.
    if (floats && count > 0 && cacheUniformValue(location, floats, sizeof(float) * static_cast<size_t>(count))) {
        glUniform1fv(location, count, floats);
    }
}

void GLProgram::setUniformFloat3Array(int32_t location, const float* floats, int32_t count) {
    if (floats && count > 0 && cacheUniformValue(location, floats, sizeof(float) * 3 * static_cast<size_t>(count))) {
        glUniform3fv(location, count, floats);
    }
}

void GLProgram::setUniformFloat4Array(int32_t location, const float* floats, int32_t count) {
    if (floats && count > 0 && cacheUniformValue(location, floats, sizeof(float) * 4 * static_cast<size_t>(count))) {
        glUniform4fv(location, count, floats);
    }
}

void GLProgram::setUniformMatrix3Array(int32_t location, const float* matrices, int32_t count) {
    if (matrices && count > 0 &&
        cacheUniformValue(location, matrices, sizeof(float) * 9 * static_cast<size_t>(count))) {
        // GL_FALSE: the matrices go to GL column-major as stored, untransposed.
        glUniformMatrix3fv(location, count, GL_FALSE, matrices);
    }
}

void GLProgram::setUniformMatrix4Array(int32_t location, const float* matrices, int32_t count) {
    if (matrices && count > 0 &&
        cacheUniformValue(location, matrices, sizeof(float) * 16 * static_cast<size_t>(count))) {
        glUniformMatrix4fv(location, count, GL_FALSE, matrices);
    }
}

std::string GLProgram::getProgramLog() const {
    if (_program == 0) {
        return std::string();
    }
    GLint length = 0;
    // Same reading as shaderLog(), for the program's link log.
    glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(_program, length, &written, &text[0]);
    text.resize(static_cast<size_t>(written > 0 ? written : 0));
    return trimmed(text);
}

std::string GLProgram::getDescription() const {
    // The object's address is printed as hex through size_t with %zX.
    return StringUtils::format("<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                               reinterpret_cast<size_t>(this), static_cast<int>(_program),
                               static_cast<int>(_vertShader), static_cast<int>(_fragShader));
}

} // namespace kite
