/*
 * Gives every screen layer its shared behaviour: init sizes and scales the node from the game
 * manager and resets the timing, cursor and listener state. Update caps and sums the frame time
 * and moves the cursor sprite to the point OnMouseMove stores. The Enable methods register
 * listeners that forward to the virtual hooks and keep one pointer each; RemoveInputListeners uses
 * those pointers to unregister them when OnHide runs.
 */
#include "shell/CommonLayer.h"

#include <algorithm>

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"
#include "platform/GLView.h"
#include "services/AdManager.h"
#include "shell/GameManagerBase.h"

bool CommonLayer::init() {
    if (!kite::Node::init()) return false;
    GameManagerBase* manager = GameManagerBase::GetInstance();
    setContentSize(kite::Size(manager->GetDesignWidth(), manager->GetDesignHeight()));
    setAnchorPoint(kite::Vec2(0.0f, 0.0f));
    setScale(manager->GetScale());
    m_ignoreNextTouch = false;
    m_lastFrameTime = 0.0f;
    m_runningTime = 0.0f;
    m_cursorSprite = nullptr;
    m_touchListener = nullptr;
    m_mouseListener = nullptr;
    m_keyboardListener = nullptr;
    return true;
}

void CommonLayer::update(float dt) {
    // A long stall is cut to the cap: a 0.2 s frame counts as 0.05 s, so the running time falls
    // behind the clock after stalls.
    dt = std::min(dt, kMaxFrameTime);
    m_lastFrameTime = dt;
    m_runningTime += dt;
    if (m_cursorSprite != nullptr) {
        // Inside the scaled layer, over the screen point.
        const float s = GameManagerBase::GetInstance()->GetScale();
        // The screen point is truncated to whole pixels and divided by the layer scale: (101.7,
        // 50.2) at scale 2 puts the cursor at (50.5, 25) in design units.
        m_cursorSprite->setPosition(kite::Vec2(static_cast<float>(static_cast<int>(m_cursorPoint.x)) / s,
                                               static_cast<float>(static_cast<int>(m_cursorPoint.y)) / s));
    }
}

void CommonLayer::OnShow() {
    setVisible(true);
    m_ignoreNextTouch = false;
}

void CommonLayer::OnInterstitialDismissed() { AdManager::GetInstance()->LoadInterstitial(); }

void CommonLayer::OnHide() {
    setVisible(false);
    // Input comes back only when a subclass's OnShow calls the Enable methods and scheduleUpdate
    // again.
    RemoveInputListeners();
    unscheduleUpdate();
}

void CommonLayer::OnScreenSizeChanged(float /*frameWidth*/, float /*frameHeight*/) {
    setScale(GameManagerBase::GetInstance()->GetScale());
}

void CommonLayer::IgnoreNextTouch() { m_ignoreNextTouch = true; }

bool CommonLayer::OnTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }

void CommonLayer::OnMouseMove(kite::EventMouse* event) {
    kite::Director* director = kite::Director::getInstance();
    kite::GLView* view = director->getOpenGLView();
    // Without a view or an event, the cursor point keeps its last value.
    if (view == nullptr || event == nullptr) return;
    const kite::Rect& viewport = view->getViewPortRect();
    // The mouse y is flipped against the viewport height: in a 600-high viewport, a cursor y of
    // 100 becomes 500.
    const kite::Vec2 p(event->getCursorX(), viewport.size.height - event->getCursorY());
    // A zero viewport counts as covering the whole screen; otherwise a point outside it leaves the
    // cursor point unchanged.
    if (viewport.equals(kite::Rect::ZERO) || viewport.containsPoint(p)) {
        // The viewport origin is subtracted and the view scale undone before convertToGL maps the
        // point.
        const kite::Vec2 inView((p.x - viewport.origin.x) / view->getScaleX(),
                                (p.y - viewport.origin.y) / view->getScaleY());
        m_cursorPoint = director->convertToGL(inView);
    }
}

bool CommonLayer::CreateCursor(const char* spriteFrameName, kite::Node* parent, int z) {
    // A null name or parent fails before any sprite is made; an unknown frame fails with no child
    // added and the previous cursor kept.
    if (spriteFrameName == nullptr || parent == nullptr) return false;
    kite::Sprite* sprite = kite::Sprite::createWithSpriteFrameName(spriteFrameName);
    if (sprite == nullptr) return false;
    m_cursorSprite = sprite;
    parent->addChild(sprite, z);
    return true;
}

void CommonLayer::ShowCrossPromotion(int z) { GameManagerBase::GetInstance()->ShowCrossPromotion(z); }

void CommonLayer::EnableTouch() {
    // RemoveInputListeners clears this pointer, so a later show can register a fresh listener.
    if (m_touchListener != nullptr) return;  // one per show
    kite::EventListenerTouchOneByOne* listener = kite::EventListenerTouchOneByOne::create();
    if (listener == nullptr) return;
    listener->setSwallowTouches(true);
    // The handlers capture this, so the listener must be unregistered before the layer is
    // destroyed; OnHide does this through RemoveInputListeners.
    listener->onTouchBegan = [this](kite::Touch* t, kite::Event* e) { return OnTouchBegan(t, e); };
    listener->onTouchMoved = [this](kite::Touch* t, kite::Event* e) { OnTouchMoved(t, e); };
    listener->onTouchEnded = [this](kite::Touch* t, kite::Event* e) { OnTouchEnded(t, e); };
    listener->onTouchCancelled = [this](kite::Touch* t, kite::Event* e) { OnTouchCancelled(t, e); };
    m_touchListener = listener;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void CommonLayer::EnableMouse() {
    if (m_mouseListener != nullptr) return;  // one per show
    kite::EventListenerMouse* listener = kite::EventListenerMouse::create();
    if (listener == nullptr) return;
    listener->onMouseMove = [this](kite::EventMouse* e) { OnMouseMove(e); };
    listener->onMouseUp = [this](kite::EventMouse* e) { OnMouseUp(e); };
    listener->onMouseDown = [this](kite::EventMouse* e) { OnMouseDown(e); };
    listener->onMouseScroll = [this](kite::EventMouse* e) { OnMouseScroll(e); };
    m_mouseListener = listener;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void CommonLayer::EnableKeyboard() {
    if (m_keyboardListener != nullptr) return;  // one per show
    kite::EventListenerKeyboard* listener = kite::EventListenerKeyboard::create();
    if (listener == nullptr) return;
    listener->onKeyPressed = [this](kite::EventKeyboard::KeyCode k, kite::Event* e) { OnKeyPressed(k, e); };
    listener->onKeyReleased = [this](kite::EventKeyboard::KeyCode k, kite::Event* e) { OnKeyReleased(k, e); };
    m_keyboardListener = listener;
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

void CommonLayer::RemoveInputListeners() {
    if (m_touchListener != nullptr) {
        // Each pointer is cleared right after its removal, so a second call removes nothing.
        _eventDispatcher->removeEventListener(m_touchListener);
        m_touchListener = nullptr;
    }
    if (m_mouseListener != nullptr) {
        _eventDispatcher->removeEventListener(m_mouseListener);
        m_mouseListener = nullptr;
    }
    if (m_keyboardListener != nullptr) {
        _eventDispatcher->removeEventListener(m_keyboardListener);
        m_keyboardListener = nullptr;
    }
}
