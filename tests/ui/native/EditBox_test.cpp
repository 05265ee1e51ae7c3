// The edit box's native text field over the surface view: text injected
// through the device layer reaches the owner within its maximum length,
// Backspace, the input method's provisional text, Return and a touch
// elsewhere end the editing, the zero-height keyboard, and the inset text
// area.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "platform/GLView.h"
#include "platform/KTEAGLView.h"
#include "platform/UIEditBoxImplIOS.h"
#include "platform/device/RunLoop.h"
#include "support/DrainPool.h"
#include "support/HeadlessApp.h"

using kite::Rect;
using kite::UIEditBoxImplIOS_objc;
using kite::device::TouchPhase;

namespace {

// Records what the field tells the edit box.
class Owner : public kite::UIEditBoxOwner {
public:
    int maxLength = -1;
    bool scriptHandler = false;
    std::vector<std::string> seen;

    int getMaxLength() const override { return maxLength; }
    void editBoxEditingDidBegin() override { seen.push_back("began"); }
    void editBoxEditingDidEnd(const std::string& text) override { seen.push_back("ended " + text); }
    void editBoxReturn(const std::string& text) override { seen.push_back("return " + text); }
    void editBoxTextChanged(const std::string& text) override { seen.push_back("changed " + text); }
    bool hasScriptHandler() const override { return scriptHandler; }
    void sendScriptEvent(const std::string& event) override { seen.push_back("script " + event); }
    void refreshInactiveText() override { seen.push_back("refresh"); }
    void onEndEditing() override { seen.push_back("finish"); }
};

class EditBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        ASSERT_NE(app.runEmptyScene(), nullptr);
        impl = UIEditBoxImplIOS_objc::create(Rect(10, 20, 200, 30), &owner);
        ASSERT_NE(impl, nullptr);
        impl->retain();
    }
    void TearDown() override {
        if (impl) impl->release();
        kite::GLView::resetTouchesForTesting();
        kitetest::drainPool();
    }

    kite::device::EventQueue& queue() { return kite::device::RunLoop::main().events(); }
    double now() { return app.clock().now(); }
    // Delivers what was pushed (the run loop hands due input to the view).
    void deliver() { app.runFrames(1); }
    void type(const std::string& text) {
        queue().pushText(text, now());
        deliver();
    }
    void key(int32_t code) {
        queue().pushKey(true, code, now());
        queue().pushKey(false, code, now());
        deliver();
    }
    // A tap at screen points (x, y).
    void tap(float x, float y, intptr_t id) {
        queue().pushTouch(TouchPhase::Began, id, x, y, now());
        queue().pushTouch(TouchPhase::Ended, id, x, y, now());
        deliver();
    }

    kitetest::HeadlessApp app;  // 568 x 320 points at scale 2
    Owner owner;
    UIEditBoxImplIOS_objc* impl = nullptr;
};

} // namespace

