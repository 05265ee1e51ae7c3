// Stand-in client of the Forgeplay video network (rewarded videos). See
// NetworkJournal.h for what every stand-in records and never does.
// One process-wide client (Shared); the delegate is not owned.
#pragma once

#include <string>

#include "services/networks/NetworkJournal.h"

class RootViewController;

namespace adnet {

class ForgeplayDelegate {
public:
    virtual void forgeplayVideoShown() = 0;
    virtual void forgeplayFetchCompleted() = 0;
    virtual void forgeplayFetchFailed() = 0;
    virtual void forgeplayVideoHidden() = 0;
    virtual void forgeplayVideoCompleted(bool skipped) = 0;

protected:
    ~ForgeplayDelegate() = default;
};

class ForgeplayClient : public NoticeSource<ForgeplayDelegate> {
public:
    static ForgeplayClient& Shared();

    // ---- what the game calls ----
    void startWithGameId(const std::string& gameId, RootViewController* viewController);
    void setDelegate(ForgeplayDelegate* delegate);
    // Both must hold before a video is shown.
    bool canShow() const { return m_ready; }
    bool canShowAds() const { return m_ready; }
    // Shows the ready video; the notices follow from the test.
    void show(bool followDeviceOrientation);

    // ---- test drivers ----
    // A video was fetched: ready, and the fetch-completed notice.
    void deliverFetchCompleted();
    void deliverFetchFailed();
    void deliverVideoShown();
    void deliverVideoCompleted(bool skipped);
    // The video went away: no longer ready.
    void deliverVideoHidden();

    bool isStarted() const { return m_started; }
    void reset();

private:
    ForgeplayClient() : NoticeSource("Forgeplay") {}
    bool m_started = false;
    bool m_ready = false;
};

} // namespace adnet
