// The reset of every service stand-in of the game and the device (ads,
// Game Center, rating prompt, localization, share texts, notifications,
// share sheet, URL opener, timers) to its first state. Free of GoogleTest,
// so the fuzz targets that launch the game use it too. Main thread only.
#pragma once

#include "platform/device/NotificationCenter.h"
#include "platform/device/ShareSheetStandIn.h"
#include "platform/device/TimerQueue.h"
#include "platform/device/UrlOpener.h"
#include "services/AdManager.h"
#include "services/AdSettings.h"
#include "services/GameCenterHelper.h"
#include "services/LocalizationManager.h"
#include "services/RatingPrompt.h"
#include "services/ShareService.h"
#include "services/networks/NetworkJournal.h"

namespace servicestest {

// Every service stand-in back to its first state.
inline void resetServices() {
    AdManager::ResetForTesting();
    adnet::ResetAllNetworksForTesting();
    AdSettings::ResetForTesting();
    GameCenterHelper::ResetForTesting();
    RatingPrompt::ResetForTesting();
    LocalizationManager::ResetForTesting();
    ResetShareTextsForTesting();
    kite::device::NotificationCenter::instance().reset();
    kite::device::ShareSheetStandIn::instance().reset();
    kite::device::UrlOpener::instance().reset();
    kite::device::TimerQueue::main().clear();
}

} // namespace servicestest
