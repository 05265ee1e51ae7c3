// GameLayer: the base of the game scene's layers (the play layer, the
// in-game interface) and of the cross-promotion layer. Beside CommonLayer it
// carries the replay hooks: capturing thumbnails of a recorded replay and a
// small end-screen panel to show them. This platform has no replay service
// (GameManagerBase::IsReplaySupported is false), so capture never starts,
// nothing is captured and every hook answers its default: the layer behaves
// exactly as a CommonLayer.
//
// Ownership: the frame sprites and the panel nodes, when made, are owned by
// the parent they were added to; the layer keeps plain pointers. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"       // Color3B of the panel background
#include "base/math/Vec2.h"
#include "shell/CommonLayer.h"

namespace kite {
class Node;
class Sprite;
} // namespace kite

class GameLayer : public CommonLayer {
public:
    static constexpr int kReplayFrameCount = 5;

    // CommonLayer::init, then the replay state cleared and the capture width
    // set to 1024 x the game manager's design scale factor.
    bool init() override;
    // CommonLayer::update; the thumbnail countdown and cycling run only
    // while capture is on or frames exist, which never happens here.
    void update(float dt) override;
    // CommonLayer::OnHide, then recording stopped and frames reset.
    void OnHide() override;
    // Counts a frame only while capture is on.
    void OnReplayFrameCaptured(unsigned int textureId) override;

    // ---- replay hooks ----
    // Nothing unless the replay service is present.
    virtual void InitReplayCapture(float width, float interval);
    virtual bool CanRecordReplay() { return true; }
    virtual bool IsShowingReplayFrames() { return false; }
    // Nothing unless capture is on.
    virtual void StartReplayRecording(int limitSeconds, const kite::Color3B& borderColour);
    virtual void StopReplayRecording();
    virtual void ResetReplayFrames();
    // Places the captured frames and the panel; with neither, only the shown
    // frame index (0) and the display timer (1 s) are reset.
    virtual void ShowReplayFrames(kite::Node* parent, int z, const kite::Vec2& position, float scale);

    // ---- replay panel (used only with a replay service) ----
    // Each does nothing for an element or frame never created.
    void SetReplayPanelVisible(bool visible);
    void SetReplayFrameVisible(int index, bool visible);
    // False when the panel background was never created; otherwise the game
    // manager's hit test at the layer scale, visible only.
    bool IsReplayPanelTouched(const kite::Vec2& point);

    bool IsReplayCaptureOn() const { return m_replayCaptureOn; }
    int GetCapturedFrameCount() const { return m_capturedFrameCount; }
    float GetCaptureWidth() const { return m_captureWidth; }
    int GetShownFrameIndex() const { return m_shownFrameIndex; }
    float GetFrameDisplayTimer() const { return m_frameDisplayTimer; }

protected:
    GameLayer() = default;

    bool m_replayCaptureOn = false;
    int32_t m_capturedFrameCount = 0;
    float m_thumbnailDelay = 0.0f;
    float m_captureInterval = 0.0f;
    float m_captureWidth = 0.0f;
    kite::Sprite* m_frameSprites[kReplayFrameCount] = {};
    int32_t m_nextCaptureIndex = 0;
    unsigned int m_frameTextures[kReplayFrameCount] = {};
    int32_t m_shownFrameIndex = 0;
    float m_frameDisplayTimer = 0.0f;
    kite::Sprite* m_panelBackground = nullptr;
    kite::Sprite* m_panelIcon = nullptr;
    kite::Node* m_panelButton = nullptr;
    float m_panelMargin = 0.0f;
    kite::Vec2 m_panelButtonOffset;
};
