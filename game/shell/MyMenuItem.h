// MyMenuItem: a sprite menu item whose position is always a whole number of
// points: setPosition(Vec2) truncates each coordinate toward zero, so the
// item's images land on whole pixels. The two-float setPosition and the
// single-coordinate setters keep fractions; the menus use the point form.
//
// Ownership: create returns an autoreleased item; the images become its
// children. Main thread only.
#pragma once

#include "2d/MenuItem.h"

class MyMenuItem : public kite::MenuItemSprite {
public:
    // Null (logged) without a normal image. The callback gets the item when
    // it is activated.
    static MyMenuItem* create(kite::Node* normalImage, kite::Node* selectedImage, kite::Node* disabledImage,
                              const kite::ktMenuCallback& callback);

    using kite::MenuItemSprite::setPosition;
    // (12.7, -3.5) becomes (12, -3).
    void setPosition(const kite::Vec2& position) override;

protected:
    MyMenuItem() = default;
};
