// Stand-in client of the Storvid video network (rewarded videos). See
// NetworkJournal.h for what every stand-in records and never does.
// One process-wide client (Shared); the delegate is not owned.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/networks/NetworkJournal.h"

class RootViewController;

namespace adnet {

// The view information of a closed ad: entries of key and the description
// of the value, in the network's order.
using StorvidViewInfo = std::vector<std::pair<std::string, std::string>>;

class StorvidDelegate {
public:
    virtual void storvidCachedAdAvailable() = 0;
    virtual void storvidWillShowAd() = 0;
    virtual void storvidWillCloseAd(const StorvidViewInfo& viewInfo, bool willPresentProductSheet) = 0;
    virtual void storvidWillCloseProductSheet() = 0;

protected:
    ~StorvidDelegate() = default;
};

class StorvidClient : public NoticeSource<StorvidDelegate> {
public:
    static StorvidClient& Shared();

    void setDelegate(StorvidDelegate* delegate);
    void startWithAppId(const std::string& appId);
    bool isAdPlayable() const { return m_playable; }
    // Plays the cached ad over the view controller; false with the error
    // when it cannot.
    bool playAd(RootViewController* viewController, AdError& error);

    // ---- test drivers ----
    // An ad was cached: playable, and the notice.
    void deliverCachedAdAvailable();
    // The next playAd fails with this error.
    void failNextPlay(const AdError& error) { m_playError = error; }
    void deliverWillShowAd();
    // The ad closes: no longer playable.
    void deliverWillCloseAd(const StorvidViewInfo& viewInfo, bool willPresentProductSheet);
    void deliverWillCloseProductSheet();

    void reset();

private:
    StorvidClient() : NoticeSource("Storvid") {}
    bool m_playable = false;
    std::optional<AdError> m_playError;
};

} // namespace adnet
