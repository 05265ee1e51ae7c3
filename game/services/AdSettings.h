// AdSettings: the identifiers and credentials of the advertising networks
// (application ids, key and signature, ad unit, interstitial application
// and zone ids, the Banrix test device). They are settings, not code: a
// property list installed with the resources ("AdNetworks.plist") holds
// them. Values are never logged; a log line names the file or the key only.
//
// One process-wide record (Shared), empty until Load succeeds; Load may run
// again (the last successful read wins). ResetForTesting empties it. Main
// thread only.
#pragma once

#include <string>

#include "base/Value.h" // ValueMap

struct AdIdentifiers {
    std::string forgeplayGameId;
    std::string medlorAppKey;
    std::string storvidAppId;
    std::string zonaraAppId;
    // The one rewarded-video zone: the Zonara client's zone list and the
    // configuration's rewarded-video zone id both take it, so the zone the
    // game asks about is the zone the client was given.
    std::string zonaraZoneId;
    std::string pactwaveAppId;
    std::string pactwaveAppSignature;
    std::string adUnitId;
    std::string interstitialAppId;
    std::string banrixTestDevice;
};

class AdSettings {
public:
    // The property list's name among the resources.
    static const char* const kFileName;

    static AdSettings& Shared();
    static void ResetForTesting();

    // Reads the property list (a resource name or a full path). False, with a
    // log line and the record left as it was, when the file is missing or
    // not a dictionary. A key that is missing or not a string is logged
    // (by name) and left empty.
    bool Load(const std::string& file = kFileName);
    // The same from an already parsed dictionary.
    bool LoadFromMap(const kite::ValueMap& map);

    bool IsLoaded() const { return m_loaded; }
    const AdIdentifiers& Get() const { return m_ids; }

private:
    AdSettings() = default;

    AdIdentifiers m_ids;
    bool m_loaded = false;
};
