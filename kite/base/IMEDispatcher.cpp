/*
 * Holds the single shared dispatcher and the default behaviour of IMEDelegate. A delegate's
 * constructor registers it with sharedDispatcher, and its destructor unregisters it through
 * instanceIfAlive, so a delegate destroyed after exit teardown is not passed to a deleted
 * dispatcher. Typed text and backspace reach only attachedDelegate. Keyboard notifications go to
 * every delegate, walked over a snapshot of the registration list. Attaching asks both delegates
 * involved before changing anything, then clears the slot, tells the old delegate, sets the new
 * one and tells it.
 */
#include "base/IMEDispatcher.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace kite {

namespace {
IMEDispatcher* g_instance = nullptr;
std::once_flag g_instanceOnce;
// Set only by the shared instance's destructor and never reset; after that call_once does not run
// again, so the instance is not recreated.
bool g_tornDown = false;

void destroyInstanceAtExit() {
    delete g_instance;
}
} // namespace

// attachedDelegate is null or an element of delegates: attaching requires registration, and
// removeDelegate clears it when erasing that delegate.
struct IMEDispatcher::Impl {
    std::vector<IMEDelegate*> delegates;  // registration order, not owned
    IMEDelegate* attachedDelegate = nullptr;

    bool contains(IMEDelegate* delegate) const {
        return std::find(delegates.begin(), delegates.end(), delegate) != delegates.end();
    }

    // Calls `notify` for each delegate registered when the walk starts that
    // is still registered when its turn comes.
    template <class F>
    void notifyAll(F notify) {
        // A delegate may register or unregister others while being notified, and that would
        // invalidate iterators over delegates. For example, with [A, B], if A's handler destroys B
        // and creates C, then B is skipped and C waits for the next notification.
        const std::vector<IMEDelegate*> snapshot = delegates;
        for (IMEDelegate* delegate : snapshot) {
            if (delegate && contains(delegate)) notify(delegate);
        }
    }
};

IMEDispatcher::IMEDispatcher() : _impl(new Impl) {}

IMEDispatcher::~IMEDispatcher() {
    // Only the shared instance marks teardown; _impl is released by unique_ptr after this body.
    if (g_instance == this) {
        g_instance = nullptr;
        g_tornDown = true;
    }
}

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    std::call_once(g_instanceOnce, [] {
        g_instance = new IMEDispatcher();
        // Inside call_once, so the exit handler is registered exactly once.
        std::atexit(destroyInstanceAtExit);
    });
    return g_instance;
}

IMEDispatcher* IMEDispatcher::instanceIfAlive() {
    if (g_tornDown) return nullptr;
    return sharedDispatcher();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    // Duplicates are ignored, so removeDelegate only ever has to erase one entry.
    if (!delegate || _impl->contains(delegate)) return;
    _impl->delegates.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (!delegate) return;
    auto it = std::find(_impl->delegates.begin(), _impl->delegates.end(), delegate);
    if (it == _impl->delegates.end()) return;
    // The delegate is not asked or told about detaching.
    if (_impl->attachedDelegate == delegate) _impl->attachedDelegate = nullptr;
    _impl->delegates.erase(it);
}

bool IMEDispatcher::isDelegateRegistered(IMEDelegate* delegate) const {
    return delegate && _impl->contains(delegate);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || !_impl->contains(delegate)) return false;
    IMEDelegate* previous = _impl->attachedDelegate;
    if (previous == delegate) return true;
    // Both consents are checked before anything changes, so a refusal leaves the old delegate
    // attached.
    if (previous && !previous->canDetachWithIME()) return false;
    if (!delegate->canAttachWithIME()) return false;
    // The slot is empty while the previous delegate hears didDetachWithIME, so getAttachedDelegate
    // returns null during that call.
    _impl->attachedDelegate = nullptr;
    if (previous) previous->didDetachWithIME();
    _impl->attachedDelegate = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || _impl->attachedDelegate != delegate) return false;
    if (!delegate->canDetachWithIME()) return false;
    _impl->attachedDelegate = nullptr;
    delegate->didDetachWithIME();
    return true;
}

bool IMEDispatcher::isAnyDelegateAttachedWithIME() const {
    return _impl->attachedDelegate != nullptr;
}

IMEDelegate* IMEDispatcher::getAttachedDelegate() const {
    return _impl->attachedDelegate;
}

const std::string& IMEDispatcher::getContentText() const {
    // A function-local static lets a reference be returned when no delegate is attached.
    static const std::string empty;
    if (!_impl->attachedDelegate) return empty;
    return _impl->attachedDelegate->getContentText();
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length) {
    if (!text || length == 0) return;
    if (_impl->attachedDelegate) _impl->attachedDelegate->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_impl->attachedDelegate) _impl->attachedDelegate->deleteBackward();
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    _impl->notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    _impl->notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    _impl->notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    _impl->notifyAll([&info](IMEDelegate* delegate) { delegate->keyboardDidHide(info); });
}

// ---- IMEDelegate ----

IMEDelegate::IMEDelegate() {
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::IMEDelegate(const IMEDelegate&) {
    // The copy is registered as a new delegate, but it is never attached, even if the source was.
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::~IMEDelegate() {
    if (IMEDispatcher* dispatcher = IMEDispatcher::instanceIfAlive()) dispatcher->removeDelegate(this);
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

void IMEDelegate::keyboardWillShow(IMEKeyboardNotificationInfo&) {}
void IMEDelegate::keyboardDidShow(IMEKeyboardNotificationInfo&) {}
void IMEDelegate::keyboardWillHide(IMEKeyboardNotificationInfo&) {}
void IMEDelegate::keyboardDidHide(IMEKeyboardNotificationInfo&) {}

bool IMEDelegate::canAttachWithIME() {
    return true;
}
bool IMEDelegate::canDetachWithIME() {
    return true;
}
void IMEDelegate::didAttachWithIME() {}
void IMEDelegate::didDetachWithIME() {}

} // namespace kite
