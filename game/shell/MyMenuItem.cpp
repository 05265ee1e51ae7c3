#include "shell/MyMenuItem.h"

#include <cmath>
#include <new>

#include "base/Log.h"

MyMenuItem* MyMenuItem::create(kite::Node* normalImage, kite::Node* selectedImage, kite::Node* disabledImage,
                               const kite::ktMenuCallback& callback) {
    auto* item = new (std::nothrow) MyMenuItem();
    if (item == nullptr) {
        kite::log("MyMenuItem::create: out of memory");
        return nullptr;
    }
    if (!item->initWithNormalSprite(normalImage, selectedImage, disabledImage, callback)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

void MyMenuItem::setPosition(const kite::Vec2& position) {
    // + 0 turns the -0 of truncating (-0.5) into 0.
    kite::MenuItemSprite::setPosition(kite::Vec2(std::trunc(position.x) + 0.0f, std::trunc(position.y) + 0.0f));
}
