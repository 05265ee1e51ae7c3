// Native text fields painted over the presented frame: background, text and
// caret read back from the frame, the placeholder, a long text's end kept in
// sight while editing, hidden fields painting nothing, and the GL state the
// frame had given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/GL.h"
#include "platform/KTEAGLView.h"
#include "platform/TextFieldOverlay.h"
#include "platform/UIEditBoxImplIOS.h"
#include "platform/device/RunLoop.h"
#include "platform/device/TextField.h"
#include "support/DrainPool.h"
#include "support/HeadlessApp.h"

using kite::TextFieldOverlay;
using kite::device::TextField;
using kite::device::ViewRect;

namespace {

struct Px {
    int r, g, b;
};

// Screen points of the views are 2 pixels each (HeadlessApp's scale).
constexpr int kScale = 2;
constexpr int kWidth = 1136;

class TextFieldOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        ASSERT_NE(app.runEmptyScene(), nullptr);
        view = app.eaglView();
        ASSERT_NE(view, nullptr);
        empty = app.tickAndCapture();
        ASSERT_FALSE(empty.empty());
    }
    void TearDown() override { kitetest::drainPool(); }

    // A field of the device's own over the surface, at `frame` (points).
    void show(TextField& field, const ViewRect& frame) {
        field.setFrame(frame);
        view->addSubview(&field);
    }
    std::vector<uint8_t> frame() { return app.tickAndCapture(); }

    static Px at(const std::vector<uint8_t>& f, int x, int y) {
        const uint32_t p = kitetest::HeadlessApp::pixelAt(f, kWidth, x, y);
        return Px{int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF)};
    }
    // Pixels in a rectangle of points that satisfy `test`.
    static int count(const std::vector<uint8_t>& f, const ViewRect& points, const std::function<bool(Px)>& test) {
        int n = 0;
        for (int y = int(points.y) * kScale; y < int(points.y + points.height) * kScale; ++y) {
            for (int x = int(points.x) * kScale; x < int(points.x + points.width) * kScale; ++x) {
                if (test(at(f, x, y))) ++n;
            }
        }
        return n;
    }
    // The leftmost and rightmost pixel columns (in pixels) of a rectangle of
    // points in which at least `minRun` pixels satisfy `test`; -1 when none.
    static std::pair<int, int> columns(const std::vector<uint8_t>& f, const ViewRect& points, int minRun,
                                       const std::function<bool(Px)>& test) {
        int first = -1, last = -1;
        for (int x = int(points.x) * kScale; x < int(points.x + points.width) * kScale; ++x) {
            int n = 0;
            for (int y = int(points.y) * kScale; y < int(points.y + points.height) * kScale; ++y) {
                if (test(at(f, x, y))) ++n;
            }
            if (n >= minRun) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return {first, last};
    }
    static bool dark(Px p) { return p.r < 80 && p.g < 80 && p.b < 80; }
    static bool bright(Px p) { return p.r > 200 && p.g > 200 && p.b > 200; }
    static bool grey(Px p) { return p.r > 90 && p.r < 200 && std::abs(p.r - p.g) < 8 && std::abs(p.r - p.b) < 8; }
    static bool unchanged(Px p) { return p.r < 10 && p.g < 10 && p.b < 10; }

    kitetest::HeadlessApp app;  // 568 x 320 points at scale 2
    kite::KTEAGLView* view = nullptr;
    std::vector<uint8_t> empty;
};

} // namespace

