// Colour and gradient layers: corner positions for the content size, corner
// colours from colour, opacity, end colour, vector and interpolation mode,
// blending, program, and the corners the draw step places in view space.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/Layer.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "LayerTestSupport.h"

using kite::Color3B;
using kite::Color4B;
using kite::Color4F;
using kite::LayerColor;
using kite::LayerGradient;
using kite::Vec2;

namespace {

class LayerColorTest : public layertest::RunningSceneTest {};

// Corner order is bottom-left, bottom-right, top-left, top-right. For example, a 100x50 layer
// gives (0,0), (100,0), (0,50), (100,50).
void expectCorners(const LayerColor* layer, float w, float h) {
    const Vec2* v = layer->getSquareVertices();
    const Vec2 expected[4] = {Vec2(0, 0), Vec2(w, 0), Vec2(0, h), Vec2(w, h)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << "corner " << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << "corner " << i;
    }
}

// Colours are compared within 1e-5, because conversions from bytes such as 128/255 or 51/255 do
// not come out exact as floats.
void expectColor(const Color4F& actual, const Color4F& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

// A plain colour layer gives all four corners the same colour, so one expected value is checked
// against every corner.
void expectAllCorners(const LayerColor* layer, const Color4F& expected) {
    for (int i = 0; i < 4; ++i) {
        expectColor(layer->getSquareColors()[i], expected, "corner " + std::to_string(i));
    }
}

TEST_F(LayerColorTest, ColourLayerWithColourAndSize) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 100.0f, 50.0f);
    ASSERT_NE(layer, nullptr);
    expectCorners(layer, 100.0f, 50.0f);
    // Each byte is divided by 255, so alpha 128 becomes about 0.502 on every corner.
    expectAllCorners(layer, Color4F(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
    EXPECT_EQ(layer->getBlendFunc().src, 0x302u);
    EXPECT_EQ(layer->getBlendFunc().dst, 0x303u);
    ASSERT_NE(layer->getGLProgramState(), nullptr);
    // The layer draws with the shared position-colour program looked up by name, so both lookups
    // must yield the same program object.
    EXPECT_EQ(layer->getGLProgram(),
              kite::GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP")->getGLProgram());
    EXPECT_EQ(layer->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(layer->getOpacity(), 128);
    EXPECT_EQ(layer->getContentSize().width, 100.0f);
    EXPECT_EQ(layer->getContentSize().height, 50.0f);
}

TEST_F(LayerColorTest, DefaultColourLayerIsTransparentBlackTheSizeOfTheWindow) {
    LayerColor* layer = LayerColor::create();
    ASSERT_NE(layer, nullptr);
    // Without a size, a colour layer takes the director's window size as its content size.
    const kite::Size& win = app.director()->getWinSize();
    expectCorners(layer, win.width, win.height);
    expectAllCorners(layer, Color4F(0, 0, 0, 0));
    EXPECT_EQ(layer->getBlendFunc(), kite::BlendFunc::STRAIGHT_ALPHA);

    // Creating with a colour only also sizes the layer to the window.
    LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 255));
    expectCorners(blue, win.width, win.height);
    expectAllCorners(blue, Color4F(0, 0, 1, 1));
}

TEST_F(LayerColorTest, SizeChangesMoveTheCorners) {
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 255), 10.0f, 20.0f);
    struct Step {
        const char* what;
        void (*apply)(LayerColor*);
        float w, h;
    };
    // The steps run in order on one layer, so each size builds on the last. changeWidth(5) keeps
    // the height 40 from setContentSize, and changeHeight(6) then keeps the width 5.
    const Step steps[] = {
        {"setContentSize", [](LayerColor* l) { l->setContentSize(kite::Size(30, 40)); }, 30, 40},
        {"changeWidth", [](LayerColor* l) { l->changeWidth(5); }, 5, 40},
        {"changeHeight", [](LayerColor* l) { l->changeHeight(6); }, 5, 6},
        {"changeWidthAndHeight", [](LayerColor* l) { l->changeWidthAndHeight(300, 200); }, 300, 200},
        {"zero", [](LayerColor* l) { l->setContentSize(kite::Size(0, 0)); }, 0, 0},
    };
    // The last step, a zero size, collapses all four corners onto the origin and puts the anchor
    // in points at 0.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply(layer);
        expectCorners(layer, step.w, step.h);
        EXPECT_EQ(layer->getContentSize().width, step.w);
        EXPECT_EQ(layer->getContentSize().height, step.h);
        // The anchor in points follows the size.
        EXPECT_FLOAT_EQ(layer->getAnchorPointInPoints().x, step.w * 0.5f);
    }
}

