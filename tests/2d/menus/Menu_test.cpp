// Menus driven by touches injected at the GL view (surface pixels, y down,
// on a 1136 x 640 window): hit testing with overlapping items, moving
// between items, disabled and invisible items and menus, cancelled touches,
// a second finger, items removed while pressed and callbacks that remove
// the whole menu; and the images of sprite items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "platform/GLView.h"
#include "support/DrainPool.h"
#include "support/HeadlessApp.h"

using kite::Menu;
using kite::MenuItem;
using kite::MenuItemSprite;
using kite::Node;
using kite::Size;
using kite::Vec2;

namespace {

// Points at the fixture's events vector only between SetUp and TearDown; every RecordingItem
// override and callback pushes through it, so driving a RecordingItem outside a test dereferences
// null.
std::vector<std::string>* g_events = nullptr;

// An item that writes "<name> selected / unselected / activated".
class RecordingItem : public MenuItem {
public:
    // Returns an autoreleased item whose rect is centred on `centre`; its callback logs "<name>
    // callback", which lands after "<name> activated" because activate logs before calling the
    // base.
    static RecordingItem* create(const std::string& name, const Vec2& centre, const Size& size) {
        auto* item = new RecordingItem();
        item->_label = name;
        item->initWithCallback([name](kite::Ref*) { g_events->push_back(name + " callback"); });
        item->setContentSize(size);
        item->setPosition(centre);
        item->autorelease();
        return item;
    }
    // The base runs first, so the item's state has already changed when the entry is logged.
    void selected() override {
        MenuItem::selected();
        g_events->push_back(_label + " selected");
    }
    void unselected() override {
        MenuItem::unselected();
        g_events->push_back(_label + " unselected");
    }
    // Logged before the base call and whether or not the item is enabled, so a disabled item still
    // shows "activated" but never "callback".
    void activate() override {
        g_events->push_back(_label + " activated");
        MenuItem::activate();
    }

private:
    std::string _label;
};

// Each test gets a fresh headless app, an empty running scene and an empty events log.
class MenuTest : public ::testing::Test {
protected:
    // g_events must be set before any RecordingItem is created or touched, and a failed ASSERT
    // here stops the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        g_events = &events;
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        app.director()->setProjection(kite::Director::Projection::_2D);
    }
    // Clears any touch ids the GLView still tracks, so a touch a test leaves down cannot leak into
    // the next test.
    void TearDown() override {
        kite::GLView::resetTouchesForTesting();
        g_events = nullptr;
    }

    // GL coordinates (y up) to the view's pixels (y down).
    void touch(void (kite::GLView::*phase)(int, const intptr_t[], const float[], const float[]), intptr_t id,
               float x, float y) {
        // Example: GL point (110, 110) becomes view pixel (110, 530), since the window is 640
        // pixels high.
        const float vx = x;
        const float vy = 640.0f - y;
        (app.glview()->*phase)(1, &id, &vx, &vy);
    }
    // Every helper sends exactly one touch; id 1 is the default finger, and tests pass 2 for a
    // second finger.
    void down(float x, float y, intptr_t id = 1) { touch(&kite::GLView::handleTouchesBegin, id, x, y); }
    void move(float x, float y, intptr_t id = 1) { touch(&kite::GLView::handleTouchesMove, id, x, y); }
    void up(float x, float y, intptr_t id = 1) { touch(&kite::GLView::handleTouchesEnd, id, x, y); }
    void cancel(float x, float y, intptr_t id = 1) { touch(&kite::GLView::handleTouchesCancel, id, x, y); }

    // A listener below everything that records the touches reaching it.
    void addFloor() {
        // The listener claims every touch that reaches it by returning true, and logs only began
        // and ended, so moves and cancels leave no entry.
        auto* listener = kite::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](kite::Touch*, kite::Event*) {
            events.push_back("floor began");
            return true;
        };
        listener->onTouchEnded = [this](kite::Touch*, kite::Event*) { events.push_back("floor ended"); };
        // A fixed priority of 10 puts it after the menu's listener, so it only sees touches the
        // menu does not swallow.
        app.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 10);
    }

    // Items a (100..200 x 100..200) and b (150..250 x 150..250); b is later.
    Menu* twoItems() {
        // A centre of 150 with size 100 gives the rect 100..200; b's centre of 200 gives 150..250;
        // the two overlap in 150..200 on both axes.
        a = RecordingItem::create("a", Vec2(150, 150), Size(100, 100));
        b = RecordingItem::create("b", Vec2(200, 200), Size(100, 100));
        // The list is null-terminated, and the order gives a z order of 0 and b a z order of 1.
        Menu* menu = Menu::create(a, b, nullptr);
        // The default position is the window centre (568, 320), which would shift every item; zero
        // makes item positions equal GL coordinates.
        menu->setPosition(Vec2::ZERO);
        scene->addChild(menu);
        return menu;
    }

    kitetest::HeadlessApp app;
    kite::Scene* scene = nullptr;
    std::vector<std::string> events;
    RecordingItem* a = nullptr;
    RecordingItem* b = nullptr;
};