TEST_F(TextFieldOverlayTest, AVisibleFieldShowsItsBackgroundAndTextAndAHiddenOneNothing) {
    ASSERT_TRUE(unchanged(at(empty, 100, 100)));  // the empty scene is black
    TextField field;
    field.setText("Hello");
    field.setFont("DejaVuSans", 20.0f);
    field.setTextColor(0x000000FFu);
    show(field, ViewRect(20, 30, 200, 40));

    std::vector<uint8_t> f = frame();
    const ViewRect box(20, 30, 200, 40);
    // White behind dark text, nothing outside the field.
    EXPECT_GT(count(f, box, bright), 200 * 40 * kScale * kScale / 2);
    EXPECT_GT(count(f, ViewRect(20, 30, 70, 24), dark), 100);
    EXPECT_EQ(count(f, ViewRect(120, 30, 100, 40), dark), 0);  // past the text
    EXPECT_TRUE(unchanged(at(f, 19 * kScale, 50 * kScale)));
    EXPECT_TRUE(unchanged(at(f, 220 * kScale, 50 * kScale)));
    EXPECT_TRUE(unchanged(at(f, 100 * kScale, 70 * kScale)));
    EXPECT_EQ(view->textFieldOverlay()->textureCount(), 1u);

    // A border frames it in grey.
    field.setBorder(true);
    f = frame();
    EXPECT_TRUE(grey(at(f, 20 * kScale, 66 * kScale)));
    EXPECT_TRUE(grey(at(f, 219 * kScale + 1, 66 * kScale)));
    EXPECT_TRUE(grey(at(f, 100 * kScale, 30 * kScale)));
    EXPECT_TRUE(bright(at(f, 20 * kScale + 3, 66 * kScale)));

    field.setHidden(true);
    f = frame();
    EXPECT_EQ(count(f, box, [](Px p) { return !unchanged(p); }), 0);
    EXPECT_EQ(view->textFieldOverlay()->textureCount(), 0u);

    field.setHidden(false);
    field.removeFromSuperview();
    f = frame();
    EXPECT_EQ(count(f, box, [](Px p) { return !unchanged(p); }), 0);
}

TEST_F(TextFieldOverlayTest, TheEditBoxFieldShowsInjectedTextAndItsCaret) {
    class Owner : public kite::UIEditBoxOwner {
    public:
        int getMaxLength() const override { return -1; }
        void editBoxEditingDidBegin() override {}
        void editBoxEditingDidEnd(const std::string&) override {}
        void editBoxReturn(const std::string&) override {}
        void editBoxTextChanged(const std::string&) override {}
        bool hasScriptHandler() const override { return false; }
        void sendScriptEvent(const std::string&) override {}
        void refreshInactiveText() override {}
        void onEndEditing() override {}
    } owner;
    kite::UIEditBoxImplIOS_objc* box = kite::UIEditBoxImplIOS_objc::create(kite::Rect(40, 100, 240, 36), &owner);
    ASSERT_NE(box, nullptr);
    box->retain();
    // The edit box shows its field while editing; white text on clear.
    box->textField()->setHidden(false);
    box->openKeyboard();
    const ViewRect area(40, 100, 240, 36);

    // Nothing typed: only the caret, a full-height white column at the
    // start of the text area (5 points in at scale factor 2: 2.5 points).
    std::vector<uint8_t> f = frame();
    std::pair<int, int> caret = columns(f, area, 20, bright);
    EXPECT_NEAR(caret.first, 85, 2);
    EXPECT_LE(caret.second - caret.first, 2);
    EXPECT_TRUE(unchanged(at(f, 200 * kScale, 104 * kScale)));  // clear background

    kite::device::RunLoop::main().events().pushText("----", app.clock().now());
    app.runFrames(1);
    ASSERT_EQ(box->textField()->text(), "----");
    f = frame();
    // The dashes are short and bright; the caret moved right past them.
    const int dashes = count(f, area, bright);
    EXPECT_GT(dashes, 40);
    std::pair<int, int> moved = columns(f, area, 20, bright);
    EXPECT_GT(moved.first, caret.first + 40);
    const std::pair<int, int> ink = columns(f, area, 1, bright);
    EXPECT_LT(ink.first, caret.first + 10);  // the text starts at the area's left
    EXPECT_NEAR(moved.first, ink.second, 4);

    // Ending the editing takes the caret away (the text stays).
    box->closeKeyboard();
    view->addSubview(box->textField());
    f = frame();
    EXPECT_EQ(columns(f, area, 20, bright).first, -1);
    EXPECT_GT(count(f, area, bright), dashes / 2);
    box->release();
    f = frame();
    EXPECT_EQ(count(f, area, [](Px p) { return !unchanged(p); }), 0);
}

