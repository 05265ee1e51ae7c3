#include "RenderTestSupport.h"

#include <cstring>
#include <map>
#include <ostream>
#include <sstream>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/device/Surface.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"

namespace rtest {

std::ostream& operator<<(std::ostream& out, const Draw& draw) {
    return out << "{" << draw.count << " @" << draw.offset << "}";
}

namespace {

// The table holds plain function pointers, so the active recorder lives in
// statics.
std::vector<GLCall> s_calls;
kite::gl::DispatchTable s_real;
GLuint s_arrayBuffer = 0;
GLuint s_elementBuffer = 0;
// Last size given to each buffer, to size the scratch copy of a mapping.
std::map<GLuint, GLsizeiptr> s_bufferSizes;
std::vector<uint8_t> s_mapped;

void record(const char* name, std::initializer_list<int64_t> args) {
    s_calls.push_back(GLCall{name, std::vector<int64_t>(args), {}});
}

void GL_APIENTRY wDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    record("DrawElements", {mode, count, type, static_cast<int64_t>(reinterpret_cast<uintptr_t>(indices))});
    s_real.DrawElements(mode, count, type, indices);
}
void GL_APIENTRY wDrawArrays(GLenum mode, GLint first, GLsizei count) {
    record("DrawArrays", {mode, first, count});
    s_real.DrawArrays(mode, first, count);
}
void GL_APIENTRY wBindBuffer(GLenum target, GLuint buffer) {
    record("BindBuffer", {target, buffer});
    if (target == GL_ARRAY_BUFFER) s_arrayBuffer = buffer;
    if (target == GL_ELEMENT_ARRAY_BUFFER) s_elementBuffer = buffer;
    s_real.BindBuffer(target, buffer);
}
void GL_APIENTRY wBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    GLCall call{"BufferData", {target, size, usage, data ? 1 : 0}, {}};
    if (data != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        call.data.assign(bytes, bytes + size);
    }
    s_calls.push_back(std::move(call));
    s_bufferSizes[target == GL_ARRAY_BUFFER ? s_arrayBuffer : s_elementBuffer] = size;
    s_real.BufferData(target, size, data, usage);
}
void* GL_APIENTRY wMapBufferOES(GLenum target, GLenum access) {
    record("MapBufferOES", {target, access});
    const GLuint buffer = target == GL_ARRAY_BUFFER ? s_arrayBuffer : s_elementBuffer;
    s_mapped.assign(static_cast<size_t>(s_bufferSizes[buffer]), 0);
    return s_mapped.data();
}
GLboolean GL_APIENTRY wUnmapBufferOES(GLenum target) {
    GLCall call{"UnmapBufferOES", {target}, s_mapped};
    s_calls.push_back(std::move(call));
    s_real.BufferSubData(target, 0, static_cast<GLsizeiptr>(s_mapped.size()), s_mapped.data());
    return GL_TRUE;
}
void GL_APIENTRY wGenBuffers(GLsizei n, GLuint* buffers) {
    s_real.GenBuffers(n, buffers);
    GLCall call{"GenBuffers", {n}, {}};
    for (GLsizei i = 0; i < n; ++i) call.args.push_back(buffers[i]);
    s_calls.push_back(call);
}
void GL_APIENTRY wDeleteBuffers(GLsizei n, const GLuint* buffers) {
    GLCall call{"DeleteBuffers", {n}, {}};
    for (GLsizei i = 0; i < n; ++i) call.args.push_back(buffers[i]);
    s_calls.push_back(call);
    s_real.DeleteBuffers(n, buffers);
}
void GL_APIENTRY wGenVertexArraysOES(GLsizei n, GLuint* arrays) {
    s_real.GenVertexArraysOES(n, arrays);
    GLCall call{"GenVertexArraysOES", {n}, {}};
    for (GLsizei i = 0; i < n; ++i) call.args.push_back(arrays[i]);
    s_calls.push_back(call);
}
void GL_APIENTRY wDeleteVertexArraysOES(GLsizei n, const GLuint* arrays) {
    GLCall call{"DeleteVertexArraysOES", {n}, {}};
    for (GLsizei i = 0; i < n; ++i) call.args.push_back(arrays[i]);
    s_calls.push_back(call);
    s_real.DeleteVertexArraysOES(n, arrays);
}
void GL_APIENTRY wBindVertexArrayOES(GLuint array) {
    record("BindVertexArrayOES", {array});
    s_real.BindVertexArrayOES(array);
}
void GL_APIENTRY wEnable(GLenum cap) {
    record("Enable", {cap});
    s_real.Enable(cap);
}
void GL_APIENTRY wDisable(GLenum cap) {
    record("Disable", {cap});
    s_real.Disable(cap);
}
void GL_APIENTRY wUseProgram(GLuint program) {
    record("UseProgram", {program});
    s_real.UseProgram(program);
}
void GL_APIENTRY wBlendFunc(GLenum s, GLenum d) {
    record("BlendFunc", {s, d});
    s_real.BlendFunc(s, d);
}
void GL_APIENTRY wBindTexture(GLenum target, GLuint texture) {
    record("BindTexture", {target, texture});
    s_real.BindTexture(target, texture);
}
void GL_APIENTRY wVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                      const void* pointer) {
    record("VertexAttribPointer",
           {index, size, type, normalized, stride, static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer))});
    s_real.VertexAttribPointer(index, size, type, normalized, stride, pointer);
}

} // namespace

