/*
 * Wires the services into the launch. It makes the root view controller, starts the advertising
 * clients with that controller as their delegate, and writes the advertising settings into
 * AppConfig. It also schedules the return invitations and receives notifications. Identifiers come
 * from AdSettings, loaded on first use. A notification's name travels in its user information
 * under LocalPushNotificationManager::kNameKey and is read back by HandleLocalNotification.
 */
#include "services/ServicesLaunch.h"

#include <cstdlib>

#include "base/Log.h"
#include "platform/SystemInfo.h"
#include "services/AdManager.h"
#include "services/AdSettings.h"
#include "services/LocalPushNotificationManager.h"
#include "services/RootViewController.h"
#include "services/networks/Forgeplay.h"
#include "services/networks/Medlor.h"
#include "services/networks/Pactwave.h"
#include "services/networks/Storvid.h"
#include "services/networks/Zonara.h"
#include "shell/AppConfig.h"

namespace services {

std::unique_ptr<RootViewController> CreateRootViewController() {
    auto controller = std::make_unique<RootViewController>();
    controller->setWantsFullScreenLayout(true);
    return controller;
}

// Returns false, leaving *name untouched, when no launch notification is waiting. name may be null
// when only the yes or no is wanted.
bool HandleLaunchNotification(std::string* name) {
    kite::LocalNotification notification;
    if (!kite::LocalNotifications::takeLaunchNotification(notification)) return false;
    const std::string handed = HandleLocalNotification(notification);
    if (name != nullptr) *name = handed;
    return true;
}

void ClearBadgeAndNotifications() {
    // The badge is zeroed first; then the platform is asked to cancel its notifications.
    kite::LocalNotifications::setBadgeNumber(0);
    kite::LocalNotifications::cancelAll();
}

namespace {

const AdIdentifiers& identifiers() {
    AdSettings& settings = AdSettings::Shared();
    // Loads the settings on the first call only; later calls reuse the loaded identifiers.
    if (!settings.IsLoaded()) settings.Load();
    return settings.Get();
}

} // namespace

void StartAdvertisingClients(RootViewController& controller) {
    const AdIdentifiers& ids = identifiers();
    const std::string vendorId = kite::SystemInfo::vendorIdentifier();

    adnet::ForgeplayClient& forgeplay = adnet::ForgeplayClient::Shared();
    forgeplay.startWithGameId(ids.forgeplayGameId, &controller);
    forgeplay.setDelegate(&controller);

    adnet::MedlorClient& medlor = adnet::MedlorClient::Shared();
    // The delegate is set before initRewardedVideo, so the notices that initialisation raises
    // reach the controller.
    medlor.setRewardedVideoDelegate(&controller);
    medlor.initRewardedVideo(ids.medlorAppKey, vendorId);

    adnet::StorvidClient& storvid = adnet::StorvidClient::Shared();
    storvid.setDelegate(&controller);
    storvid.startWithAppId(ids.storvidAppId);

    // Zonara gets a one-zone list and the controller as delegate in a single call.
    adnet::ZonaraClient::Shared().configure(ids.zonaraAppId, {ids.zonaraZoneId}, &controller, true);

    adnet::PactwaveClient& pactwave = adnet::PactwaveClient::Shared();
    pactwave.start(ids.pactwaveAppId, ids.pactwaveAppSignature, &controller);
    // Caches a rewarded video for AdManager's location right after start, then lets the client
    // cache further ads itself.
    pactwave.cacheRewardedVideo(AdManager::kPactwaveLocation);
    pactwave.setAutoCacheAds(true);
}

void ApplyAdvertisingConfiguration() {
    const AdIdentifiers& ids = identifiers();
    AppConfig* config = AppConfig::GetInstance();
    config->SetInterstitialEnabled(true);
    config->SetInterstitialOrder("Banrix,Pactwave,Sesmark");
    config->SetAdUnitId(ids.adUnitId);
    config->SetInterstitialAppId(ids.interstitialAppId);
    // This is the same zone the Zonara client was configured with.
    config->SetRewardedVideoZoneId(ids.zonaraZoneId);
}

namespace {

struct Invitation {
    const char* name;
    int delaySeconds;
    // Texts for r = 0, 1, 2.
    const char* texts[3];
};

// The delays of 21600, 108000 and 194400 seconds are 6, 30 and 54 hours after scheduling.
const Invitation kInvitations[3] = {
    {"FirstNotification",
     21600,
     {"Some zombies are complaining that you don't want to finish them!",
      "Some zombies are saying, that you are like a rabbit, you run away as soon as the first zombie shows up.",
      "Zombies are talking to each other that you are afraid. Prove them wrong!"}},
    {"SecondNotification",
     108000,
     {"Zombies are prepared for you. They say they will eat you once you have the courage to show up!",
      "Don't you like the adrenaline in your veins, zombie heads on the ground, and the shotgun in your hands?",
      "Ready your shotgun, the zombies are waiting!"}},
    {"ThirdNotification",
     194400,
     {"Your shotgun will become rusty if you don't use it. Come back soon!",
      "Are you stressed out? Come back and blast the zombies to pieces!",
      "What are you waiting for? Load your shotgun and blast the zombies to pieces!"}},
};

const char* const kInvitationSound = "shotgun_pump.caf";

} // namespace

const char* ReturnInvitationText(int index, int r) {
    // An index or r outside 0..2 gives an empty string.
    if (index < 0 || index > 2 || r < 0 || r > 2) return "";
    return kInvitations[index].texts[r];
}

int ScheduleReturnInvitations() {
    LocalPushNotificationManager* manager = LocalPushNotificationManager::GetInstance();
    int scheduled = 0;
    for (const Invitation& invitation : kInvitations) {
        // Each invitation picks one of its three texts on its own, from 0..2.
        const int r = std::rand() % 3;
        if (manager->ScheduleLocalNotification(invitation.name, invitation.texts[r], invitation.delaySeconds,
                                               kInvitationSound)) {
            ++scheduled;
        }
    }
    // Counts only the invitations the platform accepted, so the result is 0 to 3.
    return scheduled;
}

std::string HandleLocalNotification(const kite::LocalNotification& notification) {
    std::string name;
    auto it = notification.userInfo.find(LocalPushNotificationManager::kNameKey);
    if (it != notification.userInfo.end()) {
        // A string value becomes the name. Any other non-null value is logged and handed on as
        // empty. A null value or a missing key gives empty without a log.
        if (it->second.getType() == kite::Value::Type::STRING) {
            name = it->second.asString();
        } else if (!it->second.isNull()) {
            kite::log("Local notification: its name is not text; handed on empty");
        }
    }
    // The manager hears the name even when it is empty.
    LocalPushNotificationManager::GetInstance()->HandleLocalNotification(name.c_str());
    return name;
}

void InstallNotificationHandler() {
    kite::LocalNotifications::setReceiveHandler([](const kite::LocalNotification& notification) {
        HandleLocalNotification(notification);
        // A notification received while running also clears the badge; HandleLaunchNotification
        // does not.
        kite::LocalNotifications::setBadgeNumber(0);
    });
}

} // namespace services
