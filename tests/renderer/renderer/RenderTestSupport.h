// Shared pieces of the renderer tests:
// - views of a GLCallRecorder's recording: draws, a timeline of draws and
//   marks, the last vertex and index uploads;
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
#include "support/GLCallRecorder.h"

namespace kite {
class GLProgramState;
namespace device {
class Surface;
}
} // namespace kite

namespace rtest {

// One glDrawElements: index count and the first index drawn (the byte
// offset over the size of the draw's index type, 16 or 32 bits).
struct Draw {
    int64_t count;
    int64_t first;
    bool operator==(const Draw& o) const { return count == o.count && first == o.first; }
};
std::ostream& operator<<(std::ostream& out, const Draw& draw);

// What a recording (tests/support/GLCallRecorder.h) says in the renderer's
// terms:
// - draws, depth-test switches and marks in order: "draw:<count>" (indexed),
//   "arrays:<count>", "depth on", "depth off" and the labels;
std::vector<std::string> timeline(const kitetest::GLCallRecorder& gl);
// - the indexed draws;
std::vector<Draw> draws(const kitetest::GLCallRecorder& gl);
// - the vertices of the last vertex upload (BufferData on GL_ARRAY_BUFFER
//   with data, or a mapped write);
std::vector<kite::TexturedVertex> lastVertexUpload(const kitetest::GLCallRecorder& gl);
// - the indices of the last index upload with data.
std::vector<uint16_t> lastIndexUpload(const kitetest::GLCallRecorder& gl);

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

// A custom command that marks the recorder in scope with its label when
// executed.
class MarkCommand : public kite::CustomCommand {
public:
    explicit MarkCommand(std::string label, float globalOrder = 0.0f);
    std::string label;
};

} // namespace rtest
