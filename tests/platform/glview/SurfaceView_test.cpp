// The surface view over the device surface: sizes, layout, presentation,
// touches from the device's run loop, keys and text input, and keyboard
// notifications mapped into design units.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/IMEDelegate.h"
#include "base/IMEDispatcher.h"
#include "base/Touch.h"
#include "platform/GL.h"
#include "platform/GLView.h"
#include "platform/KTEAGLView.h"
#include "platform/KTES2Renderer.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/RunLoop.h"
#include "support/GLTableOverride.h"
#include "support/HeadlessApp.h"
#include "support/LogCapture.h"

using kite::KTEAGLView;
using kite::Rect;

namespace {

// Records what the text-input dispatcher hands to the attached delegate.
class RecordingDelegate : public kite::IMEDelegate {
public:
    // One string per insert, built from the pointer and length, so multi-byte text keeps its exact
    // byte count.
    std::vector<std::string> inserted;
    // One count per deleteBackward call, which a backspace key produces.
    int deletes = 0;
    // Keyboard notifications in arrival order, each tagged with its stage name, so tests can check
    // both the order and the mapped rects.
    std::vector<std::pair<std::string, kite::IMEKeyboardNotificationInfo>> keyboard;

protected:
    void insertText(const char* text, size_t length) override { inserted.emplace_back(text, length); }
    void deleteBackward() override { ++deletes; }
    // Always returns an empty string; no test reads the content.
    const std::string& getContentText() override { return _content; }
    void keyboardWillShow(kite::IMEKeyboardNotificationInfo& info) override { keyboard.emplace_back("willShow", info); }
    void keyboardDidShow(kite::IMEKeyboardNotificationInfo& info) override { keyboard.emplace_back("didShow", info); }
    void keyboardWillHide(kite::IMEKeyboardNotificationInfo& info) override { keyboard.emplace_back("willHide", info); }
    void keyboardDidHide(kite::IMEKeyboardNotificationInfo& info) override { keyboard.emplace_back("didHide", info); }

private:
    std::string _content;
};

// Compares two rects field by field within 1e-3, because mapped keyboard frames pass through float
// scaling.
void expectRectNear(const Rect& a, const Rect& b) {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-3);
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-3);
    EXPECT_NEAR(a.size.width, b.size.width, 1e-3);
    EXPECT_NEAR(a.size.height, b.size.height, 1e-3);
}

// A global count of discard calls. Each test zeroes it right before the swap it measures.
int g_discards = 0;
// Installed as DiscardFramebufferEXT in the GL table. It only counts calls, so the test can see
// whether swapBuffers asks for a discard.
void GL_APIENTRY countingDiscard(GLenum, GLsizei, const GLenum*) {
    ++g_discards;
}

class SurfaceViewTest : public ::testing::Test {
protected:
    // Asserting in SetUp ends the test if the headless app failed to start, before view is used.
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        view = app.eaglView();
        ASSERT_NE(view, nullptr);
    }
    // Some tests replace the device facts, such as the system version and orientation. Resetting
    // them here keeps those changes out of the next test.
    void TearDown() override { kite::device::resetDeviceFacts(); }

    // Built with each fixture instance, so every test gets its own app and surface.
    kitetest::HeadlessApp app;
    KTEAGLView* view = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------
// Sizes, layout, presentation

// At a fractional scale a surface of whole points is a view of those points
// and of the surface's own pixels: 1300 x 910 at 1.3 is 1000 x 700 points,
// not 999.99994 x 700 (which would make 1298 pixels), nor 909 pixels high.
TEST(SurfaceViewScale, AFractionalScaleKeepsWholePointsAndTheSurfacesPixels) {
    // Each row gives surface pixels, a point scale and the whole-point size surfaceFrame must
    // return. For example, 1134 / 1.5 = 756 and 639 / 1.5 = 426.
    const struct {
        int width, height;
        float scale;
        float points[2];
    } rows[] = {
        {1300, 910, 1.3f, {1000, 700}},
        {1200, 720, 1.2f, {1000, 600}},
        {1134, 639, 1.5f, {756, 426}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scale);
        kitetest::HeadlessOptions options;
        options.pixelWidth = row.width;
        options.pixelHeight = row.height;
        options.pointScale = row.scale;
        kitetest::HeadlessApp app(options);
        ASSERT_TRUE(app.ok()) << app.error();
        const Rect frame = KTEAGLView::surfaceFrame(app.surface());
        EXPECT_EQ(frame.size.width, row.points[0]);
        EXPECT_EQ(frame.size.height, row.points[1]);
        ASSERT_NE(app.eaglView(), nullptr);
        // The view keeps the surface's own pixel counts, rather than recomputing them from the
        // point size.
        EXPECT_EQ(app.eaglView()->getWidth(), row.width);
        EXPECT_EQ(app.eaglView()->getHeight(), row.height);
        // Reset on every row, because this test does not use the fixture whose TearDown would do
        // it.
        kite::device::resetDeviceFacts();
    }
}

