// RewardedVideoWatch follows one rewarded video from the notice that puts it
// on screen to the notice that ends it, so the game manager's hooks come in
// one shape whatever order a network sends its notices in: one Started; at
// the first end notice one Completed, not skipped only when a reward notice
// of that video came first, then one Closed. Notices of a video that is not
// (or no longer) on screen, and a second video starting over the first, are
// logged and dropped. The game is paused from Started to Closed, so this
// also keeps pause and resume in pairs.
//
// Plain state, no ownership. Main thread only.
#pragma once

#include <string>

class RewardedVideoWatch {
public:
    // A video of `network` went on screen. True when it starts the watch
    // (send Started); false, logged, while another video is on screen.
    bool Start(const char* network, const char* notice);
    // A reward notice of `network`'s video; logged and dropped unless that
    // video is on screen.
    void Reward(const char* network, const char* notice);
    // An end notice of `network`'s video. True when it ends the watched video
    // (send Completed with !rewarded, then Closed), with `rewarded` set;
    // false, logged, otherwise.
    bool End(const char* network, const char* notice, bool& rewarded);

    bool IsWatching() const { return !m_network.empty(); }
    const std::string& Network() const { return m_network; }
    void Reset() {
        m_network.clear();
        m_rewarded = false;
    }

private:
    std::string m_network; // empty: no video on screen
    bool m_rewarded = false;
};
