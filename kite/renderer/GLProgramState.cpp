/*
 * Keeps the per-program values sent before each draw. init reads the program's active attributes
 * and user uniforms into one value each, the set* methods change those values by name, and apply
 * uses the program, refreshes stale records, enables the flagged attribute arrays, feeds each
 * attribute and sends each uniform. Uniform values are reached by name through a name-to-location
 * map and stored by location, while attribute values are stored by name. The attribute flag word
 * is updated by markAttributeEnabled on each set and rebuilt in full on each refresh. The
 * program-state cache hands out one state per program.
 */
#include "renderer/GLProgramState.h"

#include <cstring>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GL.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

namespace kite {

// ---------------------------------------------------------------------------
// UniformValue

UniformValue::UniformValue() {
    // The union is zeroed through its largest member, the 16-float matrix, so whichever member
    // apply reads for the uniform's type starts at zero.
    std::memset(&_value, 0, sizeof(_value));
}

UniformValue::UniformValue(const Uniform& uniform, GLProgram* program) : _uniform(uniform), _program(program) {
    std::memset(&_value, 0, sizeof(_value));
}

void UniformValue::dropCallback() {
    _callback = nullptr;
    _useCallback = false;
}

void UniformValue::apply() {
    if (!_program) {
        return;
    }
    // A callback takes precedence over the stored value; each typed setter clears it through
    // dropCallback so the last kind of set wins.
    if (_useCallback) {
        _callback(_program, &_uniform);
        return;
    }
    const int32_t location = _uniform.location;
    switch (_uniform.type) {
    case GL_INT:
        _program->setUniformInt(location, _value.intValue);
        break;
    case GL_FLOAT:
        _program->setUniformFloat(location, _value.floatValue);
        break;
    case GL_FLOAT_VEC2:
        _program->setUniformFloat2(location, _value.v2[0], _value.v2[1]);
        break;
    case GL_FLOAT_VEC3:
        _program->setUniformFloat3(location, _value.v3[0], _value.v3[1], _value.v3[2]);
        break;
    case GL_FLOAT_VEC4:
        _program->setUniformFloat4(location, _value.v4[0], _value.v4[1], _value.v4[2], _value.v4[3]);
        break;
    case GL_FLOAT_MAT4:
        _program->setUniformMatrix4Array(location, _value.matrix, 1);
        break;
    // The sampler is pointed at the unit and the texture is bound on that unit in the same apply.
    // For example, unit 2 with texture 7 sets the uniform to 2 and binds 7 on unit 2.
    case GL_SAMPLER_2D:
        _program->setUniformInt(location, _value.tex.textureUnit);
        GLStateCache::bindTexture2DN(static_cast<uint32_t>(_value.tex.textureUnit), _value.tex.textureId);
        break;
    default:
        // Booleans, integer vectors, 2x2 and 3x3 matrices and cube samplers
        // are never set through a program state.
        break;
    }
}

void UniformValue::setCallback(const Callback& callback) {
    KT_ASSERT(callback, "a uniform callback must be callable");
    _callback = callback;
    _useCallback = true;
}

void UniformValue::setInt(int32_t value) {
    dropCallback();
    _value.intValue = value;
}

void UniformValue::setFloat(float value) {
    dropCallback();
    _value.floatValue = value;
}

void UniformValue::setVec2(const Vec2& value) {
    dropCallback();
    _value.v2[0] = value.x;
    _value.v2[1] = value.y;
}

void UniformValue::setVec3(const Vec3& value) {
    dropCallback();
    _value.v3[0] = value.x;
    _value.v3[1] = value.y;
    _value.v3[2] = value.z;
}

void UniformValue::setVec4(const Vec4& value) {
    dropCallback();
    _value.v4[0] = value.x;
    _value.v4[1] = value.y;
    _value.v4[2] = value.z;
    _value.v4[3] = value.w;
}

void UniformValue::setMat4(const Mat4& value) {
    dropCallback();
    std::memcpy(_value.matrix, value.m, sizeof(_value.matrix));
}

bool UniformValue::setTexture(uint32_t textureId, int32_t textureUnit) {
    // The unit is checked before dropCallback runs, so a refused unit leaves both the old value
    // and any callback in place.
    if (textureUnit < 0 || textureUnit >= GLStateCache::MAX_TEXTURE_UNITS) {
        log("GLProgramState: texture unit %d refused for uniform %s; units 0 to %d only", textureUnit,
            _uniform.name.c_str(), GLStateCache::MAX_TEXTURE_UNITS - 1);
        return false;
    }
    dropCallback();
    _value.tex.textureId = textureId;
    _value.tex.textureUnit = textureUnit;
    return true;
}

// ---------------------------------------------------------------------------
// VertexAttribValue

VertexAttribValue::VertexAttribValue() = default;

VertexAttribValue::VertexAttribValue(const VertexAttribute& attribute) : _vertexAttrib(attribute) {}

void VertexAttribValue::apply() {
    if (!_enabled) {
        return;
    }
    // With a callback, the location check below is skipped: the callback gets the attribute record
    // even when its index is negative.
    if (_useCallback) {
        _callback(&_vertexAttrib);
        return;
    }
    // A negative index means the attribute has no location to feed, so no pointer call is made.
    if (_vertexAttrib.index < 0) {
        return;
    }
    glVertexAttribPointer(static_cast<GLuint>(_vertexAttrib.index), _pointer.size, _pointer.type,
                          _pointer.normalized ? GL_TRUE : GL_FALSE, _pointer.stride, _pointer.pointer);
}

void VertexAttribValue::setCallback(const Callback& callback) {
    KT_ASSERT(callback, "an attribute callback must be callable");
    _callback = callback;
    _useCallback = true;
    // Enabling here and in setPointer is what makes updateUniformsAndAttributes count this
    // attribute in the flag word.
    _enabled = true;
}

void VertexAttribValue::setPointer(int32_t size, uint32_t type, bool normalized, int32_t stride, const void* pointer) {
    _callback = nullptr;
    _useCallback = false;
    _pointer.size = size;
    _pointer.type = type;
    _pointer.normalized = normalized;
    _pointer.stride = stride;
    _pointer.pointer = pointer;
    _enabled = true;
}

// ---------------------------------------------------------------------------
// GLProgramState

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName) {
    GLProgramCache* programs = GLProgramCache::getInstance();
    // Null propagates: a missing cache or an unknown key gives null without touching the state
    // cache.
    GLProgram* program = programs ? programs->getGLProgram(glProgramName) : nullptr;
    return program ? getOrCreateWithGLProgram(program) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram) {
    GLProgramStateCache* states = glprogram ? GLProgramStateCache::getInstance() : nullptr;
    return states ? states->getGLProgramState(glprogram) : nullptr;
}