TEST_F(SurfaceViewTest, SizeIsWholePointsTimesTheScale) {
    EXPECT_EQ(view->getWidth(), 1136); // 568 x 320 points at scale 2
    EXPECT_EQ(view->getHeight(), 640);
    EXPECT_FLOAT_EQ(view->surfaceSize().width, 1136);
    EXPECT_EQ(view->pixelFormat(), kite::KTColorFormat::RGBA8);
    EXPECT_EQ(view->depthFormat(), static_cast<uint32_t>(GL_DEPTH24_STENCIL8_OES));
    EXPECT_EQ(KTEAGLView::convertPixelFormat(kite::KTColorFormat::RGB565), 0x8D62u);
    EXPECT_EQ(KTEAGLView::convertPixelFormat(kite::KTColorFormat::RGBA8), 0x8058u);

    // 414.7 points at scale 3: 414 whole points, 1242 pixels.
    KTEAGLView* narrow = KTEAGLView::viewWithFrame(&app.surface(), Rect(0, 0, 414.7f, 200));
    ASSERT_NE(narrow, nullptr);
    // Width is the whole points times the scale: 414.7 drops to 414, and 414 x 3 = 1242. Height is
    // 200 x 3 = 600.
    narrow->setContentScaleFactor(3.0f);
    EXPECT_EQ(narrow->getWidth(), 1242);
    EXPECT_EQ(narrow->getHeight(), 600);
}

TEST_F(SurfaceViewTest, LayoutDrawsOneFrameAtOnce) {
    // Two ticks with a running scene give the frame and present counts below a settled base.
    app.director()->runWithScene(kite::Scene::create());
    app.tick(2);
    const unsigned frames = app.director()->getTotalFrames();
    const uint64_t presented = app.surface().presentedFrames();
    // Advancing the clock one sixtieth of a second first gives the forced frame a nonzero time
    // step.
    app.clock().advance(1.0 / 60);
    // layoutSubviews draws and presents exactly one frame before returning. The renderer's
    // description then reports the surface size.
    view->layoutSubviews();
    EXPECT_EQ(app.director()->getTotalFrames(), frames + 1);
    EXPECT_EQ(app.surface().presentedFrames(), presented + 1);
    EXPECT_NE(view->getRenderer()->description().find("size = 1136x640"), std::string::npos);
}

TEST_F(SurfaceViewTest, DepthIsDiscardedOnlyWhenTheDriverOffersIt) {
    kitetest::GLTableOverride guard;
    // Routing the swap through the overridden table lets the test see whether swapBuffers calls
    // the discard entry point.
    guard.table().DiscardFramebufferEXT = &countingDiscard;
    g_discards = 0;
    const uint64_t presented = app.surface().presentedFrames();
    view->swapBuffers();
    EXPECT_EQ(app.surface().presentedFrames(), presented + 1);
    // The discard is issued only when the context lists the extension, so the expected count is 1
    // or 0 depending on the driver.
    EXPECT_EQ(g_discards, kite::gl::hasExtension("GL_EXT_discard_framebuffer") ? 1 : 0);

    // Without a depth buffer there is nothing to discard.
    KTEAGLView* flat = KTEAGLView::viewWithFrame(&app.surface(), KTEAGLView::surfaceFrame(app.surface()),
                                                 kite::KTColorFormat::RGBA8, 0);
    ASSERT_NE(flat, nullptr);
    g_discards = 0;
    // flat was made with depth format 0, so its swap skips the discard even where the extension
    // exists.
    flat->swapBuffers();
    EXPECT_EQ(g_discards, 0);
}

// Returned for every status query, so resizeFromLayer sees an incomplete framebuffer whatever the
// real state is.
GLenum GL_APIENTRY incompleteStatus(GLenum) {
    return GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
}

