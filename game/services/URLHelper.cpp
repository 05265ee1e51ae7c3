/*
 * Builds and opens store and web links through kite::Application. GetInstance creates the one
 * instance on first use, and the constructor registers it. OpenAppStorePage builds its link with
 * StorePageURL from the store id and GetSystemVersion. It gives up on an empty link and otherwise
 * hands the link to OpenURL.
 */
#include "services/URLHelper.h"

#include <cstdio>

#include "base/Log.h"
#include "platform/Application.h"
#include "services/PlatformBridge.h"
#include "shell/GameCheck.h"

namespace {

URLHelper* s_uRLHelper = nullptr;

// Placeholders: this build links to no real store.
const char* const kStoreHost = "store.example.invalid";
const char* const kMakerPage = "https://store.example.invalid/developer/quillbeck";

} // namespace

// new registers the object through the constructor, which is why its result is not stored here.
URLHelper* URLHelper::GetInstance() {
    if (s_uRLHelper == nullptr) new URLHelper();
    return s_uRLHelper;
}

URLHelper::URLHelper() {
    const void* Singleton = s_uRLHelper;
    GAME_CHECK(0 == Singleton, "URLHelper::URLHelper");
    s_uRLHelper = this;
}

bool URLHelper::OpenURL(const char* url) {
    kite::Application* app = kite::Application::getInstance();
    // A missing application or a null URL returns false without any call.
    if (app == nullptr || url == nullptr) return false;
    return app->openURL(url);
}

// A version of 7.0 or higher gets the itms-apps link; for example, 6.1 gets the http viewSoftware
// link. snprintf reports the full length it needed, so a result of 256 or more means the link was
// cut.
std::string URLHelper::StorePageURL(const char* storeId, float systemVersion) {
    if (storeId == nullptr) return std::string();
    char buffer[256];
    int written = systemVersion >= 7.0f
                      ? std::snprintf(buffer, sizeof buffer, "itms-apps://%s/app/id%s", kStoreHost, storeId)
                      : std::snprintf(buffer, sizeof buffer,
                                      "http://%s/WebObjects/MZStore.woa/wa/viewSoftware?id=%s&mt=8", kStoreHost, storeId);
    // A cut link would open the wrong page.
    if (written < 0 || static_cast<size_t>(written) >= sizeof buffer) {
        kite::log("URLHelper: store id too long for a store link; nothing opened");
        return std::string();
    }
    return buffer;
}

bool URLHelper::OpenAppStorePage(const char* storeId) {
    // An empty link means a null id or an id too long for the buffer.
    const std::string url = StorePageURL(storeId, GetSystemVersion());
    if (url.empty()) return false;
    return OpenURL(url.c_str());
}

bool URLHelper::OpenMakerPage() { return OpenURL(kMakerPage); }
