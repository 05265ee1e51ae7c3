// The renderer inside real director frames off-screen (Mesa): queued quads
// become pixels, each camera's pass is drawn before the next camera visits,
// the director's counters, and culling against the window while the
// default camera is visited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "RenderTestSupport.h"
#include "base/Director.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "support/HeadlessApp.h"
#include "support/Pixels.h"

using kite::BlendFunc;
using kite::Camera;
using kite::Color4B;
using kite::Mat4;
using kite::Renderer;
using kite::Size;
using kitetest::RGB;

namespace {

// A node that draws its quads (in its own space) with one quad command.
class QuadNode : public kite::Node {
public:
    static QuadNode* create(std::vector<kite::TexturedQuad> quads) {
        auto* node = new QuadNode();
        node->_quads = std::move(quads);
        node->_state = kite::GLProgramState::getOrCreateWithGLProgramName(
            kite::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) override {
        _command.init(getGlobalZOrder(), 0, _state, BlendFunc::PREMULTIPLIED_ALPHA, _quads.data(),
                      static_cast<int64_t>(_quads.size()), transform);
        renderer->addCommand(&_command);
    }

private:
    std::vector<kite::TexturedQuad> _quads;
    kite::GLProgramState* _state = nullptr;
    kite::QuadCommand _command;
};

// A node that notes, for each camera that visits it, when it is visited and
// when the command it queued runs, and what the renderer's culling answers
// for its content size.
class ProbeNode : public kite::Node {
public:
    static ProbeNode* create() {
        auto* node = new ProbeNode();
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) override {
        const Camera* camera = Camera::getVisitingCamera();
        events.push_back("visit:" + nameOf(camera));
        visible.push_back(renderer->checkVisibility(transform, getContentSize()));
        _command.init(0);
        _command.func = [this, camera]() { events.push_back("run:" + nameOf(camera)); };
        renderer->addCommand(&_command);
    }
    std::string nameOf(const Camera* camera) const {
        if (camera == nullptr) return "none";
        return camera->getCameraFlag() == Camera::FLAG_DEFAULT ? "default" : "extra";
    }
    std::vector<std::string> events;
    std::vector<bool> visible;

private:
    kite::CustomCommand _command;
};

class RendererFrameTest : public ::testing::Test {
protected:
    explicit RendererFrameTest(const kitetest::HeadlessOptions& options = smallWindow()) : app(options) {}

    static kitetest::HeadlessOptions smallWindow() {
        kitetest::HeadlessOptions options;
        options.pixelWidth = 320;
        options.pixelHeight = 480;
        options.pointScale = 1.0f;
        return options;
    }

    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(app.director()->getWinSize().width, 320.0f);
        ASSERT_EQ(app.director()->getWinSize().height, 480.0f);
        renderer = app.director()->getRenderer();
        ASSERT_NE(renderer, nullptr);
    }

    // The pixel at window point (x, y), y from the bottom, of the last frame.
    void expectAt(int x, int y, RGB expected, const std::string& what) const {
        EXPECT_TRUE(kitetest::rgbNear(kitetest::rgbAt(pixels, 320, 480, x, y), expected, 3)) << what;
    }

    kitetest::HeadlessApp app;
    kite::Scene* scene = nullptr;
    Renderer* renderer = nullptr;
    std::vector<uint8_t> pixels;
};

} // namespace

TEST_F(RendererFrameTest, EmptySceneFrameDrawsNothing) {
    app.tick();
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);
    EXPECT_EQ(renderer->getDrawnVertices(), 0u);
}

TEST_F(RendererFrameTest, QueuedQuadsBecomePixelsInOneBatchedDraw) {
    // Two nodes of one material: the red and green quads of the first and the
    // blue quad of the second, moved by its node's position.
    QuadNode* first = QuadNode::create({rtest::makeQuad(20, 20, 100, 100, Color4B(255, 0, 0, 255)),
                                        rtest::makeQuad(180, 300, 100, 100, Color4B(0, 255, 0, 255))});
    QuadNode* second = QuadNode::create({rtest::makeQuad(0, 0, 60, 60, Color4B(0, 0, 255, 255))});
    second->setPosition(200, 40);
    scene->addChild(first);
    scene->addChild(second);

    pixels = app.tickAndCapture();
    ASSERT_EQ(pixels.size(), 320u * 480u * 4u);
    expectAt(70, 70, RGB{255, 0, 0}, "red quad");
    expectAt(230, 350, RGB{0, 255, 0}, "green quad");
    expectAt(230, 70, RGB{0, 0, 255}, "blue quad of the moved node");
    expectAt(160, 200, RGB{0, 0, 0}, "clear colour between the quads");
    expectAt(10, 470, RGB{0, 0, 0}, "clear colour in a corner");

    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 18u);

    // The counters start again every frame.
    second->setVisible(false);
    app.tick();
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 12u);
}

