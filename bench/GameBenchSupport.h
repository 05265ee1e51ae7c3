// Pieces the game's benchmarks share: the host's options for an off-screen
// run of the game on its generated resources, the test that the title menu
// is on screen, OpenAL's silent output, and the reset of every process-wide
// object of the game so that the next run starts as a new process would.
// Main thread only.
#pragma once

#include <cstdlib>  // setenv
#include <string>

#include "base/Director.h"
#include "platform/ApplicationHost.h"
#include "platform/device/NotificationCenter.h"
#include "services/AdManager.h"
#include "services/AdSettings.h"
#include "services/GameCenterHelper.h"
#include "services/LocalizationManager.h"
#include "services/RatingPrompt.h"
#include "services/networks/NetworkJournal.h"
#include "shell/AppConfig.h"
#include "shell/GameManager.h"
#include "shell/MenuScene.h"

namespace gamebench {

// No sound card is needed: OpenAL's silent output, unless the caller chose
// another (set before main(), so before the game opens its output).
inline const int kSilentAudio = setenv("ALSOFT_DRIVERS", "null", 0);

// Off-screen, the program's name, `data` as the data root and the build's
// generated resources (GAME_RESOURCE_DIR).
inline kite::ApplicationHost::Options hostOptions(const std::string& data, kite::ApplicationHost::Options::Device device,
                                                  int pixelWidth, int pixelHeight) {
    kite::ApplicationHost::Options options;
    options.name = "dreadmoor";
    options.surface = kite::ApplicationHost::Options::Surface::Offscreen;
    options.device = device;
    options.pixelWidth = pixelWidth;
    options.pixelHeight = pixelHeight;
    options.dataDirectory = data;
    options.resourceDirectory = GAME_RESOURCE_DIR;
    return options;
}

// True once the running scene is the menu scene showing the title menu.
inline bool titleMenuShown() {
    auto* menu = dynamic_cast<MenuScene*>(GameManager::GetInstance()->GetMenuScene());
    return menu != nullptr && kite::Director::getInstance()->getRunningScene() == menu &&
           menu->GetMainLayerTag() == 0;
}

// Every process-wide object of the game back to its first state, as in a
// new process. Call after the host is gone.
inline void forgetTheGame() {
    GameManager::DestroyInstance();
    AppConfig::ResetForTesting();
    AdManager::ResetForTesting();
    adnet::ResetAllNetworksForTesting();
    AdSettings::ResetForTesting();
    GameCenterHelper::ResetForTesting();
    RatingPrompt::ResetForTesting();
    LocalizationManager::ResetForTesting();
    kite::device::NotificationCenter::instance().reset();
}

} // namespace gamebench