using Events = std::vector<std::string>;

} // namespace

TEST_F(MenuTest, AMenuFillsTheWindowAndHoldsItsItemsInOrder) {
    Menu* menu = twoItems();
    EXPECT_EQ(menu->getContentSize(), Size(1136, 640));
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(menu->getChildrenCount(), 2);
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(b->getLocalZOrder(), 1);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = -1>");
    EXPECT_EQ(a->getDescription(), "<MenuItem | tag = -1>");
    // The origin is the centre minus half the size: 150 - 50 = 100 on both axes.
    EXPECT_EQ(a->rect(), kite::Rect(100, 100, 100, 100));

    Menu* centred = Menu::create();
    // 568 and 320 are half of 1136 and 640.
    EXPECT_EQ(centred->getPosition(), Vec2(568, 320));
    // A null first item yields an empty menu, not a null menu.
    EXPECT_EQ(Menu::create(static_cast<MenuItem*>(nullptr))->getChildrenCount(), 0);
}

TEST_F(MenuTest, TheLaterOfTwoOverlappingItemsWins) {
    twoItems();
    // The point lies in the overlap, and the item with the higher z order (b) is the one hit.
    down(175, 175);  // inside both
    up(175, 175);
    EXPECT_EQ(events, (Events{"b selected", "b unselected", "b activated", "b callback"}));
    events.clear();
    down(110, 110);  // only a; edges count
    // The release lands on a's corner (100, 100) and still counts as inside, so a activates.
    up(100, 100);
    EXPECT_EQ(events, (Events{"a selected", "a unselected", "a activated", "a callback"}));
}

TEST_F(MenuTest, MovingBetweenItemsMovesTheSelection) {
    twoItems();
    down(110, 110);
    // (240, 240) is outside a (which ends at 200) and inside b, so the selection passes from a to
    // b.
    move(240, 240);
    up(240, 240);
    EXPECT_EQ(events, (Events{"a selected", "a unselected", "b selected", "b unselected", "b activated",
                              "b callback"}));
    events.clear();
    // Off every item: nothing is activated.
    down(110, 110);
    // Leaving every item unselects a and selects nothing, so the release activates nobody.
    move(600, 600);
    up(600, 600);
    EXPECT_EQ(events, (Events{"a selected", "a unselected"}));
}

TEST_F(MenuTest, DisabledOrHiddenItemsAndMenusClaimNoTouch) {
    Menu* menu = twoItems();
    addFloor();
    b->setEnabled(false);
    // The overlap point falls through the disabled b to a, the next item under the touch.
    down(175, 175);  // b is disabled: a takes it
    up(175, 175);
    EXPECT_EQ(events.front(), "a selected");
    events.clear();

    // b is still disabled, so with a hidden nothing claims the touch and it reaches the floor.
    a->setVisible(false);
    down(175, 175);
    up(175, 175);
    EXPECT_EQ(events, (Events{"floor began", "floor ended"}));
    events.clear();

    a->setVisible(true);
    menu->setEnabled(false);
    down(175, 175);
    up(175, 175);
    EXPECT_EQ(events, (Events{"floor began", "floor ended"}));
    events.clear();

    menu->setEnabled(true);
    Node* holder = Node::create();
    scene->addChild(holder);
    // The retain keeps the menu alive while it has no parent; the release after re-adding hands
    // ownership back to the holder.
    menu->retain();
    menu->removeFromParentAndCleanup(false);
    holder->addChild(menu);
    menu->release();
    // The menu itself stays visible and enabled; only an ancestor is hidden, and that is enough to
    // refuse the touch.
    holder->setVisible(false);
    down(175, 175);
    up(175, 175);
    EXPECT_EQ(events, (Events{"floor began", "floor ended"}));
    events.clear();

    // A disabled item never activates, even when its callback is set.
    a->setEnabled(false);
    // Calling activate directly bypasses the menu, yet the base still runs no callback for a
    // disabled item.
    a->activate();
    EXPECT_EQ(events, (Events{"a activated"}));
}

