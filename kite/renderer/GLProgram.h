// kite::GLProgram: one linked OpenGL ES 2.0 shader program. It compiles a
// vertex and a fragment shader behind a fixed preamble that declares the
// engine's built-in uniforms (KT_PMatrix, KT_MVPMatrix, KT_Texture0, ...),
// binds the engine's fixed attribute locations, links, records the program's
// active attributes and its own uniforms, and offers uniform setters that skip
// the GL call when a location already holds the value.
//
// Shader code runs at high precision in the vertex stage and medium precision
// in the fragment stage; the preamble's uniforms are declared at the vertex
// stage's precision in both stages (where the GPU offers it), so the linker
// finds the two declarations of each in agreement. Compile and link failures
// are logged with the driver's message.
//
// Ownership: a program is reference-counted and made with a plain new (count
// 1, owned by the maker). The built-in programs are made and owned by
// kite::GLProgramCache; program states retain the program they use. The
// Uniform and VertexAttribute records returned by getUniform and
// getVertexAttrib belong to the program and stay valid until the next link().
// The destructor deletes the GL program (through the GL state cache), so the
// program must go while its GL context is current. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/math/Mat4.h"

namespace kite {

// One active vertex attribute of a linked program.
struct VertexAttribute {
    int32_t index = -1;  // attribute location
    int32_t size = 0;    // array length
    uint32_t type = 0;   // GL type enum (GL_FLOAT_VEC4, ...)
    std::string name;
};

// One active uniform of a linked program (array uniforms under the name
// without "[0]").
struct Uniform {
    int32_t location = -1;
    int32_t size = 0;    // array length
    uint32_t type = 0;   // GL type enum
    std::string name;
};

class GLProgram : public Ref {
public:
    // Fixed attribute locations, bound before every link. The renderer's
    // vertex layout relies on the first three.
    enum : int32_t {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR = 1,
        VERTEX_ATTRIB_TEX_COORD = 2,
        VERTEX_ATTRIB_TEX_COORD1 = 3,
        VERTEX_ATTRIB_TEX_COORD2 = 4,
        VERTEX_ATTRIB_TEX_COORD3 = 5,
        VERTEX_ATTRIB_NORMAL = 6,
        VERTEX_ATTRIB_MAX = 7,
    };

    // The built-in uniforms, in the order of their location table.
    enum BuiltInUniform : int {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Keys of the 21 built-in programs (kite::GLProgramCache), in type order.
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* const SHADER_NAME_POSITION_COLOR;
    static const char* const SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE;
    static const char* const SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* const SHADER_NAME_POSITION_U_COLOR;
    static const char* const SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* const SHADER_NAME_LABEL_NORMAL;
    static const char* const SHADER_NAME_LABEL_OUTLINE;
    static const char* const SHADER_3D_POSITION;
    static const char* const SHADER_3D_POSITION_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_TEXTURE;
    static const char* const SHADER_3D_POSITION_NORMAL;
    static const char* const SHADER_3D_POSITION_NORMAL_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_NORMAL_TEXTURE;

    // Built-in uniform names, in BuiltInUniform order.
    static const char* const UNIFORM_NAME_AMBIENT_COLOR;
    static const char* const UNIFORM_NAME_P_MATRIX;
    static const char* const UNIFORM_NAME_MV_MATRIX;
    static const char* const UNIFORM_NAME_MVP_MATRIX;
    static const char* const UNIFORM_NAME_NORMAL_MATRIX;
    static const char* const UNIFORM_NAME_TIME;
    static const char* const UNIFORM_NAME_SIN_TIME;
    static const char* const UNIFORM_NAME_COS_TIME;
    static const char* const UNIFORM_NAME_RANDOM01;
    static const char* const UNIFORM_NAME_SAMPLER0;
    static const char* const UNIFORM_NAME_SAMPLER1;
    static const char* const UNIFORM_NAME_SAMPLER2;
    static const char* const UNIFORM_NAME_SAMPLER3;
    // Declared by the alpha-test fragment shaders themselves; never set.
    static const char* const UNIFORM_NAME_ALPHA_TEST_VALUE;

    // Attribute names with fixed locations, in location order.
    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_TEX_COORD1;
    static const char* const ATTRIBUTE_NAME_TEX_COORD2;
    static const char* const ATTRIBUTE_NAME_TEX_COORD3;
    static const char* const ATTRIBUTE_NAME_NORMAL;
    // Skinning attributes (no fixed location).
    static const char* const ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* const ATTRIBUTE_NAME_BLEND_INDEX;