TEST_F(RendererFrameTest, QuadsPastSixteenBitReachBecomePixels) {
    // 20,000 quads in one command: the last one's vertices (79,996 on) lie
    // past what 16-bit indices reach, so they are drawn right only through
    // 32-bit indices in one draw or through a second batch.
    std::vector<kite::TexturedQuad> quads(20000, rtest::makeQuad(20, 20, 50, 50, Color4B(255, 0, 0, 255)));
    quads.back() = rtest::makeQuad(200, 300, 60, 60, Color4B(0, 255, 0, 255));
    scene->addChild(QuadNode::create(std::move(quads)));

    pixels = app.tickAndCapture();
    ASSERT_EQ(pixels.size(), 320u * 480u * 4u);
    expectAt(45, 45, RGB{255, 0, 0}, "the many red quads");
    expectAt(230, 330, RGB{0, 255, 0}, "the last quad");
    expectAt(160, 200, RGB{0, 0, 0}, "clear colour between them");
    EXPECT_EQ(renderer->getDrawnBatches(), renderer->usesWideQuadIndices() ? 1u : 2u);
    EXPECT_EQ(renderer->getDrawnVertices(), 20000u * 6u);
}

TEST_F(RendererFrameTest, ExtraCameraPassIsDrawnBeforeTheDefaultCameraVisits) {
    Camera* extra = Camera::create();
    extra->setCameraFlag(2);
    scene->addChild(extra);
    ProbeNode* probe = ProbeNode::create();
    probe->setCameraMask(Camera::FLAG_DEFAULT | 2);
    scene->addChild(probe);
    app.tick();
    EXPECT_EQ(probe->events, (std::vector<std::string>{"visit:extra", "run:extra", "visit:default", "run:default"}));
}

struct CullCase {
    const char* what;
    float x, y; // position of the 100 x 100 node's lower-left corner
    bool visible;
};

TEST_F(RendererFrameTest, DefaultCameraCullsNodesOutsideTheWindow) {
    // 320 x 480 window; a 100 x 100 node with its anchor at the lower left.
    const CullCase cases[] = {
        {"centre at (-60, 100): 170 from the centre line is not below 160", -110, 50, false},
        {"centre at (-40, 100): inside by 10", -90, 50, true},
        {"touching the left edge exactly", -100, 50, false},
        {"fully inside", 100, 100, true},
        {"past the right edge", 321, 100, false},
        {"overlapping the top edge", 100, 430, true},
        {"above the top edge", 100, 480, false},
        {"below the bottom edge", 100, -101, false},
    };
    for (const CullCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeNode* probe = ProbeNode::create();
        probe->setAnchorPoint(kite::Vec2(0, 0));
        probe->setContentSize(Size(100, 100));
        probe->setPosition(c.x, c.y);
        scene->addChild(probe);
        app.tick();
        ASSERT_EQ(probe->visible.size(), 1u);
        EXPECT_EQ(probe->visible[0], c.visible);
        probe->removeFromParent();
    }
}

TEST_F(RendererFrameTest, CullingAppliesOnlyWhileTheDefaultCameraIsVisited) {
    Camera* extra = Camera::create();
    extra->setCameraFlag(2);
    scene->addChild(extra);
    ProbeNode* probe = ProbeNode::create();
    probe->setCameraMask(Camera::FLAG_DEFAULT | 2);
    probe->setAnchorPoint(kite::Vec2(0, 0));
    probe->setContentSize(Size(100, 100));
    probe->setPosition(-500, -500);
    scene->addChild(probe);
    app.tick();
    // Extra camera first (not culled), then the default camera (culled).
    EXPECT_EQ(probe->visible, (std::vector<bool>{true, false}));
    // Outside a render pass no camera is visited: nothing is culled.
    Mat4 far;
    Mat4::createTranslation(-500, -500, 0, &far);
    EXPECT_TRUE(renderer->checkVisibility(far, Size(100, 100)));
}