TEST_F(LayerColorTest, ColourAndOpacityChangesRecolourEveryCorner) {
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 255), 10.0f, 10.0f);
    // Green 51 is 51/255 = 0.2, so the corners become (0, 0.2, 1) and keep full alpha.
    layer->setColor(Color3B(0, 51, 255));
    expectAllCorners(layer, Color4F(0.0f, 0.2f, 1.0f, 1.0f));
    // Opacity 102 is 102/255 = 0.4. It becomes the alpha of every corner and leaves the colour as
    // it was.
    layer->setOpacity(102);
    expectAllCorners(layer, Color4F(0.0f, 0.2f, 1.0f, 0.4f));

    // Cascading from a parent changes the displayed colour, and so the corners.
    kite::Node* parent = kite::Node::create();
    // Cascading must be on before the parent's opacity reaches the layer's displayed opacity. The
    // parent's 0 then multiplies the layer's 0.4 down to 0 alpha.
    parent->setCascadeOpacityEnabled(true);
    parent->addChild(layer);
    parent->setOpacity(0);
    expectAllCorners(layer, Color4F(0.0f, 0.2f, 1.0f, 0.0f));
}

TEST_F(LayerColorTest, DrawPlacesTheCornersInViewSpaceAndQueuesOneCommand) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 100.0f, 50.0f);
    layer->setPosition(Vec2(10.0f, 20.0f));
    layer->setScale(2.0f);
    layer->setPositionZ(3.0f);
    scene->addChild(layer);

    kite::Renderer renderer;  // never drawn: only the queue is looked at
    kite::Mat4 parent;        // identity: the layer's model-view is its own transform
    // The dirty-transform flag makes visit compute the layer's transform, which the draw step uses
    // to fill the view-space vertices checked below.
    layer->visit(&renderer, parent, kite::Node::FLAGS_TRANSFORM_DIRTY);

    const kite::RenderQueue* queue = renderer.getRenderQueue(0);
    ASSERT_NE(queue, nullptr);
    // A colour layer queues exactly one custom command, and nothing else is in the scene queue for
    // this visit.
    ASSERT_EQ(queue->size(), 1u);
    EXPECT_EQ((*queue)[0]->getType(), kite::RenderCommand::Type::CUSTOM_COMMAND);

    // The anchor is ignored for the position, and scaling happens about the
    // anchor (the centre): corner (0, 0) lands at position + centre - 2 x centre.
    const kite::Vec3* v = layer->getNoMVPVertices();
    // Worked out: left = 10 + 50 - 100 = -40 and bottom = 20 + 25 - 50 = -5. At scale 2 the 100x50
    // layer spans 200x100, and z is the 3 from setPositionZ.
    const float left = 10.0f + 50.0f - 100.0f;
    const float bottom = 20.0f + 25.0f - 50.0f;
    const kite::Vec3 expected[4] = {
        kite::Vec3(left, bottom, 3.0f),
        kite::Vec3(left + 200.0f, bottom, 3.0f),
        kite::Vec3(left, bottom + 100.0f, 3.0f),
        kite::Vec3(left + 200.0f, bottom + 100.0f, 3.0f),
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-3f) << i;
        EXPECT_NEAR(v[i].z, expected[i].z, 1e-3f) << i;
    }
    // Empties the queue of the command this visit added before the renderer goes out of scope.
    renderer.clean();
}

TEST_F(LayerColorTest, GradientDefaultsToOpaqueBlackTopToBottom) {
    LayerGradient* layer = LayerGradient::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getStartColor(), Color3B(0, 0, 0));
    EXPECT_EQ(layer->getEndColor(), Color3B(0, 0, 0));
    EXPECT_EQ(layer->getStartOpacity(), 255);
    EXPECT_EQ(layer->getEndOpacity(), 255);
    EXPECT_FLOAT_EQ(layer->getVector().x, 0.0f);
    EXPECT_FLOAT_EQ(layer->getVector().y, -1.0f);
    // Compressed interpolation is on by default, and the vector points straight down.
    EXPECT_TRUE(layer->isCompressedInterpolation());
    EXPECT_EQ(layer->getOpacity(), 255);
    expectAllCorners(layer, Color4F(0, 0, 0, 1));
    const kite::Size& win = app.director()->getWinSize();
    expectCorners(layer, win.width, win.height);

    // With the default vector the start colour is at the top edge.
    layer->setStartColor(Color3B(255, 255, 255));
    // The pointer reads the layer's own colour array, so it reflects the setStartColor call above.
    const Color4F* c = layer->getSquareColors();
    // The vector runs from the start colour towards the end colour. Pointing down, it puts the
    // start colour on the top corners 2 and 3 and the end colour on the bottom.
    expectColor(c[2], Color4F(1, 1, 1, 1), "top left");
    expectColor(c[3], Color4F(1, 1, 1, 1), "top right");
    expectColor(c[0], Color4F(0, 0, 0, 1), "bottom left");
    expectColor(c[1], Color4F(0, 0, 0, 1), "bottom right");
}

