#include "support/GLCallRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <type_traits>
#include <utility>

namespace kitetest {

namespace {

using kite::gl::DispatchTable;

// What the recorder in scope has seen and where its calls go.
struct Recording {
    bool active = false;
    std::vector<GLCall> calls;
    DispatchTable driver; // the table as it was before the recorder
    bool passOn = true;
    std::vector<uint8_t> mapped; // the copy MapBufferOES handed out
};
Recording s_recording;

// ---------------------------------------------------------------------------
// Writing a call down

template <typename T>
double number(T value) {
    if constexpr (std::is_pointer_v<T>) {
        return static_cast<double>(reinterpret_cast<uintptr_t>(value));
    } else {
        return static_cast<double>(value);
    }
}

template <typename T>
void appendValues(GLCall& call, const T* values, long long n) {
    for (long long i = 0; values != nullptr && i < n; ++i) call.args.push_back(number(values[i]));
}

void appendBytes(GLCall& call, const void* bytes, GLsizeiptr size) {
    if (bytes == nullptr || size <= 0) return;
    const auto* first = static_cast<const uint8_t*>(bytes);
    call.data.assign(first, first + size);
}

// The digit in a uniform or attribute entry point's name is the width of one
// element of its array; a matrix element is that squared (Uniform3fv: 3,
// UniformMatrix4fv: 16, VertexAttrib2fv: 2).
long long elementWidth(const std::string& name) {
    const size_t digit = name.find_first_of("1234");
    if (digit == std::string::npos) return 0;
    const long long n = name[digit] - '0';
    return name.find("Matrix") != std::string::npos ? n * n : n;
}

// By default every argument is written as a number, pointers as addresses.
template <typename... Args>
void describe(GLCall& call, Args... args) {
    (call.args.push_back(number(args)), ...);
}

// The overloads below match the few signatures whose pointer argument is an
// array of known length or a block of bytes (in GLES 2.0 the signature alone
// tells them apart); they are chosen only on an exact match. They run after
// the driver, so the names a Gen* call fills in are there to read.

// Uniform1fv ... Uniform4fv
void describe(GLCall& call, GLint location, GLsizei count, const GLfloat* values) {
    call.args = {number(location), number(count)};
    appendValues(call, values, elementWidth(call.name) * count);
}
// Uniform1iv ... Uniform4iv
void describe(GLCall& call, GLint location, GLsizei count, const GLint* values) {
    call.args = {number(location), number(count)};
    appendValues(call, values, elementWidth(call.name) * count);
}
// UniformMatrix2fv ... UniformMatrix4fv
void describe(GLCall& call, GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) {
    call.args = {number(location), number(count), number(transpose)};
    appendValues(call, values, elementWidth(call.name) * count);
}
// VertexAttrib1fv ... VertexAttrib4fv
void describe(GLCall& call, GLuint index, const GLfloat* values) {
    call.args = {number(index)};
    appendValues(call, values, elementWidth(call.name));
}
// GenBuffers, GenTextures, GenVertexArraysOES, ...: the names made
void describe(GLCall& call, GLsizei n, GLuint* names) {
    call.args = {number(n)};
    appendValues(call, names, n);
}
// DeleteBuffers, DeleteTextures, DeleteVertexArraysOES, ...: the names deleted
void describe(GLCall& call, GLsizei n, const GLuint* names) {
    call.args = {number(n)};
    appendValues(call, names, n);
}
// BindAttribLocation
void describe(GLCall& call, GLuint program, GLuint index, const GLchar* name) {
    call.args = {number(program), number(index)};
    call.text = name != nullptr ? name : "";
}
// GetAttribLocation, GetUniformLocation
void describe(GLCall& call, GLuint program, const GLchar* name) {
    call.args = {number(program)};
    call.text = name != nullptr ? name : "";
}
// BufferData
void describe(GLCall& call, GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    call.args = {number(target), number(size), number(data), number(usage)};
    appendBytes(call, data, size);
}
// BufferSubData
void describe(GLCall& call, GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    call.args = {number(target), number(offset), number(size), number(data)};
    appendBytes(call, data, size);
}

// ---------------------------------------------------------------------------
// The wrappers: one per dispatch-table member, made from its signature.

template <auto Member>
struct Recorded;

template <typename R, typename... Args, R(GL_APIENTRY* DispatchTable::*Member)(Args...)>
struct Recorded<Member> {
    inline static const char* name = nullptr;

