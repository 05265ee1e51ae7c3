/*
 * Implements the editing side of the text field: counting UTF-8 code points, handing the responder
 * role to and from the delegate and host, and routing every edit through replace(). Becoming first
 * responder needs a superview, the delegate's consent and the host's. insertText and
 * deleteBackward act only while the field is first responder, and each change to the text made by
 * editing passes the delegate check and then calls the editing-changed callback.
 */
#include "platform/device/TextField.h"

namespace kite {
namespace device {

namespace {
// A byte of the form 10xxxxxx continues a multi-byte sequence; any other byte starts a code point.
bool isContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }
} // namespace

size_t utf8Length(const std::string& utf8) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (!isContinuation(static_cast<unsigned char>(utf8[i]))) ++count;
    }
    return count;
}

// Example: "aé" is the bytes 61 C3 A9, so index 1 gives 1 and index 2 gives 3, the size.
size_t utf8Offset(const std::string& utf8, size_t index) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (isContinuation(static_cast<unsigned char>(utf8[i]))) continue;
        if (count == index) return i;
        ++count;
    }
    return utf8.size();
}

TextField::~TextField() {
    // Leaving the screen ends editing without asking anyone.
    if (_firstResponder) {
        // The host is told before removeFromSuperview, while superview() can still find it; the
        // delegate is not consulted.
        _firstResponder = false;
        if (NativeViewHost* host = superview()) host->textFieldResponderChanged(this, false);
    }
    removeFromSuperview();
}

size_t TextField::length() const { return utf8Length(_text); }

bool TextField::becomeFirstResponder() {
    if (_firstResponder) return true;
    // Only a field on screen can take the keyboard.
    if (superview() == nullptr) return false;
    if (_delegate != nullptr && !_delegate->textFieldShouldBeginEditing(this)) return false;
    // One field edits at a time.
    if (NativeViewHost* host = superview()) {
        if (!host->textFieldWillBecomeFirstResponder(this)) return false;
    }
    // The host was called in between, so the superview is looked up again; a field no longer held
    // by a host does not become first responder.
    if (superview() == nullptr) return false;
    _firstResponder = true;
    if (NativeViewHost* host = superview()) host->textFieldResponderChanged(this, true);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!_firstResponder) return true;
    if (_delegate != nullptr && !_delegate->textFieldShouldEndEditing(this)) return false;
    _firstResponder = false;
    // Ending editing also drops any provisional marked text.
    _markedText.clear();
    if (NativeViewHost* host = superview()) host->textFieldResponderChanged(this, false);
    return true;
}

void TextField::replace(const TextRange& range, const std::string& replacement) {
    if (_delegate != nullptr && !_delegate->shouldChangeCharactersInRange(this, range, replacement)) return;
    const size_t from = utf8Offset(_text, range.location);
    const size_t to = utf8Offset(_text, range.location + range.length);
    // Offsets past the end come back as the size, so a range reaching beyond the text only reaches
    // the end.
    _text.replace(from, to - from, replacement);
    if (_editingChanged) {
        // The callback is copied first so that it may replace or clear itself while it runs.
        const std::function<void()> callback = _editingChanged;
        callback();
    }
}

void TextField::insertText(const std::string& utf8) {
    if (!_firstResponder) return;
    _markedText.clear();
    // Marked text is cleared even when the commit is empty.
    if (utf8.empty()) return;
    replace(TextRange{length(), 0}, utf8);
}

void TextField::deleteBackward() {
    if (!_firstResponder) return;
    // Trimming marked text neither asks the delegate nor calls the editing-changed callback.
    if (!_markedText.empty()) {
        // The input method's own text goes first.
        _markedText.erase(utf8Offset(_markedText, utf8Length(_markedText) - 1));
        return;
    }
    const size_t n = length();
    if (n == 0) return;
    // Example: the text "ab" gives the range {1, 1}, which removes "b" if the delegate agrees.
    replace(TextRange{n - 1, 1}, std::string());
}

void TextField::returnPressed() {
    if (!_firstResponder) return;
    if (_delegate != nullptr) _delegate->textFieldShouldReturn(this);
}

} // namespace device
} // namespace kite
