// AppDelegate: the game's application object (the engine-side application
// delegate). Its launch hook configures the game and its services, creates
// the game manager and starts it, which runs the loading scene; its
// background and foreground hooks stop and start the frame driver, tell the
// game manager and then let the platform delegate (AppController) do its
// part.
//
// Ownership: the program makes one (main, or a test) before the engine
// starts and keeps it until the engine is gone; constructing it makes it the
// running application object (kite::Application::getInstance) and the one
// GetInstance returns, until it is destroyed. Main thread only.
#pragma once

#include "platform/Application.h"

class AppDelegate : public kite::Application {
public:
    // The window's title, and the name of the GL view made when the host
    // has not made one.
    static const char* const kWindowTitle;
    // The frame interval the launch sets (1/60 s).
    static constexpr double kFrameInterval = 1.0 / 60.0;

    AppDelegate();
    ~AppDelegate() override;

    // The running AppDelegate, or null.
    static AppDelegate* GetInstance();

    // The launch hook, in this order: the C random generator seeded with the
    // device clock's seconds; a GL view when the director has none; the
    // frame interval; the configuration (own title 6, rewarded video on with
    // "Forgeplay,Pactwave,Zonara", notification badge, sound and alert on);
    // Game Center sign-in when available; the advertising configuration; the
    // game manager made, the rating prompt switched on and configured
    // ("900000006", 0, 0, 16, off, 1); the platform touch hook; the manager's
    // Init (the loading scene). Returns true.
    bool applicationDidFinishLaunching() override;
    // Stops the frame driver, tells the game manager, then the platform
    // delegate (the return invitations).
    void applicationDidEnterBackground() override;
    // Starts the frame driver, tells the game manager, then the platform
    // delegate (invitations cancelled, badge cleared).
    void applicationWillEnterForeground() override;

    // The desktop window keeps its aspect ratio (read by desktop branches of
    // the metrics only).
    bool IsFixedAspectWindow() const { return true; }

    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

private:
    static AppDelegate* s_instance;
};
