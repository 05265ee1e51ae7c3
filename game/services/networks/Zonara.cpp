/*
 * Records calls to the shared Zonara client and keeps a status per zone: configure puts each
 * listed zone at kZoneLoading, test notices move it to kZoneReady and back, and zoneStatus reads
 * it. playVideoAd remembers the zone it plays, so that a shown attempt marks that zone used up.
 */
#include "services/networks/Zonara.h"

namespace adnet {

namespace {
constexpr int kZoneLoading = 2;
} // namespace

ZonaraClient& ZonaraClient::Shared() {
    static ZonaraClient client;
    return client;
}

void ZonaraClient::configure(const std::string& appId, const std::vector<std::string>& zones,
                             ZonaraDelegate* delegate, bool logging) {
    kite::log("Zonara: start requested");
    std::string call = "configure appId=" + appId + " zones=";
    // Joins the zones with commas: zones {"a","b"} give "zones=a,b", and an empty list gives
    // "zones=" with nothing after it.
    for (size_t i = 0; i < zones.size(); ++i) call += (i ? "," : "") + zones[i];
    call += delegate != nullptr ? " delegate" : " noDelegate";
    call += logging ? " logging=1" : " logging=0";
    Record("Zonara", call);
    // emplace leaves a zone that is already known at its current status, so configuring again does
    // not undo a ready zone.
    for (const std::string& zone : zones) m_zoneStatus.emplace(zone, kZoneLoading);
    Listen(delegate);
}

int ZonaraClient::zoneStatus(const std::string& zone) const {
    auto it = m_zoneStatus.find(zone);
    return it == m_zoneStatus.end() ? 0 : it->second;
}

void ZonaraClient::playVideoAd(const std::string& zone, ZonaraDelegate* delegate, bool prePopup, bool postPopup) {
    Record("Zonara", "playVideoAd zone=" + zone + (delegate != nullptr ? " delegate" : " noDelegate") +
                         " prePopup=" + (prePopup ? "1" : "0") + " postPopup=" + (postPopup ? "1" : "0"));
    m_playingZone = zone;
    // A null delegate keeps the one that is already listening.
    if (delegate != nullptr) Listen(delegate);
}

void ZonaraClient::deliverAvailabilityChanged(bool available, const std::string& zone) {
    // A zone that was never configured is added here.
    m_zoneStatus[zone] = available ? kZoneReady : kZoneLoading;
    Notify("availability changed", [&](ZonaraDelegate& d) { d.zonaraAvailabilityChanged(available, zone); });
}

void ZonaraClient::deliverAdStarted() {
    Notify("ad started", [](ZonaraDelegate& d) { d.zonaraAdStarted(); });
}

void ZonaraClient::deliverAdAttemptFinished(bool shown) {
    // A played video is used up.
    if (shown && !m_playingZone.empty()) m_zoneStatus[m_playingZone] = kZoneLoading;
    Notify("ad attempt finished", [shown](ZonaraDelegate& d) { d.zonaraAdAttemptFinished(shown); });
}

void ZonaraClient::deliverReward(bool success) {
    // The currency is always "life", with amount 1 on success and 0 otherwise.
    Notify("reward", [success](ZonaraDelegate& d) { d.zonaraReward(success, "life", success ? 1 : 0); });
}

void ZonaraClient::reset() {
    Listen(nullptr);
    m_zoneStatus.clear();
    m_playingZone.clear();
}

} // namespace adnet
