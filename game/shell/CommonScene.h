// CommonScene: the base of the game's scenes (loading, menu, game). It passes
// the events the game manager hands it to its layers: every child that is a
// CommonLayer, in children order, visible or not, except the two application
// hooks, which reach visible layers only. Other children are skipped.
//
// The first entry of a scene tells the game manager (OnSceneEntered); later
// entries of the same scene do not.
//
// Ownership: as any kite::Scene (the director retains the scene it runs; the
// game manager retains the scenes it keeps). Never instantiated itself.
// Main thread only.
#pragma once

#include <functional>

#include "2d/Scene.h"

class CommonLayer;

class CommonScene : public kite::Scene {
public:
    // Default layer tag -1, first entry to come.
    bool init() override;
    // The node's entry; on the first one only, GameManagerBase::OnSceneEntered.
    void onEnter() override;
    void onExit() override;

    // ---- hooks ----
    virtual void ShowActiveLayer() {}
    virtual void HideActiveLayer() {}
    virtual void OnBannerAdActionBegan();
    virtual void OnBannerAdActionFinished();
    virtual void OnInterstitialAdLoaded();
    virtual void OnInterstitialDismissed();
    virtual void OnRewardedVideoAvailabilityChanged();
    virtual void OnRewardedVideoRecheck();
    virtual void OnRewardedVideoClosed();
    virtual void OnRewardedVideoCompleted(bool skipped);
    virtual void OnShareFinished(bool completed);
    virtual void OnReplayFrameCaptured(unsigned int textureId);
    virtual void OnReplayFaceCamPermissionGranted();
    virtual void OnReplayFaceCamPermissionDenied();
    virtual void OnLanguageChanged(int oldLanguage, int newLanguage);
    // Visible layers only.
    virtual void OnApplicationEnterBackground();
    virtual void OnApplicationEnterForeground();
    // Every layer gets the GL view's frame size.
    virtual void OnScreenSizeChanged();

    int GetDefaultLayerTag() const { return m_defaultLayerTag; }
    void SetDefaultLayerTag(int tag) { m_defaultLayerTag = tag; }
    bool IsFirstEntryPending() const { return m_firstEntry; }

protected:
    CommonScene() = default;

    // Calls `hook` on each CommonLayer child in children order; with
    // visibleOnly, hidden ones are skipped.
    void ForEachLayer(bool visibleOnly, const std::function<void(CommonLayer*)>& hook);

    int m_defaultLayerTag = -1;
    bool m_firstEntry = true;
};
