// Textures drawn by real director frames off-screen (Mesa) and read back: an
// image file loaded through the texture cache appears on a quad with its
// pixels, and a batch command draws a whole atlas in its place in the queue.
// Colours are compared with a tolerance; the frames are also written as PNG
// files when KITE_TEST_SNAPSHOTS names a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "platform/device/PngFile.h"
#include "renderer/BatchCommand.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "support/HeadlessApp.h"
#include "support/ImageFiles.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

using kite::Texture2D;
using kite::TexturedQuad;
using kitetest::RGB;
using Bytes = std::vector<uint8_t>;

namespace {

// Quadrants of a 4 x 4 image, rows top to bottom: red, green / blue, white.
Bytes quadrantImage() {
    Bytes rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool top = y < 2;
            const bool left = x < 2;
            if (top && left) rgba.insert(rgba.end(), {255, 0, 0, 255});
            if (top && !left) rgba.insert(rgba.end(), {0, 255, 0, 255});
            if (!top && left) rgba.insert(rgba.end(), {0, 0, 255, 255});
            if (!top && !left) rgba.insert(rgba.end(), {255, 255, 255, 255});
        }
    }
    return rgba;
}

// A quad over (x, y) - (x + w, y + h) in points showing the texture
// rectangle (u0, v0) - (u1, v1), v counted from the image's top row.
TexturedQuad quadOf(float x, float y, float w, float h, float u0, float v0, float u1, float v1) {
    TexturedQuad quad;
    quad.tl.vertices = kite::Vec3(x, y + h, 0);
    quad.bl.vertices = kite::Vec3(x, y, 0);
    quad.tr.vertices = kite::Vec3(x + w, y + h, 0);
    quad.br.vertices = kite::Vec3(x + w, y, 0);
    quad.tl.texCoords = {u0, v0};
    quad.bl.texCoords = {u0, v1};
    quad.tr.texCoords = {u1, v0};
    quad.br.texCoords = {u1, v1};
    quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = kite::Color4B(255, 255, 255, 255);
    return quad;
}

// Queues one quad command per quad, or the atlas's batch command, in the
// order given.
class TexturedNode : public kite::Node {
public:
    struct Step {
        TexturedQuad quad;
        kite::TextureAtlas* atlas = nullptr; // set: a batch command instead
        bool transparent = false;
    };
    std::vector<Step> steps;
    Texture2D* texture = nullptr;

    void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t) override {
        _quadCommands.resize(steps.size());
        _batchCommands.resize(steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].atlas) {
                _batchCommands[i].init(0, kite::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"),
                                       kite::BlendFunc::OFF, steps[i].atlas, transform);
                _batchCommands[i].setTransparent(steps[i].transparent);
                renderer->addCommand(&_batchCommands[i]);
            } else {
                _quadCommands[i].init(0, texture->getName(),
                                      kite::GLProgramState::getOrCreateWithGLProgramName(
                                          "ShaderPositionTextureColor_noMVP"),
                                      kite::BlendFunc::OFF, &steps[i].quad, 1, transform);
                renderer->addCommand(&_quadCommands[i]);
            }
        }
    }

private:
    std::vector<kite::QuadCommand> _quadCommands;
    std::vector<kite::BatchCommand> _batchCommands;
};

class TexturedQuadPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        ASSERT_TRUE(dir.ok());
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        width = app.surface().pixelWidth();
        height = app.surface().pixelHeight();
        ASSERT_TRUE(kitetest::writeFile(dir.path() + "quadrants.png", kitetest::encodeRgbaPng(4, 4, quadrantImage())));
        texture = app.director()->getTextureCache()->addImage(dir.path() + "quadrants.png");
        ASSERT_NE(texture, nullptr);
        texture->setAliasTexParameters(); // exact texels when magnified
        node = new TexturedNode();
        node->init();
        node->texture = texture;
        scene->addChild(node);
        node->release();
    }

    void frame(const char* snapshotName) {
        pixels = app.tickAndCapture();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height * 4));
        if (const char* folder = std::getenv("KITE_TEST_SNAPSHOTS")) {
            kite::device::writePng(std::string(folder) + "/" + snapshotName + ".png", pixels, width, height);
        }
    }

    void expectAt(int x, int y, RGB expected, const char* what) const {
        EXPECT_TRUE(kitetest::rgbNear(kitetest::rgbAt(pixels, width, height, x, y), expected, 2))
            << what << " at " << x << "," << y;
    }

    kitetest::HeadlessOptions options() {
        kitetest::HeadlessOptions o;
        o.pixelWidth = 128;
        o.pixelHeight = 96;
        o.pointScale = 1.0f;
        return o;
    }

    kitetest::HeadlessApp app{options()};
    kitetest::TempDir dir;
    kite::Scene* scene = nullptr;
    TexturedNode* node = nullptr;
    Texture2D* texture = nullptr;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