GLRecorder::GLRecorder() {
    s_calls.clear();
    s_bufferSizes.clear();
    s_real = _override.original();
    kite::gl::DispatchTable& t = _override.table();
    t.DrawElements = &wDrawElements;
    t.DrawArrays = &wDrawArrays;
    t.BindBuffer = &wBindBuffer;
    t.BufferData = &wBufferData;
    t.GenBuffers = &wGenBuffers;
    t.DeleteBuffers = &wDeleteBuffers;
    t.Enable = &wEnable;
    t.Disable = &wDisable;
    t.UseProgram = &wUseProgram;
    t.BlendFunc = &wBlendFunc;
    t.BindTexture = &wBindTexture;
    t.VertexAttribPointer = &wVertexAttribPointer;
    if (s_real.MapBufferOES) t.MapBufferOES = &wMapBufferOES;
    if (s_real.UnmapBufferOES) t.UnmapBufferOES = &wUnmapBufferOES;
    if (s_real.GenVertexArraysOES) t.GenVertexArraysOES = &wGenVertexArraysOES;
    if (s_real.DeleteVertexArraysOES) t.DeleteVertexArraysOES = &wDeleteVertexArraysOES;
    if (s_real.BindVertexArrayOES) t.BindVertexArrayOES = &wBindVertexArrayOES;
}

GLRecorder::~GLRecorder() { s_calls.clear(); }

const std::vector<GLCall>& GLRecorder::calls() const { return s_calls; }

int GLRecorder::count(const std::string& name) const { return static_cast<int>(named(name).size()); }

std::vector<GLCall> GLRecorder::named(const std::string& name) const {
    std::vector<GLCall> result;
    for (const GLCall& call : s_calls) {
        if (call.name == name) result.push_back(call);
    }
    return result;
}

void GLRecorder::mark(const std::string& label) {
    GLCall call{"Mark", {}, std::vector<uint8_t>(label.begin(), label.end())};
    s_calls.push_back(call);
}

std::vector<std::string> GLRecorder::timeline() const {
    std::vector<std::string> result;
    for (const GLCall& call : s_calls) {
        if (call.name == "Mark") result.emplace_back(call.data.begin(), call.data.end());
        if (call.name == "DrawElements") result.push_back("draw:" + std::to_string(call.args[1]));
        if (call.name == "DrawArrays") result.push_back("arrays:" + std::to_string(call.args[2]));
        if (call.name == "Enable" && call.args[0] == GL_DEPTH_TEST) result.push_back("depth on");
        if (call.name == "Disable" && call.args[0] == GL_DEPTH_TEST) result.push_back("depth off");
    }
    return result;
}

std::vector<Draw> GLRecorder::draws() const {
    std::vector<Draw> result;
    for (const GLCall& call : s_calls) {
        if (call.name == "DrawElements") result.push_back(Draw{call.args[1], call.args[3]});
    }
    return result;
}

