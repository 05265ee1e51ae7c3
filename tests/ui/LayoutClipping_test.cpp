// Clipping containers read back off-screen: scissor containers nested past
// their outer one's edge, the outer one's later children still clipped, and
// a moved container clipping at its new place.
#include <gtest/gtest.h>

#include "2d/Layer.h"
#include "renderer/Renderer.h"
#include "support/GLCallRecorder.h"
#include "support/Pixels.h"
#include "UITestSupport.h"
#include "ui/Layout.h"

using kite::Color4B;
using kite::LayerColor;
using kite::Rect;
using kite::Size;
using kite::Vec2;
using kite::ui::Layout;
using kitetest::RGB;
using kitetest::rgbAt;
using kitetest::rgbNear;

namespace {

constexpr int kWidth = 1136;
constexpr int kHeight = 640;
using kitetest::kBlack;
const RGB kRed{255, 0, 0};
const RGB kGreen{0, 255, 0};
const RGB kBlue{0, 0, 255};

class LayoutClippingTest : public uitest::RunningSceneTest {
protected:
    static Layout* clipper(Layout::ClippingType type, const Rect& box) {
        Layout* l = Layout::create();
        l->setContentSize(box.size);
        l->setPosition(box.origin);
        l->setClippingType(type);
        l->setClippingEnabled(true);
        return l;
    }
    // An opaque layer far larger than any container, placed in its parent's
    // space so that it covers the whole screen.
    static LayerColor* flood(const Color4B& colour, const Vec2& parentOrigin) {
        LayerColor* layer = LayerColor::create(colour, 3000, 3000);
        layer->setPosition(Vec2(-1000, -1000) - parentOrigin);
        return layer;
    }
    RGB at(const std::vector<uint8_t>& frame, int x, int y) { return rgbAt(frame, kWidth, kHeight, x, y); }
    std::vector<uint8_t> frame() {
        std::vector<uint8_t> rgba = app.tickAndCapture();
        EXPECT_EQ(rgba.size(), static_cast<size_t>(kWidth * kHeight * 4));
        return rgba;
    }
};

} // namespace

TEST_F(LayoutClippingTest, NestedScissorContainersClipToBothAndGiveTheOuterBoxBack) {
    Layout* outer = clipper(Layout::ClippingType::SCISSOR, Rect(100, 100, 300, 200));
    scene->addChild(outer);
    outer->addChild(flood(Color4B(255, 0, 0, 255), Vec2(100, 100)), 0);
    // The inner one reaches 20 units past the outer one's right edge.
    Layout* inner = clipper(Layout::ClippingType::SCISSOR, Rect(250, 50, 70, 100));
    outer->addChild(inner, 1);
    inner->addChild(flood(Color4B(0, 255, 0, 255), Vec2(350, 150)));
    // Drawn after the inner container: still only inside the outer one.
    LayerColor* late = LayerColor::create(Color4B(0, 0, 255, 255), 1000, 30);
    late->setPosition(Vec2(0, 0));
    outer->addChild(late, 2);

    std::vector<uint8_t> f = frame();
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(350, 150, 50, 100)));
    EXPECT_TRUE(outer->getClippingRect().equals(Rect(100, 100, 300, 200)));

    EXPECT_TRUE(rgbNear(at(f, 150, 200), kRed, 2));     // outer only
    EXPECT_TRUE(rgbNear(at(f, 375, 200), kGreen, 2));   // both
    EXPECT_TRUE(rgbNear(at(f, 410, 200), kBlack, 2));   // inner's 20 units past the outer edge
    EXPECT_TRUE(rgbNear(at(f, 375, 260), kRed, 2));     // above the inner box
    EXPECT_TRUE(rgbNear(at(f, 50, 50), kBlack, 2));     // outside everything
    EXPECT_TRUE(rgbNear(at(f, 380, 110), kBlue, 2));    // the outer's later child, inside
    EXPECT_TRUE(rgbNear(at(f, 600, 110), kBlack, 2));   // ... and still clipped outside
    EXPECT_TRUE(rgbNear(at(f, 399, 299), kRed, 2));     // the outer box's last pixel
    EXPECT_TRUE(rgbNear(at(f, 400, 300), kBlack, 2));   // one past it
}

