// The fixture of the GL state, program and configuration tests: one
// off-screen GLES 2.0 context (Mesa) for the whole executable, and clean
// engine singletons around every test. Calls are recorded with
// kitetest::GLCallRecorder (tests/support).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GL.h"

namespace gltest {

// The calls that set GL state and uniforms, to narrow a GLCallRecorder to
// them where a test checks every such call made and the test's own lookups
// (uniform locations and the like) are beside the point.
extern const std::vector<std::string> kStateAndUniformCalls;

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
