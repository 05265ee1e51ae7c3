/*
 * Passes scene-wide notices, touch ignoring, showing and exit hiding to the GameLayer children,
 * found by tag or by walking the child list. Every broadcast goes through ForEachVisibleGameLayer,
 * which collects the visible layers before any hook runs.
 */
#include "shell/GameScene.h"

#include <new>
#include <vector>

#include "base/RefCreate.h"
#include "shell/GameLayer.h"

GameScene* GameScene::create() { return kite::finishCreate(new (std::nothrow) GameScene()); }

GameLayer* GameScene::GetGameLayer(int tag) const {
    if (tag == -1) return nullptr;
    // A child with this tag that is not a GameLayer also gives null.
    return dynamic_cast<GameLayer*>(getChildByTag(tag));
}

void GameScene::AddLayer(GameLayer* layer, int z, int tag) {
    if (layer == nullptr) return;
    // Hidden on adding, so a layer appears only once something such as ShowActiveLayer shows it.
    layer->OnHide();
    layer->setTag(tag);
    addChild(layer, z);
}

template <class F>
void GameScene::ForEachVisibleGameLayer(F&& hook) {
    // Retained copies: a hook may hide or remove layers of this scene.
    std::vector<GameLayer*> layers;
    for (kite::Node* child : getChildren()) {
        auto* layer = dynamic_cast<GameLayer*>(child);
        if (layer == nullptr || !layer->isVisible()) continue;
        layer->retain();
        layers.push_back(layer);
    }
    // Visibility was judged once, at collection: a layer hidden by an earlier hook still gets its
    // hook, and each retain above is balanced by this release.
    for (GameLayer* layer : layers) {
        hook(layer);
        layer->release();
    }
}

void GameScene::SendFirstForwardedNotice(intptr_t value) {
    ForEachVisibleGameLayer([value](GameLayer* l) { l->OnFirstForwardedNotice(value); });
}

void GameScene::SendSecondForwardedNotice(intptr_t value) {
    ForEachVisibleGameLayer([value](GameLayer* l) { l->OnSecondForwardedNotice(value); });
}

void GameScene::SendThirdForwardedNotice(const kite::Vec2& value) {
    ForEachVisibleGameLayer([&value](GameLayer* l) { l->OnThirdForwardedNotice(value); });
}

void GameScene::IgnoreNextTouch() {
    ForEachVisibleGameLayer([](GameLayer* l) { l->IgnoreNextTouch(); });
}

void GameScene::ShowActiveLayer() {
    if (GameLayer* play = GetGameLayer(0)) play->OnShow();
}

void GameScene::onExit() {
    CommonScene::onExit();
    ForEachVisibleGameLayer([](GameLayer* l) { l->OnHide(); });
}
