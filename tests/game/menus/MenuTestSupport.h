// The menus' tests: a launched game on the menu scene, taps at the menus'
// own nodes, and the recorded sounds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "2d/Label.h"
#include "game/launch/LaunchTestSupport.h"
#include "play/PlayLayer.h"
#include "shell/MenuScene.h"
#include "shell/SelectStageMenuLayer.h"

namespace launchtest {

class Menus : public GameRun {
protected:
    MenuScene* Menu() const { return static_cast<MenuScene*>(manager->GetMenuScene()); }
    SelectStageMenuLayer* Stages() const { return dynamic_cast<SelectStageMenuLayer*>(Menu()->GetMenuLayer(1)); }
    PlayLayer* Play() const { return dynamic_cast<PlayLayer*>(manager->GetGameScene()->getChildByTag(0)); }

    // A phone-sized launch, on the menu scene with the sounds forgotten.
    void LaunchToMenus() {
        Start();
        LaunchToMenu();
        ASSERT_NE(Stages(), nullptr);
        manager->audio.calls.clear();
    }

    // Taps at a node's position in the layer (design units).
    void TapAt(const kite::Vec2& p) { TapDesign(p.x, p.y); }
    void TapItem(kite::Node* item) {
        ASSERT_NE(item, nullptr);
        TapAt(item->getPosition());
    }

    int Count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(manager->audio.calls.begin(), manager->audio.calls.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    int Taps() const { return Count("playEffect ui_btn_tap"); }

    static std::string Text(kite::Label* label) { return label != nullptr ? label->getString() : "(none)"; }

    // The stage menu shown again so that it rereads the progress.
    void ShowStages() {
        Menu()->SetLayer(1);
        Refresh(2);
    }
};

} // namespace launchtest
