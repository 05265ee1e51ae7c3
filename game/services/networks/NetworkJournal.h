// The advertising networks' stand-in clients (this folder) take the place of
// the outside SDKs. Each records every call the game makes in one shared
// journal, in call order, with the values passed (identifiers included: the
// journal stays in memory and is never logged), and answers only through
// the notices a test delivers. Defaults never fake success: nothing is
// ready, no session is started, no notice is sent unasked, nothing goes over
// the network and no program is run.
//
// NoticeSource is the small base that delivers a notice to a client's or an
// ad object's delegate, logging the network and the notice's name only. A
// notice for an ad whose owner has let it go (delegate detached) is logged
// and dropped, as a released ad sends nothing.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "base/Log.h"

namespace adnet {

// An error as the networks report one.
struct AdError {
    std::string description;
    std::string failureReason;
};

// Every call made to a stand-in client, oldest first ("Forgeplay: start
// gameId=81706 viewController").
class NetworkJournal {
public:
    static NetworkJournal& Shared();
    void Record(std::string entry) { m_entries.push_back(std::move(entry)); }
    const std::vector<std::string>& Entries() const { return m_entries; }
    // The entries that start with the network's name and ": ".
    std::vector<std::string> EntriesOf(const std::string& network) const;
    void Clear() { m_entries.clear(); }

private:
    std::vector<std::string> m_entries;
};

inline void Record(const std::string& network, const std::string& call) {
    NetworkJournal::Shared().Record(network + ": " + call);
}

template <class Delegate>
class NoticeSource {
public:
    // Who hears the notices (not owned); null when nobody does.
    Delegate* delegate() const { return m_delegate; }
    // A delegate going away stops listening (nothing when it was not).
    void forgetDelegate(const Delegate* delegate) {
        if (m_delegate == delegate) m_delegate = nullptr;
    }

protected:
    explicit NoticeSource(const char* network) : m_network(network) {}
    ~NoticeSource() = default;

    void Listen(Delegate* delegate) { m_delegate = delegate; }

    // Logs "<network>: <notice>" and calls `deliver` with the delegate;
    // false, with a "dropped" line, when nobody listens.
    template <class F>
    bool Notify(const char* notice, F&& deliver) {
        if (m_delegate == nullptr) {
            kite::log("%s: %s for an ad nobody holds; dropped", m_network, notice);
            return false;
        }
        kite::log("%s: %s", m_network, notice);
        deliver(*m_delegate);
        return true;
    }

    const char* m_network;

private:
    Delegate* m_delegate = nullptr;
};

// A NoticeSource to hold as a member, for clients with more than one
// delegate.
template <class Delegate>
class NoticeChannel : public NoticeSource<Delegate> {
public:
    explicit NoticeChannel(const char* network) : NoticeSource<Delegate>(network) {}
    using NoticeSource<Delegate>::Listen;
    using NoticeSource<Delegate>::Notify;
};

// Resets every stand-in client and clears the journal (tests only).
void ResetAllNetworksForTesting();

} // namespace adnet
