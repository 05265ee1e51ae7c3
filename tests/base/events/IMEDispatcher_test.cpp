// The text-input relay: text and backspace to the attached delegate only,
// keyboard notifications to every registered delegate, attach and detach
// rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/IMEDispatcher.h"

using kite::IMEDispatcher;
using kite::IMEKeyboardNotificationInfo;

namespace {

using Journal = std::vector<std::string>;

// Journals each callback as "<name> <call>" and lets the test control attach and detach consent
// through allowAttach and allowDetach.
class Delegate : public kite::IMEDelegate {
public:
    Delegate(std::string name, Journal* journal) : _name(std::move(name)), _journal(journal) {}

    bool allowAttach = true;
    bool allowDetach = true;
    std::string text;

protected:
    void insertText(const char* t, size_t length) override {
        // Appends exactly length bytes, so the text needs no terminator and multi-byte UTF-8 is
        // kept whole.
        text.append(t, length);
        note("insert " + std::string(t, length));
    }
    void deleteBackward() override {
        // Drops one byte, not one character; in the test it removes the one-byte '!'.
        if (!text.empty()) text.pop_back();
        note("delete");
    }
    const std::string& getContentText() override { return text; }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override {
        // The height is cut to an int, so a 216-point keyboard journals as "willShow 216".
        note("willShow " + std::to_string(static_cast<int>(info.end.size.height)));
    }
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override { note("didShow"); }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { note("willHide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { note("didHide"); }
    bool canAttachWithIME() override { return allowAttach; }
    bool canDetachWithIME() override { return allowDetach; }
    void didAttachWithIME() override { note("attached"); }
    void didDetachWithIME() override { note("detached"); }

private:
    void note(const std::string& what) {
        if (_journal) _journal->push_back(_name + " " + what);
    }
    std::string _name;
    Journal* _journal;
};

IMEDispatcher* ime() { return IMEDispatcher::sharedDispatcher(); }

} // namespace

TEST(IMEDispatcher, SharedDispatcherIsOneInstance) {
    EXPECT_NE(ime(), nullptr);
    EXPECT_EQ(ime(), IMEDispatcher::sharedDispatcher());
}

TEST(IMEDispatcher, TextAndBackspaceWithoutAnAttachedDelegateAreDropped) {
    Journal journal;
    Delegate d("d", &journal);
    EXPECT_FALSE(ime()->isAnyDelegateAttachedWithIME());
    // With no delegate attached, both the text and the backspace are dropped, and the content
    // reads as empty.
    ime()->dispatchInsertText("abc", 3);
    ime()->dispatchDeleteBackward();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(ime()->getContentText(), "");
}

TEST(IMEDispatcher, AttachedDelegateReceivesTextAndBackspaceButNeverAnEmptyText) {
    Journal journal;
    Delegate d("d", &journal);
    ASSERT_TRUE(d.attachWithIME());
    // Four bytes: 'h', the two bytes of the accented e, and '!'.
    ime()->dispatchInsertText("h\xC3\xA9!", 4);  // UTF-8, length in bytes
    // An empty string, a null pointer and a zero length are all dropped; none of them reaches the
    // delegate.
    ime()->dispatchInsertText("", 0);
    ime()->dispatchInsertText(nullptr, 5);
    ime()->dispatchInsertText("x", 0);
    ime()->dispatchDeleteBackward();
    EXPECT_EQ(journal, (Journal{"d attached", "d insert h\xC3\xA9!", "d delete"}));
    // The dispatcher's content text is the attached delegate's text, here "hé!" after one byte was
    // deleted.
    EXPECT_EQ(ime()->getContentText(), "h\xC3\xA9");
    // Detached before returning because the shared dispatcher outlives this test.
    EXPECT_TRUE(d.detachWithIME());
}

TEST(IMEDispatcher, KeyboardNotificationsReachEveryDelegateInRegistrationOrder) {
    Journal journal;
    Delegate first("first", &journal);
    Delegate second("second", &journal);
    // Only second is attached, yet the notifications below reach both delegates.
    ASSERT_TRUE(second.attachWithIME());
    journal.clear();

    IMEKeyboardNotificationInfo info;
    info.end = kite::Rect(0, 0, 320, 216);
    info.duration = 0.25f;
    ime()->dispatchKeyboardWillShow(info);
    ime()->dispatchKeyboardDidShow(info);
    ime()->dispatchKeyboardWillHide(info);
    ime()->dispatchKeyboardDidHide(info);
    EXPECT_EQ(journal, (Journal{"first willShow 216", "second willShow 216", "first didShow", "second didShow",
                                "first willHide", "second willHide", "first didHide", "second didHide"}));
    second.detachWithIME();
}

TEST(IMEDispatcher, AttachingMovesTextToTheNewDelegateWhenBothAgree) {
    Journal journal;
    Delegate a("a", &journal);
    Delegate b("b", &journal);
    ASSERT_TRUE(a.attachWithIME());
    // Attaching the delegate that is already attached returns true and journals no second
    // "attached".
    EXPECT_TRUE(a.attachWithIME());  // already attached: nothing more happens

    a.allowDetach = false;
    // A switch needs the current delegate to allow detaching and the new one to allow attaching;
    // refusing either one keeps a attached.
    EXPECT_FALSE(b.attachWithIME());
    a.allowDetach = true;
    b.allowAttach = false;
    EXPECT_FALSE(b.attachWithIME());
    EXPECT_EQ(ime()->getAttachedDelegate(), &a);

    b.allowAttach = true;
    EXPECT_TRUE(b.attachWithIME());
    ime()->dispatchInsertText("z", 1);
    // The old delegate detaches before the new one attaches, and the inserted text reaches b only.
    EXPECT_EQ(journal, (Journal{"a attached", "a detached", "b attached", "b insert z"}));
    EXPECT_EQ(a.text, "");

    // Only the attached delegate can detach; a fails because b is the attached one.
    EXPECT_FALSE(a.detachWithIME());  // not the attached one
    b.allowDetach = false;
    EXPECT_FALSE(b.detachWithIME());
    b.allowDetach = true;
    EXPECT_TRUE(b.detachWithIME());
    EXPECT_FALSE(ime()->isAnyDelegateAttachedWithIME());
}

TEST(IMEDispatcher, DestroyedDelegateIsForgottenEvenWhenAttached) {
    Journal journal;
    {
        Delegate gone("gone", &journal);
        ASSERT_TRUE(gone.attachWithIME());
        EXPECT_TRUE(ime()->isDelegateRegistered(&gone));
    }
    // Destroying the attached delegate also clears the attachment, so later text and notifications
    // reach nobody.
    EXPECT_FALSE(ime()->isAnyDelegateAttachedWithIME());
    IMEKeyboardNotificationInfo info;
    journal.clear();
    ime()->dispatchInsertText("a", 1);
    ime()->dispatchKeyboardDidShow(info);
    EXPECT_TRUE(journal.empty());
}

TEST(IMEDispatcher, DelegateRemovedDuringANotificationIsNotCalledAfterwards) {
    Journal journal;
    Delegate* second = new Delegate("second", &journal);

    class Remover : public Delegate {
    public:
        Remover(Journal* j, Delegate** victim) : Delegate("remover", j), _victim(victim) {}

    protected:
        void keyboardWillShow(IMEKeyboardNotificationInfo& info) override {
            Delegate::keyboardWillShow(info);
            // Deletes the other delegate in the middle of the dispatcher's notification loop.
            delete *_victim;
            *_victim = nullptr;
        }

    private:
        Delegate** _victim;
    };
    Remover remover(&journal, &second);
    // Registration order: second, remover. Move second behind the remover.
    ime()->removeDelegate(second);
    ime()->addDelegate(second);

    IMEKeyboardNotificationInfo info;
    ime()->dispatchKeyboardWillShow(info);
    // second was deleted before its turn came, so it is skipped rather than called.
    EXPECT_EQ(journal, (Journal{"remover willShow 0"}));
    EXPECT_EQ(second, nullptr);
}
