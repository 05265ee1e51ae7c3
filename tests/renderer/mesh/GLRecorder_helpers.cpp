/*
 * Records the GL calls of a scope into one list shared by the whole file while still passing each
 * call on to the driver. The constructor clears the list, saves the override's original dispatch
 * table into s_real and points chosen entries of the override's table at the wrappers below. Each
 * wrapper appends a Call and calls the saved entry, so s_real must be filled before any wrapped
 * call runs. Every query method reads that same static list rather than per-object state, which is
 * why only one recorder can be active at a time.
 */
#include "GLRecorder.h"

#include <initializer_list>
#include <sstream>

#include "platform/GL.h"

namespace meshtest {

namespace {

// Shared by every GLRecorder: the constructor, the destructor and clear() all empty it, so a
// second recorder would wipe the first one's calls.
std::vector<Call> s_calls;
// Copy of the driver's table taken at construction; wrappers forward through it and never through
// the overridden table, so a call is recorded once and does not reach its own wrapper again.
kite::gl::DispatchTable s_real;

// Every argument becomes a double, which holds any GLenum, GLuint or GLsizei exactly, so tests can
// compare them with ==.
void record(const char* name, std::initializer_list<double> args) {
    s_calls.push_back(Call{name, std::vector<double>(args)});
}

// Puts the location first and then n floats. For example, Uniform3fv with count 2 passes n = 6,
// giving seven args: the location and then x0, y0, z0, x1, y1, z1.
void recordFloats(const char* name, GLint location, const GLfloat* values, size_t n) {
    Call call{name, {double(location)}};
    for (size_t i = 0; i < n; ++i) call.args.push_back(values[i]);
    s_calls.push_back(call);
}

void GL_APIENTRY wEnable(GLenum cap) { record("Enable", {double(cap)}); s_real.Enable(cap); }
void GL_APIENTRY wDisable(GLenum cap) { record("Disable", {double(cap)}); s_real.Disable(cap); }
void GL_APIENTRY wCullFace(GLenum mode) { record("CullFace", {double(mode)}); s_real.CullFace(mode); }
void GL_APIENTRY wDepthMask(GLboolean flag) { record("DepthMask", {double(flag)}); s_real.DepthMask(flag); }
void GL_APIENTRY wBindBuffer(GLenum target, GLuint buffer) {
    record("BindBuffer", {double(target), double(buffer)});
    s_real.BindBuffer(target, buffer);
}
void GL_APIENTRY wBindTexture(GLenum target, GLuint texture) {
    record("BindTexture", {double(target), double(texture)});
    s_real.BindTexture(target, texture);
}
void GL_APIENTRY wBlendFunc(GLenum s, GLenum d) { record("BlendFunc", {double(s), double(d)}); s_real.BlendFunc(s, d); }
void GL_APIENTRY wDrawElements(GLenum mode, GLsizei count, GLenum type, const void* offset) {
    // The index offset is a byte offset into the bound element buffer, so it is recorded as its
    // integer value; an offset of 0 records 0.0.
    record("DrawElements", {double(mode), double(count), double(type), double(reinterpret_cast<uintptr_t>(offset))});
    s_real.DrawElements(mode, count, type, offset);
}
void GL_APIENTRY wEnableVertexAttribArray(GLuint index) {
    record("EnableVertexAttribArray", {double(index)});
    s_real.EnableVertexAttribArray(index);
}
void GL_APIENTRY wVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                      const void* pointer) {
    record("VertexAttribPointer", {double(index), double(size), double(type), double(normalized), double(stride),
                                   double(reinterpret_cast<uintptr_t>(pointer))});
    s_real.VertexAttribPointer(index, size, type, normalized, stride, pointer);
}
// The real call runs first because arrays[0] holds the new name only after it returns. Only n and
// the first name are recorded, and 0 is recorded when n <= 0 so the array is never read.
void GL_APIENTRY wGenVertexArrays(GLsizei n, GLuint* arrays) {
    s_real.GenVertexArraysOES(n, arrays);
    record("GenVertexArraysOES", {double(n), double(n > 0 ? arrays[0] : 0)});
}
void GL_APIENTRY wBindVertexArray(GLuint array) {
    record("BindVertexArrayOES", {double(array)});
    s_real.BindVertexArrayOES(array);
}
void GL_APIENTRY wDeleteVertexArrays(GLsizei n, const GLuint* arrays) {
    // Only the first deleted name is kept, in args[1]; tests compare it with the name the command
    // reported.
    record("DeleteVertexArraysOES", {double(n), double(n > 0 ? arrays[0] : 0)});
    s_real.DeleteVertexArraysOES(n, arrays);
}
void GL_APIENTRY wUniform1fv(GLint location, GLsizei count, const GLfloat* v) {
    recordFloats("Uniform1fv", location, v, size_t(count));
    s_real.Uniform1fv(location, count, v);
}
void GL_APIENTRY wUniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z) {
    // The three scalars are packed so that the same routine records them as the vector forms.
    const GLfloat v[3] = {x, y, z};
    recordFloats("Uniform3f", location, v, 3);
    s_real.Uniform3f(location, x, y, z);
}
void GL_APIENTRY wUniform3fv(GLint location, GLsizei count, const GLfloat* v) {
    // count is a number of vec3s, so three floats are read for each one.
    recordFloats("Uniform3fv", location, v, size_t(count) * 3);
    s_real.Uniform3fv(location, count, v);
}
void GL_APIENTRY wUniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    const GLfloat v[4] = {x, y, z, w};
    recordFloats("Uniform4f", location, v, 4);
    s_real.Uniform4f(location, x, y, z, w);
}
void GL_APIENTRY wUniform4fv(GLint location, GLsizei count, const GLfloat* v) {
    // Four floats for each vec4 element, so a palette of three rows records twelve values after
    // the location.
    recordFloats("Uniform4fv", location, v, size_t(count) * 4);
    s_real.Uniform4fv(location, count, v);
}

} // namespace

