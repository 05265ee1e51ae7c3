// Scene switching, the scenes the manager builds and keeps, and the
// forwarders that reach the running menu or game scene.
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "play/PlayLayer.h"
#include "shell/GameManager.h"
#include "shell/GameScene.h"
#include "shell/InGameUILayer.h"
#include "shell/LoadingScene.h"
#include "shell/MainMenuLayer.h"
#include "shell/MenuScene.h"
#include "shell/QBKAdLayer.h"
#include "shell/SelectStageMenuLayer.h"

// ---- switching ----

void GameManagerBase::ChangeScene(int sceneType, int layerTag) {
    // An unknown type or a scene not built yet is logged and returns before the music stops, so
    // nothing changes.
    CommonScene* next = nullptr;
    switch (sceneType) {
    case kSceneLoading: next = m_loadingScene; break;
    case kSceneMenu: next = m_menuScene; break;
    case kSceneGame: next = m_gameScene; break;
    default:
        kite::log("GameManagerBase::ChangeScene: no scene of type %d", sceneType);
        return;
    }
    if (next == nullptr) {
        kite::log("GameManagerBase::ChangeScene: scene %d is not built yet", sceneType);
        return;
    }

    if (KiteSound::SimpleAudioEngine* audio = GetAudioEngine()) audio->stopBackgroundMusic(true);
    kite::Director* director = kite::Director::getInstance();
    kite::Scene* running = director->getRunningScene();
    // The static_cast relies on running being one of the two stored CommonScene pointers. A
    // running loading scene is never hidden.
    if (running != nullptr && (running == m_menuScene || running == m_gameScene)) {
        static_cast<CommonScene*>(running)->HideActiveLayer();
    }
    // The game scene shows its active layer, but no game music starts here. The menu plays its
    // music before showing layerTag. The loading scene does neither.
    if (sceneType == kSceneGame) {
        next->ShowActiveLayer();
    } else if (sceneType == kSceneMenu) {
        PlayMenuMusic();
        // If the stored menu scene is not a MenuScene, no layer is shown, but the switch still
        // happens.
        if (auto* menu = dynamic_cast<MenuScene*>(next)) menu->ShowLayer(layerTag);
    }

    // runWithScene is used only for the first scene, which Init supplies as the loading scene.
    if (running == nullptr) {
        director->runWithScene(next);
    } else if (running != next) {
        director->replaceScene(next);
    }
    // Replacing the running scene by itself would exit, clean up and enter
    // it again at the next frame, wiping the update the shown layer has
    // just scheduled: its layer has already changed above.
}

// ---- forwarders ----

void GameManagerBase::IgnoreNextTouch() {
    // Goes only to whichever of the menu or game scene is running; while the loading scene runs,
    // the call does nothing.
    if (IsRunningScene(m_menuScene)) {
        if (auto* menu = dynamic_cast<MenuScene*>(m_menuScene)) menu->IgnoreNextTouch();
    } else if (IsRunningScene(m_gameScene)) {
        if (auto* game = dynamic_cast<GameScene*>(m_gameScene)) game->IgnoreNextTouch();
    }
}

// Menu-only notices are dropped unless the menu scene is running.
void GameManagerBase::ForwardSecondMenuNotice(intptr_t value) {
    if (!IsRunningScene(m_menuScene)) return;
    if (auto* menu = dynamic_cast<MenuScene*>(m_menuScene)) menu->SendSecondMenuNotice(value);
}

void GameManagerBase::ForwardFourthMenuNotice() {
    if (!IsRunningScene(m_menuScene)) return;
    if (auto* menu = dynamic_cast<MenuScene*>(m_menuScene)) menu->SendFourthMenuNotice();
}

// The first, second and third notices go to the menu or the game scene, whichever is running, and
// are otherwise dropped.
void GameManagerBase::ForwardFirstNotice(intptr_t value) {
    if (IsRunningScene(m_menuScene)) {
        if (auto* menu = dynamic_cast<MenuScene*>(m_menuScene)) menu->SendFirstForwardedNotice(value);
    } else if (IsRunningScene(m_gameScene)) {
        if (auto* game = dynamic_cast<GameScene*>(m_gameScene)) game->SendFirstForwardedNotice(value);
    }
}

void GameManagerBase::ForwardSecondNotice(intptr_t value) {
    if (IsRunningScene(m_menuScene)) {
        if (auto* menu = dynamic_cast<MenuScene*>(m_menuScene)) menu->SendSecondForwardedNotice(value);
    } else if (IsRunningScene(m_gameScene)) {
        if (auto* game = dynamic_cast<GameScene*>(m_gameScene)) game->SendSecondForwardedNotice(value);
    }
}

void GameManagerBase::ForwardThirdNotice(const kite::Vec2& value) {
    if (IsRunningScene(m_menuScene)) {
        if (auto* menu = dynamic_cast<MenuScene*>(m_menuScene)) menu->SendThirdForwardedNotice(value);
    } else if (IsRunningScene(m_gameScene)) {
        if (auto* game = dynamic_cast<GameScene*>(m_gameScene)) game->SendThirdForwardedNotice(value);
    }
}

// Init stores this layer only when the config enables cross-promotion.
CommonLayer* GameManagerBase::CreateCrossPromotionLayer() { return QBKAdLayer::create(); }

// ---- the game's scenes ----

namespace {

// The title menu (tag 0) and the stage menu (tag 1), both main layers.
void AddMenuLayers(MenuScene* menu) {
    // A layer that fails to build is logged and skipped; the menu scene is still kept.
    if (MainMenuLayer* title = MainMenuLayer::create()) {
        menu->AddLayer(title, MainMenuLayer::kTag, false);
    } else {
        kite::log("GameManager: the title menu could not be made");
    }
    if (SelectStageMenuLayer* stages = SelectStageMenuLayer::create()) {
        menu->AddLayer(stages, SelectStageMenuLayer::kTag, false);
    } else {
        kite::log("GameManager: the stage menu could not be made");
    }
}

} // namespace

// The base Init sets the screen flags and starts the services before the loading scene is stored
// and shown; the tag -1 is not used for the loading scene.
void GameManager::Init() {
    GameManagerBase::Init();
    SetLoadingScene(LoadingScene::create());
    ChangeScene(kSceneLoading, -1);
}

void GameManager::CreateMenuAndGameScenes() {
    // If the menu scene fails, SetMenuScene is never called, so a later ChangeScene to the menu
    // logs "not built" and returns.
    if (MenuScene* menu = MenuScene::create()) {
        AddMenuLayers(menu);
        menu->SetDefaultLayerTag(0);
        SetMenuScene(menu);
    } else {
        kite::log("GameManager: the menu scene could not be made");
    }

    // The game scene gets the UI layer and the play layer, with tag 0 as its default; if it fails,
    // the game scene stays unset.
    if (GameScene* game = GameScene::create()) {
        game->AddLayer(InGameUILayer::create(), 1, InGameUILayer::kTag);
        game->AddLayer(PlayLayer::create(), 0, PlayLayer::kTag);
        game->SetDefaultLayerTag(0);
        SetGameScene(game);
    } else {
        kite::log("GameManager: the game scene could not be made");
    }
}
