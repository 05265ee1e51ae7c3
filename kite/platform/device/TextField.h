// The device's single-line text field: the stand-in for the phone's native
// text field. While it is the first responder it takes text (typed through
// the window's keyboard and input method, or injected by tests through the
// event queue), Backspace and Return, asking its delegate before every
// change; a touch elsewhere on the surface ends the editing. It draws nothing
// by itself: the surface view paints visible fields over the frame.
//
// Lengths and ranges count Unicode code points of the UTF-8 text.
//
// Ownership: the delegate is not owned and must outlive its use (set it to
// null first). The editing-changed callback is a copy. See NativeView for the
// view itself. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/device/NativeView.h"

namespace kite {
namespace device {

class TextField;

struct TextRange {
    size_t location = 0;
    size_t length = 0;
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // Asked before the field becomes the first responder; false refuses.
    virtual bool textFieldShouldBeginEditing(TextField* /*field*/) { return true; }
    // Asked before it stops being the first responder; false keeps editing.
    virtual bool textFieldShouldEndEditing(TextField* /*field*/) { return true; }
    // Asked before the characters in `range` are replaced by `replacement`.
    virtual bool shouldChangeCharactersInRange(TextField* /*field*/, const TextRange& /*range*/,
                                               const std::string& /*replacement*/) {
        return true;
    }
    // Return was pressed; the answer is whether the field may handle it (a
    // single-line field only ever tells the delegate).
    virtual bool textFieldShouldReturn(TextField* /*field*/) { return true; }
};

class TextField : public NativeView {
public:
    enum class ReturnKey { DEFAULT, DONE, GO, NEXT, SEARCH, SEND };

    TextField() = default;
    ~TextField() override;

    std::string kind() const override { return "text field"; }

    // ---- content and look ----
    const std::string& text() const { return _text; }
    // Replaces the text without asking the delegate (as a program does).
    void setText(const std::string& utf8) { _text = utf8; }
    // Code points of the text.
    size_t length() const;
    const std::string& placeholder() const { return _placeholder; }
    void setPlaceholder(const std::string& utf8) { _placeholder = utf8; }
    // RGBA, 0 to 255 each.
    uint32_t textColor() const { return _textColor; }
    void setTextColor(uint32_t rgba) { _textColor = rgba; }
    const std::string& fontName() const { return _fontName; }
    float fontSize() const { return _fontSize; }
    void setFont(const std::string& name, float size) {
        _fontName = name;
        _fontSize = size;
    }
    bool isContentVerticallyCentered() const { return _verticallyCentered; }
    void setContentVerticallyCentered(bool centered) { _verticallyCentered = centered; }
    bool hasClearBackground() const { return _clearBackground; }
    void setClearBackground(bool clear) { _clearBackground = clear; }
    bool hasBorder() const { return _border; }
    void setBorder(bool border) { _border = border; }
    ReturnKey returnKeyType() const { return _returnKey; }
    void setReturnKeyType(ReturnKey key) { _returnKey = key; }
    bool isSecureTextEntry() const { return _secure; }
    void setSecureTextEntry(bool secure) { _secure = secure; }

    // Where the text is drawn and edited, in the field's own coordinates;
    // the bounds unless a subclass insets them.
    virtual ViewRect textRectForBounds(const ViewRect& bounds) const { return bounds; }
    virtual ViewRect editingRectForBounds(const ViewRect& bounds) const { return bounds; }

    // ---- delegate and events ----
    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    TextFieldDelegate* delegate() const { return _delegate; }
    // Called after every change of the text made by editing.
    void setEditingChangedCallback(std::function<void()> callback) { _editingChanged = std::move(callback); }

    // ---- responder ----
    bool isFirstResponder() const { return _firstResponder; }
    // Starts editing: only in a host, and only when the delegate agrees.
    // True when the field is (now) the first responder.
    bool becomeFirstResponder();
    // Ends editing when the delegate agrees; true when the field is no
    // longer the first responder.
    bool resignFirstResponder();

    // ---- input while first responder (ignored otherwise) ----
    // Commits text at the end (the input method's text replaces any marked
    // text), when the delegate agrees.
    void insertText(const std::string& utf8);
    // Removes the last character, when the delegate agrees.
    void deleteBackward();
    // Tells the delegate Return was pressed.
    void returnPressed();
    // The input method's provisional text, shown after the text and not yet
    // part of it; empty clears it.
    void setMarkedText(const std::string& utf8) { _markedText = utf8; }
    const std::string& markedText() const { return _markedText; }
    // What the field shows: the text with any marked text after it.
    std::string displayText() const { return _text + _markedText; }

private:
    // Replaces `range` by `replacement` when the delegate agrees; tells the
    // editing-changed callback.
    void replace(const TextRange& range, const std::string& replacement);

    std::string _text;
    std::string _placeholder;
    std::string _markedText;
    uint32_t _textColor = 0x000000FFu;
    std::string _fontName;
    float _fontSize = 17.0f;
    bool _verticallyCentered = false;
    bool _clearBackground = false;
    bool _border = false;
    ReturnKey _returnKey = ReturnKey::DEFAULT;
    bool _secure = false;
    TextFieldDelegate* _delegate = nullptr;
    std::function<void()> _editingChanged;
    bool _firstResponder = false;
};

// Code points of a UTF-8 text (malformed bytes count one each).
size_t utf8Length(const std::string& utf8);
// The byte offset of code point `index` (the size when past the end).
size_t utf8Offset(const std::string& utf8, size_t index);

} // namespace device
} // namespace kite
