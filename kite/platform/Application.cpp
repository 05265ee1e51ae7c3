/*
 * Implements the application object and its device queries. The shared pointer tracks the most
 * recently constructed instance. Once applicationDidFinishLaunching succeeds, the main loop starts
 * through the director caller. The first preferred language is turned into a LanguageType or a
 * two-letter code, and a URL's shape is checked before it goes to the device opener. Background
 * and foreground transitions reach the application callbacks, the saved settings and the audio
 * output in a fixed order.
 */
#include "platform/Application.h"

#include <cctype>
#include <cstring>

#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "platform/AudioOutput.h"
#include "platform/KTDirectorCaller.h"
#include "platform/UserDefault.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/UrlOpener.h"

namespace kite {

Application* Application::s_sharedApplication = nullptr;

ApplicationProtocol::~ApplicationProtocol() {
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

Application::Application() {
    s_sharedApplication = this;
}

// Cleared only while it still points here, so destroying an older instance leaves a newer one
// registered.
Application::~Application() {
    if (s_sharedApplication == this) {
        s_sharedApplication = nullptr;
    }
}

Application* Application::getInstance() {
    return s_sharedApplication;
}

int Application::run() {
    // The loop starts only when launching reports success and a director caller exists; the return
    // value is 0 either way.
    if (applicationDidFinishLaunching()) {
        if (KTDirectorCaller* caller = KTDirectorCaller::sharedDirectorCaller()) {
            caller->startMainLoop();
        }
    }
    return 0;
}

void Application::setAnimationInterval(double interval) {
    if (KTDirectorCaller* caller = KTDirectorCaller::sharedDirectorCaller()) {
        caller->setAnimationInterval(interval);
    }
}

std::string Application::languageCodeOf(const std::string& localeIdentifier) {
    // "en-US" and "zh_Hans_CN" give "en" and "zh"; without a separator find returns npos and the
    // whole string is kept.
    size_t end = localeIdentifier.find_first_of("-_");
    return localeIdentifier.substr(0, end);
}

LanguageType Application::languageTypeForCode(const std::string& code) {
    // Compared in this order; the first match wins.
    static const struct {
        const char* code;
        LanguageType type;
    } kLanguages[] = {
        {"zh", LanguageType::CHINESE},   {"en", LanguageType::ENGLISH},   {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN},   {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
        {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},   {"ko", LanguageType::KOREAN},
        {"ja", LanguageType::JAPANESE},  {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
        {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},
    };
    for (const auto& entry : kLanguages) {
        // Exact, case-sensitive comparison: "FR" matches nothing and falls through to ENGLISH, as
        // do "" and any unlisted code.
        if (code == entry.code) {
            return entry.type;
        }
    }
    return LanguageType::ENGLISH;
}

namespace {

// The language code of the first preferred language, or "" without one.
std::string firstLanguageCode() {
    const std::vector<std::string>& languages = device::deviceFacts().preferredLanguages;
    if (languages.empty()) {
        return std::string();
    }
    return Application::languageCodeOf(languages.front());
}

} // namespace

LanguageType Application::getCurrentLanguage() {
    return languageTypeForCode(firstLanguageCode());
}

const char* Application::getCurrentLanguageCode() {
    // Static, so each call overwrites the same buffer, and a pointer returned earlier shows the
    // latest code.
    static char code[3] = {0, 0, 0};
    // At most two characters fit; a longer code is cut to its first two.
    std::string language = firstLanguageCode();
    std::memset(code, 0, sizeof(code));
    for (size_t i = 0; i < 2 && i < language.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(language[i]);
        // "fil" gives "fi", and a byte of 0x80 or above becomes '?'.
        code[i] = c < 0x80 ? static_cast<char>(c) : '?';
    }
    code[2] = '\0';
    return code;
}

ApplicationProtocol::Platform Application::getTargetPlatform() {
    // Anything other than a tablet reports as a phone.
    return device::deviceFacts().targetPlatform() == device::PLATFORM_TABLET ? Platform::OS_TABLET
                                                                             : Platform::OS_PHONE;
}

namespace {

// A URL has a scheme (a letter, then letters, digits, '+', '-' or '.'), a
// ':' and a rest without spaces or control characters.
bool isWellFormedUrl(const std::string& url) {
    size_t colon = url.find(':');
    // Rejects a missing colon, an empty scheme, and an empty rest: "mailto:" fails because colon +
    // 1 equals the size.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size()) {
        return false;
    }
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) {
        return false;
    }
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

} // namespace

bool Application::openURL(const std::string& url) {
    // A malformed string is logged and refused without reaching the device opener.
    if (!isWellFormedUrl(url)) {
        log("Application: \"%s\" is not a URL; nothing to open", url.c_str());
        return false;
    }
    return device::UrlOpener::instance().openURL(url);
}

void Application::applicationScreenSizeChanged(int /*newWidth*/, int /*newHeight*/) {}

void Application::notifyDidEnterBackground() {
    applicationDidEnterBackground();
    UserDefault::onEnterBackground();
    // The phone suspends the program now, and its sound with it.
    AudioOutput::applicationDidEnterBackground();
}

void Application::notifyWillEnterForeground() {
    // Audio is resumed before the application's own callback, so audio output is already back when
    // that callback runs.
    AudioOutput::applicationWillEnterForeground();
    applicationWillEnterForeground();
}

} // namespace kite
