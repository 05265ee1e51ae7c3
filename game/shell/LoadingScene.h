// The loading screen: LoadingScene, the first scene the game runs, and its
// one layer, LoadingLayer, which shows the picture "loading.pvr". The
// scene's first update makes the game manager load everything (settings,
// sprite sheets, the menu and game scenes, sounds) and switch to the menu;
// the director switches scenes in that same frame, after the update and
// before drawing, so the loading picture is what the first frame shows.
//
// Ownership: create() returns autoreleased objects. The game manager retains
// the loading scene; the scene owns its layer as a child and releases it
// when it exits (the loading screen is not shown again). The picture is a
// child of the layer. Main thread only.
#pragma once

#include "shell/CommonLayer.h"
#include "shell/CommonScene.h"

namespace kite {
class Sprite;
} // namespace kite

class LoadingLayer : public CommonLayer {
public:
    // Autoreleased; null when init fails.
    static LoadingLayer* create();
    // CommonLayer::init; the picture centred on the design area (a missing
    // picture is no failure: the layer stays empty); alignment mode 0.
    bool init() override;

    // Places the picture: 0 and 1 centred, 2 at the left edge, 3 at the
    // right, 4 at the top, 5 at the bottom (each centred along the other
    // axis). Other modes are stored and move nothing; the current mode does
    // nothing.
    void SetAlignment(int mode);
    int GetAlignment() const { return m_alignment; }
    // The picture, or null when it could not be loaded.
    kite::Sprite* GetImage() const { return m_image; }

protected:
    LoadingLayer() = default;

    int m_alignment = 0;
    kite::Sprite* m_image = nullptr;
};

class LoadingScene : public CommonScene {
public:
    // Autoreleased; null when init fails.
    static LoadingScene* create();
    // CommonScene::init, its own update scheduled, the loading layer added
    // centred (alignment 1).
    bool init() override;
    // GameManagerBase::LoadSettings (which builds once), then the menu scene
    // with its default layer (GameManagerBase::ChangeScene(1, -1)).
    void update(float dt) override;
    // The node's exit, then its children removed with cleanup, its update
    // unscheduled and GameManagerBase::OnLoadingSceneExited.
    void onExit() override;

    LoadingLayer* GetLoadingLayer() const { return m_layer; }

protected:
    LoadingScene() = default;

    // A child of the scene until the scene exits; null afterwards.
    LoadingLayer* m_layer = nullptr;
};
