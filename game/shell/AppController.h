// AppController: the game's platform application delegate, the part of the
// start-up and life cycle that belongs to the phone rather than the engine.
// The program's host (kite::ApplicationHost) makes the surface, the surface
// view and the GL view (launch steps 1 to 3 and 9); the controller then
// runs steps 4 to 8 before the engine is launched (step 10, the host's run):
//
//   4-5  the root view controller (full-screen layout); the surface view is
//        its view
//   6    a launch by local notification: its name handed over
//   7    the badge cleared and every pending notification cancelled
//   8    the advertising clients started with the controller as delegate
//
// and it hears every notification that arrives while the program runs (its
// name handed over, then the badge cleared). The application object
// (AppDelegate) hands it the rest of the background and the foreground.
//
// Ownership: made by the program after the host and kept until the engine
// has stopped; it owns the root view controller. While it exists it is
// Current(). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

class RootViewController;

class AppController {
public:
    AppController();
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // The controller that exists now, or null.
    static AppController* Current();

    // Launch steps 4 to 8 (see above). Returns true.
    bool DidFinishLaunching();
    // After the engine's background: the three return invitations.
    void DidEnterBackground();
    // After the engine's foreground: badge 0, every invitation cancelled.
    void WillEnterForeground();

    RootViewController* viewController() const { return m_viewController.get(); }
    // The name handed over by a launch notification ("" when the launch was
    // not by one).
    const std::string& LaunchNotificationName() const { return m_launchNotificationName; }
    bool WasLaunchedByNotification() const { return m_launchedByNotification; }
    // The launch steps run, in order: "root view controller", "launch
    // notification <name>" (only for a launch by notification), "badge
    // cleared", "advertising clients", "notification handler".
    const std::vector<std::string>& LaunchSteps() const { return m_launchSteps; }

private:
    std::unique_ptr<RootViewController> m_viewController;
    std::string m_launchNotificationName;
    bool m_launchedByNotification = false;
    std::vector<std::string> m_launchSteps;
};
