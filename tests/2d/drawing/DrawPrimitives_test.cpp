// Immediate drawing: a solid polygon drawn from inside a custom command is
// one GL_TRIANGLE_FAN counted in the renderer's statistics and reaches the
// frame; the shared program is taken once, given up by free() and by the
// director's purge.
#include <gtest/gtest.h>

#include <vector>

#include "2d/DrawPrimitives.h"
#include "DrawingFixture.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "support/GLCallRecorder.h"

namespace DrawPrimitives = kite::DrawPrimitives;
using kite::Vec2;

namespace {

// A node whose custom command draws a polygon immediately, as the game's
// debug drawing does.
class ImmediateNode : public kite::Node {
public:
    static ImmediateNode* create(std::vector<Vec2> points, const kite::Color4F& colour) {
        auto* node = new ImmediateNode(std::move(points), colour);
        node->autorelease();
        return node;
    }
    // Runs each frame: it re-inits the command and queues it. The lambda copies this frame's
    // transform by value but holds `this`, so the node must outlive the renderer's run of the
    // command. Pushing, loading and popping the model-view stack lets drawSolidPoly draw in node
    // space, and it leaves the stack as it was for the commands that follow.
    void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t /*flags*/) override {
        _command.init(_globalZOrder);
        _command.func = [this, transform]() {
            kite::Director* director = kite::Director::getInstance();
            // Push comes before load so the previous top of the stack is kept and the pop can
            // restore it.
            director->pushMatrix(kite::MatrixStackType::MODELVIEW);
            director->loadMatrix(kite::MatrixStackType::MODELVIEW, transform);
            DrawPrimitives::drawSolidPoly(_points.data(), static_cast<unsigned int>(_points.size()), _colour);
            director->popMatrix(kite::MatrixStackType::MODELVIEW);
        };
        renderer->addCommand(&_command);
    }

private:
    ImmediateNode(std::vector<Vec2> points, const kite::Color4F& colour)
        : _points(std::move(points)), _colour(colour) {}
    std::vector<Vec2> _points;
    kite::Color4F _colour;
    // The command is a member, so the address passed to addCommand stays valid until the renderer
    // executes it.
    kite::CustomCommand _command;
};

class DrawPrimitivesTest : public drawingtest::DrawingTest {
protected:
    // DrawPrimitives keeps module-wide state, so freeing it after every test lets the next test
    // start uninitialized, as the second test checks first.
    void TearDown() override { DrawPrimitives::free(); }
};

} // namespace

TEST_F(DrawPrimitivesTest, SolidPolygonIsOneCountedTriangleFanInTheFrame) {
    ImmediateNode* node = ImmediateNode::create({Vec2(0, 0), Vec2(80, 0), Vec2(80, 40), Vec2(0, 40)},
                                                kite::Color4F(0, 1, 0, 1));
    node->setPosition(Vec2(100, 200));
    scene->addChild(node);

    // The recorder is made after the scene is built, so it counts only this frame's DrawArrays
    // calls.
    kitetest::GLCallRecorder gl({"DrawArrays"});
    const std::vector<uint8_t> frame = app.tickAndCapture();
    // ASSERT stops the test before [0] is read on an empty record.
    ASSERT_EQ(gl.count("DrawArrays"), 1) << gl.dump();
    // The arguments are the mode, first vertex 0 and count 4, so the four corners are one fan.
    const std::vector<double> expected = {GL_TRIANGLE_FAN, 0, 4};
    EXPECT_EQ(gl.named("DrawArrays")[0].args, expected);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 4u);

    EXPECT_TRUE(kitetest::rgbNear(at(frame, 140, 220), {0, 255, 0}, 2)) << "inside, moved by the model-view";
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 40, 20), {0, 0, 0}, 0)) << "where the untransformed polygon would be";
    EXPECT_TRUE(kitetest::rgbNear(at(frame, 185, 220), {0, 0, 0}, 0)) << "right of it";
}

TEST_F(DrawPrimitivesTest, ProgramIsTakenOnceAndGivenUpByFree) {
    EXPECT_FALSE(DrawPrimitives::isInitialized());
    DrawPrimitives::lazyInit();
    ASSERT_TRUE(DrawPrimitives::isInitialized());
    kite::GLProgram* program = DrawPrimitives::getProgram();
    EXPECT_EQ(program, kite::GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor"));
    // Held is the count after the first lazyInit. A second lazyInit that retained again would
    // raise it.
    const unsigned int held = program->getReferenceCount();
    DrawPrimitives::lazyInit();
    EXPECT_EQ(program->getReferenceCount(), held) << "taken once";

    DrawPrimitives::free();
    EXPECT_FALSE(DrawPrimitives::isInitialized());
    EXPECT_EQ(DrawPrimitives::getProgram(), nullptr);
    // Free gives back exactly one reference. The program is still read afterwards, so at least one
    // other holder keeps it alive.
    EXPECT_EQ(program->getReferenceCount(), held - 1);

    // Drawing takes it again; nothing is drawn for no points.
    kitetest::GLCallRecorder gl({"DrawArrays"});
    // A null point array returns before drawing or setup: no DrawArrays is recorded and the
    // program stays unset.
    DrawPrimitives::drawSolidPoly(nullptr, 4, kite::Color4F(1, 1, 1, 1));
    EXPECT_EQ(gl.count("DrawArrays"), 0);
    EXPECT_FALSE(DrawPrimitives::isInitialized());
}

// There is no fixture here; the app lives in the inner scope and is destroyed before the last
// check.
TEST(DrawPrimitivesPurge, TheDirectorsPurgeFreesTheProgram) {
    {
        kitetest::HeadlessApp app(drawingtest::smallWindow());
        ASSERT_TRUE(app.ok()) << app.error();
        DrawPrimitives::lazyInit();
        ASSERT_TRUE(DrawPrimitives::isInitialized());
        // End takes effect on the following tick, where the purge frees the program.
        app.director()->end();
        app.tick();
        EXPECT_FALSE(DrawPrimitives::isInitialized());
    }
    // Destroying the app does not set the program again.
    EXPECT_EQ(DrawPrimitives::getProgram(), nullptr);
}
