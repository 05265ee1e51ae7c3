// Records the GL calls a mesh command makes (render state, buffers, vertex
// array objects, draws and uniforms) while passing each on to the real
// driver, for one scope. One recorder at a time.
#pragma once

#include <string>
#include <vector>

#include "support/GLTableOverride.h"

namespace meshtest {

// Name without "gl", integer arguments, and for uniform calls the location
// first and then every value sent.
struct Call {
    std::string name;
    std::vector<double> args;
};

class GLRecorder {
public:
    GLRecorder();
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    const std::vector<Call>& calls() const;
    std::vector<Call> named(const std::string& name) const;
    int count(const std::string& name) const;
    // Uniform calls (any Uniform* entry) sent to this location.
    std::vector<Call> uniformsAt(int location) const;
    // "Name(a, b, ...)" per line, for failure messages.
    std::string dump() const;
    void clear();

private:
    kitetest::GLTableOverride _override;
};

} // namespace meshtest