TEST_F(SurfaceViewTest, IncompleteFramebufferIsLoggedAndTheLayoutStillDraws) {
    app.director()->runWithScene(kite::Scene::create());
    app.tick(2);
    const unsigned frames = app.director()->getTotalFrames();
    kitetest::GLTableOverride guard;
    guard.table().CheckFramebufferStatus = &incompleteStatus;
    kitetest::LogCapture capture;
    // The failure is reported by returning false and logging a message. The layout below still
    // counts one more frame, so drawing goes on.
    EXPECT_FALSE(view->getRenderer()->resizeFromLayer());
    EXPECT_TRUE(capture.contains("framebuffer is incomplete"));
    app.clock().advance(1.0 / 60);
    view->layoutSubviews();
    EXPECT_EQ(app.director()->getTotalFrames(), frames + 1);
}

TEST_F(SurfaceViewTest, APendingGLErrorIsReportedWithThePlaceItWasNoticed) {
    // Leaves an error pending in GL that resizeFromLayer's own error check will find, even though
    // it did not cause it.
    glEnable(0xFFFF); // not a capability: GL_INVALID_ENUM
    kitetest::LogCapture capture;
    EXPECT_TRUE(view->getRenderer()->resizeFromLayer());
    // Exactly one log line: the pending error is reported once, with the function where it was
    // noticed.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("OpenGL error 0x0500 in KTES2Renderer::resizeFromLayer "));
    // The source line follows the place.
    const std::string& line = capture.lines()[0];
    // Parses the text after the last space as the source line. atoi returns 0 for non-numeric
    // text, so a positive value shows a line number was written.
    EXPECT_GT(std::atoi(line.c_str() + line.rfind(' ') + 1), 0) << line;
}

TEST_F(SurfaceViewTest, NoSurfaceNoView) {
    // A null surface makes viewWithFrame return null instead of a view.
    EXPECT_EQ(KTEAGLView::viewWithFrame(nullptr, Rect(0, 0, 10, 10)), nullptr);
}

// ---------------------------------------------------------------------------
// Touches through the device run loop

TEST_F(SurfaceViewTest, DeviceTouchesReachTheGLViewInSurfacePixels) {
    std::vector<std::vector<kite::Vec2>> began;
    std::vector<std::vector<int>> ended;
    auto* listener = kite::EventListenerTouchAllAtOnce::create();
    // An all-at-once listener gets every touch of one dispatch in a single call, so each call adds
    // one inner vector.
    listener->onTouchesBegan = [&](const std::vector<kite::Touch*>& touches, kite::Event*) {
        began.emplace_back();
        for (auto* t : touches) began.back().push_back(t->getLocationInView());
    };
    listener->onTouchesEnded = [&](const std::vector<kite::Touch*>& touches, kite::Event*) {
        ended.emplace_back();
        for (auto* t : touches) ended.back().push_back(t->getId());
    };
    app.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    kite::device::RunLoop& loop = kite::device::RunLoop::main();
    const double now = app.clock().now();
    // Positions are given in points. The view turns them into surface pixels at scale 2: 10.5 and
    // 20.25 become 21 and 40.5.
    loop.events().pushTouches(kite::device::TouchPhase::Began,
                              {{11, 10.5f, 20.25f}, {12, 100, 100}, {13, 200, 150}}, now);
    // The fingers end in a different order than they began, to check that ids follow the finger
    // and not the list position.
    loop.events().pushTouches(kite::device::TouchPhase::Ended, {{13, 0, 0}, {11, 0, 0}, {12, 0, 0}}, now);
    // A single run of the loop delivers both pushed events.
    loop.runOnce();

    ASSERT_EQ(began.size(), 1u); // three fingers, one call
    ASSERT_EQ(began[0].size(), 3u);
    EXPECT_EQ(began[0][0], kite::Vec2(21, 40.5f)); // points x 2
    EXPECT_EQ(began[0][2], kite::Vec2(400, 300));
    ASSERT_EQ(ended.size(), 1u);
    // Device ids 11, 12 and 13 took slots 0, 1 and 2 in the order they began, so ending 13, 11, 12
    // reports 2, 0, 1.
    EXPECT_EQ(ended[0], (std::vector<int>{2, 0, 1})); // each finger kept its slot
}

