#include "services/networks/Forgeplay.h"

namespace adnet {

ForgeplayClient& ForgeplayClient::Shared() {
    // Function-local static, built once on the first call and shared by every caller.
    static ForgeplayClient client;
    return client;
}

void ForgeplayClient::startWithGameId(const std::string& gameId, RootViewController* viewController) {
    kite::log("Forgeplay: start requested");
    Record("Forgeplay", "start gameId=" + gameId + (viewController != nullptr ? " viewController" : " noViewController"));
    m_started = true;
}

void ForgeplayClient::setDelegate(ForgeplayDelegate* delegate) {
    Record("Forgeplay", delegate != nullptr ? "setDelegate" : "setDelegate none");
    Listen(delegate);
}

void ForgeplayClient::show(bool followDeviceOrientation) {
    // Records only; it neither checks nor clears m_ready, which changes only through the test
    // drivers.
    Record("Forgeplay", std::string("show followDeviceOrientation=") + (followDeviceOrientation ? "1" : "0"));
}

void ForgeplayClient::deliverFetchCompleted() {
    m_ready = true;
    Notify("fetch completed", [](ForgeplayDelegate& d) { d.forgeplayFetchCompleted(); });
}

void ForgeplayClient::deliverFetchFailed() {
    m_ready = false;
    Notify("fetch failed", [](ForgeplayDelegate& d) { d.forgeplayFetchFailed(); });
}

void ForgeplayClient::deliverVideoShown() {
    Notify("video shown", [](ForgeplayDelegate& d) { d.forgeplayVideoShown(); });
}

void ForgeplayClient::deliverVideoCompleted(bool skipped) {
    Notify("video completed", [skipped](ForgeplayDelegate& d) { d.forgeplayVideoCompleted(skipped); });
}

void ForgeplayClient::deliverVideoHidden() {
    m_ready = false;
    Notify("video hidden", [](ForgeplayDelegate& d) { d.forgeplayVideoHidden(); });
}

void ForgeplayClient::reset() {
    m_started = false;
    m_ready = false;
    Listen(nullptr);
}

} // namespace adnet
