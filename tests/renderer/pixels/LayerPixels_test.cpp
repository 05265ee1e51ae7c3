// Colour and gradient layers drawn by real director frames off-screen (Mesa)
// and read back: colours and blending inside, the clear colour outside,
// gradient corners, stacking order, size and colour changes between frames,
// and the renderer's draw counters. Colours are compared with a tolerance.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "support/HeadlessApp.h"
#include "support/Pixels.h"

using kite::Color3B;
using kite::Color4B;
using kite::LayerColor;
using kite::LayerGradient;
using kite::Vec2;
using kitetest::RGB;

namespace {

class LayerPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        width = app.surface().pixelWidth();
        height = app.surface().pixelHeight();
        // Window points map to surface pixels one to one.
        ASSERT_EQ(app.director()->getWinSize().width, static_cast<float>(width));
        ASSERT_EQ(app.director()->getWinSize().height, static_cast<float>(height));
    }

    // Draws one frame and keeps its pixels.
    void frame() {
        pixels = app.tickAndCapture();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    }

    // The pixel at window point (x, y), y counted from the bottom as in GL,
    // of the last frame.
    void expectAt(int x, int y, RGB expected, int tolerance, const std::string& what) const {
        EXPECT_TRUE(kitetest::rgbNear(kitetest::rgbAt(pixels, width, height, x, y), expected, tolerance))
            << what << " at " << x << "," << y;
    }

    kitetest::HeadlessApp app;
    kite::Scene* scene = nullptr;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

using kitetest::kBlack;

TEST_F(LayerPixelsTest, HalfTransparentRedOverBlack) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 200.0f, 100.0f);
    layer->setPosition(Vec2(100.0f, 150.0f));
    scene->addChild(layer);
    frame();

    expectAt(200, 200, RGB{128, 0, 0}, 2, "inside");
    expectAt(105, 155, RGB{128, 0, 0}, 2, "inside, near the lower left corner");
    expectAt(295, 245, RGB{128, 0, 0}, 2, "inside, near the upper right corner");
    expectAt(90, 200, kBlack, 0, "left of it");
    expectAt(310, 200, kBlack, 0, "right of it");
    expectAt(200, 140, kBlack, 0, "below it");
    expectAt(200, 260, kBlack, 0, "above it");
    expectAt(width - 5, height - 5, kBlack, 0, "far away");
}

TEST_F(LayerPixelsTest, OneDrawCallAndFourVerticesPerColourLayer) {
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 50.0f, 50.0f));
    LayerColor* second = LayerColor::create(Color4B(0, 255, 0, 255), 50.0f, 50.0f);
    second->setPosition(Vec2(100.0f, 0.0f));
    scene->addChild(second);
    LayerColor* hidden = LayerColor::create(Color4B(0, 0, 255, 255), 50.0f, 50.0f);
    hidden->setVisible(false);
    scene->addChild(hidden);
    frame();

    const kite::Renderer* renderer = app.director()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    EXPECT_EQ(renderer->getDrawnVertices(), 8u);
    expectAt(25, 25, RGB{255, 0, 0}, 1, "first");
    expectAt(125, 25, RGB{0, 255, 0}, 1, "second");
    expectAt(75, 25, kBlack, 0, "between");
}

TEST_F(LayerPixelsTest, LaterAndHigherLayersCoverEarlierOnes) {
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 300.0f, 300.0f);
    LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 255), 100.0f, 100.0f);
    blue->setPosition(Vec2(50.0f, 50.0f));
    LayerColor* green = LayerColor::create(Color4B(0, 255, 0, 255), 100.0f, 100.0f);
    green->setPosition(Vec2(100.0f, 100.0f));
    scene->addChild(green, 2);
    scene->addChild(red, 0);
    scene->addChild(blue, 1);
    frame();

    expectAt(20, 20, RGB{255, 0, 0}, 1, "red alone");
    expectAt(70, 70, RGB{0, 0, 255}, 1, "blue over red");
    expectAt(120, 120, RGB{0, 255, 0}, 1, "green over both");
    expectAt(250, 250, RGB{255, 0, 0}, 1, "red again");
}

