#include "GLTestSupport.h"

#include <cstdint>
#include <memory>
#include <sstream>

#include "base/Director.h"
#include "platform/device/Surface.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"

namespace gltest {

namespace {

// ---------------------------------------------------------------------------
// The shared off-screen context, made before the first test and destroyed
// after the last one.

std::unique_ptr<kite::device::Surface> s_surface;

class ContextEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        kite::device::SurfaceConfig config;
        config.pixelWidth = 64;
        config.pixelHeight = 64;
        config.pointScale = 1.0f;
        s_surface = kite::device::createOffscreenSurface(config);
    }
    void TearDown() override { s_surface.reset(); }
};

[[maybe_unused]] ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new ContextEnvironment);

// ---------------------------------------------------------------------------
// Recording wrappers. The table holds plain function pointers, so the active
// recorder lives in statics.

std::vector<GLCall> s_calls;
bool s_forward = false;
kite::gl::DispatchTable s_real;

void record(const char* name, std::initializer_list<double> args) {
    s_calls.push_back(GLCall{name, std::vector<double>(args), std::string()});
}

void recordFloats(const char* name, std::initializer_list<double> head, const GLfloat* values, size_t n) {
    GLCall call{name, std::vector<double>(head), std::string()};
    for (size_t i = 0; i < n; ++i) {
        call.args.push_back(values[i]);
    }
    s_calls.push_back(call);
}

void GL_APIENTRY wUseProgram(GLuint p) {
    record("UseProgram", {double(p)});
    if (s_forward) s_real.UseProgram(p);
}
void GL_APIENTRY wDeleteProgram(GLuint p) {
    record("DeleteProgram", {double(p)});
    if (s_forward) s_real.DeleteProgram(p);
}
void GL_APIENTRY wBlendFunc(GLenum s, GLenum d) {
    record("BlendFunc", {double(s), double(d)});
    if (s_forward) s_real.BlendFunc(s, d);
}
void GL_APIENTRY wEnable(GLenum cap) {
    record("Enable", {double(cap)});
    if (s_forward) s_real.Enable(cap);
}
void GL_APIENTRY wDisable(GLenum cap) {
    record("Disable", {double(cap)});
    if (s_forward) s_real.Disable(cap);
}
void GL_APIENTRY wActiveTexture(GLenum unit) {
    record("ActiveTexture", {double(unit)});
    if (s_forward) s_real.ActiveTexture(unit);
}
void GL_APIENTRY wBindTexture(GLenum target, GLuint t) {
    record("BindTexture", {double(target), double(t)});
    if (s_forward) s_real.BindTexture(target, t);
}
void GL_APIENTRY wDeleteTextures(GLsizei n, const GLuint* t) {
    GLCall call{"DeleteTextures", {double(n)}, std::string()};
    for (GLsizei i = 0; i < n; ++i) call.args.push_back(t[i]);
    s_calls.push_back(call);
    if (s_forward) s_real.DeleteTextures(n, t);
}
void GL_APIENTRY wEnableVertexAttribArray(GLuint i) {
    record("EnableVertexAttribArray", {double(i)});
    if (s_forward) s_real.EnableVertexAttribArray(i);
}
void GL_APIENTRY wDisableVertexAttribArray(GLuint i) {
    record("DisableVertexAttribArray", {double(i)});
    if (s_forward) s_real.DisableVertexAttribArray(i);
}
void GL_APIENTRY wBindVertexArrayOES(GLuint v) {
    record("BindVertexArrayOES", {double(v)});
    if (s_forward && s_real.BindVertexArrayOES) s_real.BindVertexArrayOES(v);
}
void GL_APIENTRY wBindAttribLocation(GLuint p, GLuint i, const GLchar* name) {
    s_calls.push_back(GLCall{"BindAttribLocation", {double(p), double(i)}, name});
    if (s_forward) s_real.BindAttribLocation(p, i, name);
}
void GL_APIENTRY wVertexAttribPointer(GLuint i, GLint size, GLenum type, GLboolean norm, GLsizei stride,
                                      const void* ptr) {
    record("VertexAttribPointer", {double(i), double(size), double(type), double(norm), double(stride),
                                   double(reinterpret_cast<uintptr_t>(ptr))});
    if (s_forward) s_real.VertexAttribPointer(i, size, type, norm, stride, ptr);
}
void GL_APIENTRY wUniform1i(GLint l, GLint v) {
    record("Uniform1i", {double(l), double(v)});
    if (s_forward) s_real.Uniform1i(l, v);
}
void GL_APIENTRY wUniform1f(GLint l, GLfloat v) {
    record("Uniform1f", {double(l), v});
    if (s_forward) s_real.Uniform1f(l, v);
}
void GL_APIENTRY wUniform2f(GLint l, GLfloat a, GLfloat b) {
    record("Uniform2f", {double(l), a, b});
    if (s_forward) s_real.Uniform2f(l, a, b);
}
void GL_APIENTRY wUniform3f(GLint l, GLfloat a, GLfloat b, GLfloat c) {
    record("Uniform3f", {double(l), a, b, c});
    if (s_forward) s_real.Uniform3f(l, a, b, c);
}
void GL_APIENTRY wUniform4f(GLint l, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
    record("Uniform4f", {double(l), a, b, c, d});
    if (s_forward) s_real.Uniform4f(l, a, b, c, d);
}
void GL_APIENTRY wUniform1fv(GLint l, GLsizei n, const GLfloat* v) {
    recordFloats("Uniform1fv", {double(l), double(n)}, v, size_t(n));
    if (s_forward) s_real.Uniform1fv(l, n, v);
}
void GL_APIENTRY wUniform3fv(GLint l, GLsizei n, const GLfloat* v) {
    recordFloats("Uniform3fv", {double(l), double(n)}, v, size_t(n) * 3);
    if (s_forward) s_real.Uniform3fv(l, n, v);
}
void GL_APIENTRY wUniform4fv(GLint l, GLsizei n, const GLfloat* v) {
    recordFloats("Uniform4fv", {double(l), double(n)}, v, size_t(n) * 4);
    if (s_forward) s_real.Uniform4fv(l, n, v);
}
void GL_APIENTRY wUniformMatrix3fv(GLint l, GLsizei n, GLboolean t, const GLfloat* v) {
    recordFloats("UniformMatrix3fv", {double(l), double(n), double(t)}, v, size_t(n) * 9);
    if (s_forward) s_real.UniformMatrix3fv(l, n, t, v);
}
void GL_APIENTRY wUniformMatrix4fv(GLint l, GLsizei n, GLboolean t, const GLfloat* v) {
    recordFloats("UniformMatrix4fv", {double(l), double(n), double(t)}, v, size_t(n) * 16);
    if (s_forward) s_real.UniformMatrix4fv(l, n, t, v);
}

} // namespace

