// kite::GLProgramState: for one program, the values of the program's own
// uniforms and vertex attributes, applied together with the program and its
// built-in uniforms before a draw. kite::UniformValue and
// kite::VertexAttribValue are its per-uniform and per-attribute values.
//
// States are shared: kite::GLProgramStateCache keeps one state per program,
// so every node drawing with a program uses the same state object and a value
// set through one node's state is what all of them send.
//
// Ownership: a state retains its program. getOrCreateWithGLProgram[Name]
// return the state cache's state (held by the cache; a caller that keeps it
// retains it). Values refer to their program without retaining it (the state
// does). Callables given to the values are copied and owned by them. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "base/math/Mat4.h"
#include "base/math/Vec2.h"
#include "base/math/Vec3.h"
#include "base/math/Vec4.h"
#include "renderer/GLProgram.h" // Uniform, VertexAttribute

namespace kite {

class Texture2D;

// The value one user uniform is sent with. A fresh value is all zero.
class UniformValue {
public:
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue();
    UniformValue(const Uniform& uniform, GLProgram* program);

    // Sends the value through the program's cached setters, chosen by the
    // uniform's GL type (int, float, vec2-4, mat4, sampler2D); other types
    // send nothing. With a callback, calls it instead.
    void apply();

    // Replaces the value by a callable run at each apply.
    void setCallback(const Callback& callback);
    void setInt(int32_t value);
    void setFloat(float value);
    void setVec2(const Vec2& value);
    void setVec3(const Vec3& value);
    void setVec4(const Vec4& value);
    void setMat4(const Mat4& value);
    // A GL texture name and the unit (0-15) it is bound on at each apply.
    // False, with a log line and the value unchanged, for another unit.
    bool setTexture(uint32_t textureId, int32_t textureUnit);

    const Uniform& getUniform() const { return _uniform; }
    // Refreshes the uniform record (after the program was linked again).
    void setUniform(const Uniform& uniform) { _uniform = uniform; }

private:
    void dropCallback();

    Uniform _uniform;
    GLProgram* _program = nullptr;
    bool _useCallback = false;
    union Slot {
        int32_t intValue;
        float floatValue;
        float v2[2];
        float v3[3];
        float v4[4];
        float matrix[16];
        struct {
            uint32_t textureId;
            int32_t textureUnit;
        } tex;
    } _value;
    Callback _callback;
};

// The source one vertex attribute is fed from: attribute-pointer parameters
// or a callable. Disabled (applies nothing) until one of them is set.
class VertexAttribValue {
public:
    using Callback = std::function<void(VertexAttribute*)>;

    VertexAttribValue();
    explicit VertexAttribValue(const VertexAttribute& attribute);

    // Nothing unless enabled; with a callback calls it, else
    // glVertexAttribPointer at the attribute's location.
    void apply();

    // Enable the value with a callable run at each apply.
    void setCallback(const Callback& callback);
    // Enable the value with these attribute-pointer parameters (`pointer` is
    // a client pointer or a byte offset into the bound buffer).
    void setPointer(int32_t size, uint32_t type, bool normalized, int32_t stride, const void* pointer);

    bool isEnabled() const { return _enabled; }
    const VertexAttribute& getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(const VertexAttribute& attribute) { _vertexAttrib = attribute; }

private:
    VertexAttribute _vertexAttrib;
    bool _useCallback = false;
    bool _enabled = false;
    struct {
        int32_t size = 0;
        uint32_t type = 0;
        bool normalized = false;
        int32_t stride = 0;
        const void* pointer = nullptr;
    } _pointer;
    Callback _callback;
};

class GLProgramState : public Ref {
public:
    // The shared state of the built-in program with this key; null when no
    // program has the key. Held by the state cache (not autoreleased).
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
    // The shared state of the program (held by the state cache). Null for a
    // null program or when memory runs out.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);

    GLProgramState();
    ~GLProgramState() override;

    // Retains the program and makes one value per active attribute (disabled)
    // and per user uniform (zero). True.
    bool init(GLProgram* glprogram);

    // applyGLProgram, applyAttributes(true), applyUniforms.
    void apply(const Mat4& modelView);
    // Uses the program and sends its built-ins for the model-view; resolves
    // the value records against the program first when they are stale.
    void applyGLProgram(const Mat4& modelView);
    // With enabled attribute values: enables their arrays (when asked) and
    // applies each. Nothing when no value is enabled.
    void applyAttributes(bool applyAttribFlags = true);
    // Sends every uniform value (unchanged values cost no GL call).
    void applyUniforms();

    GLProgram* getGLProgram() const { return _glprogram; }
    // Bit n set: the attribute at location n has an enabled value.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    long getVertexAttribCount() const { return static_cast<long>(_attributes.size()); }
    long getUniformCount() const { return static_cast<long>(_uniforms.size()); }

    // The value of a user uniform / active attribute, or null.
    UniformValue* getUniformValue(const std::string& name);
    VertexAttribValue* getVertexAttribValue(const std::string& name);

    // Each sets the value of a user uniform; a name that is not one of the
    // program's user uniforms is ignored.
    void setUniformInt(const std::string& name, int32_t value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    void setUniformCallback(const std::string& name, const UniformValue::Callback& callback);
    // A GL texture name on a texture unit (0-15; others are refused with a
    // log line). Binds the texture there and points the sampler at the unit
    // at each apply.
    void setUniformTexture(const std::string& name, uint32_t textureId, int32_t textureUnit);
    // The same with a texture's GL name (0 for a null texture). The state
    // keeps only the name: the caller keeps the texture alive while the
    // state may be applied.
    void setUniformTexture(const std::string& name, Texture2D* texture, int32_t textureUnit);
    // The same on a unit of the state's own choosing: each sampler set this
    // way keeps the unit it got first, counting from 1 (unit 0 is where
    // render commands bind their main texture, KT_Texture0). False, with a
    // log line, once units 1 to 15 are all taken or for a name that is not
    // a user uniform.
    bool setUniformTexture(const std::string& name, Texture2D* texture);

    // Each enables the value of an active attribute; an unknown name is
    // ignored.
    void setVertexAttribPointer(const std::string& name, int32_t size, uint32_t type, bool normalized,
                                int32_t stride, const void* pointer);
    void setVertexAttribCallback(const std::string& name, const VertexAttribValue::Callback& callback);

private:
    // Re-reads the uniform and attribute records from the program and
    // recomputes the attribute flags.
    void updateUniformsAndAttributes();
    void markAttributeEnabled(const VertexAttribValue& value);

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, int32_t> _uniformsByName;
    std::unordered_map<int32_t, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
    // Units handed out by setUniformTexture(name, texture), by uniform name.
    std::unordered_map<std::string, int32_t> _textureUnits;
};

} // namespace kite
