/*
 * Keeps two tags, one for the main layer and one for the overlay, and routes every show, hide and
 * notice through them; a tag of -1 means none. Layers are looked up by tag on each call, so a tag
 * with no matching MenuLayer child yields no receiver. SetLayer decides between main and overlay
 * by the child's z-order, which AddLayer set.
 */
#include "shell/MenuScene.h"

#include <new>

#include "base/Director.h"
#include "base/RefCreate.h"
#include "platform/GLView.h"
#include "shell/MenuLayer.h"

MenuScene* MenuScene::create() { return kite::finishCreate(new (std::nothrow) MenuScene()); }

bool MenuScene::init() {
    if (!CommonScene::init()) return false;
    m_mainLayerTag = -1;
    m_overlayLayerTag = -1;
    return true;
}

MenuLayer* MenuScene::GetMenuLayer(int tag) const {
    if (tag == -1) return nullptr;
    // The dynamic_cast turns a child that is not a MenuLayer, such as the cross-promotion layer,
    // into null.
    return dynamic_cast<MenuLayer*>(getChildByTag(tag));
}

void MenuScene::AddLayer(MenuLayer* layer, int tag, bool overlay) {
    if (layer == nullptr) return;
    // Hidden before it is added, so a layer shows only once SetLayer picks it.
    layer->OnHide();
    layer->setTag(tag);
    addChild(layer, overlay ? 1 : 0);
}

void MenuScene::ShowLayer(int tag) {
    if (tag == -1) tag = m_defaultLayerTag;
    SetLayer(tag);
    ShowActiveLayer();
}

void MenuScene::SetLayer(int tag) {
    MenuLayer* layer = GetMenuLayer(tag);
    // An unknown tag gives a null layer and falls to the main branch, so it becomes the main tag
    // with nothing shown.
    if (layer != nullptr && layer->getLocalZOrder() >= 1) {
        if (MenuLayer* overlay = GetMenuLayer(m_overlayLayerTag)) {
            // The old overlay is hidden before the new one shows; setting the same overlay again
            // hides it and then shows it.
            overlay->OnHide();
            overlay->OnOverlayReplaced();
            if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->OnOverlayReplaced();
        }
        m_overlayLayerTag = tag;
    } else {
        if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->OnHide();
        m_mainLayerTag = tag;
        // With -1 there is nothing to show; the old main layer was already hidden above.
        if (tag == -1) return;
    }
    if (layer != nullptr) layer->OnShow();
}

void MenuScene::CloseOverlay() {
    MenuLayer* overlay = GetMenuLayer(m_overlayLayerTag);
    if (overlay == nullptr) return;
    overlay->OnHide();
    m_overlayLayerTag = -1;
    // The main layer is only told that its overlay closed; nothing is shown here.
    if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->OnOverlayClosed();
}

void MenuScene::SendFirstMenuNotice(intptr_t value) {
    if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->OnFirstMenuNotice(value);
    if (MenuLayer* overlay = GetMenuLayer(m_overlayLayerTag)) overlay->OnFirstMenuNotice(value);
}

void MenuScene::SendSecondMenuNotice(intptr_t value) {
    if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->OnSecondMenuNotice(value);
    if (MenuLayer* overlay = GetMenuLayer(m_overlayLayerTag)) overlay->OnSecondMenuNotice(value);
}

void MenuScene::SendThirdMenuNotice() {
    if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->OnThirdMenuNotice();
    if (MenuLayer* overlay = GetMenuLayer(m_overlayLayerTag)) overlay->OnThirdMenuNotice();
}

void MenuScene::SendFourthMenuNotice() {
    if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->OnFourthMenuNotice();
    if (MenuLayer* overlay = GetMenuLayer(m_overlayLayerTag)) overlay->OnFourthMenuNotice();
}

void MenuScene::SendFirstForwardedNotice(intptr_t value) {
    if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->OnFirstForwardedNotice(value);
}

void MenuScene::SendSecondForwardedNotice(intptr_t value) {
    if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->OnSecondForwardedNotice(value);
}

void MenuScene::SendThirdForwardedNotice(const kite::Vec2& value) {
    if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->OnThirdForwardedNotice(value);
}

void MenuScene::IgnoreNextTouch() {
    if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->IgnoreNextTouch();
}

void MenuScene::HideActiveLayer() {
    if (MenuLayer* main = GetMenuLayer(m_mainLayerTag)) main->OnHide();
    if (MenuLayer* overlay = GetMenuLayer(m_overlayLayerTag)) overlay->OnHide();
    // Both tags are cleared, so later notices reach no layer until SetLayer runs again.
    m_mainLayerTag = -1;
    m_overlayLayerTag = -1;
}

void MenuScene::OnScreenSizeChanged() {
    kite::GLView* view = kite::Director::getInstance()->getOpenGLView();
    // Without a GL view the menu layers are told a size of zero.
    const kite::Size frame = view != nullptr ? view->getFrameSize() : kite::Size::ZERO;
    ForEachLayer(false, [&frame](CommonLayer* layer) {
        if (dynamic_cast<MenuLayer*>(layer) != nullptr) layer->OnScreenSizeChanged(frame.width, frame.height);
    });
}