GLRecorder::GLRecorder() {
    s_calls.clear();
    s_real = _override.original();
    // The wrappers go into the override's table, not into s_real, so the saved originals stay
    // untouched.
    kite::gl::DispatchTable& t = _override.table();
    t.Enable = &wEnable;
    t.Disable = &wDisable;
    t.CullFace = &wCullFace;
    t.DepthMask = &wDepthMask;
    t.BindBuffer = &wBindBuffer;
    t.BindTexture = &wBindTexture;
    t.BlendFunc = &wBlendFunc;
    t.DrawElements = &wDrawElements;
    t.EnableVertexAttribArray = &wEnableVertexAttribArray;
    t.VertexAttribPointer = &wVertexAttribPointer;
    // The vertex array entries are wrapped only when the driver supplies them; otherwise the table
    // keeps its own value for them and no wrapper would forward to a missing function.
    if (s_real.GenVertexArraysOES) t.GenVertexArraysOES = &wGenVertexArrays;
    if (s_real.BindVertexArrayOES) t.BindVertexArrayOES = &wBindVertexArray;
    if (s_real.DeleteVertexArraysOES) t.DeleteVertexArraysOES = &wDeleteVertexArrays;
    t.Uniform1fv = &wUniform1fv;
    t.Uniform3f = &wUniform3f;
    t.Uniform3fv = &wUniform3fv;
    t.Uniform4f = &wUniform4f;
    t.Uniform4fv = &wUniform4fv;
}

// Emptying the list here keeps one scope's calls from showing up in the next recorder's queries.
GLRecorder::~GLRecorder() { s_calls.clear(); }

const std::vector<Call>& GLRecorder::calls() const { return s_calls; }

std::vector<Call> GLRecorder::named(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : s_calls) {
        if (c.name == name) out.push_back(c);
    }
    return out;
}

// Builds a filtered copy just to take its size, which costs one pass over the list.
int GLRecorder::count(const std::string& name) const { return static_cast<int>(named(name).size()); }

std::vector<Call> GLRecorder::uniformsAt(int location) const {
    std::vector<Call> out;
    for (const Call& c : s_calls) {
        // rfind at position 0 is a prefix test for "Uniform". Calls with no args are skipped
        // before args[0] is read, and the stored double is cast back to int so it can be compared
        // with the location.
        if (c.name.rfind("Uniform", 0) == 0 && !c.args.empty() && int(c.args[0]) == location) out.push_back(c);
    }
    return out;
}

std::string GLRecorder::dump() const {
    std::ostringstream out;
    for (const Call& c : s_calls) {
        out << c.name << "(";
        // The separator goes only before the second and later values, giving "Name(a, b)" and
        // "Name()" for calls with no arguments.
        for (size_t i = 0; i < c.args.size(); ++i) out << (i ? ", " : "") << c.args[i];
        out << ")\n";
    }
    return out.str();
}

void GLRecorder::clear() { s_calls.clear(); }

} // namespace meshtest
