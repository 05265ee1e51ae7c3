// The GL view's design resolution: scales, viewport, visible area and the
// director's window size for every policy, and the GL viewport and scissor
// boxes it sets in design units.
#include <gtest/gtest.h>

#include "base/Director.h"
#include "platform/GL.h"
#include "platform/GLView.h"
#include "platform/GLViewImpl.h"
#include "platform/device/RunLoop.h"
#include "support/HeadlessApp.h"
#include "PlainGLView.h"

using kite::ResolutionPolicy;

namespace {

using glviewtest::PlainGLView;

// One row per policy and frame: the frame and policy passed in, then what the view must report.
// The vp fields are the viewport in frame pixels; the visible and origin fields are the visible
// area in design units.
struct PolicyCase {
    const char* name;
    float frameW, frameH;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    float designW, designH; // after the update
    float vpX, vpY, vpW, vpH;
    float visibleW, visibleH;
    float originX, originY;
};

// Worked for the wide frame. SHOW_ALL takes min(1136/1024, 640/768) = 0.833333, so the viewport is
// 1024 x 0.833333 = 853.33 wide and centred at (1136 - 853.33) / 2 = 141.33. NO_BORDER takes the
// max, 1.109375, so the viewport is 852 high at (640 - 852) / 2 = -106, and only 640 / 1.109375 =
// 576.90 design units show, from 95.55. FIXED_HEIGHT widens the design to 1136 / 0.833333 =
// 1363.2, kept as 1364. FIXED_WIDTH shortens it to 576.9, kept as 577.
const PolicyCase kCases[] = {
    // Frame 1136 x 640 against design 1024 x 768.
    {"wide exact fit", 1136, 640, ResolutionPolicy::EXACT_FIT, 1.109375f, 0.833333f, 1024, 768, 0, 0, 1136, 640,
     1024, 768, 0, 0},
    {"wide no border", 1136, 640, ResolutionPolicy::NO_BORDER, 1.109375f, 1.109375f, 1024, 768, 0, -106, 1136, 852,
     1024, 576.9014f, 0, 95.5493f},
    {"wide show all", 1136, 640, ResolutionPolicy::SHOW_ALL, 0.833333f, 0.833333f, 1024, 768, 141.3333f, 0,
     853.3333f, 640, 1024, 768, 0, 0},
    {"wide fixed height", 1136, 640, ResolutionPolicy::FIXED_HEIGHT, 0.833333f, 0.833333f, 1364, 768, -0.3333f, 0,
     1136.6667f, 640, 1364, 768, 0, 0},
    {"wide fixed width", 1136, 640, ResolutionPolicy::FIXED_WIDTH, 1.109375f, 1.109375f, 1024, 577, 0, -0.0547f,
     1136, 640.1094f, 1024, 577, 0, 0},
    // Frame 2048 x 1536: the same aspect, every policy scales by 2.
    {"tablet exact fit", 2048, 1536, ResolutionPolicy::EXACT_FIT, 2, 2, 1024, 768, 0, 0, 2048, 1536, 1024, 768, 0, 0},
    {"tablet no border", 2048, 1536, ResolutionPolicy::NO_BORDER, 2, 2, 1024, 768, 0, 0, 2048, 1536, 1024, 768, 0, 0},
    {"tablet show all", 2048, 1536, ResolutionPolicy::SHOW_ALL, 2, 2, 1024, 768, 0, 0, 2048, 1536, 1024, 768, 0, 0},
    {"tablet fixed height", 2048, 1536, ResolutionPolicy::FIXED_HEIGHT, 2, 2, 1024, 768, 0, 0, 2048, 1536, 1024, 768,
     0, 0},
    {"tablet fixed width", 2048, 1536, ResolutionPolicy::FIXED_WIDTH, 2, 2, 1024, 768, 0, 0, 2048, 1536, 1024, 768, 0,
     0},
};

class ResolutionPolicyTest : public ::testing::Test {
protected:
    // Setting a design resolution also sets the director's window size, as the first test checks.
    // Destroying the director singleton after each test keeps that size out of the next test.
    void TearDown() override { kite::Director::destroyInstance(); }
};

} // namespace