GLProgramState::GLProgramState() = default;

GLProgramState::~GLProgramState() {
    KT_SAFE_RELEASE(_glprogram);
}

bool GLProgramState::init(GLProgram* glprogram) {
    KT_ASSERT(glprogram, "a program state needs a program");
    // Retaining before releasing the old program keeps a re-init with the same program from
    // dropping its count to zero in between.
    glprogram->retain();
    KT_SAFE_RELEASE(_glprogram);
    _glprogram = glprogram;

    _attributes.clear();
    _uniforms.clear();
    _uniformsByName.clear();
    _vertexAttribsFlags = 0;
    // Marked stale so the first applyGLProgram re-reads the records from the program before
    // anything is sent.
    _uniformAttributeValueDirty = true;

    for (const auto& entry : glprogram->getVertexAttribs()) {
        _attributes.emplace(entry.first, VertexAttribValue(entry.second));
    }
    for (const auto& entry : glprogram->getUserUniforms()) {
        const Uniform& uniform = entry.second;
        _uniforms.emplace(uniform.location, UniformValue(uniform, glprogram));
        // The name map is what the setters search, so a uniform reaches _uniforms only through its
        // location here.
        _uniformsByName[entry.first] = uniform.location;
    }
    return true;
}

void GLProgramState::markAttributeEnabled(const VertexAttribValue& value) {
    const int32_t index = value.getVertexAttrib().index;
    // The flags are one 32-bit word, so only locations 0 to 31 can be marked; a negative or higher
    // index is left out.
    if (index >= 0 && index < 32) {
        _vertexAttribsFlags |= 1u << index;
    }
}

