// Shared pieces of the renderer tests:
// - GLRecorder: wraps the GL dispatch table for one scope, records the calls
//   the renderer makes (draws, buffer uploads with their bytes, bindings,
//   state switches) and passes every call on to the real driver. Mapped
//   buffers are served from a scratch copy, so uploads through the mapped
//   path are recorded too.
// - RendererTest: a fixture with one off-screen GLES 2.0 context (Mesa) for
//   the suite, a fresh kite::Renderer per test, and clean engine singletons
//   around every test. Parameterised on whether the GPU configuration has
//   been read (vertex array objects and mapped buffers) or not (plain
//   buffers and attribute pointers).
// - Quad and command helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "support/GLTableOverride.h"

namespace kite {
class GLProgramState;
namespace device {
class Surface;
}
} // namespace kite

namespace rtest {

struct GLCall {
    std::string name;
    std::vector<int64_t> args;
    std::vector<uint8_t> data; // bytes uploaded by BufferData / Unmap
};

// One glDrawElements: index count and byte offset.
struct Draw {
    int64_t count;
    int64_t offset;
    bool operator==(const Draw& o) const { return count == o.count && offset == o.offset; }
};
std::ostream& operator<<(std::ostream& out, const Draw& draw);

class GLRecorder {
public:
    GLRecorder();
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    const std::vector<GLCall>& calls() const;
    int count(const std::string& name) const;
    std::vector<GLCall> named(const std::string& name) const;
    // Adds a "Mark" call carrying the label, to check where something
    // happened between GL calls.
    static void mark(const std::string& label);
    // Draws, depth-test switches and marks in order: "draw:<count>" (indexed),
    // "arrays:<count>", "depth on", "depth off" and the labels.
    std::vector<std::string> timeline() const;
    std::vector<Draw> draws() const;
    // The vertices of the last vertex upload (BufferData on GL_ARRAY_BUFFER
    // with data, or a mapped write).
    std::vector<kite::TexturedVertex> lastVertexUpload() const;
    // The indices of the last index upload with data.
    std::vector<uint16_t> lastIndexUpload() const;
    std::string dump() const;
    void clear();

private:
    kitetest::GLTableOverride _override;
};

class RendererTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    bool configured() const { return GetParam(); }
    kite::Renderer& renderer() { return *_renderer; }

    std::unique_ptr<kite::Renderer> _renderer;
    static std::unique_ptr<kite::device::Surface> s_surface;
};

// A quad covering (x, y) - (x + w, y + h) in one colour, texture
// coordinates 0..1.
kite::TexturedQuad makeQuad(float x, float y, float w, float h, kite::Color4B color = kite::Color4B(255, 255, 255, 255));

// The shared state of a built-in program by key.
kite::GLProgramState* builtinState(const char* key);

// A custom command that marks the recorder with its label when executed.
class MarkCommand : public kite::CustomCommand {
public:
    explicit MarkCommand(std::string label, float globalOrder = 0.0f);
    std::string label;
};

} // namespace rtest
