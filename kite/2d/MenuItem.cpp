/*
 * Makes plain and sprite-backed menu items. MenuItem holds a callback with selected and enabled
 * flags, and activate calls the callback only while the item is enabled. MenuItemSprite fills up
 * to three image slots (normal, selected, disabled) through replaceImage, each image a child with
 * its own tag, and selected, unselected and setEnabled choose which image is visible. A normal
 * image is required: init returns false without one, and the content size follows it.
 */
#include "2d/MenuItem.h"

#include <cstdio>
#include <new>

#include "base/Log.h"
#include "base/RefCreate.h"

namespace kite {

const char* const MenuItem::DEFAULT_FONT_NAME = "Marker Felt";

// ---------------------------------------------------------------------------
// MenuItem

MenuItem* MenuItem::create() { return create(ktMenuCallback()); }

MenuItem* MenuItem::create(const ktMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItem();
    if (!item) {
        log("MenuItem::create: out of memory");
        return nullptr;
    }
    return finishCreate(item, item->initWithCallback(callback));
}

MenuItem::~MenuItem() = default;

bool MenuItem::initWithCallback(const ktMenuCallback& callback) {
    // A centred anchor makes rect() centred on the position.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _selected = false;
    _enabled = true;
    return true;
}

Rect MenuItem::rect() const {
    // Worked example: position (100, 50), size 40 by 20 and anchor (0.5, 0.5) give Rect(80, 40,
    // 40, 20), in the parent's space with no scale or rotation applied.
    return Rect(_position.x - _contentSize.width * _anchorPoint.x,
                _position.y - _contentSize.height * _anchorPoint.y, _contentSize.width, _contentSize.height);
}

void MenuItem::activate() {
    // A disabled item or an empty callback does nothing and takes no reference.
    if (!_enabled || !_callback) return;
    // The callback may remove (and so release) this item.
    retain();
    // A local copy keeps the callback alive while it runs, even if it replaces _callback or frees
    // the item.
    const ktMenuCallback callback = _callback;
    callback(this);
    release();
}

void MenuItem::selected() { _selected = true; }

void MenuItem::unselected() { _selected = false; }

void MenuItem::setEnabled(bool enabled) { _enabled = enabled; }

std::string MenuItem::getDescription() const {
    char text[48];
    std::snprintf(text, sizeof(text), "<MenuItem | tag = %d>", _tag);
    return text;
}

// ---------------------------------------------------------------------------
// MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite) {
    // The same item with an empty callback.
    return create(normalSprite, selectedSprite, disabledSprite, ktMenuCallback());
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, const ktMenuCallback& callback) {
    // The same item with no disabled image.
    return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const ktMenuCallback& callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    if (!item) {
        log("MenuItemSprite::create: out of memory");
        return nullptr;
    }
    return finishCreate(item, item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback));
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const ktMenuCallback& callback) {
    initWithCallback(callback);
    // setNormalImage refuses null, leaving _normalImage null so init returns false.
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (_normalImage) setContentSize(_normalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return _normalImage != nullptr;
}

bool MenuItemSprite::replaceImage(Node** slot, Node* image, int tag) {
    // Passing the image already in the slot, or null into an empty slot, returns false, so the
    // caller skips its update.
    if (image == *slot) return false;
    if (image) {
        // One node cannot fill two slots, since it can have only one parent.
        if (image == _normalImage || image == _selectedImage || image == _disabledImage) {
            log("MenuItemSprite: an image already fills another slot of this item; refused");
            return false;
        }
        if (image->getParent()) {
            log("MenuItemSprite: an image that already has a parent is refused");
            return false;
        }
        // The new image is added before the old one is removed; the tag marks which slot it fills.
        addChild(image, 0, tag);
        // Anchor (0, 0) puts the image's bottom-left at the item's origin, over its content box.
        image->setAnchorPoint(Vec2(0.0f, 0.0f));
    }
    // A null image into a filled slot removes the old image and leaves the slot empty, and still
    // returns true.
    if (*slot) removeChild(*slot, true);
    *slot = image;
    return true;
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (!image) {
        log("MenuItemSprite::setNormalImage: a normal image is required; refused");
        return;
    }
    if (!replaceImage(&_normalImage, image, NORMAL_TAG)) return;
    // The content size follows each new normal image.
    setContentSize(_normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    if (replaceImage(&_selectedImage, image, SELECTED_TAG)) updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    if (replaceImage(&_disabledImage, image, DISABLED_TAG)) updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    if (!_normalImage) return;
    // selected does not check _enabled; it hides the disabled image either way.
    if (_disabledImage) _disabledImage->setVisible(false);
    if (_selectedImage) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    if (!_normalImage) return;
    _normalImage->setVisible(true);
    if (_selectedImage) _selectedImage->setVisible(false);
    if (_disabledImage) _disabledImage->setVisible(false);
}

void MenuItemSprite::setEnabled(bool enabled) {
    // Setting the same state returns early and leaves the visibility untouched.
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // A disabled item with no disabled image keeps showing its normal image.
    if (!_enabled && _disabledImage) {
        if (_normalImage) _normalImage->setVisible(false);
        if (_selectedImage) _selectedImage->setVisible(false);
        _disabledImage->setVisible(true);
    } else {
        if (_normalImage) _normalImage->setVisible(true);
        // The selected image is hidden after every update, so one set while the item is selected
        // shows only at the next selected().
        if (_selectedImage) _selectedImage->setVisible(false);
        if (_disabledImage) _disabledImage->setVisible(false);
    }
}

} // namespace kite
