// Stand-in client of the Zonara video network (rewarded videos by zone).
// See NetworkJournal.h for what every stand-in records and never does.
// One process-wide client (Shared); delegates are not owned.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "services/networks/NetworkJournal.h"

namespace adnet {

class ZonaraDelegate {
public:
    virtual void zonaraAvailabilityChanged(bool available, const std::string& zone) = 0;
    virtual void zonaraAdStarted() = 0;
    virtual void zonaraAdAttemptFinished(bool shown) = 0;
    virtual void zonaraReward(bool success, const std::string& currency, int amount) = 0;

protected:
    ~ZonaraDelegate() = default;
};

class ZonaraClient : public NoticeSource<ZonaraDelegate> {
public:
    // Zone status of a zone whose video is ready.
    static constexpr int kZoneReady = 3;

    static ZonaraClient& Shared();

    void configure(const std::string& appId, const std::vector<std::string>& zones, ZonaraDelegate* delegate,
                   bool logging);
    // kZoneReady when the zone holds a video; 0 for an unknown zone.
    int zoneStatus(const std::string& zone) const;
    // Plays the zone's video with the delegate for that ad.
    void playVideoAd(const std::string& zone, ZonaraDelegate* delegate, bool prePopup, bool postPopup);

    // ---- test drivers ----
    // Sets the zone ready or not and reports it.
    void deliverAvailabilityChanged(bool available, const std::string& zone);
    void deliverAdStarted();
    void deliverAdAttemptFinished(bool shown);
    void deliverReward(bool success);

    void reset();

private:
    ZonaraClient() : NoticeSource("Zonara") {}
    std::map<std::string, int> m_zoneStatus;
    std::string m_playingZone;
};

} // namespace adnet