TEST_F(LayerPixelsTest, SizeColourAndOpacityChangesShowInTheNextFrame) {
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 255), 100.0f, 100.0f);
    scene->addChild(layer);
    frame();
    expectAt(50, 50, RGB{255, 255, 255}, 1, "white");
    expectAt(150, 50, kBlack, 0, "outside before the change");

    layer->setContentSize(kite::Size(200.0f, 60.0f));
    layer->setColor(Color3B(0, 255, 255));
    layer->setOpacity(64);
    frame();
    expectAt(150, 30, RGB{0, 64, 64}, 2, "wider, cyan, a quarter opaque");
    expectAt(50, 80, kBlack, 0, "lower now");

    layer->changeWidthAndHeight(0.0f, 0.0f);
    frame();
    expectAt(50, 30, kBlack, 0, "empty layer draws nothing");
}

TEST_F(LayerPixelsTest, GradientCornersFollowTheVector) {
    struct Case {
        const char* what;
        Vec2 vector;
        bool compressed;
        // Expected near the corners bottom left, bottom right, top left, top right.
        RGB corners[4];
    };
    const RGB red{255, 0, 0};
    const RGB blue{0, 0, 255};
    const RGB mid{128, 0, 128};
    // Uncompressed, an axis vector leaves (c + 1) / 2c = 0.854 of a colour at its edge.
    const RGB mostlyRed{218, 0, 37};
    const RGB mostlyBlue{37, 0, 218};
    const Case cases[] = {
        {"default: start on top", Vec2(0.0f, -1.0f), true, {blue, blue, red, red}},
        {"left to right", Vec2(1.0f, 0.0f), true, {red, blue, red, blue}},
        {"diagonal towards the top right", Vec2(1.0f, 1.0f), true, {red, mid, mid, blue}},
        {"left to right, uncompressed", Vec2(1.0f, 0.0f), false, {mostlyRed, mostlyBlue, mostlyRed, mostlyBlue}},
    };
    LayerGradient* previous = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (previous != nullptr) scene->removeChild(previous);
        LayerGradient* layer = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), c.vector);
        ASSERT_NE(layer, nullptr);
        layer->setCompressedInterpolation(c.compressed);
        scene->addChild(layer);
        previous = layer;
        frame();
        // Two pixels in from each corner the colour is within a few steps of the corner's.
        const int tolerance = 4;
        expectAt(1, 1, c.corners[0], tolerance, "bottom left");
        expectAt(width - 2, 1, c.corners[1], tolerance, "bottom right");
        expectAt(1, height - 2, c.corners[2], tolerance, "top left");
        expectAt(width - 2, height - 2, c.corners[3], tolerance, "top right");
    }
}

TEST_F(LayerPixelsTest, GradientBlendsLinearlyBetweenItsEdges) {
    LayerGradient* layer = LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 255));
    scene->addChild(layer);
    frame();
    // Start (white) at the top, end (black) at the bottom: grey in the middle.
    expectAt(width / 2, height / 2, RGB{128, 128, 128}, 3, "middle");
    expectAt(width / 2, height / 4, RGB{64, 64, 64}, 3, "a quarter up");

    // Changing the end colour and the vector recolours it in the next frame.
    layer->setEndColor(Color3B(0, 255, 0));
    layer->setVector(Vec2(-1.0f, 0.0f));
    frame();
    expectAt(width - 2, height / 2, RGB{255, 255, 255}, 4, "start now on the right");
    expectAt(1, height / 2, RGB{0, 255, 0}, 4, "end now on the left");
}

TEST_F(LayerPixelsTest, TranslucentGradientEndFadesIntoWhatIsBehind) {
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    // Opaque red at the left fading to fully transparent at the right.
    scene->addChild(LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(255, 0, 0, 0), Vec2(1.0f, 0.0f)));
    frame();
    expectAt(1, height / 2, RGB{255, 0, 0}, 4, "left: the gradient's start");
    expectAt(width - 2, height / 2, RGB{0, 0, 255}, 4, "right: the blue behind");
    expectAt(width / 2, height / 2, RGB{128, 0, 128}, 4, "middle: half of each");
}

} // namespace
