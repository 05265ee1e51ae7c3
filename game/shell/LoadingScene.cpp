/*
 * Implements the loading layer, which centres the loading picture and can move it to an edge by
 * mode, and the loading scene holding it. The scene schedules its update at init; that update
 * loads the manager's settings and asks for the menu scene, and onExit drops the layer, frees the
 * picture's texture and reports the exit to the manager.
 */
#include "shell/LoadingScene.h"

#include <new>

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/RefCreate.h"
#include "renderer/TextureCache.h"
#include "shell/GameManagerBase.h"
#include "shell/MenuLayout.h"

namespace {

using menu_layout::half;
using menu_layout::whole;

// Also the texture cache key that onExit removes, so it must match the name the sprite was created
// from.
const char* const kLoadingPicture = "loading.pvr";

} // namespace

LoadingLayer* LoadingLayer::create() { return kite::finishCreate(new (std::nothrow) LoadingLayer()); }

bool LoadingLayer::init() {
    if (!CommonLayer::init()) return false;
    GameManagerBase* manager = GameManagerBase::GetInstance();
    m_image = kite::Sprite::create(kLoadingPicture);
    if (m_image != nullptr) {
        m_image->setPosition(kite::Vec2(half(manager->GetDesignWidth()), half(manager->GetDesignHeight())));
        addChild(m_image);
    }
    m_alignment = 0;
    return true;
}

void LoadingLayer::SetAlignment(int mode) {
    if (mode == m_alignment) return;
    m_alignment = mode;
    // The mode is stored before this check, so an out-of-range mode or a missing picture still
    // becomes current, and repeating it returns at the check above.
    if (m_image == nullptr || mode < 0 || mode > 5) return;
    GameManagerBase* manager = GameManagerBase::GetInstance();
    const float w = manager->GetDesignWidth();
    const float h = manager->GetDesignHeight();
    kite::Vec2 anchor(0.5f, 0.5f);
    kite::Vec2 position(half(w), half(h));
    // Modes 0 and 1 keep the centred default; each other mode pairs an anchor on one side of the
    // picture with the matching side of the area, e.g. mode 3 anchors (1, 0.5) at the right edge,
    // half-way up.
    switch (mode) {
    case 2:
        anchor = kite::Vec2(0.0f, 0.5f);
        position = kite::Vec2(0.0f, half(h));
        break;
    case 3:
        anchor = kite::Vec2(1.0f, 0.5f);
        position = kite::Vec2(whole(w), half(h));
        break;
    case 4:
        anchor = kite::Vec2(0.5f, 1.0f);
        position = kite::Vec2(half(w), whole(h));
        break;
    case 5:
        anchor = kite::Vec2(0.5f, 0.0f);
        position = kite::Vec2(half(w), 0.0f);
        break;
    default:
        break;
    }
    m_image->setAnchorPoint(anchor);
    m_image->setPosition(position);
}

LoadingScene* LoadingScene::create() { return kite::finishCreate(new (std::nothrow) LoadingScene()); }

bool LoadingScene::init() {
    if (!CommonScene::init()) return false;
    scheduleUpdate();
    m_layer = LoadingLayer::create();
    if (m_layer != nullptr) {
        // Mode 1 differs from the 0 set by init, so this call runs the placement and sets the
        // centred anchor explicitly.
        m_layer->SetAlignment(1);
        addChild(m_layer);
    }
    return true;
}

void LoadingScene::update(float /*dt*/) {
    GameManagerBase* manager = GameManagerBase::GetInstance();
    // Runs on each scheduled update until onExit unschedules it.
    manager->LoadSettings();
    manager->ChangeScene(GameManagerBase::kSceneMenu, -1);
}

void LoadingScene::onExit() {
    CommonScene::onExit();
    removeAllChildrenWithCleanup(true);
    m_layer = nullptr;
    // The loading picture is never shown again: its texture goes with it.
    kite::Director::getInstance()->getTextureCache()->removeTextureForKey(kLoadingPicture);
    unscheduleUpdate();
    GameManagerBase::GetInstance()->OnLoadingSceneExited();
}
