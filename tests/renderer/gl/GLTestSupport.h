// Shared pieces of the GL state, program and configuration tests:
// - GLTest: a fixture with one off-screen GLES 2.0 context (Mesa) for the
//   whole executable, and clean engine singletons around every test;
// - GLCallRecorder: wraps the GL dispatch table for one scope and records
//   the state and uniform calls the engine makes, optionally passing them on
//   to the real driver.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GL.h"
#include "support/GLTableOverride.h"

namespace gltest {

// One recorded call: the GL function name without "gl" and its arguments as
// numbers. Vector and matrix uniform calls append every float they send.
struct GLCall {
    std::string name;
    std::vector<double> args;
    std::string text; // a name argument (BindAttribLocation)
};

class GLCallRecorder {
public:
    // `forward`: also make each call on the real driver.
    explicit GLCallRecorder(bool forward);
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    const std::vector<GLCall>& calls() const;
    // Calls of that name.
    std::vector<GLCall> named(const std::string& name) const;
    int count(const std::string& name) const;
    // Every recorded call as "Name(a, b, ...)", one per line, for messages.
    std::string dump() const;
    void clear();

    // The live table, to replace further entries for this scope.
    kite::gl::DispatchTable& table() { return _override.table(); }
    const kite::gl::DispatchTable& original() const { return _override.original(); }

private:
    kitetest::GLTableOverride _override;
};

class GLTest : public ::testing::Test {
protected:
    // Makes the shared context current and forgets all cached GL state.
    void SetUp() override;
    // Drops the program caches, the configuration and any director, so the
    // next test starts from nothing.
    void TearDown() override;

    // Reads one RGBA pixel of the default framebuffer (origin bottom-left).
    static std::vector<int> readPixel(int x, int y);
    static int surfaceWidth();
    static int surfaceHeight();
};

} // namespace gltest