TEST_F(TextFieldOverlayTest, ALongTextKeepsItsEndInSightWhileEditing) {
    TextField field;
    field.setFont("DejaVuSans", 16.0f);
    field.setTextColor(0xFFFFFFFFu);
    field.setClearBackground(true);
    field.setText(std::string(60, '-') + "|");
    show(field, ViewRect(20, 20, 100, 30));
    const ViewRect area(20, 20, 100, 30);

    // Not editing: the start shows; the bar at the end is cut off.
    std::vector<uint8_t> f = frame();
    EXPECT_EQ(columns(f, area, 10, bright).first, -1);
    EXPECT_LE(columns(f, area, 1, bright).first, 20 * kScale + 4);

    // Editing: the end with its bar and the caret after it, at the right.
    ASSERT_TRUE(field.becomeFirstResponder());
    f = frame();
    const std::pair<int, int> tall = columns(f, area, 10, bright);
    EXPECT_GT(tall.first, 110 * kScale);
    EXPECT_EQ(tall.second, 120 * kScale - 1);
    EXPECT_TRUE(unchanged(at(f, 121 * kScale, 35 * kScale)));  // nothing spills out
    field.resignFirstResponder();
}

TEST_F(TextFieldOverlayTest, ThePlaceholderIsGreyUntilThereIsText) {
    TextField field;
    field.setFont("DejaVuSans", 20.0f);
    field.setTextColor(0xFFFFFFFFu);
    field.setClearBackground(true);
    field.setPlaceholder("Name");
    show(field, ViewRect(20, 20, 200, 30));
    const ViewRect area(20, 20, 200, 30);
    std::vector<uint8_t> f = frame();
    EXPECT_GT(count(f, area, grey), 50);
    EXPECT_EQ(count(f, area, bright), 0);

    field.setText("Name");
    f = frame();
    EXPECT_GT(count(f, area, bright), 50);
}

TEST(TextFieldOverlayText, WhatAFieldShows) {
    struct Case {
        const char* text;
        const char* marked;
        bool secure;
        const char* placeholder;
        std::string shown;
        bool isPlaceholder;
    };
    const Case cases[] = {
        {"ab", "", false, "p", "ab", false},
        {"ab", "c", false, "p", "abc", false},
        {"", "", false, "p", "p", true},
        {"", "n", false, "p", "n", false},
        {"a\xC3\xA9", "", true, "p", "\xE2\x80\xA2\xE2\x80\xA2", false},
        {"", "", true, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextField field;
        field.setText(c.text);
        field.setMarkedText(c.marked);
        field.setSecureTextEntry(c.secure);
        field.setPlaceholder(c.placeholder);
        bool placeholder = false;
        EXPECT_EQ(TextFieldOverlay::shownText(field, placeholder), c.shown);
        EXPECT_EQ(placeholder, c.isPlaceholder);
    }
}

TEST_F(TextFieldOverlayTest, TheFramesGLStateIsGivenBack) {
    TextField field;
    field.setText("state");
    show(field, ViewRect(10, 10, 100, 30));
    frame();
    GLint before[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, before);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);  // as if a frame ended with it on

    kite::device::Surface& surface = app.surface();
    GLint during[4] = {0, 0, 0, 0};
    bool stencilDuring = false;
    surface.setBeforePresent([&](kite::device::Surface&) {
        glGetIntegerv(GL_VIEWPORT, during);
        stencilDuring = glIsEnabled(GL_STENCIL_TEST) != GL_FALSE;
    });
    view->swapBuffers();
    surface.setBeforePresent(nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(during[i], before[i]);
    EXPECT_TRUE(stencilDuring);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), scissor);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), depth);
    glDisable(GL_STENCIL_TEST);
}
