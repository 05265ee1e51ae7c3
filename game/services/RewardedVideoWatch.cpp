/*
 * Holds the on-screen video's network in m_network and whether its reward has arrived in
 * m_rewarded. Start, Reward and End compare the caller's network with m_network to accept or drop
 * each notice.
 */
#include "services/RewardedVideoWatch.h"

#include "base/Log.h"

bool RewardedVideoWatch::Start(const char* network, const char* notice) {
    if (IsWatching()) {
        kite::log("%s: %s while a %s video is on screen; dropped", network, notice, m_network.c_str());
        return false;
    }
    m_network = network;
    m_rewarded = false;
    return true;
}

void RewardedVideoWatch::Reward(const char* network, const char* notice) {
    if (m_network != network) {
        kite::log("%s: %s for no video on screen; dropped", network, notice);
        return;
    }
    m_rewarded = true;
}

bool RewardedVideoWatch::End(const char* network, const char* notice, bool& rewarded) {
    if (m_network != network) {
        kite::log("%s: %s for no video on screen; dropped", network, notice);
        return false;
    }
    // The flag is read before Reset clears it. Start, Reward and End from one network give
    // rewarded true.
    rewarded = m_rewarded;
    Reset();
    return true;
}
