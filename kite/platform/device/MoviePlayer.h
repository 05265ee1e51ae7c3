// The device's movie player: a recording stand-in for the phone's movie
// player and its view. It keeps every call made to it as a line of text; it
// opens nothing and plays nothing, and its state changes only when a test
// drives it (driveState, driveFinish), which posts the same notifications
// the real player posts.
//
// Ownership: the observer is not owned and must outlive its use (set it to
// null first). The player owns its view (a NativeView, valid as long as the
// player). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/device/NativeView.h"

namespace kite {
namespace device {

class MoviePlayer;

enum class MovieSourceType { FILE, STREAMING };
enum class MoviePlaybackState { STOPPED, PLAYING, PAUSED, INTERRUPTED, SEEKING_FORWARD, SEEKING_BACKWARD };
enum class MovieScalingMode { NONE, ASPECT_FIT, ASPECT_FILL, FILL };
enum class MovieControlStyle { NONE, EMBEDDED, FULLSCREEN };
enum class MovieFinishReason { PLAYBACK_ENDED, PLAYBACK_ERROR, USER_EXITED };

class MoviePlayerObserver {
public:
    virtual ~MoviePlayerObserver() = default;
    virtual void playbackStateDidChange(MoviePlayer* /*player*/) {}
    virtual void playbackDidFinish(MoviePlayer* /*player*/, MovieFinishReason /*reason*/) {}
};

class MoviePlayer {
public:
    // A player of `url` (a file path or a network address).
    MoviePlayer(const std::string& url, MovieSourceType source);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    const std::string& contentUrl() const { return _url; }
    MovieSourceType sourceType() const { return _source; }

    // The view that shows the movie.
    NativeView& view() { return _view; }

    void setObserver(MoviePlayerObserver* observer) { _observer = observer; }
    MoviePlayerObserver* observer() const { return _observer; }

    // ---- settings (recorded) ----
    void setAllowsAirPlay(bool allows);
    bool allowsAirPlay() const { return _airPlay; }
    void setControlStyle(MovieControlStyle style);
    MovieControlStyle controlStyle() const { return _controlStyle; }
    void setUserInteractionEnabled(bool enabled);
    bool isUserInteractionEnabled() const { return _interaction; }
    // The background view, the view and every subview of the view.
    void setClearBackgrounds();
    bool hasClearBackgrounds() const { return _clearBackgrounds; }
    void setScalingMode(MovieScalingMode mode);
    MovieScalingMode scalingMode() const { return _scaling; }
    void setFullscreen(bool fullscreen, bool animated);
    bool isFullscreen() const { return _fullscreen; }
    void setCurrentPlaybackTime(double seconds);
    double currentPlaybackTime() const { return _time; }

    // ---- transport (recorded; the state does not change by itself) ----
    void play();
    void pause();
    void stop();
    MoviePlaybackState playbackState() const { return _state; }

    const std::vector<std::string>& calls() const { return _calls; }
    void clearCalls() { _calls.clear(); }

    // ---- driven by tests ----
    // Sets the state and posts the state-changed notification.
    void driveState(MoviePlaybackState state);
    // Posts the playback-finished notification.
    void driveFinish(MovieFinishReason reason = MovieFinishReason::PLAYBACK_ENDED);

private:
    class View : public NativeView {
    public:
        explicit View(MoviePlayer* player) : _player(player) {}
        std::string kind() const override { return "movie view"; }
        void setFrame(const ViewRect& frame) override;
        void setHidden(bool hidden) override;

    private:
        MoviePlayer* _player;
    };

    void record(const std::string& line) { _calls.push_back(line); }

    std::string _url;
    MovieSourceType _source;
    View _view{this};
    MoviePlayerObserver* _observer = nullptr;
    bool _airPlay = true;
    MovieControlStyle _controlStyle = MovieControlStyle::EMBEDDED;
    bool _interaction = true;
    bool _clearBackgrounds = false;
    MovieScalingMode _scaling = MovieScalingMode::ASPECT_FIT;
    bool _fullscreen = false;
    double _time = 0.0;
    MoviePlaybackState _state = MoviePlaybackState::STOPPED;
    std::vector<std::string> _calls;
};

} // namespace device
} // namespace kite
