/*
 * Passes scene-level events down to the layers: each hook wraps its call in a lambda and hands it
 * to ForEachLayer. ForEachLayer takes a snapshot of the CommonLayer children, retains them, calls
 * the lambda on each and then releases them. Only the background and foreground hooks ask for
 * visible layers only. onEnter reports the scene to the game manager once per scene object, and
 * init resets the default tag and the first-entry flag.
 */
#include "shell/CommonScene.h"

#include <vector>

#include "base/Director.h"
#include "platform/GLView.h"
#include "shell/CommonLayer.h"
#include "shell/GameManagerBase.h"

bool CommonScene::init() {
    if (!kite::Scene::init()) return false;
    m_defaultLayerTag = -1;
    m_firstEntry = true;
    return true;
}

void CommonScene::onEnter() {
    kite::Scene::onEnter();
    // The flag is cleared before OnSceneEntered runs, so a re-entry set off from inside that call
    // does not report the scene again.
    if (m_firstEntry) {
        m_firstEntry = false;
        GameManagerBase::GetInstance()->OnSceneEntered(this);
    }
}

void CommonScene::onExit() { kite::Scene::onExit(); }

void CommonScene::ForEachLayer(bool visibleOnly, const std::function<void(CommonLayer*)>& hook) {
    // A copy, retained: a hook may add or remove children of this scene
    // (the cross-promotion layer), which must not disturb this walk.
    std::vector<CommonLayer*> layers;
    for (kite::Node* child : getChildren()) {
        auto* layer = dynamic_cast<CommonLayer*>(child);
        if (layer == nullptr) continue;
        // Visibility is read when the snapshot is taken, so a layer made visible by an earlier
        // hook during the walk gets no call.
        if (visibleOnly && !layer->isVisible()) continue;
        // The retain keeps a layer alive if a hook removes it from the scene; it is released right
        // after its own hook, which may free it at that point.
        layer->retain();
        layers.push_back(layer);
    }
    // Layers added by a hook during the walk are not in the snapshot and get no call for this
    // event.
    for (CommonLayer* layer : layers) {
        hook(layer);
        layer->release();
    }
}

void CommonScene::OnBannerAdActionBegan() {
    ForEachLayer(false, [](CommonLayer* l) { l->OnBannerAdActionBegan(); });
}

void CommonScene::OnBannerAdActionFinished() {
    ForEachLayer(false, [](CommonLayer* l) { l->OnBannerAdActionFinished(); });
}

void CommonScene::OnInterstitialAdLoaded() {
    ForEachLayer(false, [](CommonLayer* l) { l->OnInterstitialAdLoaded(); });
}

void CommonScene::OnInterstitialDismissed() {
    ForEachLayer(false, [](CommonLayer* l) { l->OnInterstitialDismissed(); });
}

void CommonScene::OnRewardedVideoAvailabilityChanged() {
    ForEachLayer(false, [](CommonLayer* l) { l->OnRewardedVideoAvailabilityChanged(); });
}

void CommonScene::OnRewardedVideoRecheck() {
    ForEachLayer(false, [](CommonLayer* l) { l->OnRewardedVideoRecheck(); });
}

void CommonScene::OnRewardedVideoClosed() {
    ForEachLayer(false, [](CommonLayer* l) { l->OnRewardedVideoClosed(); });
}

void CommonScene::OnRewardedVideoCompleted(bool skipped) {
    ForEachLayer(false, [skipped](CommonLayer* l) { l->OnRewardedVideoCompleted(skipped); });
}

void CommonScene::OnShareFinished(bool completed) {
    ForEachLayer(false, [completed](CommonLayer* l) { l->OnShareFinished(completed); });
}

void CommonScene::OnReplayFrameCaptured(unsigned int textureId) {
    ForEachLayer(false, [textureId](CommonLayer* l) { l->OnReplayFrameCaptured(textureId); });
}

void CommonScene::OnReplayFaceCamPermissionGranted() {
    ForEachLayer(false, [](CommonLayer* l) { l->OnReplayFaceCamPermissionGranted(); });
}

void CommonScene::OnReplayFaceCamPermissionDenied() {
    ForEachLayer(false, [](CommonLayer* l) { l->OnReplayFaceCamPermissionDenied(); });
}

void CommonScene::OnLanguageChanged(int oldLanguage, int newLanguage) {
    ForEachLayer(false, [=](CommonLayer* l) { l->OnLanguageChanged(oldLanguage, newLanguage); });
}

void CommonScene::OnApplicationEnterBackground() {
    ForEachLayer(true, [](CommonLayer* l) { l->OnApplicationEnterBackground(); });
}

void CommonScene::OnApplicationEnterForeground() {
    ForEachLayer(true, [](CommonLayer* l) { l->OnApplicationEnterForeground(); });
}

void CommonScene::OnScreenSizeChanged() {
    kite::GLView* view = kite::Director::getInstance()->getOpenGLView();
    // Without a GL view every layer receives a 0 x 0 size; CommonLayer ignores the sizes and
    // rescales anyway.
    const kite::Size frame = view != nullptr ? view->getFrameSize() : kite::Size::ZERO;
    ForEachLayer(false, [&frame](CommonLayer* l) { l->OnScreenSizeChanged(frame.width, frame.height); });
}