std::vector<kite::TexturedVertex> GLRecorder::lastVertexUpload() const {
    for (auto it = s_calls.rbegin(); it != s_calls.rend(); ++it) {
        const bool arrayData = it->name == "BufferData" && it->args[0] == GL_ARRAY_BUFFER && !it->data.empty();
        const bool mapped = it->name == "UnmapBufferOES" && it->args[0] == GL_ARRAY_BUFFER;
        if (arrayData || mapped) {
            std::vector<kite::TexturedVertex> result(it->data.size() / sizeof(kite::TexturedVertex));
            std::memcpy(static_cast<void*>(result.data()), it->data.data(),
                        result.size() * sizeof(kite::TexturedVertex));
            return result;
        }
    }
    return {};
}

std::vector<uint16_t> GLRecorder::lastIndexUpload() const {
    for (auto it = s_calls.rbegin(); it != s_calls.rend(); ++it) {
        if (it->name == "BufferData" && it->args[0] == GL_ELEMENT_ARRAY_BUFFER && !it->data.empty()) {
            std::vector<uint16_t> result(it->data.size() / 2);
            std::memcpy(result.data(), it->data.data(), result.size() * 2);
            return result;
        }
    }
    return {};
}

std::string GLRecorder::dump() const {
    std::ostringstream out;
    for (const GLCall& call : s_calls) {
        out << call.name << "(";
        if (call.name == "Mark") out << std::string(call.data.begin(), call.data.end());
        for (size_t i = 0; i < call.args.size(); ++i) out << (i ? ", " : "") << call.args[i];
        out << ")\n";
    }
    return out.str();
}

void GLRecorder::clear() { s_calls.clear(); }

std::unique_ptr<kite::device::Surface> RendererTest::s_surface;

void RendererTest::SetUpTestSuite() {
    kite::device::SurfaceConfig config;
    config.pixelWidth = 64;
    config.pixelHeight = 64;
    config.pointScale = 1.0f;
    s_surface = kite::device::createOffscreenSurface(config);
}

void RendererTest::TearDownTestSuite() { s_surface.reset(); }

void RendererTest::SetUp() {
    ASSERT_TRUE(s_surface) << "no off-screen GL context";
    ASSERT_TRUE(s_surface->makeCurrent());
    kite::GLStateCache::invalidateStateCache();
    kite::Configuration::destroyInstance();
    if (configured()) kite::Configuration::getInstance()->gatherGPUInfo();
    _renderer.reset(new kite::Renderer());
    _renderer->initGLView();
}

void RendererTest::TearDown() {
    _renderer.reset();
    // Autoreleased buffers and primitives go while their context is current.
    kite::PoolManager::getInstance()->getCurrentPool()->clear();
    kite::GLProgramStateCache::destroyInstance();
    kite::GLProgramCache::destroyInstance();
    kite::Director::destroyInstance();
    kite::Configuration::destroyInstance();
    kite::GLStateCache::invalidateStateCache();
    if (s_surface) {
        GLenum error = GL_NO_ERROR;
        int errors = 0;
        while ((error = glGetError()) != GL_NO_ERROR && errors < 32) {
            ADD_FAILURE() << "GL error 0x" << std::hex << error << " left behind";
            ++errors;
        }
    }
}

kite::TexturedQuad makeQuad(float x, float y, float w, float h, kite::Color4B color) {
    kite::TexturedQuad quad;
    quad.tl.vertices = kite::Vec3(x, y + h, 0);
    quad.bl.vertices = kite::Vec3(x, y, 0);
    quad.tr.vertices = kite::Vec3(x + w, y + h, 0);
    quad.br.vertices = kite::Vec3(x + w, y, 0);
    quad.tl.texCoords = {0, 0};
    quad.bl.texCoords = {0, 1};
    quad.tr.texCoords = {1, 0};
    quad.br.texCoords = {1, 1};
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = color;
    return quad;
}

kite::GLProgramState* builtinState(const char* key) {
    return kite::GLProgramState::getOrCreateWithGLProgramName(key);
}

MarkCommand::MarkCommand(std::string label_, float globalOrder) : label(std::move(label_)) {
    init(globalOrder);
    func = [this]() { GLRecorder::mark(label); };
}

} // namespace rtest
