// CommonLayer: the base of every layer of the game's screens. A layer covers
// the design size (GameManagerBase::GetDesignWidth x GetDesignHeight) with
// anchor (0, 0) and is scaled to the screen by GameManagerBase::GetScale, so
// positions inside it are design units.
//
// A layer is shown and hidden through OnShow/OnHide. Subclasses register
// their input listeners (EnableTouch, EnableMouse, EnableKeyboard) and
// scheduleUpdate from their OnShow, each at most once per show; OnHide removes
// every listener and the update, so a hidden layer gets no input and no
// frames but still hears the scene's broadcasts (the two application hooks
// reach visible layers only; see CommonScene).
//
// Ownership: the listeners are registered with the node's event dispatcher,
// which retains them while registered; the layer keeps plain pointers,
// cleared when it removes them. The cursor node, when there is one, is owned
// by the parent it was added to. Main thread only.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "base/EventKeyboard.h"  // KeyCode of the key handlers

namespace kite {
class Event;
class EventListenerKeyboard;
class EventListenerMouse;
class EventListenerTouchOneByOne;
class EventMouse;
class Ref;
class Touch;
} // namespace kite

class CommonLayer : public kite::Node {
public:
    // Longest frame step a layer sees, in seconds.
    static constexpr float kMaxFrameTime = 0.05f;

    // Content size, anchor (0, 0) and scale from the game manager; no
    // listeners, no cursor.
    bool init() override;
    // Caps dt at kMaxFrameTime, keeps it as the last frame time and adds it to
    // the running time; places the cursor over the cursor point.
    void update(float dt) override;

    // ---- hooks ----
    // Visible, and the ignore-next-touch flag cleared.
    virtual void OnShow();
    // Invisible, every input listener removed, the update unscheduled.
    virtual void OnHide();
    // The scale is taken from the game manager again; the sizes are not used.
    virtual void OnScreenSizeChanged(float frameWidth, float frameHeight);
    virtual void IgnoreNextTouch();
    virtual void OnBannerAdActionBegan() {}
    virtual void OnBannerAdActionFinished() {}
    virtual void OnInterstitialAdLoaded() {}
    // The next interstitial starts loading (AdManager::LoadInterstitial).
    virtual void OnInterstitialDismissed();
    virtual void OnRewardedVideoAvailabilityChanged() {}
    virtual void OnRewardedVideoRecheck() {}
    virtual void OnRewardedVideoClosed() {}
    virtual void OnRewardedVideoCompleted(bool /*skipped*/) {}
    virtual void OnShareFinished(bool /*completed*/) {}
    virtual void OnReplayFrameCaptured(unsigned int /*textureId*/) {}
    virtual void OnReplayFaceCamPermissionGranted() {}
    virtual void OnReplayFaceCamPermissionDenied() {}
    virtual void OnApplicationEnterBackground() {}
    virtual void OnApplicationEnterForeground() {}
    virtual void OnReservedNotice() {}
    virtual void OnLanguageChanged(int /*oldLanguage*/, int /*newLanguage*/) {}
    virtual void OnMenuItemPressed(kite::Ref* /*sender*/) {}
    virtual void OnFirstForwardedNotice(intptr_t /*value*/) {}
    virtual void OnSecondForwardedNotice(intptr_t /*value*/) {}
    virtual void OnThirdForwardedNotice(const kite::Vec2& /*value*/) {}
    // False: the touch is not claimed.
    virtual bool OnTouchBegan(kite::Touch* touch, kite::Event* event);
    virtual void OnTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
    virtual void OnTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
    virtual void OnTouchCancelled(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
    // Moves the cursor point to the mouse, in GL coordinates, while the mouse
    // is inside the viewport.
    virtual void OnMouseMove(kite::EventMouse* event);
    virtual void OnMouseUp(kite::EventMouse* /*event*/) {}
    virtual void OnMouseDown(kite::EventMouse* /*event*/) {}
    virtual void OnMouseScroll(kite::EventMouse* /*event*/) {}
    virtual void OnKeyPressed(kite::EventKeyboard::KeyCode /*key*/, kite::Event* /*event*/) {}
    virtual void OnKeyReleased(kite::EventKeyboard::KeyCode /*key*/, kite::Event* /*event*/) {}
    // GameManagerBase::ShowCrossPromotion with the z-order.
    virtual void ShowCrossPromotion(int z);

    // ---- input listeners, for subclasses ----
    // A swallowing one-by-one touch listener bound to the OnTouch hooks, at
    // this layer's scene-graph priority.
    void EnableTouch();
    // A mouse listener bound to the OnMouse hooks.
    void EnableMouse();
    // A keyboard listener bound to OnKeyPressed and OnKeyReleased.
    void EnableKeyboard();
    // Removes the touch, mouse and keyboard listeners, in that order, each
    // when registered.
    void RemoveInputListeners();

    // The cursor sprite from the named sprite frame, added to the parent at
    // z and kept as this layer's cursor (the parent owns it). False, adding
    // nothing, when the frame is unknown or there is no parent. The game's
    // layers make one on desktop platforms only.
    bool CreateCursor(const char* spriteFrameName, kite::Node* parent, int z);
    kite::Node* GetCursorSprite() const { return m_cursorSprite; }

    bool IsIgnoringNextTouch() const { return m_ignoreNextTouch; }
    float GetLastFrameTime() const { return m_lastFrameTime; }
    float GetRunningTime() const { return m_runningTime; }
    const kite::Vec2& GetCursorPoint() const { return m_cursorPoint; }
    kite::EventListenerTouchOneByOne* GetTouchListener() const { return m_touchListener; }
    kite::EventListenerMouse* GetMouseListener() const { return m_mouseListener; }
    kite::EventListenerKeyboard* GetKeyboardListener() const { return m_keyboardListener; }

protected:
    CommonLayer() = default;

    bool m_ignoreNextTouch = false;
    // The capped step of the latest update, and the sum of all of them.
    float m_lastFrameTime = 0.0f;
    float m_runningTime = 0.0f;
    // Where the cursor is to stand, in GL coordinates of the screen.
    kite::Vec2 m_cursorPoint;
    // Owned by the node it was added to; null when there is none.
    kite::Node* m_cursorSprite = nullptr;
    kite::EventListenerTouchOneByOne* m_touchListener = nullptr;
    kite::EventListenerMouse* m_mouseListener = nullptr;
    kite::EventListenerKeyboard* m_keyboardListener = nullptr;
};