    static R GL_APIENTRY call(Args... args) {
        GLCall call{name, {}, {}, {}};
        if constexpr (std::is_void_v<R>) {
            if (s_recording.passOn) (s_recording.driver.*Member)(args...);
            describe(call, args...);
            s_recording.calls.push_back(std::move(call));
        } else {
            R result{};
            if (s_recording.passOn) result = (s_recording.driver.*Member)(args...);
            describe(call, args...);
            s_recording.calls.push_back(std::move(call));
            return result;
        }
    }
};

void* GL_APIENTRY mapToCopy(GLenum target, GLenum access) {
    s_recording.calls.push_back(GLCall{"MapBufferOES", {number(target), number(access)}, {}, {}});
    GLint size = 0;
    if (s_recording.passOn) s_recording.driver.GetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    s_recording.mapped.assign(static_cast<size_t>(std::max(size, 0)), 0);
    return s_recording.mapped.data();
}

GLboolean GL_APIENTRY unmapCopy(GLenum target) {
    s_recording.calls.push_back(GLCall{"UnmapBufferOES", {number(target)}, {}, s_recording.mapped});
    if (s_recording.passOn) {
        s_recording.driver.BufferSubData(target, 0, static_cast<GLsizeiptr>(s_recording.mapped.size()),
                                         s_recording.mapped.data());
    }
    return GL_TRUE;
}

bool wanted(const std::vector<std::string>& only, const char* name) {
    return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
}

// Puts the wrapper in the table when the driver has the entry point and the
// recorder wants it.
template <auto Member>
void wrap(DispatchTable& table, const char* name, const std::vector<std::string>& only) {
    if (table.*Member == nullptr || !wanted(only, name)) return;
    Recorded<Member>::name = name;
    table.*Member = &Recorded<Member>::call;
}

void install(DispatchTable& table, const std::vector<std::string>& only) {
#define KITE_RECORD_GL(name, pfn) wrap<&DispatchTable::name>(table, #name, only);
#define KITE_RECORD_GL_EXT(name, pfn, ext) wrap<&DispatchTable::name>(table, #name, only);
    KITE_GL_CORE_FUNCTIONS(KITE_RECORD_GL)
    KITE_GL_EXTENSION_FUNCTIONS(KITE_RECORD_GL_EXT)
#undef KITE_RECORD_GL
#undef KITE_RECORD_GL_EXT
    // The two go together: the driver would refuse to unmap a buffer that
    // only the copy stood in for.
    const bool mapping = wanted(only, "MapBufferOES") || wanted(only, "UnmapBufferOES");
    if (mapping && table.MapBufferOES != nullptr && table.UnmapBufferOES != nullptr) {
        table.MapBufferOES = &mapToCopy;
        table.UnmapBufferOES = &unmapCopy;
    }
}

} // namespace

GLCallRecorder::GLCallRecorder() : GLCallRecorder(std::vector<std::string>()) {}

GLCallRecorder::GLCallRecorder(std::vector<std::string> only, Driver driver) {
    if (s_recording.active) ADD_FAILURE() << "a GLCallRecorder is already recording";
    s_recording = Recording();
    s_recording.active = true;
    s_recording.driver = _override.original();
    s_recording.passOn = driver == Driver::Called;
    install(_override.table(), only);
}

GLCallRecorder::~GLCallRecorder() { s_recording = Recording(); }

const std::vector<GLCall>& GLCallRecorder::calls() const { return s_recording.calls; }

std::vector<GLCall> GLCallRecorder::named(const std::string& name) const {
    std::vector<GLCall> result;
    for (const GLCall& call : s_recording.calls) {
        if (call.name == name) result.push_back(call);
    }
    return result;
}

int GLCallRecorder::count(const std::string& name) const { return static_cast<int>(named(name).size()); }

std::vector<GLCall> GLCallRecorder::uniformsAt(int location) const {
    std::vector<GLCall> result;
    for (const GLCall& call : s_recording.calls) {
        const bool uniform = call.name.rfind("Uniform", 0) == 0;
        if (uniform && !call.args.empty() && call.args[0] == location) result.push_back(call);
    }
    return result;
}

std::string GLCallRecorder::dump() const {
    std::ostringstream out;
    out.precision(15); // addresses and names whole
    for (const GLCall& call : s_recording.calls) {
        out << call.name << "(";
        if (!call.text.empty()) out << call.text << (call.args.empty() ? "" : ", ");
        for (size_t i = 0; i < call.args.size(); ++i) out << (i ? ", " : "") << call.args[i];
        out << ")";
        if (!call.data.empty()) out << " [" << call.data.size() << " bytes]";
        out << "\n";
    }
    return out.str();
}

void GLCallRecorder::clear() { s_recording.calls.clear(); }

void GLCallRecorder::mark(const std::string& label) {
    if (s_recording.active) s_recording.calls.push_back(GLCall{"Mark", {}, label, {}});
}

} // namespace kitetest