TEST_F(ResolutionPolicyTest, EveryPolicyAgainstTwoFrames) {
    for (const PolicyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh view, so no earlier policy leaks in. The frame is set before the
        // design size because a later setFrameSize resets the design size, as the third test
        // shows.
        PlainGLView* view = new PlainGLView();
        view->setFrameSize(c.frameW, c.frameH);
        view->setDesignResolutionSize(1024, 768, c.policy);

        EXPECT_EQ(view->getResolutionPolicy(), c.policy);
        EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-5);
        EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-5);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, c.designW);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, c.designH);
        const kite::Rect& vp = view->getViewPortRect();
        EXPECT_NEAR(vp.origin.x, c.vpX, 1e-3);
        EXPECT_NEAR(vp.origin.y, c.vpY, 1e-3);
        EXPECT_NEAR(vp.size.width, c.vpW, 1e-3);
        EXPECT_NEAR(vp.size.height, c.vpH, 1e-3);
        EXPECT_NEAR(view->getVisibleSize().width, c.visibleW, 1e-3);
        EXPECT_NEAR(view->getVisibleSize().height, c.visibleH, 1e-3);
        EXPECT_NEAR(view->getVisibleOrigin().x, c.originX, 1e-3);
        EXPECT_NEAR(view->getVisibleOrigin().y, c.originY, 1e-3);
        // Whatever the policy, the visible rect's origin must agree with getVisibleOrigin.
        EXPECT_EQ(view->getVisibleRect().origin, view->getVisibleOrigin());
        // The director lays scenes out in the design resolution.
        EXPECT_FLOAT_EQ(kite::Director::getInstance()->getWinSize().width, c.designW);
        EXPECT_FLOAT_EQ(kite::Director::getInstance()->getWinSize().height, c.designH);
        // Drops the reference that new gave, the only one the test holds.
        view->release();
    }
}

TEST_F(ResolutionPolicyTest, ZeroOrNegativeDesignSizesLeaveScalesAlone) {
    PlainGLView* view = new PlainGLView();
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::SHOW_ALL);
    const float scale = view->getScaleX();

    // Zero: ignored entirely.
    view->setDesignResolutionSize(0, 500, ResolutionPolicy::EXACT_FIT);
    // A zero width is rejected before anything is stored, so the policy and design size stay as
    // the SHOW_ALL call left them.
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 1024);

    // Negative: stored, but nothing is recomputed.
    view->setDesignResolutionSize(-10, 500, ResolutionPolicy::EXACT_FIT);
    // A negative width passes the zero check, so the policy and size are stored. The scale,
    // though, keeps its SHOW_ALL value of 0.833333.
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, -10);
    EXPECT_FLOAT_EQ(view->getScaleX(), scale);
    view->release();
}

TEST_F(ResolutionPolicyTest, FrameSizeResetsTheDesignSizeButNotTheScales) {
    PlainGLView* view = new PlainGLView();
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::UNKNOWN);
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::SHOW_ALL);
    // The design size becomes the new frame, 800 x 600. The scale from the earlier SHOW_ALL layout
    // is left as it was.
    view->setFrameSize(800, 600);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 800);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, 600);
    EXPECT_NEAR(view->getScaleX(), 0.833333f, 1e-5);
    // PlainGLView does not override setContentScaleFactor, and the inherited one refuses the
    // change by returning false.
    EXPECT_FALSE(view->setContentScaleFactor(2.0f));
    view->release();
}

// ---------------------------------------------------------------------------
// GL boxes, on a real context

TEST(GLViewBoxes, ViewportAndScissorAreMappedFromDesignUnits) {
    // The headless app gives a real GL context and a view with a 1136 x 640 frame, so
    // glGetIntegerv reads back what the view set.
    kitetest::HeadlessApp app;
    ASSERT_TRUE(app.ok()) << app.error();
    kite::GLView* view = app.glview();
    // On that frame SHOW_ALL gives scale 0.833333 and a viewport at x 141.33, matching the table
    // row "wide show all".
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::SHOW_ALL);

    // The projection set-up put the whole design on screen.
    GLint box[4] = {};
    // GL stores integer boxes, so fractional pixels are cut off: 853.33 becomes 853.
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[0], 141); // 141.33 truncated
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 853);
    EXPECT_EQ(box[3], 640);

    // Design units map to pixels as value x 0.833333 plus the viewport origin. So y = 24 x
    // 0.833333 + 0 = 20, width = 120 x 0.833333 = 100, and height = 240 x 0.833333 = 200.
    view->setViewPortInPoints(12, 24, 120, 240);
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[0], 151); // 12 * 0.8333 + 141.33 = 151.33
    EXPECT_EQ(box[1], 20);
    EXPECT_EQ(box[2], 100);
    EXPECT_EQ(box[3], 200);

    // isScissorEnabled follows the live GL state, so it flips after a direct glEnable that
    // bypasses the view.
    EXPECT_FALSE(view->isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view->isScissorEnabled());
    // Same mapping as above. 120 x 0.833333 = 100, plus 141.33, gives 241.33, truncated to 241.
    // The values 240, 600 and 300 become 200, 500 and 250.
    view->setScissorInPoints(120, 240, 600, 300);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 241); // 100 + 141.33
    EXPECT_EQ(box[1], 200);
    EXPECT_EQ(box[2], 500);
    EXPECT_EQ(box[3], 250);
    // Read back into design units (from the truncated box).
    kite::Rect rect = view->getScissorRect();
    EXPECT_NEAR(rect.origin.x, (241 - 141.3333f) / 0.833333f, 1e-2);
    EXPECT_NEAR(rect.origin.y, 240, 1e-2);
    EXPECT_NEAR(rect.size.width, 600, 1e-2);
    EXPECT_NEAR(rect.size.height, 300, 1e-2);
    // Disabled again so the test does not leave the scissor test switched on in the GL state.
    glDisable(GL_SCISSOR_TEST);
}