TEST_F(SurfaceViewTest, MoreThanTenTouchesGoOutInSeveralCalls) {
    int calls = 0;
    size_t touches = 0;
    auto* listener = kite::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<kite::Touch*>& t, kite::Event*) {
        ++calls;
        touches += t.size();
    };
    app.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // Twelve distinct ids and positions, passed to touchesBegan as parallel arrays.
    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    for (int i = 0; i < 12; ++i) {
        ids.push_back(50 + i);
        xs.push_back(static_cast<float>(i));
        ys.push_back(1.0f);
    }
    view->touchesBegan(12, ids.data(), xs.data(), ys.data());
    // The twelve touches arrive over two listener calls, and none is lost.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(touches, 12u);
}

// ---------------------------------------------------------------------------
// Keys and text input

TEST_F(SurfaceViewTest, TypedKeysInsertTextOnlyWhileFirstResponder) {
    RecordingDelegate delegate;
    ASSERT_TRUE(delegate.attachWithIME());
    std::vector<kite::EventKeyboard::KeyCode> pressed;
    auto* listener = kite::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](kite::EventKeyboard::KeyCode code, kite::Event*) { pressed.push_back(code); };
    app.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // A key event reaches the keyboard listener here, but no text reaches the delegate, because
    // the view is not first responder.
    view->keyPressed('a'); // not the first responder: only the key event
    EXPECT_TRUE(delegate.inserted.empty());

    // canBecomeFirstResponder is false, yet turning the IME keyboard on still makes the view first
    // responder.
    EXPECT_FALSE(view->canBecomeFirstResponder());
    app.glview()->setIMEKeyboardState(true);
    EXPECT_TRUE(view->isFirstResponder());
    view->keyPressed('h');
    view->keyPressed('i');
    // Backspace (8) becomes one deleteBackward. Return (13) is inserted as "\n".
    view->keyPressed(8);  // backspace
    view->keyPressed(13); // return
    app.glview()->setIMEKeyboardState(false);
    // With the keyboard off the view is no longer first responder, so 'x' yields only a key event.
    view->keyPressed('x');

    EXPECT_EQ(delegate.inserted, (std::vector<std::string>{"h", "i", "\n"}));
    EXPECT_EQ(delegate.deletes, 1);
    using K = kite::EventKeyboard::KeyCode;
    EXPECT_EQ(pressed, (std::vector<K>{K::KEY_A, K::KEY_H, K::KEY_I, K::KEY_BACKSPACE, K::KEY_ENTER, K::KEY_X}));
    delegate.detachWithIME();
}

TEST_F(SurfaceViewTest, MarkedTextIsDispatchedOnceOrDropped) {
    RecordingDelegate delegate;
    ASSERT_TRUE(delegate.attachWithIME());

    // The whole UTF-8 sequence goes to the delegate as a single two-byte insert.
    view->insertText("\xC3\xA9"); // one character, two bytes
    ASSERT_EQ(delegate.inserted.size(), 1u);
    EXPECT_EQ(delegate.inserted[0].size(), 2u);

    // Marked text is held back from the delegate until it is committed.
    view->setMarkedText("ni");
    EXPECT_EQ(delegate.inserted.size(), 1u);
    view->unmarkText();
    // The second unmarkText finds nothing marked, so "ni" is dispatched exactly once.
    view->unmarkText();
    EXPECT_EQ(delegate.inserted, (std::vector<std::string>{"\xC3\xA9", "ni"}));

    view->setMarkedText("ha");
    // Inserting while "ha" is marked drops the marked text. Only "X" is dispatched, and nothing
    // stays marked.
    view->insertText("X");
    EXPECT_EQ(delegate.inserted.back(), "X");
    EXPECT_EQ(delegate.inserted.size(), 3u);
    EXPECT_FALSE(view->hasMarkedText());
    delegate.detachWithIME();
}

// ---------------------------------------------------------------------------
// Keyboard notifications