TEST_F(LayoutClippingTest, InnerScissorReachingBelowStartsAtTheOuterBottom) {
    Layout* outer = clipper(Layout::ClippingType::SCISSOR, Rect(100, 100, 300, 200));
    scene->addChild(outer);
    Layout* inner = clipper(Layout::ClippingType::SCISSOR, Rect(50, -30, 100, 100));
    outer->addChild(inner);
    inner->addChild(flood(Color4B(0, 255, 0, 255), Vec2(150, 70)));

    std::vector<uint8_t> f = frame();
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(150, 100, 100, 70)));
    EXPECT_TRUE(rgbNear(at(f, 200, 120), kGreen, 2));
    EXPECT_TRUE(rgbNear(at(f, 200, 90), kBlack, 2));
}

TEST_F(LayoutClippingTest, AMovedContainerClipsAtItsNewPlace) {
    Layout* outer = clipper(Layout::ClippingType::SCISSOR, Rect(100, 100, 100, 100));
    scene->addChild(outer);
    LayerColor* red = flood(Color4B(255, 0, 0, 255), Vec2(100, 100));
    outer->addChild(red);

    std::vector<uint8_t> f = frame();
    EXPECT_TRUE(rgbNear(at(f, 150, 150), kRed, 2));
    EXPECT_TRUE(rgbNear(at(f, 650, 450), kBlack, 2));

    outer->setPosition(Vec2(600, 400));
    red->setPosition(Vec2(-1000, -1000) - Vec2(600, 400));
    f = frame();
    EXPECT_TRUE(rgbNear(at(f, 150, 150), kBlack, 2));
    EXPECT_TRUE(rgbNear(at(f, 650, 450), kRed, 2));
    EXPECT_TRUE(outer->getClippingRect().equals(Rect(600, 400, 100, 100)));
}

TEST_F(LayoutClippingTest, ScissorStateIsLeftAsTheFrameFoundIt) {
    Layout* outer = clipper(Layout::ClippingType::SCISSOR, Rect(100, 100, 50, 50));
    scene->addChild(outer);
    // Drawn after the container: nothing clips it.
    LayerColor* after = LayerColor::create(Color4B(0, 0, 255, 255), 1136, 640);
    scene->addChild(after, 5);
    std::vector<uint8_t> f = frame();
    EXPECT_TRUE(rgbNear(at(f, 600, 500), kBlue, 2));
    EXPECT_TRUE(rgbNear(at(f, 120, 120), kBlue, 2));
}

// ---- stencil ----