TEST_F(LayerColorTest, GradientCornersFollowTheVectorAndInterpolationMode) {
    const Color4F white(1, 1, 1, 1);
    const Color4F black(0, 0, 0, 1);
    // Uncompressed, an axis vector reaches only (c + 1) / 2c of a colour at
    // the corners; compressed, it reaches all of it. A diagonal reaches its
    // corners fully either way.
    const float axis = (1.4142135f + 1.0f) / 2.828427f;
    struct Case {
        const char* what;
        Vec2 vector;
        bool compressed;
        float shares[4];  // share of the start colour at corners 0..3
    };
    // "right" puts the start colour on corners 0 and 2 (left), and a longer vector gives the same
    // result. A diagonal leaves corners 1 and 2 halfway. A zero vector leaves every corner at the
    // start colour.
    const Case cases[] = {
        {"right", Vec2(1, 0), true, {1, 0, 1, 0}},
        {"right, long vector", Vec2(50, 0), true, {1, 0, 1, 0}},
        {"up", Vec2(0, 1), true, {1, 1, 0, 0}},
        {"diagonal compressed", Vec2(1, 1), true, {1, 0.5f, 0.5f, 0}},
        {"diagonal uncompressed", Vec2(2, 2), false, {1, 0.5f, 0.5f, 0}},
        {"right uncompressed", Vec2(1, 0), false, {axis, 1.0f - axis, axis, 1.0f - axis}},
        {"down uncompressed", Vec2(0, -3), false, {1.0f - axis, 1.0f - axis, axis, axis}},
        {"zero vector", Vec2(0, 0), true, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerGradient* layer = LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 255), c.vector);
        ASSERT_NE(layer, nullptr);
        // The mode is set after creation, so the setter itself must recompute the corner colours
        // checked below.
        layer->setCompressedInterpolation(c.compressed);
        for (int i = 0; i < 4; ++i) {
            // Expected colour = black + (white - black) × t, so t = 1 is pure start colour and t =
            // 0 pure end colour. Alpha stays 1 because both ends are opaque.
            const float t = c.shares[i];
            expectColor(layer->getSquareColors()[i],
                        Color4F(black.r + (white.r - black.r) * t, black.g + (white.g - black.g) * t,
                                black.b + (white.b - black.b) * t, 1.0f),
                        "corner " + std::to_string(i));
        }
    }
}

TEST_F(LayerColorTest, GradientOpacitiesScaleWithTheDisplayedOpacity) {
    // The end opacity 51 is 51/255 = 0.2. With vector (1, 0) the start colour is on the left
    // (corners 0 and 2) and the end colour on the right.
    LayerGradient* layer =
        LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 51), Vec2(1.0f, 0.0f));
    // c points into the layer's colour array, so each later setter's effect is read through the
    // same pointer.
    const Color4F* c = layer->getSquareColors();
    expectColor(c[0], Color4F(1, 0, 0, 1), "start");
    expectColor(c[1], Color4F(0, 0, 1, 0.2f), "end");

    // The displayed opacity multiplies each end's own opacity: the start becomes 1 × 128/255 and
    // the end 0.2 × 128/255 ≈ 0.1.
    layer->setOpacity(128);
    const float o = 128.0f / 255.0f;
    expectColor(c[0], Color4F(1, 0, 0, o), "start, half opacity");
    expectColor(c[1], Color4F(0, 0, 1, o * 0.2f), "end, half opacity");

    // A start opacity of 0 zeroes the start-side alpha whatever the layer opacity is. Corner 2 is
    // top-left, on the start side.
    layer->setStartOpacity(0);
    expectColor(c[2], Color4F(1, 0, 0, 0), "start opacity 0");

    // Flipping the vector moves the start colour to the right. Corner 1 gets red at alpha 0, and
    // corner 0 gets the new green end colour at alpha o × 0.2.
    layer->setEndColor(Color3B(0, 255, 0));
    layer->setVector(Vec2(-1.0f, 0.0f));  // start on the right now
    expectColor(c[1], Color4F(1, 0, 0, 0), "start on the right");
    expectColor(c[0], Color4F(0, 1, 0, o * 0.2f), "end on the left");
}

} // namespace
