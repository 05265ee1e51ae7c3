// kite::IMEDelegate: the interface of engine objects that edit text typed on
// the platform keyboard, and kite::IMEKeyboardNotificationInfo, the keyboard
// animation the platform view reports.
//
// A delegate registers itself with the text-input dispatcher on construction
// and unregisters on destruction. Every registered delegate hears the
// keyboard show/hide notifications; only the one attached to the keyboard
// receives typed text and backspace. Attaching and detaching go through the
// dispatcher, which asks the delegates involved whether they agree.
//
// Ownership: the dispatcher keeps plain pointers to delegates; a delegate is
// removed from it by its own destructor.
#pragma once

#include <cstddef>
#include <string>

#include "base/math/Geometry.h"  // Rect

namespace kite {

struct IMEKeyboardNotificationInfo {
    Rect begin;             // keyboard frame before the animation, design coordinates
    Rect end;               // keyboard frame after the animation
    float duration = 0.0f;  // seconds
};

class IMEDelegate {
public:
    virtual ~IMEDelegate();

    // Attaches this delegate to the keyboard (see IMEDispatcher). True on success.
    bool attachWithIME();
    // Detaches it when attached and willing. True on success.
    bool detachWithIME();

protected:
    friend class IMEDispatcher;

    IMEDelegate();
    // A copy is a delegate of its own: registered, not attached.
    IMEDelegate(const IMEDelegate&);
    IMEDelegate& operator=(const IMEDelegate&) { return *this; }

    // Text as UTF-8 bytes (not zero-terminated), length in bytes, never 0.
    virtual void insertText(const char* text, size_t length) = 0;
    virtual void deleteBackward() = 0;
    // The text being edited; the dispatcher only passes it on.
    virtual const std::string& getContentText() = 0;

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info);
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info);
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info);
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info);

    // Asked before attaching / detaching; true by default.
    virtual bool canAttachWithIME();
    virtual bool canDetachWithIME();
    // Told after attaching / detaching; nothing by default.
    virtual void didAttachWithIME();
    virtual void didDetachWithIME();
};

} // namespace kite
