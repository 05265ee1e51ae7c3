// kite::IMEDispatcher: the relay between the platform's text input (the GL
// surface acting as a text-input responder) and the engine objects that edit
// text (kite::IMEDelegate).
//
// Typed text and backspace go to the one delegate attached to the keyboard;
// keyboard show/hide notifications go to every registered delegate in
// registration order. Delegates may register, unregister, attach or detach
// from inside a notification: a delegate removed during a notification is
// not called afterwards, one added is first called for the next one.
//
// Ownership: one process-wide instance, created on first use and destroyed
// at program exit. Delegates are plain pointers, never owned. Main thread
// only (the first creation is guarded).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "base/IMEDelegate.h"

namespace kite {

class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    // ---- Delegates (called by IMEDelegate) ----

    // Appends the delegate to the list (once). Null is ignored.
    void addDelegate(IMEDelegate* delegate);
    // Removes the delegate; an attached delegate is detached first without
    // being asked (it is going away).
    void removeDelegate(IMEDelegate* delegate);
    bool isDelegateRegistered(IMEDelegate* delegate) const;

    // Makes the registered delegate the one receiving text. The currently
    // attached delegate must agree to detach (canDetachWithIME) and the new
    // one to attach (canAttachWithIME); false otherwise, nothing changed.
    // True at once when it is already attached.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    // Detaches the delegate when it is the attached one and agrees. False
    // otherwise.
    bool detachDelegateWithIME(IMEDelegate* delegate);

    bool isAnyDelegateAttachedWithIME() const;
    IMEDelegate* getAttachedDelegate() const;
    // The attached delegate's text; empty without one.
    const std::string& getContentText() const;

    // ---- Platform input ----

    // Forwards UTF-8 text to the attached delegate. Null text or length 0:
    // nothing. No attached delegate: dropped.
    void dispatchInsertText(const char* text, size_t length);
    // Forwards a backspace to the attached delegate, if any.
    void dispatchDeleteBackward();

    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    ~IMEDispatcher();
    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

private:
    friend class IMEDelegate;

    IMEDispatcher();
    // The live instance or null (before first use and after exit teardown),
    // so delegates destroyed at exit do not reach a destroyed dispatcher.
    static IMEDispatcher* instanceIfAlive();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace kite
