/*
 * Builds menus and runs their touch state machine. initWithArray sizes and centres the layer, adds
 * the items as children at rising z-orders and registers a one-by-one touch listener whose lambdas
 * forward to the virtual handlers. A touch that hits an item moves _state from WAITING to TRACKING
 * in onTouchBegan, and ending, cancelling or onExit moves it back; in between, _selectedItem
 * follows the item under the touch. The removal overrides clear _selectedItem when its child goes,
 * so these paths leave no pointer to a removed child.
 */
#include "2d/Menu.h"

#include <cstdio>
#include <new>

#include "2d/MenuItem.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Log.h"
#include "base/Touch.h"

namespace kite {

Menu* Menu::create() { return createWithArray(Vector<MenuItem*>()); }

// collect stops at the null, so a null item gives an empty menu.
Menu* Menu::createWithItem(MenuItem* item) { return create(item, nullptr); }

Menu* Menu::createWithArray(const Vector<MenuItem*>& arrayOfItems) {
    auto* menu = new (std::nothrow) Menu();
    if (!menu) {
        log("Menu::create: out of memory");
        return nullptr;
    }
    if (!menu->initWithArray(arrayOfItems)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

Menu::~Menu() = default;

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& arrayOfItems) {
    if (!Layer::init()) return false;
    _enabled = true;

    const Size& s = Director::getInstance()->getWinSize();
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(s);
    setPosition(Vec2(s.width / 2, s.height / 2));

    // Three items get z-orders 0, 1 and 2, so where they overlap the last one is tested first by
    // getItemForTouch.
    int z = 0;
    for (MenuItem* item : arrayOfItems) {
        addChild(item, z);
        ++z;
    }

    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::create();
    if (!listener) {
        log("Menu: the touch listener could not be made");
        // Returning false makes createWithArray delete the menu, even though its items were
        // already added as children.
        return false;
    }
    // Once onTouchBegan claims a touch, later listeners do not get it.
    listener->setSwallowTouches(true);
    // Bound to the virtual handlers, so subclasses' overrides are called.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Cleared before Node::removeChild, which may clean up and release the child.
    if (child && child == _selectedItem) _selectedItem = nullptr;
    Node::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup) {
    _selectedItem = nullptr;
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onExit() {
    // Resetting to WAITING matters because onTouchBegan rejects every touch while the state is not
    // WAITING, so a menu that re-enters would otherwise stay deaf.
    if (_state == State::TRACKING) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
    }
    Layer::onExit();
}

MenuItem* Menu::getItemForTouch(Touch* touch) {
    const Vec2 location = touch->getLocation();
    // Children are scanned from the last, so with items at z 0 and 1 overlapping, the one at z 1
    // is returned.
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Vec2 local = item->convertToNodeSpace(location);
        const Size& size = item->getContentSize();
        // The box runs from the item's local origin to its content size; convertToNodeSpace has
        // already applied the item's position, anchor and transform.
        if (Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
    // Returning false leaves the touch unclaimed, so this menu gets no moved, ended or cancelled
    // calls for it.
    if (_state != State::WAITING || !_visible || !_enabled) return false;
    // Any hidden ancestor also blocks the touch.
    for (const Node* n = _parent; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    _selectedItem = getItemForTouch(touch);
    if (!_selectedItem) return false;
    _state = State::TRACKING;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/) {
    MenuItem* current = getItemForTouch(touch);
    // Staying on the same item, or off every item, changes nothing.
    if (current == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {
    // The item's callback may remove (and release) this menu.
    retain();
    if (MenuItem* item = _selectedItem) {
        item->unselected();
        // Unselected before activation, so the callback sees the item unselected.
        item->activate();
    }
    // _selectedItem is kept here; the next onTouchBegan overwrites it.
    _state = State::WAITING;
    release();
}

void Menu::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    retain();
    if (_selectedItem) _selectedItem->unselected();
    _state = State::WAITING;
    release();
}

std::string Menu::getDescription() const {
    char text[48];
    // The buffer holds the 17 fixed characters and any int tag, which is at most 11 characters.
    std::snprintf(text, sizeof(text), "<Menu | Tag = %d>", _tag);
    return text;
}

} // namespace kite