TEST_F(MenuTest, AClaimedTouchIsSwallowedAndMissesPassOn) {
    twoItems();
    addFloor();
    down(175, 175);
    up(175, 175);
    EXPECT_EQ(events.front(), "b selected");
    // The menu claimed the touch, so the floor listener never saw it begin.
    EXPECT_EQ(std::count(events.begin(), events.end(), "floor began"), 0);
    events.clear();
    // (700, 500) is outside both items, so the menu declines and the floor gets the whole touch.
    down(700, 500);
    up(700, 500);
    EXPECT_EQ(events, (Events{"floor began", "floor ended"}));
}

TEST_F(MenuTest, ACancelledTouchUnselectsWithoutActivating) {
    Menu* menu = twoItems();
    down(110, 110);
    // A cancel unselects without activating and returns the menu to WAITING, ready for the next
    // touch.
    cancel(110, 110);
    EXPECT_EQ(events, (Events{"a selected", "a unselected"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, ASecondFingerPassesOnWhileOneIsTracked) {
    twoItems();
    addFloor();
    down(110, 110, 1);
    // Finger 2 lands inside b, but while finger 1 is tracked the menu does not claim it: b is
    // never selected and the floor gets the touch.
    down(240, 240, 2);
    up(240, 240, 2);
    up(110, 110, 1);
    EXPECT_EQ(events, (Events{"a selected", "floor began", "floor ended", "a unselected", "a activated",
                              "a callback"}));
}

TEST_F(MenuTest, RemovingThePressedItemLeavesNothingToActivate) {
    Menu* menu = twoItems();
    down(110, 110);
    // The extra reference keeps a alive after removeChild with cleanup, so the test can release it
    // at the end.
    a->retain();
    menu->removeChild(a, true);
    // Removing the pressed item clears the menu's selection right away, so the release has no item
    // to unselect or activate.
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    up(110, 110);
    EXPECT_EQ(events, (Events{"a selected"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    a->release();
}

TEST_F(MenuTest, ACallbackMayRemoveTheWholeMenu) {
    Menu* menu = nullptr;
    auto* item = MenuItem::create([&menu, this](kite::Ref* sender) {
        events.push_back("removing");
        EXPECT_EQ(static_cast<MenuItem*>(sender)->getParent(), menu);
        menu->removeFromParent();
    });
    item->setContentSize(Size(100, 100));
    item->setPosition(Vec2(150, 150));
    menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2::ZERO);
    const long before = scene->getChildrenCount();
    scene->addChild(menu);
    // Once the pool is drained, removing the menu inside its own callback drops its last reference
    // while the touch is still being dispatched.
    kitetest::drainPool();  // the scene's reference is the only one
    down(150, 150);
    up(150, 150);
    EXPECT_EQ(events, (Events{"removing"}));
    // The count matches its value before the menu was added, so the menu is no longer a child of
    // the scene.
    EXPECT_EQ(scene->getChildrenCount(), before);
    // The menu is gone with its listener: another touch reaches nobody.
    down(150, 150);
    up(150, 150);
    // Only the first "removing" entry remains: the second touch found no menu listener.
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(MenuTest, LeavingTheTreeWhileTrackingUnselects) {
    Menu* menu = twoItems();
    down(110, 110);
    // Keeps the menu alive after removeFromParent so its state can still be read.
    menu->retain();
    menu->removeFromParent();
    // Leaving the tree alone unselects a, with no release and no activation.
    EXPECT_EQ(events, (Events{"a selected", "a unselected"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    up(110, 110);
    // The later release adds nothing, so the menu stopped tracking the touch when it left.
    EXPECT_EQ(events.size(), 2u);
    menu->release();
}

TEST_F(MenuTest, SpriteItemsShowTheImageOfTheirState) {
    // Plain nodes with only a size are enough to stand in for images, because visibility and size
    // are all the test checks.
    auto image = [](float w, float h) {
        Node* n = Node::create();
        n->setContentSize(Size(w, h));
        return n;
    };
    Node* normal = image(80, 40);
    Node* pressed = image(10, 10);
    Node* disabled = image(20, 20);
    int activations = 0;
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed, disabled, [&](kite::Ref*) { ++activations; });
    ASSERT_NE(item, nullptr);
    // The item takes its size from the normal image (80 x 40), not from the selected or disabled
    // image.
    EXPECT_EQ(item->getContentSize(), Size(80, 40));
    EXPECT_EQ(item->getChildByTag(MenuItemSprite::NORMAL_TAG), normal);
    EXPECT_EQ(item->getChildByTag(MenuItemSprite::SELECTED_TAG), pressed);
    EXPECT_EQ(item->getChildByTag(MenuItemSprite::DISABLED_TAG), disabled);
    EXPECT_EQ(normal->getAnchorPoint(), Vec2::ZERO);
    EXPECT_TRUE(item->isCascadeOpacityEnabled());
    // Builds one letter for each visible image, so the expected strings show exactly which images
    // are shown.
    auto shown = [&]() {
        std::string s;
        if (normal->isVisible()) s += "N";
        if (pressed->isVisible()) s += "S";
        if (disabled->isVisible()) s += "D";
        return s;
    };
    EXPECT_EQ(shown(), "N");
    item->selected();
    EXPECT_EQ(shown(), "S");
    item->unselected();
    EXPECT_EQ(shown(), "N");
    // Disabling shows only the disabled image, even though the item was last unselected.
    item->setEnabled(false);
    EXPECT_EQ(shown(), "D");
    item->setEnabled(true);
    EXPECT_EQ(shown(), "N");

    // Through a menu: pressed shows the selected image, release activates.
    item->setPosition(Vec2(300, 300));
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu);
    down(300, 300);
    EXPECT_EQ(shown(), "S");
    up(300, 300);
    EXPECT_EQ(shown(), "N");
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, SpriteItemsWithOnlyANormalImageKeepShowingIt) {
    Node* normal = Node::create();
    normal->setContentSize(Size(50, 50));
    // With only a normal image, selecting or disabling has no other image to switch to, so the
    // normal image stays visible.
    MenuItemSprite* item = MenuItemSprite::create(normal, nullptr);
    ASSERT_NE(item, nullptr);
    item->selected();
    EXPECT_TRUE(normal->isVisible());
    item->setEnabled(false);
    EXPECT_TRUE(normal->isVisible());
    // A null normal image makes create fail and return null.
    EXPECT_EQ(MenuItemSprite::create(nullptr, nullptr), nullptr);
}

TEST_F(MenuTest, ReplacingImagesComparesWithTheSlotItself) {
    Node* normal = Node::create();
    normal->setContentSize(Size(50, 50));
    Node* pressed = Node::create();
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed);
    ASSERT_NE(item, nullptr);

    // The same image again in its own slot changes nothing.
    item->setSelectedImage(pressed);
    // Still two children (normal and pressed), so setting the same image again neither re-added
    // nor removed it.
    EXPECT_EQ(item->getChildrenCount(), 2);
    // An image already filling another slot is refused, not added twice.
    item->setDisabledImage(normal);
    // normal already fills the normal slot, so both calls are refused: the selected slot keeps
    // pressed and the disabled slot stays empty.
    item->setSelectedImage(normal);
    EXPECT_EQ(item->getSelectedImage(), pressed);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    EXPECT_EQ(item->getChildrenCount(), 2);

    // A new selected image replaces the old one, which leaves the item.
    Node* other = Node::create();
    item->setSelectedImage(other);
    EXPECT_EQ(item->getSelectedImage(), other);
    // The replaced image is removed from the item, so the child count stays at two.
    EXPECT_EQ(pressed->getParent(), nullptr);
    EXPECT_EQ(item->getChildrenCount(), 2);

    // A null normal image is refused; a new one sets the size.
    item->setNormalImage(nullptr);
    // A null normal image is ignored and the old normal image remains.
    EXPECT_EQ(item->getNormalImage(), normal);
    Node* bigger = Node::create();
    bigger->setContentSize(Size(70, 30));
    item->setNormalImage(bigger);
    // The item's content size follows each new normal image.
    EXPECT_EQ(item->getContentSize(), Size(70, 30));
    EXPECT_EQ(item->getChildByTag(MenuItemSprite::NORMAL_TAG), bigger);

    // Clearing the selected slot removes the image.
    item->setSelectedImage(nullptr);
    // Clearing the selected slot removes its image from the item.
    EXPECT_EQ(other->getParent(), nullptr);
}