TEST_F(SurfaceViewTest, KeyboardFramesAreMappedAsPortraitOnNewSystems) {
    RecordingDelegate delegate;
    // A 568 x 620 point frame. Keyboard frames are mapped into this view with y counted up from
    // its bottom edge.
    view->setFrame(Rect(0, 0, 568, 620));
    kite::KTKeyboardNotificationInfo info;
    info.name = kite::KTKeyboardNotification::WILL_SHOW;
    info.beginFrame = Rect(0, 620, 568, 220);
    // The keyboard's bottom is at 400 + 220 = 620, the view's bottom edge, so it maps to y = 620 -
    // 620 = 0.
    info.endFrame = Rect(0, 400, 568, 220);
    info.duration = 0.25f;
    view->onKeyboardNotification(info);
    info.name = kite::KTKeyboardNotification::DID_SHOW;
    view->onKeyboardNotification(info);

    ASSERT_EQ(delegate.keyboard.size(), 2u);
    EXPECT_EQ(delegate.keyboard[0].first, "willShow");
    // (0, 400, 568, 220) -> (0, 0, 568, 220) in points, x 2 for pixels;
    // the GL view's scales are 1.
    expectRectNear(delegate.keyboard[0].second.end, Rect(0, 0, 1136, 440));
    // The begin frame sits below the view. It maps to 620 - (620 + 220) = -220 points, which is
    // -440 pixels.
    expectRectNear(delegate.keyboard[0].second.begin, Rect(0, -440, 1136, 440));
    EXPECT_FLOAT_EQ(delegate.keyboard[0].second.duration, 0.25f);
    EXPECT_TRUE(view->isKeyboardShown());
    // The caret rect comes from the mapped end frame: 620 - (0 + 440 + 12) = 168, at full width
    // and zero height.
    expectRectNear(view->caretRect(), Rect(0, 620 - (0 + 440 + 12), 1136, 0));

    info.name = kite::KTKeyboardNotification::DID_HIDE;
    view->onKeyboardNotification(info);
    // DID_HIDE clears the shown flag and resets the caret rect to empty.
    EXPECT_FALSE(view->isKeyboardShown());
    expectRectNear(view->caretRect(), Rect());
    EXPECT_EQ(delegate.keyboard.back().first, "didHide");
}

TEST_F(SurfaceViewTest, OlderSystemsMapByInterfaceOrientation) {
    kite::device::DeviceFacts facts = kite::device::deviceFacts();
    // An older system version with landscape-right orientation makes the view map frames by
    // interface orientation.
    facts.systemVersion = "7.1";
    facts.orientation = kite::device::Orientation::LandscapeRight;
    kite::device::setDeviceFacts(facts);

    RecordingDelegate delegate;
    kite::KTKeyboardNotificationInfo info;
    info.name = kite::KTKeyboardNotification::WILL_HIDE;
    info.endFrame = Rect(10, 20, 30, 40);
    // The rect (10, 20, 30, 40) is swapped to (20, 10, 40, 30), then doubled to the expected (40,
    // 20, 80, 60).
    view->onKeyboardNotification(info);
    ASSERT_EQ(delegate.keyboard.size(), 1u);
    // Landscape right swaps the axes: (y, x, h, w), then x 2.
    expectRectNear(delegate.keyboard[0].second.end, Rect(40, 20, 80, 60));
}

TEST_F(SurfaceViewTest, KeyboardShiftMovesTheViewAndBack) {
    const Rect original = view->getOriginalRect();
    // The distance is in design units. With GL view scale 1 and content scale 2, 100 units moves
    // the frame by 50 points.
    view->doAnimationWhenKeyboardMoveWithDuration(0.3f, 100.0f);
    // Portrait on this system: up by 100 design units = 50 points.
    EXPECT_FLOAT_EQ(view->getFrame().origin.y, original.origin.y - 50.0f);
    // A negative distance puts the frame back at the original rect, rather than moving it down by
    // 10 points.
    view->doAnimationWhenKeyboardMoveWithDuration(0.3f, -20.0f);
    EXPECT_EQ(view->getFrame().origin, original.origin);
}

TEST_F(SurfaceViewTest, AnotherEditFieldReplaysTheLastWillShow) {
    RecordingDelegate delegate;
    // No WILL_SHOW has been seen yet, so there is nothing to replay and no notification is sent.
    view->doAnimationWhenAnotherEditBeClicked(); // nothing remembered yet
    EXPECT_TRUE(delegate.keyboard.empty());

    kite::KTKeyboardNotificationInfo info;
    info.name = kite::KTKeyboardNotification::WILL_SHOW;
    info.endFrame = Rect(0, 100, 50, 50);
    view->onKeyboardNotification(info);
    // After a WILL_SHOW the view remembers its info, so another edit field receives the same
    // will-show with the same end rect.
    view->doAnimationWhenAnotherEditBeClicked();
    ASSERT_EQ(delegate.keyboard.size(), 2u);
    EXPECT_EQ(delegate.keyboard[1].first, "willShow");
    expectRectNear(delegate.keyboard[1].second.end, delegate.keyboard[0].second.end);
}
