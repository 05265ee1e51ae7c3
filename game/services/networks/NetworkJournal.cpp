#include "services/networks/NetworkJournal.h"

#include "services/networks/Banrix.h"
#include "services/networks/Extrel.h"
#include "services/networks/Forgeplay.h"
#include "services/networks/Medlor.h"
#include "services/networks/Pactwave.h"
#include "services/networks/PlatformAds.h"
#include "services/networks/Sesmark.h"
#include "services/networks/Storvid.h"
#include "services/networks/Zonara.h"

namespace adnet {

NetworkJournal& NetworkJournal::Shared() {
    static NetworkJournal journal;
    return journal;
}

std::vector<std::string> NetworkJournal::EntriesOf(const std::string& network) const {
    std::vector<std::string> found;
    // The colon and space make the match exact: "Medlor" does not pick up entries of a network
    // whose name merely starts with "Medlor".
    const std::string prefix = network + ": ";
    for (const std::string& entry : m_entries) {
        // compare clamps to the entry's length, so an entry shorter than the prefix simply fails
        // the match.
        if (entry.compare(0, prefix.size(), prefix) == 0) found.push_back(entry);
    }
    return found;
}

void ResetAllNetworksForTesting() {
    ForgeplayClient::Shared().reset();
    MedlorClient::Shared().reset();
    StorvidClient::Shared().reset();
    ZonaraClient::Shared().reset();
    PactwaveClient::Shared().reset();
    SesmarkClient::Shared().reset();
    ResetBanrix();
    ResetExtrel();
    ResetPlatformAds();
    // Cleared last, so anything the resets record is also wiped.
    NetworkJournal::Shared().Clear();
}

} // namespace adnet
