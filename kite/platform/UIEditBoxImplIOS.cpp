/*
 * Builds a hidden native text field for an edit box and places it on the director's surface view
 * while the keyboard is open. It relays the field's delegate calls and editing-changed events to
 * the owner, which may be null, so every relay checks _editBox first. Both the text and editing
 * rects are inset by an amount taken from the GL view's scale. The destructor detaches the
 * delegate and the callback before taking the field down.
 */
#include "platform/UIEditBoxImplIOS.h"

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "platform/GLView.h"
#include "platform/KTEAGLView.h"

namespace kite {

// ---- the field ----

namespace {
float textInset() {
    GLView* glview = Director::getInstance()->getOpenGLView();
    if (glview == nullptr || !(glview->getContentScaleFactor() > 0.0f)) return 5.0f;
    // The inset is 5 scaled by the view's x scale over its content scale: 2 and 2 give 5, while
    // 1.5 and 2 give 3.75. With no view, or a content scale of zero or less, it is 5.
    return 5.0f * glview->getScaleX() / glview->getContentScaleFactor();
}
} // namespace

device::ViewRect UICustomUITextField::textRectForBounds(const device::ViewRect& bounds) const {
    return bounds.insetBy(textInset());
}

device::ViewRect UICustomUITextField::editingRectForBounds(const device::ViewRect& bounds) const {
    return bounds.insetBy(textInset());
}

// ---- the wrapper ----

UIEditBoxImplIOS_objc* UIEditBoxImplIOS_objc::create(const Rect& frame, UIEditBoxOwner* owner) {
    auto* impl = new (std::nothrow) UIEditBoxImplIOS_objc();
    // A half-built object is deleted directly. A built one is autoreleased, so a caller must
    // retain it to keep it.
    if (impl == nullptr || !impl->initWithFrame(frame, owner)) {
        log("UIEditBoxImplIOS_objc: out of memory");
        delete impl;
        return nullptr;
    }
    impl->autorelease();
    return impl;
}

bool UIEditBoxImplIOS_objc::initWithFrame(const Rect& frame, UIEditBoxOwner* owner) {
    _textField.reset(new (std::nothrow) UICustomUITextField());
    if (!_textField) return false;
    _textField->setFrame(device::ViewRect(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height));
    _textField->setTextColor(0xFFFFFFFFu);
    // A frame 30 points high gets a 20-point font.
    _textField->setFont(std::string(), frame.size.height * 2.0f / 3.0f);  // the system font
    _textField->setContentVerticallyCentered(true);
    _textField->setClearBackground(true);
    _textField->setBorder(false);
    _textField->setHidden(true);
    _textField->setReturnKeyType(device::TextField::ReturnKey::DEFAULT);
    _textField->setDelegate(this);
    // The callback captures this, so the destructor clears it along with the delegate.
    _textField->setEditingChangedCallback([this]() { textChanged(); });
    _editBox = owner;
    _editState = false;
    return true;
}

UIEditBoxImplIOS_objc::~UIEditBoxImplIOS_objc() {
    if (_textField) {
        // Nobody is told any more: the owner may be going too.
        _textField->setDelegate(nullptr);
        _textField->setEditingChangedCallback(nullptr);
        _textField->resignFirstResponder();
        _textField->removeFromSuperview();
    }
}

KTEAGLView* UIEditBoxImplIOS_objc::surfaceView() {
    GLView* glview = Director::getInstance()->getOpenGLView();
    return glview != nullptr ? glview->getEAGLView() : nullptr;
}

void UIEditBoxImplIOS_objc::openKeyboard() {
    KTEAGLView* view = surfaceView();
    // With no surface view, the field is not shown and editing does not start.
    if (view == nullptr) {
        log("UIEditBoxImplIOS_objc: no surface view to edit on");
        return;
    }
    view->addSubview(_textField.get());
    _textField->becomeFirstResponder();
}

void UIEditBoxImplIOS_objc::closeKeyboard() {
    _textField->resignFirstResponder();
    _textField->removeFromSuperview();
}

void UIEditBoxImplIOS_objc::setPosition(const Vec2& point) {
    device::ViewRect frame = _textField->frame();
    frame.x = point.x;
    frame.y = point.y;
    _textField->setFrame(frame);
}

void UIEditBoxImplIOS_objc::setContentSize(const Size& size) {
    device::ViewRect frame = _textField->frame();
    frame.width = size.width;
    frame.height = size.height;
    _textField->setFrame(frame);
}

void UIEditBoxImplIOS_objc::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) {
    if (KTEAGLView* view = surfaceView()) view->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

void UIEditBoxImplIOS_objc::animationSelector() {
    if (KTEAGLView* view = surfaceView()) view->doAnimationWhenAnotherEditBeClicked();
}

// ---- the field's delegate ----

bool UIEditBoxImplIOS_objc::textFieldShouldBeginEditing(device::TextField* /*field*/) {
    _editState = true;
    KTEAGLView* view = surfaceView();
    // The retain keeps the object alive until the deferred call has run, even if its owner
    // releases it meanwhile.
    if (view != nullptr && view->isKeyboardShown()) {
        // Another box was editing: the keyboard moves for this one at the
        // next turn of the loop, once the switch is done.
        retain();
        Director::getInstance()->getScheduler()->performFunctionInKiteThread([this]() {
            animationSelector();
            release();
        });
    }
    if (_editBox != nullptr) {
        _editBox->editBoxEditingDidBegin();
        if (_editBox->hasScriptHandler()) _editBox->sendScriptEvent("began");
    }
    return true;
}

bool UIEditBoxImplIOS_objc::textFieldShouldEndEditing(device::TextField* field) {
    _editState = false;
    if (_editBox != nullptr) {
        // The owner is told in this order: its text is refreshed, then editing end and return go
        // to its delegate with the field's text, then the script events follow, and its own
        // onEndEditing comes last.
        _editBox->refreshInactiveText();
        _editBox->editBoxEditingDidEnd(field->text());
        _editBox->editBoxReturn(field->text());
        if (_editBox->hasScriptHandler()) {
            _editBox->sendScriptEvent("ended");
            _editBox->sendScriptEvent("return");
        }
        _editBox->onEndEditing();
    }
    return true;
}

bool UIEditBoxImplIOS_objc::shouldChangeCharactersInRange(device::TextField* field, const device::TextRange& range,
                                                          const std::string& replacement) {
    const int maxLength = _editBox != nullptr ? _editBox->getMaxLength() : -1;
    // A negative limit, or no owner, allows any change.
    if (maxLength < 0) return true;
    const size_t current = field->length();
    const size_t removed = std::min(range.length, current);
    // removed never exceeds current, so the unsigned sum cannot wrap. For example, with a limit of
    // 10, 8 characters with 2 of them replaced by "abc" gives 8 + 3 - 2 = 9, which is allowed.
    return current + device::utf8Length(replacement) - removed <= static_cast<size_t>(maxLength);
}

bool UIEditBoxImplIOS_objc::textFieldShouldReturn(device::TextField* field) {
    // Only this object's own field is resigned, and false is returned either way.
    if (field == _textField.get()) _textField->resignFirstResponder();
    return false;
}

void UIEditBoxImplIOS_objc::textChanged() {
    // Without an owner, text changes are dropped.
    if (_editBox == nullptr) return;
    _editBox->editBoxTextChanged(_textField->text());
    if (_editBox->hasScriptHandler()) _editBox->sendScriptEvent("changed");
}

} // namespace kite
