// The platform half of an edit box: a native single-line text field put over
// the GL surface while the box is edited, and the delegate that reports the
// field's editing to the engine-side owner (the edit box, its delegate and
// its script handler; no such node is built here: owners implement
// UIEditBoxOwner).
//
// Ownership: UIEditBoxImplIOS_objc is reference counted (create returns it
// autoreleased) and owns its UICustomUITextField. The owner is not owned and
// must outlive the object or be cleared with setOwner(nullptr). While the
// keyboard is open the field is a subview of the director's surface view;
// closing the keyboard or destroying the object takes it off again. A call
// deferred to the next frame retains the object until it has run.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "base/Ref.h"
#include "base/math/Geometry.h"
#include "base/math/Vec2.h"
#include "platform/device/TextField.h"

namespace kite {

class KTEAGLView;

// What the text field reports to, and asks of, the engine's edit box.
class UIEditBoxOwner {
public:
    virtual ~UIEditBoxOwner() = default;
    // Most characters the text may hold; negative: no limit.
    virtual int getMaxLength() const { return -1; }
    // The edit box's delegate.
    virtual void editBoxEditingDidBegin() {}
    virtual void editBoxEditingDidEnd(const std::string& /*text*/) {}
    virtual void editBoxReturn(const std::string& /*text*/) {}
    virtual void editBoxTextChanged(const std::string& /*text*/) {}
    // The edit box's script handler: events "began", "changed", "ended" and
    // "return" are sent only when it has one.
    virtual bool hasScriptHandler() const { return false; }
    virtual void sendScriptEvent(const std::string& /*event*/) {}
    // The box shows its text again while not editing.
    virtual void refreshInactiveText() {}
    // The box's own end of editing.
    virtual void onEndEditing() {}
};

// The native field with its text and editing area inset from the bounds.
class UICustomUITextField : public device::TextField {
public:
    // Both rectangles: the bounds inset on every side by 5 x the GL view's
    // x scale / its content scale factor.
    device::ViewRect textRectForBounds(const device::ViewRect& bounds) const override;
    device::ViewRect editingRectForBounds(const device::ViewRect& bounds) const override;
};

class UIEditBoxImplIOS_objc : public Ref, private device::TextFieldDelegate {
public:
    // A hidden field with the frame (points of the surface view): white
    // text in the system font at 2/3 of the frame's height, vertically
    // centred, clear background, no border, default return key. Null when
    // memory runs out.
    static UIEditBoxImplIOS_objc* create(const Rect& frame, UIEditBoxOwner* owner);
    ~UIEditBoxImplIOS_objc() override;

    UICustomUITextField* textField() const { return _textField.get(); }
    UIEditBoxOwner* editBox() const { return _editBox; }
    void setOwner(UIEditBoxOwner* owner) { _editBox = owner; }
    // Whether editing is in progress.
    bool isEditState() const { return _editState; }

    // Puts the field on the surface view and starts editing.
    void openKeyboard();
    // Ends editing and takes the field off the surface view.
    void closeKeyboard();
    // Moves the field, keeping its size; resizes it, keeping its origin.
    void setPosition(const Vec2& point);
    void setContentSize(const Size& size);
    // Nothing: the native field draws itself.
    void visit() {}
    // To the surface view.
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    void animationSelector();

private:
    UIEditBoxImplIOS_objc() = default;
    bool initWithFrame(const Rect& frame, UIEditBoxOwner* owner);
    static KTEAGLView* surfaceView();

    // device::TextFieldDelegate
    bool textFieldShouldBeginEditing(device::TextField* field) override;
    bool textFieldShouldEndEditing(device::TextField* field) override;
    bool shouldChangeCharactersInRange(device::TextField* field, const device::TextRange& range,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(device::TextField* field) override;
    // The field's editing-changed event.
    void textChanged();

    std::unique_ptr<UICustomUITextField> _textField;
    UIEditBoxOwner* _editBox = nullptr;
    bool _editState = false;
};

} // namespace kite
