// Mesh commands queued by nodes and drawn by the director's renderer in real
// frames: what reaches the framebuffer, the draw counters, and the render
// state left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "2d/Light.h"
#include "MeshTestSupport.h"
#include "renderer/Renderer.h"
#include "support/Pixels.h"

namespace {

// A node drawing the fixture's triangle with one mesh command per frame.
class MeshNode : public kite::Node {
public:
    static MeshNode* create(kite::GLProgramState* state, GLuint vbo, GLuint ibo, const kite::Vec4& colour) {
        auto* node = new MeshNode(state, vbo, ibo, colour);
        node->init();
        node->autorelease();
        return node;
    }

    void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t /*flags*/) override {
        _command.init(_globalZOrder, 0, _state, kite::BlendFunc::OFF, _vbo, _ibo, GL_TRIANGLES, GL_UNSIGNED_SHORT, 3,
                      transform);
        _command.setDisplayColor(_colour);
        _command.setCullFaceEnabled(true);
        _command.setDepthTestEnabled(true);
        _command.setDepthWriteEnabled(true);
        _command.setLightMask(0xFFFF);
        renderer->addCommand(&_command);
    }

    kite::MeshCommand& command() { return _command; }

private:
    MeshNode(kite::GLProgramState* state, GLuint vbo, GLuint ibo, const kite::Vec4& colour)
        : _state(state), _vbo(vbo), _ibo(ibo), _colour(colour) {}

    kite::GLProgramState* _state;
    GLuint _vbo;
    GLuint _ibo;
    kite::Vec4 _colour;
    kite::MeshCommand _command;
};

class MeshInFrameTest : public meshtest::MeshTest {
protected:
    // RGB at window pixel (x, y from the bottom) of a captured frame.
    kitetest::RGB at(const std::vector<uint8_t>& frame, int x, int y) {
        return kitetest::rgbAt(frame, app.surface().pixelWidth(), app.surface().pixelHeight(), x, y);
    }
};

TEST_F(MeshInFrameTest, TwoMeshesOfOneMaterialAreDrawnAndCounted) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    MeshNode* first = MeshNode::create(state, vbo, ibo, kite::Vec4(1, 0, 0, 1));
    MeshNode* second = MeshNode::create(state, vbo, ibo, kite::Vec4(0, 0, 1, 1));
    scene->addChild(first);
    scene->addChild(second);
    // The second draws the same triangle at the same depth: the depth test
    // (less) keeps the first one's pixels.

    const std::vector<uint8_t> frame = app.tickAndCapture();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(first->command().getMaterialID(), second->command().getMaterialID());
    const kite::Renderer* renderer = app.director()->getRenderer();
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    EXPECT_EQ(renderer->getDrawnVertices(), 6u);

    const kitetest::RGB inside = at(frame, 40, 40);
    EXPECT_NEAR(inside.r, 255, 2);
    EXPECT_NEAR(inside.b, 0, 2);
    const kitetest::RGB outside = at(frame, app.surface().pixelWidth() - 40, app.surface().pixelHeight() - 40);
    EXPECT_TRUE(kitetest::rgbNear(outside, {0, 0, 0}, 0));

    // The batch turned culling, depth test and depth writes off again.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean writes = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(writes, GL_FALSE);
}

TEST_F(MeshInFrameTest, AmbientLightOfTheRunningSceneTintsAnUnlitMesh) {
    kite::GLProgramState* state = stateFor(kite::GLProgram::SHADER_3D_POSITION);
    scene->addChild(MeshNode::create(state, vbo, ibo, kite::Vec4(1, 1, 1, 1)));
    scene->addChild(kite::AmbientLight::create(kite::Color3B(255, 128, 0)));

    const std::vector<uint8_t> frame = app.tickAndCapture();
    ASSERT_FALSE(frame.empty());
    const kitetest::RGB inside = at(frame, 40, 40);
    EXPECT_TRUE(kitetest::rgbNear(inside, {255, 128, 0}, 2));
}

} // namespace
