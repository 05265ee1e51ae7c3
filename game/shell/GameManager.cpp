/*
 * Implements the game's manager singleton and the hooks that reach into the menu, game and play
 * scenes. The constructor registers the object as the only instance and GetInstance creates one
 * lazily; the destructor clears the registration only for itself. Music on return from the
 * background follows whichever kept scene the director is running. Pause queries, object recycling
 * and extra nodes go to the game scene's play-layer child found by tag.
 */
#include "shell/GameManager.h"

#include <typeinfo>

#include "base/Director.h"
#include "play/PlayLayer.h"
#include "shell/CommonScene.h"
#include "shell/GameCheck.h"

GameManager* GameManager::s_instance = nullptr;

GameManager* GameManager::GetInstance() {
    // The result of new is not kept because the constructor stores the object in s_instance
    // itself.
    if (s_instance == nullptr) new GameManager();
    return s_instance;
}

void GameManager::DestroyInstance() { delete s_instance; }

GameManager::GameManager() {
    const void* Singleton = s_instance;
    // A second construction while an instance is registered fails this check.
    GAME_CHECK(0 == Singleton, "GameManager::GameManager");
    s_instance = this;
}

GameManager::~GameManager() {
    // Clears the pointer only when this object is the registered one.
    if (s_instance == this) s_instance = nullptr;
}

void GameManager::OnApplicationEnterForeground() {
    kite::Scene* running = kite::Director::getInstance()->getRunningScene();
    if (m_menuScene != nullptr && running == m_menuScene) {
        PlayMenuMusic();
    } else if (m_gameScene != nullptr && running == m_gameScene) {
        PlayGameMusic();
    }
    GameManagerBase::OnApplicationEnterForeground();
}

void GameManager::OnSceneEntered(CommonScene* scene) {
    if (scene != nullptr && scene == m_menuScene) ShowCrossPromotion(95);
}

namespace {

PlayLayer* FindPlayLayer(CommonScene* gameScene) {
    if (gameScene == nullptr) return nullptr;
    kite::Node* child = gameScene->getChildByTag(PlayLayer::kTag);
    // Every field object asks through here each frame whether the game is
    // paused: the layer the game makes is exactly a PlayLayer, which a type
    // comparison answers without the cast's walk of the class tree.
    if (child != nullptr && typeid(*child) == typeid(PlayLayer)) return static_cast<PlayLayer*>(child);
    // A subclass of PlayLayer still matches here; any other node, or no child, yields null.
    return dynamic_cast<PlayLayer*>(child);
}

} // namespace

bool GameManager::IsGamePaused() {
    PlayLayer* layer = FindPlayLayer(m_gameScene);
    return layer != nullptr && layer->IsGamePaused();
}

void GameManager::RecycleObject(GameObject* object) {
    if (PlayLayer* layer = FindPlayLayer(m_gameScene)) layer->RecycleObject(object);
}

void GameManager::AddObjectNode(kite::Node* node) {
    if (node == nullptr || m_gameScene == nullptr) return;
    // Looks up tag 0 directly rather than through FindPlayLayer, so whatever node has that tag
    // receives the node.
    if (kite::Node* playLayer = m_gameScene->getChildByTag(0)) playLayer->addChild(node, 85);
}

float GameManager::GetDesignScaleFactor() {
    const int p = GetPlatform();
    // Platforms 0 to 3 use 1.0; any other number, including -1, scales by frame height, e.g. a
    // 1536-pixel-high frame gives 2.0.
    if (p >= kPlatformWindows && p <= kPlatformAndroid) return 1.0f;
    return GetFrameHeight() / 768.0f;
}