const RGB kRed{255, 0, 0};
const RGB kGreen{0, 255, 0};
const RGB kBlue{0, 0, 255};
const RGB kWhite{255, 255, 255};
using kitetest::kBlack;

TEST_F(TexturedQuadPixelsTest, AQuadShowsTheImageTheRightWayUp) {
    node->steps.push_back({quadOf(16, 16, 64, 64, 0, 0, 1, 1), nullptr});
    frame("textured_quad");
    expectAt(20, 76, kRed, "image top-left at the quad's top-left");
    expectAt(76, 76, kGreen, "top-right");
    expectAt(20, 20, kBlue, "bottom-left");
    expectAt(76, 20, kWhite, "bottom-right");
    expectAt(47, 49, kRed, "just above and left of the centre");
    expectAt(49, 47, kWhite, "just below and right of the centre");
    expectAt(8, 8, kBlack, "outside the quad");
    expectAt(100, 50, kBlack, "outside the quad");
}

TEST_F(TexturedQuadPixelsTest, ABatchCommandDrawsTheAtlasInItsPlace) {
    kite::TextureAtlas* atlas = kite::TextureAtlas::createWithTexture(texture, 4);
    ASSERT_NE(atlas, nullptr);
    atlas->retain();
    // Two atlas quads: green and white texels.
    atlas->updateQuad(quadOf(30, 30, 30, 30, 0.5f, 0.0f, 1.0f, 0.5f), 0);
    atlas->updateQuad(quadOf(90, 10, 20, 20, 0.5f, 0.5f, 1.0f, 1.0f), 1);
    // Red quad first, the atlas over it, a blue quad over the atlas.
    node->steps.push_back({quadOf(10, 10, 30, 30, 0.0f, 0.0f, 0.5f, 0.5f), nullptr});
    node->steps.push_back({TexturedQuad(), atlas});
    node->steps.push_back({quadOf(50, 50, 30, 30, 0.0f, 0.5f, 0.5f, 1.0f), nullptr});
    kite::Renderer* renderer = app.director()->getRenderer();
    frame("batch_command");
    expectAt(15, 15, kRed, "first quad");
    expectAt(35, 35, kGreen, "atlas over the first quad");
    expectAt(55, 55, kBlue, "last quad over the atlas");
    expectAt(100, 20, kWhite, "second atlas quad");
    expectAt(120, 90, kBlack, "outside");
    // Two quad draws and one atlas draw.
    EXPECT_EQ(renderer->getDrawnBatches(), 3u);
    node->steps.clear();
    atlas->release();
}

TEST_F(TexturedQuadPixelsTest, ATransparentBatchCommandIsDrawnAfterTheRest) {
    kite::TextureAtlas* atlas = kite::TextureAtlas::createWithTexture(texture, 1);
    ASSERT_NE(atlas, nullptr);
    atlas->retain();
    atlas->updateQuad(quadOf(20, 20, 40, 40, 0.5f, 0.0f, 1.0f, 0.5f), 0);
    TexturedNode::Step batch{TexturedQuad(), atlas, true};
    node->steps.push_back(batch);
    // Queued after the atlas, but drawn before it: the atlas is transparent.
    node->steps.push_back({quadOf(40, 40, 40, 40, 0.0f, 0.5f, 0.5f, 1.0f), nullptr, false});
    frame("transparent_batch_command");
    expectAt(50, 50, kGreen, "the transparent atlas over the later opaque quad");
    expectAt(70, 70, kBlue, "the opaque quad outside the atlas");
    expectAt(25, 25, kGreen, "the atlas alone");
    node->steps.clear();
    atlas->release();
}

} // namespace
