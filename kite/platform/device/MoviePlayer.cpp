/*
 * Implements the recording movie player: each setter and transport call appends one text line to
 * the call log and then stores its value, and the owned view logs its frame and visibility changes
 * through the player. Numbers are formatted with %g and flags as 1 or 0, so a line such as
 * "setFullscreen 1 0" can be compared as plain text. The drive methods change the state or notify
 * the observer without logging anything.
 */
#include "platform/device/MoviePlayer.h"

#include <cstdio>

namespace kite {
namespace device {

namespace {
// %g with its default six significant digits: 2.0 gives "2", 0.5 gives "0.5" and 1234567.0 gives
// "1.23457e+06".
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", v);
    return buffer;
}
const char* flag(bool b) { return b ? "1" : "0"; }
} // namespace

MoviePlayer::MoviePlayer(const std::string& url, MovieSourceType source) : _url(url), _source(source) {}

MoviePlayer::~MoviePlayer() = default;

void MoviePlayer::View::setFrame(const ViewRect& frame) {
    // The view logs through its owning player and then lets NativeView store the frame as usual.
    _player->record("setFrame " + number(frame.x) + " " + number(frame.y) + " " + number(frame.width) + " " +
                    number(frame.height));
    NativeView::setFrame(frame);
}

void MoviePlayer::View::setHidden(bool hidden) {
    _player->record(std::string("setHidden ") + flag(hidden));
    NativeView::setHidden(hidden);
}

void MoviePlayer::setAllowsAirPlay(bool allows) {
    record(std::string("setAllowsAirPlay ") + flag(allows));
    _airPlay = allows;
}

void MoviePlayer::setControlStyle(MovieControlStyle style) {
    // An enum is logged by its underlying number, so MovieControlStyle::FULLSCREEN appears as
    // "setControlStyle 2".
    record("setControlStyle " + std::to_string(static_cast<int>(style)));
    _controlStyle = style;
}

void MoviePlayer::setUserInteractionEnabled(bool enabled) {
    record(std::string("setUserInteractionEnabled ") + flag(enabled));
    _interaction = enabled;
}

void MoviePlayer::setClearBackgrounds() {
    record("setClearBackgrounds");
    _clearBackgrounds = true;
}

void MoviePlayer::setScalingMode(MovieScalingMode mode) {
    record("setScalingMode " + std::to_string(static_cast<int>(mode)));
    _scaling = mode;
}

void MoviePlayer::setFullscreen(bool fullscreen, bool animated) {
    record(std::string("setFullscreen ") + flag(fullscreen) + " " + flag(animated));
    _fullscreen = fullscreen;
}

void MoviePlayer::setCurrentPlaybackTime(double seconds) {
    record("setCurrentPlaybackTime " + number(seconds));
    _time = seconds;
}

// Transport calls only log; playbackState() changes only through driveState.
void MoviePlayer::play() { record("play"); }
void MoviePlayer::pause() { record("pause"); }
void MoviePlayer::stop() { record("stop"); }

void MoviePlayer::driveState(MoviePlaybackState state) {
    _state = state;
    // The state is stored before the observer is told, so playbackState() read inside the callback
    // gives the new state.
    if (_observer != nullptr) _observer->playbackStateDidChange(this);
}

void MoviePlayer::driveFinish(MovieFinishReason reason) {
    // The state is left as it was; a test that wants STOPPED after the finish calls driveState as
    // well.
    if (_observer != nullptr) _observer->playbackDidFinish(this, reason);
}

} // namespace device
} // namespace kite
