#include "shell/GameLayer.h"

#include "2d/Sprite.h"
#include "shell/GameManagerBase.h"

bool GameLayer::init() {
    if (!CommonLayer::init()) return false;
    m_replayCaptureOn = false;
    m_capturedFrameCount = 0;
    m_nextCaptureIndex = 0;
    m_captureWidth = 1024.0f * GameManagerBase::GetInstance()->GetDesignScaleFactor();
    for (int i = 0; i < kReplayFrameCount; ++i) {
        m_frameSprites[i] = nullptr;
        m_frameTextures[i] = 0;
    }
    m_shownFrameIndex = 0;
    m_frameDisplayTimer = 0.0f;
    m_panelBackground = nullptr;
    m_panelIcon = nullptr;
    m_panelButton = nullptr;
    return true;
}

void GameLayer::update(float dt) {
    CommonLayer::update(dt);
    // Thumbnails are asked for and cycled only with a replay service; this
    // platform has none, so capture is never on and no frame exists.
}

void GameLayer::OnHide() {
    CommonLayer::OnHide();
    StopReplayRecording();
    ResetReplayFrames();
}

void GameLayer::OnReplayFrameCaptured(unsigned int /*textureId*/) {
    if (!m_replayCaptureOn) return;
    if (m_capturedFrameCount < kReplayFrameCount) ++m_capturedFrameCount;
}

void GameLayer::InitReplayCapture(float width, float interval) {
    if (!GameManagerBase::GetInstance()->IsReplaySupported()) return;
    m_captureWidth = width;
    m_captureInterval = interval;
    m_replayCaptureOn = true;
}

void GameLayer::StartReplayRecording(int /*limitSeconds*/, const kite::Color3B& /*borderColour*/) {
    if (!m_replayCaptureOn) return;
    m_thumbnailDelay = m_captureInterval * 0.5f;
}

void GameLayer::StopReplayRecording() {
    if (!m_replayCaptureOn) return;
    m_thumbnailDelay = 0.0f;
}

void GameLayer::ResetReplayFrames() {
    if (!m_replayCaptureOn) return;
    m_capturedFrameCount = 0;
    m_nextCaptureIndex = 0;
}

void GameLayer::ShowReplayFrames(kite::Node* /*parent*/, int /*z*/, const kite::Vec2& /*position*/,
                                 float /*scale*/) {
    // No frame sprite and no panel is ever made here, so there is nothing to
    // place; the cycling starts again from the first frame.
    m_shownFrameIndex = 0;
    m_frameDisplayTimer = 1.0f;
}

void GameLayer::SetReplayPanelVisible(bool visible) {
    if (m_panelBackground != nullptr) m_panelBackground->setVisible(visible);
    if (m_panelIcon != nullptr) m_panelIcon->setVisible(visible);
    if (m_panelButton != nullptr) m_panelButton->setVisible(visible);
}

void GameLayer::SetReplayFrameVisible(int index, bool visible) {
    if (index < 0 || index >= kReplayFrameCount) return;
    if (m_frameSprites[index] != nullptr) m_frameSprites[index]->setVisible(visible);
}

bool GameLayer::IsReplayPanelTouched(const kite::Vec2& point) {
    if (m_panelBackground == nullptr) return false;
    return GameManagerBase::GetInstance()->HitTest(point, m_panelBackground, GameManagerBase::kScaleCurrent, true,
                                                   false);
}