GLCallRecorder::GLCallRecorder(bool forward) {
    s_calls.clear();
    s_forward = forward;
    s_real = _override.original();
    kite::gl::DispatchTable& t = _override.table();
    t.UseProgram = &wUseProgram;
    t.DeleteProgram = &wDeleteProgram;
    t.BlendFunc = &wBlendFunc;
    t.Enable = &wEnable;
    t.Disable = &wDisable;
    t.ActiveTexture = &wActiveTexture;
    t.BindTexture = &wBindTexture;
    t.DeleteTextures = &wDeleteTextures;
    t.EnableVertexAttribArray = &wEnableVertexAttribArray;
    t.DisableVertexAttribArray = &wDisableVertexAttribArray;
    t.BindVertexArrayOES = &wBindVertexArrayOES;
    t.VertexAttribPointer = &wVertexAttribPointer;
    t.BindAttribLocation = &wBindAttribLocation;
    t.Uniform1i = &wUniform1i;
    t.Uniform1f = &wUniform1f;
    t.Uniform2f = &wUniform2f;
    t.Uniform3f = &wUniform3f;
    t.Uniform4f = &wUniform4f;
    t.Uniform1fv = &wUniform1fv;
    t.Uniform3fv = &wUniform3fv;
    t.Uniform4fv = &wUniform4fv;
    t.UniformMatrix3fv = &wUniformMatrix3fv;
    t.UniformMatrix4fv = &wUniformMatrix4fv;
}

GLCallRecorder::~GLCallRecorder() {
    s_calls.clear();
    s_forward = false;
}

const std::vector<GLCall>& GLCallRecorder::calls() const {
    return s_calls;
}

std::vector<GLCall> GLCallRecorder::named(const std::string& name) const {
    std::vector<GLCall> result;
    for (const GLCall& call : s_calls) {
        if (call.name == name) result.push_back(call);
    }
    return result;
}

int GLCallRecorder::count(const std::string& name) const {
    return static_cast<int>(named(name).size());
}

std::string GLCallRecorder::dump() const {
    std::ostringstream out;
    for (const GLCall& call : s_calls) {
        out << call.name << "(";
        if (!call.text.empty()) out << call.text << ", ";
        for (size_t i = 0; i < call.args.size(); ++i) {
            out << (i ? ", " : "") << call.args[i];
        }
        out << ")\n";
    }
    return out.str();
}

void GLCallRecorder::clear() {
    s_calls.clear();
}

void GLTest::SetUp() {
    ASSERT_TRUE(s_surface) << "no off-screen GL context";
    ASSERT_TRUE(s_surface->makeCurrent());
    kite::GLStateCache::invalidateStateCache();
}

void GLTest::TearDown() {
    kite::GLProgramStateCache::destroyInstance();
    kite::GLProgramCache::destroyInstance();
    kite::Director::destroyInstance();
    kite::Configuration::destroyInstance();
    kite::GLStateCache::invalidateStateCache();
    if (s_surface) {
        // Leave no error behind for the next test to trip over.
        for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
        }
    }
}

std::vector<int> GLTest::readPixel(int x, int y) {
    GLubyte rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

int GLTest::surfaceWidth() {
    return s_surface ? s_surface->pixelWidth() : 0;
}

int GLTest::surfaceHeight() {
    return s_surface ? s_surface->pixelHeight() : 0;
}

} // namespace gltest
