/*
 * Snaps the item's point position to whole points by truncating each coordinate before handing it
 * to the base MenuItemSprite; creation goes through the shared finishCreate helper.
 */
#include "shell/MyMenuItem.h"

#include <cmath>
#include <new>

#include "base/RefCreate.h"

MyMenuItem* MyMenuItem::create(kite::Node* normalImage, kite::Node* selectedImage, kite::Node* disabledImage,
                               const kite::ktMenuCallback& callback) {
    return kite::finishCreate(new (std::nothrow) MyMenuItem(), [&](MyMenuItem* item) {
        return item->initWithNormalSprite(normalImage, selectedImage, disabledImage, callback);
    });
}

void MyMenuItem::setPosition(const kite::Vec2& position) {
    // + 0 turns the -0 of truncating (-0.5) into 0.
    kite::MenuItemSprite::setPosition(kite::Vec2(std::trunc(position.x) + 0.0f, std::trunc(position.y) + 0.0f));
}
