// A view of the device's own, placed over the GL surface: the stand-in for
// the phone's native text field, web view and movie player views. A view has
// a frame in screen points (origin top-left, y downwards) and can be hidden;
// it becomes visible on screen once a host (the surface view) takes it as a
// subview.
//
// Ownership: whoever made the view owns it (the platform wrappers hold theirs
// in a unique_ptr). A host keeps plain pointers to its subviews; a view
// leaves its host when it is destroyed, so the host never sees a dead view.
// The host must outlive its time as host (it detaches its subviews when it
// goes). Main thread only.
#pragma once

#include <string>

namespace kite {
namespace device {

class NativeView;
class TextField;

struct ViewRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    ViewRect() = default;
    ViewRect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    bool operator==(const ViewRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const ViewRect& o) const { return !(*this == o); }
    // Edges included.
    bool contains(float px, float py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
    // The rectangle shrunk by `d` on every side (never below zero size).
    ViewRect insetBy(float d) const;
};

// What a view needs of the view it sits in.
class NativeViewHost {
public:
    virtual ~NativeViewHost() = default;
    // Forgets the view (it is leaving or being destroyed).
    virtual void removeSubview(NativeView* view) = 0;
    // A text field is about to become the first responder: the host ends
    // another field's editing first. False when that field refuses to end.
    virtual bool textFieldWillBecomeFirstResponder(TextField* field) = 0;
    // A text field became (true) or stopped being (false) the first
    // responder: the host starts or stops text input and reports the
    // keyboard.
    virtual void textFieldResponderChanged(TextField* field, bool firstResponder) = 0;
};

class NativeView {
public:
    NativeView() = default;
    virtual ~NativeView();
    NativeView(const NativeView&) = delete;
    NativeView& operator=(const NativeView&) = delete;

    const ViewRect& frame() const { return _frame; }
    virtual void setFrame(const ViewRect& frame) { _frame = frame; }
    // (0, 0, frame width, frame height).
    ViewRect bounds() const { return ViewRect(0.0f, 0.0f, _frame.width, _frame.height); }
    bool isHidden() const { return _hidden; }
    virtual void setHidden(bool hidden) { _hidden = hidden; }

    // The host this view is a subview of, or null.
    NativeViewHost* superview() const { return _superview; }
    // Leaves the host (if any).
    virtual void removeFromSuperview();
    // Called by the host when it takes (host) or lets go of (null) the view.
    void setSuperviewByHost(NativeViewHost* host) { _superview = host; }

    // A name for journals and logs ("text field", "web view", "movie view").
    virtual std::string kind() const = 0;

private:
    ViewRect _frame;
    bool _hidden = false;
    NativeViewHost* _superview = nullptr;
};

} // namespace device
} // namespace kite