TEST(GLViewImplCreation, WrapsTheSurfaceViewAtItsPixelSize) {
    kitetest::HeadlessApp app;
    ASSERT_TRUE(app.ok()) << app.error();
    kite::GLView* view = app.glview();
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 1136);
    EXPECT_FLOAT_EQ(view->getFrameSize().height, 640);
    EXPECT_EQ(view->getDesignResolutionSize().width, 1136);
    EXPECT_EQ(view->getScaleX(), 1.0f);
    // No design resolution has been set yet. So the design size equals the frame, the scale is 1,
    // the viewport is empty and the policy is UNKNOWN.
    EXPECT_EQ(view->getViewPortRect().size.width, 0.0f);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::UNKNOWN);
    // The 1136 x 640 frame is 568 x 320 points at this content scale of 2.
    EXPECT_FLOAT_EQ(view->getContentScaleFactor(), 2.0f);
    EXPECT_TRUE(view->isRetinaDisplay());
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(view->getEAGLView(), app.eaglView());

    // A full-screen view made on the main run loop's surface.
    kite::GLViewImpl* second = kite::GLViewImpl::create("second");
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->getFrameSize().width, 1136);
    EXPECT_TRUE(second->getEAGLView()->isAttached());
    second->getEAGLView()->removeFromSuperview();
    // The first view gets its run loop input back.
    app.eaglView()->addToRunLoop(kite::device::RunLoop::main());
}

TEST(GLViewImplCreation, ContextAttributesChooseTheSurfaceFormats) {
    // The context attributes and both static formats are process-wide. They are saved here and put
    // back at the end, so later views use the device's formats.
    const kite::GLContextAttrs saved = kite::GLView::getGLContextAttrs();
    const kite::KTColorFormat savedPixel = kite::GLViewImpl::_pixelFormat;
    const uint32_t savedDepth = kite::GLViewImpl::_depthFormat;

    kite::GLViewImpl::_pixelFormat = kite::KTColorFormat::RGB565;
    kite::GLViewImpl::_depthFormat = GL_DEPTH_COMPONENT16;
    kite::GLView::setGLContextAttrs({5, 6, 5, 0, 16, 0});
    // 5/6/5 colour with 16-bit depth and no stencil is a set convertAttrs does not map, so the
    // formats assigned just above survive.
    kite::GLViewImpl::convertAttrs(); // nothing matches: unchanged
    EXPECT_EQ(kite::GLViewImpl::_pixelFormat, kite::KTColorFormat::RGB565);
    EXPECT_EQ(kite::GLViewImpl::_depthFormat, static_cast<uint32_t>(GL_DEPTH_COMPONENT16));

    kite::GLView::setGLContextAttrs(saved); // the device's 8/8/8/8, 24, 8
    kite::GLViewImpl::convertAttrs();
    // The device's attribute set maps to RGBA8 colour and a combined 24-bit depth, 8-bit stencil
    // format.
    EXPECT_EQ(kite::GLViewImpl::_pixelFormat, kite::KTColorFormat::RGBA8);
    EXPECT_EQ(kite::GLViewImpl::_depthFormat, static_cast<uint32_t>(GL_DEPTH24_STENCIL8_OES));

    kite::GLViewImpl::_pixelFormat = savedPixel;
    kite::GLViewImpl::_depthFormat = savedDepth;
}