    GLProgram();
    ~GLProgram() override;

    // Creates the GL program and compiles the given stages (a null source
    // skips that stage), attaching each compiled shader. False, with the
    // driver's message in a log line, when a given source fails to compile;
    // the GL objects made so far are deleted by the destructor. Calling it
    // again starts over with a fresh GL program.
    bool initWithShaderSources(const char* vertexSource, const char* fragmentSource);
    // Binds an attribute beyond the fixed table; call before link().
    void bindAttribLocation(const std::string& attributeName, uint32_t index);
    // Binds the fixed attribute locations, links, records the active
    // attributes and the program's own (non-"KT_") uniforms and deletes the
    // shaders. False, with the driver's message in a log line, when linking
    // fails; the program then has no attributes or uniforms recorded.
    bool link();
    // Finds the built-in uniforms, makes the program current and points the
    // samplers KT_Texture0-3 at texture units 0-3.
    void updateUniforms();
    // Makes the program current through the GL state cache.
    void use();

    // glGetUniformLocation; -1 when the program has no such uniform or is
    // not linked.
    int32_t getUniformLocation(const std::string& name) const;
    int32_t getUniformLocationForName(const char* name) const;
    // The recorded user uniform / active attribute, or null.
    Uniform* getUniform(const std::string& name);
    VertexAttribute* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttribute>& getVertexAttribs() const { return _vertexAttribs; }
    // Location of a built-in uniform after updateUniforms(); -1 when absent.
    int32_t getBuiltInUniformLocation(BuiltInUniform which) const;

    // setUniformsForBuiltinsWithMatrix with the director's model-view top.
    void setUniformsForBuiltins();
    // Sends every built-in the program uses: KT_PMatrix, KT_MVMatrix,
    // KT_MVPMatrix and KT_NormalMatrix from the director's projection and the
    // given model-view; the time values from the director's frame count and
    // animation interval; four rand() values in [0, 1) as KT_Random01.
    void setUniformsForBuiltinsWithMatrix(const Mat4& modelView);

    // Uniform setters: each sends only when the bytes differ from the last
    // value sent to that location. A location below 0 sends nothing.
    void setUniformInt(int32_t location, int32_t i1);
    void setUniformFloat(int32_t location, float f1);
    void setUniformFloat2(int32_t location, float f1, float f2);
    void setUniformFloat3(int32_t location, float f1, float f2, float f3);
    void setUniformFloat4(int32_t location, float f1, float f2, float f3, float f4);
    // `count` elements of 1, 3 or 4 floats, or of 3x3 / 4x4 column-major
    // matrices. A null array or a count below 1 sends nothing.
    void setUniformFloatArray(int32_t location, const float* floats, int32_t count);
    void setUniformFloat3Array(int32_t location, const float* floats, int32_t count);
    void setUniformFloat4Array(int32_t location, const float* floats, int32_t count);
    void setUniformMatrix3Array(int32_t location, const float* matrices, int32_t count);
    void setUniformMatrix4Array(int32_t location, const float* matrices, int32_t count);

    uint32_t getProgram() const { return _program; }
    // The driver's link log (empty when it has nothing to say).
    std::string getProgramLog() const;
    bool isLinked() const { return _linked; }

    // "<GLProgram = address | Program = p, VertexShader = v, FragmentShader = f>"
    virtual std::string getDescription() const;

private:
    bool compileShader(uint32_t* shader, uint32_t type, const char* source);
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();
    void deleteShaders();
    // Records the value for the location; true when it differs from the
    // last one recorded there (so it must be sent).
    bool cacheUniformValue(int32_t location, const void* data, size_t bytes);

    uint32_t _program = 0;
    uint32_t _vertShader = 0;
    uint32_t _fragShader = 0;
    bool _linked = false;
    int32_t _builtInUniforms[UNIFORM_MAX] = {};

    struct Flags {
        bool usesTime = false;
        bool usesNormal = false;
        bool usesMVP = false;
        bool usesMV = false;
        bool usesP = false;
        bool usesRandom = false;
    } _flags;

    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttribute> _vertexAttribs;
    std::unordered_map<int32_t, std::vector<unsigned char>> _uniformValueCache;
};

} // namespace kite