TEST_F(EditBoxTest, TheFieldIsMadeHiddenWithTheBoxLook) {
    kite::UICustomUITextField* field = impl->textField();
    EXPECT_TRUE(field->isHidden());
    EXPECT_EQ(field->textColor(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(field->fontSize(), 20.0f);
    EXPECT_TRUE(field->isContentVerticallyCentered());
    EXPECT_TRUE(field->hasClearBackground());
    EXPECT_FALSE(field->hasBorder());
    EXPECT_EQ(field->superview(), nullptr);
    EXPECT_FALSE(impl->isEditState());
    // 5 x the GL view's x scale (1) / its content scale factor (2).
    const kite::device::ViewRect inner = field->textRectForBounds(field->bounds());
    EXPECT_EQ(inner, kite::device::ViewRect(2.5f, 2.5f, 195.0f, 25.0f));
    EXPECT_EQ(field->editingRectForBounds(field->bounds()), inner);

    impl->setPosition(kite::Vec2(30, 40));
    impl->setContentSize(kite::Size(50, 60));
    EXPECT_EQ(field->frame(), kite::device::ViewRect(30, 40, 50, 60));
}

TEST_F(EditBoxTest, InjectedTextReachesTheOwnerWithinItsMaximumLength) {
    owner.maxLength = 5;
    impl->openKeyboard();
    kite::KTEAGLView* view = app.eaglView();
    ASSERT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(view->firstResponderTextField(), impl->textField());
    EXPECT_TRUE(impl->isEditState());
    EXPECT_TRUE(app.surface().isTextInputActive());
    EXPECT_TRUE(view->isKeyboardShown());

    type("abcdefg");  // too long as a whole: refused
    type("ab");
    type("\xC3\xA9t");  // two characters, one of them two bytes
    type("xy");         // would make six
    type("!");
    EXPECT_EQ(impl->textField()->text(), "ab\xC3\xA9t!");
    EXPECT_EQ(owner.seen, (std::vector<std::string>{"began", "changed ab", "changed ab\xC3\xA9t",
                                                     "changed ab\xC3\xA9t!"}));

    owner.seen.clear();
    key(SDLK_BACKSPACE);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(impl->textField()->text(), "ab\xC3\xA9");
    EXPECT_EQ(owner.seen, (std::vector<std::string>{"changed ab\xC3\xA9t", "changed ab\xC3\xA9"}));
}

TEST_F(EditBoxTest, InputMethodTextIsProvisionalUntilCommitted) {
    impl->openKeyboard();
    queue().pushTextEditing("ni", now());
    deliver();
    EXPECT_EQ(impl->textField()->text(), "");
    EXPECT_EQ(impl->textField()->displayText(), "ni");
    type("\xE4\xBD\xA0");
    EXPECT_EQ(impl->textField()->text(), "\xE4\xBD\xA0");
    EXPECT_EQ(impl->textField()->markedText(), "");
}

TEST_F(EditBoxTest, ReturnEndsEditingAndTellsTheOwnerAndItsScriptHandler) {
    owner.scriptHandler = true;
    impl->openKeyboard();
    type("hi");
    owner.seen.clear();
    key(SDLK_RETURN);
    EXPECT_FALSE(impl->textField()->isFirstResponder());
    EXPECT_FALSE(impl->isEditState());
    EXPECT_EQ(owner.seen, (std::vector<std::string>{"refresh", "ended hi", "return hi", "script ended",
                                                     "script return", "finish"}));
    EXPECT_FALSE(app.surface().isTextInputActive());
    EXPECT_FALSE(app.eaglView()->isKeyboardShown());
    // Typing now reaches nobody.
    type("zz");
    EXPECT_EQ(impl->textField()->text(), "hi");
}

TEST_F(EditBoxTest, ATouchElsewhereEndsEditingAndStillReachesTheEngine) {
    std::vector<kite::Vec2> engineTouches;
    auto* listener = kite::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](kite::Touch* t, kite::Event*) {
        engineTouches.push_back(t->getLocation());
        return true;
    };
    app.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    impl->textField()->setHidden(false);
    impl->openKeyboard();
    tap(50, 30, 1);  // on the field: it keeps editing, the engine never sees it
    EXPECT_TRUE(impl->textField()->isFirstResponder());
    EXPECT_TRUE(engineTouches.empty());

    tap(400, 200, 2);  // elsewhere
    EXPECT_FALSE(impl->textField()->isFirstResponder());
    EXPECT_EQ(owner.seen.back(), "finish");
    ASSERT_EQ(engineTouches.size(), 1u);

    // A tap on the shown field starts editing again.
    owner.seen.clear();
    tap(50, 30, 3);
    EXPECT_TRUE(impl->textField()->isFirstResponder());
    EXPECT_EQ(owner.seen, (std::vector<std::string>{"began"}));
    app.director()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(EditBoxTest, OneFieldEditsAtATimeAndAGoneFieldStopsTheKeyboard) {
    Owner other;
    UIEditBoxImplIOS_objc* second = UIEditBoxImplIOS_objc::create(Rect(10, 100, 200, 30), &other);
    second->retain();  // past the frame's pool
    impl->openKeyboard();
    second->openKeyboard();
    EXPECT_FALSE(impl->textField()->isFirstResponder());
    EXPECT_TRUE(second->textField()->isFirstResponder());
    EXPECT_EQ(owner.seen.back(), "finish");
    // The keyboard was already up: the new box re-sends its show at the
    // next frame; nothing moves for a keyboard of no height.
    deliver();
    EXPECT_EQ(app.eaglView()->getFrame().origin.y, 0.0f);
    EXPECT_TRUE(app.eaglView()->isKeyboardShown());

    second->release();  // the second box goes while editing
    EXPECT_EQ(app.eaglView()->subviews().size(), 1u);
    EXPECT_EQ(app.eaglView()->firstResponderTextField(), nullptr);
    EXPECT_FALSE(app.surface().isTextInputActive());
    EXPECT_FALSE(app.eaglView()->isKeyboardShown());

    impl->closeKeyboard();
    EXPECT_TRUE(app.eaglView()->subviews().empty());
}
