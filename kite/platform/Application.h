// kite::ApplicationProtocol and kite::Application: the engine's handle on the
// running program. The game's application delegate derives from Application;
// the shell starts the engine through run(); game and engine code ask it for
// the preferred language, the target platform and to open URLs.
//
// Ownership: the application object is made by its owner (the game, a test)
// and lives as long as it likes; the constructor registers it as the running
// application (getInstance) and the destructor clears that. Only one exists
// at a time; a second construction takes the pointer over. Destroying the
// application destroys the script-engine manager and then the autorelease
// pool manager (every pooled object is released).
//
// Main thread only.
#pragma once

#include <string>

namespace kite {

// Language numbers of getCurrentLanguage.
enum class LanguageType : int {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
};

class ApplicationProtocol {
public:
    // Platform numbers of getTargetPlatform; this program reports PHONE or
    // TABLET, the others exist for code written for several platforms.
    enum class Platform : int {
        OS_WINDOWS = 0,
        OS_LINUX = 1,
        OS_MAC = 2,
        OS_ANDROID = 3,
        OS_PHONE = 4,
        OS_TABLET = 5,
    };

    // Destroys the script-engine manager, then the autorelease pool manager.
    virtual ~ApplicationProtocol();

    // The launch hook; false leaves the frame driver stopped.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Frame interval in seconds.
    virtual void setAnimationInterval(double interval) = 0;
    // Set GLView context attributes here, before the view is made.
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    // True when the URL was handed to a handler.
    virtual bool openURL(const std::string& url) = 0;
};

class Application : public ApplicationProtocol {
public:
    // Registers this object as the running application.
    Application();
    // Clears the running-application pointer (when it is this object).
    ~Application() override;

    // The running application object, or null; never created on demand.
    static Application* getInstance();

    // Calls applicationDidFinishLaunching and, when it answers true, starts
    // the frame driver. Returns 0 in both cases. The device's run loop then
    // fires the frames (the shell runs it).
    int run();

    // Passes the interval to the frame driver (KTDirectorCaller).
    void setAnimationInterval(double interval) override;
    // The first preferred language's code looked up in the language table;
    // no preferred language or an unknown code give ENGLISH.
    LanguageType getCurrentLanguage() override;
    // The first preferred language's code (at most two letters) in a
    // process-wide 3-byte buffer, overwritten by every call.
    const char* getCurrentLanguageCode() override;
    // OS_TABLET on a tablet, else OS_PHONE.
    Platform getTargetPlatform() override;
    // Hands a well-formed URL to the device's URL opener, which records it and
    // opens nothing; false for text that is not a URL. Never runs a program.
    bool openURL(const std::string& url) override;
    // Called after the surface changed size (pixels); nothing by default.
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);

    // The device reports that the program went to the background or is
    // coming back (the surface view calls these). Entering the background
    // runs the delegate's hook and then writes pending settings to disk, so
    // values the hook saved survive if the program is killed there; last,
    // the sound output pauses (AudioOutput). Coming back resumes the sound
    // output before the delegate's hook runs.
    void notifyDidEnterBackground();
    void notifyWillEnterForeground();

    // The language code (letters before the first '-' or '_') of a locale
    // identifier: "zh-Hans" gives "zh", "pt_BR" gives "pt".
    static std::string languageCodeOf(const std::string& localeIdentifier);
    // The language number of a language code (table order, ENGLISH otherwise).
    static LanguageType languageTypeForCode(const std::string& code);

private:
    static Application* s_sharedApplication;
};

} // namespace kite