TEST_F(LayoutClippingTest, NestedStencilContainersShowInnerChildrenOnlyWhereBothCover) {
    Layout* outer = clipper(Layout::ClippingType::STENCIL, Rect(100, 100, 300, 200));
    scene->addChild(outer);
    outer->addChild(flood(Color4B(255, 0, 0, 255), Vec2(100, 100)), 0);
    Layout* inner = clipper(Layout::ClippingType::STENCIL, Rect(250, 50, 70, 100));
    outer->addChild(inner, 1);
    inner->addChild(flood(Color4B(0, 255, 0, 255), Vec2(350, 150)));
    LayerColor* late = LayerColor::create(Color4B(0, 0, 255, 255), 1000, 30);
    outer->addChild(late, 2);

    std::vector<uint8_t> f;
    {
        kitetest::GLCallRecorder gl({"StencilMask", "StencilFunc"});
        f = frame();
        // Bits 0 and 1; the inner children need both.
        std::vector<double> masks;
        for (const kitetest::GLCall& c : gl.named("StencilMask")) masks.push_back(c.args.at(0));
        ASSERT_GE(masks.size(), 2u) << gl.dump();
        EXPECT_EQ(masks[0], 1.0);
        EXPECT_EQ(masks[1], 2.0);
        bool bothBits = false;
        for (const kitetest::GLCall& c : gl.named("StencilFunc")) {
            if (c.args.at(0) == GL_EQUAL && c.args.at(1) == 3.0 && c.args.at(2) == 3.0) bothBits = true;
        }
        EXPECT_TRUE(bothBits) << gl.dump();
    }
    EXPECT_TRUE(rgbNear(at(f, 150, 200), kRed, 2));
    EXPECT_TRUE(rgbNear(at(f, 375, 200), kGreen, 2));
    EXPECT_TRUE(rgbNear(at(f, 410, 200), kBlack, 2));  // the inner one past the outer's edge
    EXPECT_TRUE(rgbNear(at(f, 375, 260), kRed, 2));
    EXPECT_TRUE(rgbNear(at(f, 50, 50), kBlack, 2));
    EXPECT_TRUE(rgbNear(at(f, 380, 110), kBlue, 2));   // the outer's later child, inside
    EXPECT_TRUE(rgbNear(at(f, 600, 110), kBlack, 2));  // ... and clipped outside
    EXPECT_TRUE(rgbNear(at(f, 399, 299), kRed, 2));
    EXPECT_TRUE(rgbNear(at(f, 400, 300), kBlack, 2));
    EXPECT_EQ(Layout::getStencilLayerCount(), -1);

    // Each stencil container adds its full-screen clearing quad (one batch,
    // four vertices) and its shape (one batch, two triangles) to the frame.
    kite::Renderer* renderer = app.director()->getRenderer();
    const uint64_t clippedBatches = renderer->getDrawnBatches();
    const uint64_t clippedVertices = renderer->getDrawnVertices();
    outer->setClippingEnabled(false);
    inner->setClippingEnabled(false);
    f = frame();
    EXPECT_TRUE(rgbNear(at(f, 600, 110), kBlue, 2));  // unclipped now
    EXPECT_EQ(clippedBatches - renderer->getDrawnBatches(), 2u * (1u + 1u));
    EXPECT_EQ(clippedVertices - renderer->getDrawnVertices(), 2u * (4u + 6u));
}

TEST_F(LayoutClippingTest, StencilShapeFollowsSizeAndPlace) {
    Layout* box = clipper(Layout::ClippingType::STENCIL, Rect(100, 100, 50, 50));
    scene->addChild(box);
    box->addChild(flood(Color4B(255, 0, 0, 255), Vec2(100, 100)));
    std::vector<uint8_t> f = frame();
    EXPECT_TRUE(rgbNear(at(f, 140, 140), kRed, 2));
    EXPECT_TRUE(rgbNear(at(f, 170, 170), kBlack, 2));

    box->setContentSize(Size(100, 100));
    box->setPosition(Vec2(600, 300));
    box->getChildren().at(0)->setPosition(Vec2(-1000, -1000) - Vec2(600, 300));
    f = frame();
    EXPECT_TRUE(rgbNear(at(f, 140, 140), kBlack, 2));
    EXPECT_TRUE(rgbNear(at(f, 690, 390), kRed, 2));
    EXPECT_TRUE(rgbNear(at(f, 710, 410), kBlack, 2));

    // Switching to scissor drops the stencil; back to stencil clips again.
    box->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(rgbNear(at(frame(), 690, 390), kRed, 2));
    box->setClippingType(Layout::ClippingType::STENCIL);
    f = frame();
    EXPECT_TRUE(rgbNear(at(f, 690, 390), kRed, 2));
    EXPECT_TRUE(rgbNear(at(f, 710, 410), kBlack, 2));
    EXPECT_EQ(Layout::getStencilLayerCount(), -1);
}

TEST_F(LayoutClippingTest, StencilInsideScissorClipsToBoth) {
    Layout* outer = clipper(Layout::ClippingType::SCISSOR, Rect(100, 100, 100, 100));
    scene->addChild(outer);
    Layout* inner = clipper(Layout::ClippingType::STENCIL, Rect(50, 50, 100, 100));
    outer->addChild(inner);
    inner->addChild(flood(Color4B(0, 255, 0, 255), Vec2(150, 150)));
    std::vector<uint8_t> f = frame();
    EXPECT_TRUE(rgbNear(at(f, 175, 175), kGreen, 2));
    EXPECT_TRUE(rgbNear(at(f, 225, 175), kBlack, 2));
    EXPECT_TRUE(rgbNear(at(f, 125, 125), kBlack, 2));
}
