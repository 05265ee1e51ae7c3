// Menu items: kite::MenuItem, a node with a callback and enabled / selected
// flags that a kite::Menu selects and activates, and kite::MenuItemSprite,
// which shows one of three image nodes (normal, selected, disabled) according
// to those flags. The game's buttons derive from MenuItemSprite.
//
// Ownership: create* return autoreleased items (null when init fails). The
// images are children of the item (tags 1, 2 and 3, z-order 0), retained as
// children while they fill their slot; a replaced image is removed with
// cleanup. The callback is copied and receives the item.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"
#include "base/math/Geometry.h" // Rect

namespace kite {

using ktMenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    // The font text menu items would use; this engine has no text item.
    static const char* const DEFAULT_FONT_NAME;  // "Marker Felt"

    static MenuItem* create();
    static MenuItem* create(const ktMenuCallback& callback);

    MenuItem() = default;
    ~MenuItem() override;

    // Anchor (0.5, 0.5), the callback stored, not selected, enabled. True.
    bool initWithCallback(const ktMenuCallback& callback);

    // The item's box in its parent's space: (x - width x anchor x,
    // y - height x anchor y, width, height).
    Rect rect() const;

    // Calls the callback with the item, only while enabled. The item stays
    // alive through the callback even when the callback removes it.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return _selected; }

    void setCallback(const ktMenuCallback& callback) { _callback = callback; }

    // "<MenuItem | tag = %d>"
    std::string getDescription() const override;

protected:
    bool _selected = false;
    bool _enabled = false;
    ktMenuCallback _callback;
};

class MenuItemSprite : public MenuItem {
public:
    enum : int { NORMAL_TAG = 1, SELECTED_TAG = 2, DISABLED_TAG = 3 };

    // Null when the normal image is null (logged).
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const ktMenuCallback& callback);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const ktMenuCallback& callback);

    MenuItemSprite() = default;
    ~MenuItemSprite() override = default;

    // The callback, then the three images in order; the content size is the
    // normal image's; colour and opacity cascade to the images. False
    // (logged) without a normal image.
    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const ktMenuCallback& callback);

    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }
    // Each replaces its slot's image: the new one becomes a child (anchor
    // (0, 0)), the old one is removed with cleanup. Nothing when the image
    // already fills that slot. Refused (logged): a null normal image, and an
    // image that fills another slot of this item or has another parent.
    // The normal image also sets the content size.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    // Shows the selected image in place of the normal one (the normal one
    // stays when there is no selected image); hides the disabled one.
    void selected() override;
    // Shows the normal image only.
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    // Disabled with a disabled image: only that one shows. Otherwise only the
    // normal image shows.
    virtual void updateImagesVisibility();
    // The shared steps of the three setters; false when refused.
    bool replaceImage(Node** slot, Node* image, int tag);

    Node* _normalImage = nullptr;    // a child while set
    Node* _selectedImage = nullptr;  // a child while set
    Node* _disabledImage = nullptr;  // a child while set
};

} // namespace kite
