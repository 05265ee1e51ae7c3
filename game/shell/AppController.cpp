/*
 * Runs the platform half of the launch and life cycle: the constructor registers the single
 * instance that Current returns. DidFinishLaunching builds the root view controller, then runs the
 * notification, badge, advertising and handler steps in a fixed order, recording each step's name.
 * The background and foreground calls forward to the services layer.
 */
#include "shell/AppController.h"

#include "platform/LocalNotifications.h"
#include "services/RootViewController.h"
#include "services/ServicesLaunch.h"
#include "shell/GameCheck.h"

namespace {
AppController* s_appController = nullptr;
} // namespace

AppController::AppController() {
    const void* Singleton = s_appController;
    // Making a second controller while one exists aborts the program.
    GAME_CHECK(0 == Singleton, "AppController::AppController");
    s_appController = this;
}

AppController::~AppController() {
    if (s_appController == this) s_appController = nullptr;
    // Nothing may hear a notification through a controller that is gone.
    kite::LocalNotifications::setReceiveHandler(nullptr);
}

AppController* AppController::Current() { return s_appController; }

bool AppController::DidFinishLaunching() {
    // Clearing first makes a repeated launch list only its own steps, not those of an earlier
    // call.
    m_launchSteps.clear();
    m_viewController = services::CreateRootViewController();
    m_launchSteps.push_back("root view controller");
    // A launch by notification is handled before the badge is cleared and
    // the pending notifications are cancelled.
    m_launchedByNotification = services::HandleLaunchNotification(&m_launchNotificationName);
    if (m_launchedByNotification) m_launchSteps.push_back("launch notification " + m_launchNotificationName);
    services::ClearBadgeAndNotifications();
    m_launchSteps.push_back("badge cleared");
    services::StartAdvertisingClients(*m_viewController);
    m_launchSteps.push_back("advertising clients");
    services::InstallNotificationHandler();
    m_launchSteps.push_back("notification handler");
    return true;
}

void AppController::DidEnterBackground() { services::ScheduleReturnInvitations(); }

void AppController::WillEnterForeground() { services::ClearBadgeAndNotifications(); }
