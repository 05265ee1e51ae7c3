// Entry points for the program's start-up and life cycle (the platform
// application delegate and the engine-side application delegate): each does
// one step of the launch, the background or the foreground that concerns
// the platform services, in the order the delegates call them.
//
//   launch (platform delegate), after the window and the GL view:
//     4-5  auto root = CreateRootViewController();      // keep it for the run
//     6    HandleLaunchNotification();                  // a launch by notification
//     7    ClearBadgeAndNotifications();
//     8    StartAdvertisingClients(*root);
//   launch hook (engine-side delegate), step 6:
//          ApplyAdvertisingConfiguration();
//   background (after the engine's background hook):
//          ScheduleReturnInvitations();
//   foreground (after the engine's foreground hook):
//          ClearBadgeAndNotifications();
//   a notification arriving while running:
//          HandleLocalNotification(notification); then badge 0
//          (InstallNotificationHandler does both for every arrival).
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/LocalNotifications.h"

class RootViewController;

namespace services {

// Launch steps 4 and 5: the root view controller, wanting full-screen
// layout; it becomes RootViewController::Current(). The caller owns it for
// the life of the program.
std::unique_ptr<RootViewController> CreateRootViewController();

// Launch step 6: when the program was launched by a notification, its name
// goes to LocalPushNotificationManager::HandleLocalNotification (and to
// `name` when given). True when there was one.
bool HandleLaunchNotification(std::string* name = nullptr);

// Launch step 7 and the end of the foreground: badge 0, every pending
// notification cancelled.
void ClearBadgeAndNotifications();

// Launch step 8: the advertising clients are started with the identifiers
// of AdSettings (read from the resources first when not yet loaded), each
// with the root view controller as its delegate, in this order: Forgeplay,
// Medlor (rewarded video, with the device's vendor identifier as user id),
// Storvid, Zonara (one zone, logging on), Pactwave (then a rewarded video
// cached at "Game Screen" and automatic caching on).
void StartAdvertisingClients(RootViewController& controller);

// Launch-hook step 6: interstitials on, the interstitial order
// "Banrix,Pactwave,Sesmark", and the ad unit, interstitial application and
// rewarded-video zone identifiers from AdSettings.
void ApplyAdvertisingConfiguration();

// The background: three invitations ("FirstNotification" in 6 h,
// "SecondNotification" in 30 h, "ThirdNotification" in 54 h), each text
// chosen by one rand() % 3 in that order, with the sound
// "shotgun_pump.caf". Returns how many were scheduled.
int ScheduleReturnInvitations();

// The text of invitation `index` (0 to 2) for the draw r (0 to 2).
const char* ReturnInvitationText(int index, int r);

// A received (or launching) notification: the string under the name key
// goes to LocalPushNotificationManager::HandleLocalNotification; a missing,
// null or non-text value hands an empty name on. Returns the name handed on.
std::string HandleLocalNotification(const kite::LocalNotification& notification);

// Makes every notification that arrives while the program runs go to
// HandleLocalNotification, then clears the badge.
void InstallNotificationHandler();

} // namespace services
