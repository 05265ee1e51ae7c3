// kite::Menu: a full-window layer whose children are menu items; it turns
// touches into item selection and activation. A touch that begins on an
// enabled, visible item (the later child wins where items overlap) selects
// it and is claimed (and swallowed); moving onto another item moves the
// selection, moving off every item clears it; ending the touch unselects and
// activates the item under it; a cancelled touch only unselects. While one
// touch is tracked, other touches pass on to later listeners.
//
// Ownership: create* return autoreleased menus, null when init fails. The
// menu retains its items as children; the selected item is a weak pointer to
// one of them, cleared when that child is removed. The menu's one-by-one
// touch listener is held by the director's event dispatcher, bound to the
// menu node (it hears touches only while the menu is running and goes with
// the menu).
//
// Main thread only.
#pragma once

#include <cstddef> // std::nullptr_t, the end of create's list
#include <cstdint>
#include <string>

#include "2d/Layer.h"
#include "2d/MenuItem.h" // complete type for the item vectors
#include "base/Vector.h"

namespace kite {

class Touch;

class Menu : public Layer {
public:
    enum class State : int32_t {
        WAITING = 0,
        TRACKING = 1,  // a touch selected an item and is being followed
    };

    // An empty menu.
    static Menu* create();
    // The items up to the first null, in order: Menu::create(a, b, nullptr).
    template <typename... Items>
    static Menu* create(MenuItem* item, Items... items) {
        Vector<MenuItem*> array;
        collect(array, item, items...);
        return createWithArray(array);
    }
    static Menu* createWithItem(MenuItem* item);
    // The items as children at z-orders 0, 1, 2... in order.
    static Menu* createWithArray(const Vector<MenuItem*>& arrayOfItems);

    Menu() = default;
    ~Menu() override;

    bool init() override;
    // Window-sized, centred in the window with its anchor ignored; the items
    // added; colour and opacity cascade; the touch listener registered.
    bool initWithArray(const Vector<MenuItem*>& arrayOfItems);

    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    State getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

    // Clears the selection first when the child is the selected item.
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // Unselects a tracked item before leaving.
    void onExit() override;
    void setOpacityModifyRGB(bool /*value*/) override {}
    bool isOpacityModifyRGB() const override { return false; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // "<Menu | Tag = %d>"
    std::string getDescription() const override;

protected:
    // The last enabled, visible item child whose box holds the touch.
    MenuItem* getItemForTouch(Touch* touch);

    bool _enabled = false;
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr;  // weak: one of the children

private:
    static void collect(Vector<MenuItem*>& /*array*/) {}
    template <typename... Items>
    static void collect(Vector<MenuItem*>& array, MenuItem* item, Items... items) {
        if (!item) return;  // the list ends at the first null
        array.pushBack(item);
        collect(array, items...);
    }
    template <typename... Items>
    static void collect(Vector<MenuItem*>& /*array*/, std::nullptr_t, Items... /*items*/) {}
};

} // namespace kite
