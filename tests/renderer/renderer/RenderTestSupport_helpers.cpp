/*
 * Turns a GLCallRecorder's recorded calls into the views the renderer tests compare against, and
 * runs the RendererTest fixture's lifecycle. The suite shares one 64 x 64 off-screen surface. Each
 * test makes it current, clears the GL state cache and the Configuration singleton, reads GPU info
 * only when the parameter asks, then builds and initialises a fresh Renderer. Teardown destroys
 * the renderer before resetting engine GL state and reports any GL errors left behind.
 */
#include "RenderTestSupport.h"

#include <cstring>
#include <ostream>

#include "platform/device/Surface.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "support/OffscreenGL.h"

namespace rtest {

std::ostream& operator<<(std::ostream& out, const Draw& draw) {
    return out << "{" << draw.count << " @" << draw.first << "}";
}

std::vector<std::string> timeline(const kitetest::GLCallRecorder& gl) {
    std::vector<std::string> result;
    for (const kitetest::GLCall& call : gl.calls()) {
        if (call.name == "Mark") result.push_back(call.text);
        // Argument 1 of glDrawElements and argument 2 of glDrawArrays are the counts; calls of any
        // other name add nothing to the timeline.
        if (call.name == "DrawElements") result.push_back("draw:" + std::to_string(int64_t(call.args[1])));
        if (call.name == "DrawArrays") result.push_back("arrays:" + std::to_string(int64_t(call.args[2])));
        if (call.name == "Enable" && call.args[0] == GL_DEPTH_TEST) result.push_back("depth on");
        if (call.name == "Disable" && call.args[0] == GL_DEPTH_TEST) result.push_back("depth off");
    }
    return result;
}

std::vector<Draw> draws(const kitetest::GLCallRecorder& gl) {
    std::vector<Draw> result;
    for (const kitetest::GLCall& call : gl.named("DrawElements")) {
        // The offset in argument 3 is in bytes, so an offset of 24 gives first 6 for 32-bit
        // indices and first 12 for 16-bit ones.
        const int64_t indexSize = call.args[2] == GL_UNSIGNED_INT ? 4 : 2;
        result.push_back(Draw{int64_t(call.args[1]), int64_t(call.args[3]) / indexSize});
    }
    return result;
}

std::vector<kite::TexturedVertex> lastVertexUpload(const kitetest::GLCallRecorder& gl) {
    const std::vector<kitetest::GLCall>& calls = gl.calls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        // BufferData without data only reserves storage and is passed over; an unmap of
        // GL_ARRAY_BUFFER counts as the upload of what was written while mapped.
        const bool arrayData = it->name == "BufferData" && it->args[0] == GL_ARRAY_BUFFER && !it->data.empty();
        const bool mapped = it->name == "UnmapBufferOES" && it->args[0] == GL_ARRAY_BUFFER;
        if (arrayData || mapped) {
            // Trailing bytes that do not fill a whole vertex are dropped by the integer division.
            std::vector<kite::TexturedVertex> result(it->data.size() / sizeof(kite::TexturedVertex));
            std::memcpy(static_cast<void*>(result.data()), it->data.data(),
                        result.size() * sizeof(kite::TexturedVertex));
            return result;
        }
    }
    return {};
}

std::vector<uint16_t> lastIndexUpload(const kitetest::GLCallRecorder& gl) {
    const std::vector<kitetest::GLCall>& calls = gl.calls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->name == "BufferData" && it->args[0] == GL_ELEMENT_ARRAY_BUFFER && !it->data.empty()) {
            // Indices are always read as 16-bit; an odd trailing byte is dropped.
            std::vector<uint16_t> result(it->data.size() / 2);
            std::memcpy(result.data(), it->data.data(), result.size() * 2);
            return result;
        }
    }
    return {};
}

std::unique_ptr<kite::device::Surface> RendererTest::s_surface;

void RendererTest::SetUpTestSuite() { s_surface = kitetest::makeOffscreenSurface(64, 64); }

void RendererTest::TearDownTestSuite() { s_surface.reset(); }

void RendererTest::SetUp() {
    ASSERT_TRUE(s_surface) << "no off-screen GL context";
    ASSERT_TRUE(s_surface->makeCurrent());
    // The shared context may still hold cached state from the previous test's renderer, so the
    // cache is cleared before a new renderer binds anything.
    kite::GLStateCache::invalidateStateCache();
    kite::Configuration::destroyInstance();
    // Destroying first gives the unconfigured case a fresh, unread Configuration rather than one
    // an earlier test read.
    if (configured()) kite::Configuration::getInstance()->gatherGPUInfo();
    _renderer.reset(new kite::Renderer());
    _renderer->initGLView();
}

void RendererTest::TearDown() {
    _renderer.reset();
    kitetest::resetEngineGLState();
    if (s_surface) {
        GLenum error = GL_NO_ERROR;
        int errors = 0;
        // At most 32 errors are reported, so a context that keeps returning errors cannot loop
        // forever.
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
    // Texture v runs from 0 at the top edge to 1 at the bottom edge.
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
    // The lambda reads label through this when it runs, so the command must outlive its execution
    // and a label changed after construction is the one marked.
    func = [this]() { kitetest::GLCallRecorder::mark(label); };
}

} // namespace rtest