void GLProgramState::updateUniformsAndAttributes() {
    for (const auto& entry : _uniformsByName) {
        auto value = _uniforms.find(entry.second);
        if (value == _uniforms.end()) {
            continue;
        }
        if (Uniform* uniform = _glprogram->getUniform(entry.first)) {
            value->second.setUniform(*uniform);
        }
    }
    // The flags are rebuilt from zero because the refreshed records may carry new locations, and
    // old bits would enable the wrong arrays.
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        if (VertexAttribute* attribute = _glprogram->getVertexAttrib(entry.first)) {
            entry.second.setVertexAttrib(*attribute);
        }
        if (entry.second.isEnabled()) {
            markAttributeEnabled(entry.second);
        }
    }
    _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView) {
    // This order is required: applyGLProgram may refresh the records and recompute the flags that
    // applyAttributes reads, and the program must be in use before uniforms are sent.
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    KT_ASSERT(_glprogram, "apply before init");
    if (!_glprogram) {
        return;
    }
    if (_uniformAttributeValueDirty) {
        updateUniformsAndAttributes();
    }
    _glprogram->use();
    _glprogram->setUniformsForBuiltinsWithMatrix(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
    // With no flagged attribute, nothing is enabled and no value is applied, callbacks included.
    if (_vertexAttribsFlags == 0) {
        return;
    }
    if (applyAttribFlags) {
        GLStateCache::enableVertexAttribs(_vertexAttribsFlags);
    }
    for (auto& entry : _attributes) {
        entry.second.apply();
    }
}

void GLProgramState::applyUniforms() {
    for (auto& entry : _uniforms) {
        entry.second.apply();
    }
}

UniformValue* GLProgramState::getUniformValue(const std::string& name) {
    auto byName = _uniformsByName.find(name);
    if (byName == _uniformsByName.end()) {
        return nullptr;
    }
    // The two-step lookup returns null when either the name or its location is missing.
    auto value = _uniforms.find(byName->second);
    return value != _uniforms.end() ? &value->second : nullptr;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name) {
    auto it = _attributes.find(name);
    return it != _attributes.end() ? &it->second : nullptr;
}

void GLProgramState::setUniformInt(const std::string& name, int32_t value) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setInt(value);
    }
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setFloat(value);
    }
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setVec2(value);
    }
}

void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setVec3(value);
    }
}

void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setVec4(value);
    }
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setMat4(value);
    }
}

void GLProgramState::setUniformCallback(const std::string& name, const UniformValue::Callback& callback) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setCallback(callback);
    }
}

void GLProgramState::setUniformTexture(const std::string& name, uint32_t textureId, int32_t textureUnit) {
    if (UniformValue* v = getUniformValue(name)) {
        v->setTexture(textureId, textureUnit);
    }
}

void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture, int32_t textureUnit) {
    // A null texture is sent as name 0, so the sampler's unit ends up with no texture bound.
    setUniformTexture(name, texture ? texture->getNameForDrawing() : 0u, textureUnit);
}

bool GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    UniformValue* value = getUniformValue(name);
    if (value == nullptr) {
        log("GLProgramState: %s is not a user uniform of the program; no texture set", name.c_str());
        return false;
    }
    auto found = _textureUnits.find(name);
    // A name keeps the unit it was first given, so setting it again reuses that unit rather than
    // taking a new one.
    int32_t unit = 0;
    if (found != _textureUnits.end()) {
        unit = found->second;
    } else {
        // Units count from 1 in order of first use. With 16 units, the first name gets 1 and the
        // fifteenth gets 15; the sixteenth gets 16 and is refused here.
        unit = static_cast<int32_t>(_textureUnits.size()) + 1;
        if (unit >= GLStateCache::MAX_TEXTURE_UNITS) {
            log("GLProgramState: no texture unit left for %s; units 1 to %d are taken", name.c_str(),
                GLStateCache::MAX_TEXTURE_UNITS - 1);
            return false;
        }
        // The unit is recorded before setTexture, which cannot refuse it because it lies between 1
        // and MAX_TEXTURE_UNITS - 1.
        _textureUnits[name] = unit;
    }
    return value->setTexture(texture ? texture->getNameForDrawing() : 0u, unit);
}

void GLProgramState::setVertexAttribPointer(const std::string& name, int32_t size, uint32_t type, bool normalized,
                                            int32_t stride, const void* pointer) {
    if (VertexAttribValue* v = getVertexAttribValue(name)) {
        v->setPointer(size, type, normalized, stride, pointer);
        // The flag is set at once so applyAttributes sees the attribute without waiting for a
        // refresh.
        markAttributeEnabled(*v);
    }
}

void GLProgramState::setVertexAttribCallback(const std::string& name, const VertexAttribValue::Callback& callback) {
    if (VertexAttribValue* v = getVertexAttribValue(name)) {
        v->setCallback(callback);
        markAttributeEnabled(*v);
    }
}

} // namespace kite
