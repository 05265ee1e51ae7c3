/*
 * Configures the engine-side application at launch: it seeds rand from the clock, makes sure there
 * is a GL view and sets the frame interval, writes the game configuration, signs in to the social
 * service when available and applies the advertising settings, then creates and initialises the
 * game manager. The background and foreground hooks stop or start the director's animation, tell
 * the game manager, and then tell the platform controller when one exists.
 */
#include "shell/AppDelegate.h"

#include <cstdlib>

#include "base/Director.h"
#include "platform/GLViewImpl.h"
#include "services/PlatformBridge.h"
#include "services/ServicesLaunch.h"
#include "services/SocialGamingManager.h"
#include "shell/AppConfig.h"
#include "shell/AppController.h"
#include "shell/GameManager.h"

const char* const AppDelegate::kWindowTitle = "Dreadmoor!";

AppDelegate* AppDelegate::s_instance = nullptr;

AppDelegate::AppDelegate() { s_instance = this; }

AppDelegate::~AppDelegate() {
    if (s_instance == this) s_instance = nullptr;
}

AppDelegate* AppDelegate::GetInstance() { return s_instance; }

bool AppDelegate::applicationDidFinishLaunching() {
    // The clock value is cast to unsigned int, so two launches within the same second get the same
    // rand sequence.
    std::srand(static_cast<unsigned int>(GetTimeSince1970()));

    kite::Director* director = kite::Director::getInstance();
    // A view made by the host is kept; a failed create leaves the director with no view.
    if (director->getOpenGLView() == nullptr) {
        if (kite::GLViewImpl* view = kite::GLViewImpl::create(kWindowTitle)) director->setOpenGLView(view);
    }
    director->setAnimationInterval(kFrameInterval);

    AppConfig* config = AppConfig::GetInstance();
    config->SetOwnTitleNumber(6);
    config->SetRewardedVideoEnabled(true);
    config->SetRewardedVideoOrder("Forgeplay,Pactwave,Zonara");
    config->SetNotificationBadgeEnabled(true);
    config->SetNotificationSoundEnabled(true);
    config->SetNotificationAlertEnabled(true);

    SocialGamingManager* gameCenter = SocialGamingManager::GetInstance();
    if (gameCenter->IsGameCenterAvailable()) gameCenter->AuthenticateLocalPlayer();

    services::ApplyAdvertisingConfiguration();

    GameManager* manager = GameManager::GetInstance();
    // Platforms without rating-prompt support skip both the flag and the prompt's configuration.
    if (manager->IsRatingPromptSupported()) {
        config->SetRatingPromptEnabled(true);
        manager->ConfigureRatingPrompt("900000006", 0, 0, 16, false, 1);
    }
    manager->RunPlatformTouchHook();
    manager->Init();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    kite::Director::getInstance()->stopAnimation();
    GameManagerBase::GetInstance()->OnApplicationEnterBackground();
    // The platform delegate's part follows the engine's, as on the phone.
    if (AppController* controller = AppController::Current()) controller->DidEnterBackground();
}

void AppDelegate::applicationWillEnterForeground() {
    kite::Director::getInstance()->startAnimation();
    GameManagerBase::GetInstance()->OnApplicationEnterForeground();
    // With no AppController, only the director and the game manager are told.
    if (AppController* controller = AppController::Current()) controller->WillEnterForeground();
}
