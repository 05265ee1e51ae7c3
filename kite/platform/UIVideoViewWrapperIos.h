// The platform half of a video player node: a native movie player whose view
// is put over the GL surface, and the observer that turns the player's state
// changes into the node's events (playing 0, paused 1, stopped 2,
// completed 3). No such node is built here: owners implement
// UIVideoPlayerOwner.
//
// Ownership: reference counted (create returns it autoreleased); it owns its
// movie player, which it makes for each URL and drops (stopped, its view
// taken off the surface view) for the next URL and on destruction. The owner
// is not owned and must outlive the wrapper or be cleared first.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "base/Ref.h"
#include "platform/device/MoviePlayer.h"

namespace kite {

class UIVideoPlayerOwner {
public:
    enum EventType { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };
    virtual ~UIVideoPlayerOwner() = default;
    virtual void onPlayEvent(int event) = 0;
};

class UIVideoViewWrapperIos : public Ref, private device::MoviePlayerObserver {
public:
    // Source kinds of setURL.
    enum { SOURCE_FILE = 0, SOURCE_URL = 1 };

    // No movie player yet, keep-ratio off; null when memory runs out.
    static UIVideoViewWrapperIos* create(UIVideoPlayerOwner* videoPlayer);
    ~UIVideoViewWrapperIos() override;

    UIVideoPlayerOwner* videoPlayer() const { return _videoPlayer; }
    void setVideoPlayer(UIVideoPlayerOwner* owner) { _videoPlayer = owner; }
    device::MoviePlayer* moviePlayer() const { return _moviePlayer.get(); }

    // Drops the previous player and makes one for the URL: kind 1 a network
    // address (streaming), any other kind a file name resolved through the
    // file utilities. Its view goes on the surface view.
    void setURL(int videoSource, const std::string& videoUrl);
    // The engine's full path of a file name.
    static std::string fullPathFromRelativePath(const std::string& relPath);

    // Stored, and applied to the player's view when a player exists.
    void setFrame(int left, int top, int width, int height);
    // Applies the stored frame, then plays.
    void play();
    void pause();
    void stop();
    // Plays only when the player is paused.
    void resume();
    void seekTo(float seconds);
    void setVisible(bool visible);
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const;
    void setKeepRatioEnabled(bool enabled);
    bool isKeepRatioEnabled() const { return _keepRatioEnabled; }

private:
    UIVideoViewWrapperIos() = default;
    // Stops observing, stops the player and takes its view off.
    void clean();
    void applyFrame();

    // device::MoviePlayerObserver
    void playbackStateDidChange(device::MoviePlayer* player) override;
    void playbackDidFinish(device::MoviePlayer* player, device::MovieFinishReason reason) override;

    int _left = 0;
    int _top = 0;
    int _width = 0;
    int _height = 0;
    bool _keepRatioEnabled = false;
    UIVideoPlayerOwner* _videoPlayer = nullptr;
    std::unique_ptr<device::MoviePlayer> _moviePlayer;
};

} // namespace kite
