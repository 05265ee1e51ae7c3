/*
 * Drives one native movie player at a time for an owner: setURL builds and configures it, puts its
 * view over the GL surface and observes it, the playback methods forward to it, and the observer
 * callbacks turn its state changes into owner events. The frame and the keep-ratio flag live on
 * the wrapper, so they outlast a player swap: each new player gets the stored ratio when it is
 * made and the stored frame when it plays. Every forwarding method does nothing until setURL has
 * produced a player.
 */
#include "platform/UIVideoViewWrapperIos.h"

#include <new>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "platform/GLView.h"
#include "platform/KTEAGLView.h"

namespace kite {

UIVideoViewWrapperIos* UIVideoViewWrapperIos::create(UIVideoPlayerOwner* videoPlayer) {
    auto* wrapper = new (std::nothrow) UIVideoViewWrapperIos();
    if (wrapper == nullptr) {
        log("UIVideoViewWrapperIos: out of memory");
        return nullptr;
    }
    wrapper->_videoPlayer = videoPlayer;
    // Returned autoreleased, so a caller that keeps the wrapper must retain it.
    wrapper->autorelease();
    return wrapper;
}

UIVideoViewWrapperIos::~UIVideoViewWrapperIos() {
    clean();
    _videoPlayer = nullptr;
}

void UIVideoViewWrapperIos::clean() {
    if (!_moviePlayer) return;
    // The observer goes first, so the state change that stop causes never reaches the owner as an
    // event.
    _moviePlayer->setObserver(nullptr);
    _moviePlayer->stop();
    _moviePlayer->view().removeFromSuperview();
    _moviePlayer.reset();
}

std::string UIVideoViewWrapperIos::fullPathFromRelativePath(const std::string& relPath) {
    return FileUtils::getInstance()->fullPathForFilename(relPath);
}

void UIVideoViewWrapperIos::setURL(int videoSource, const std::string& videoUrl) {
    // The old player is stopped, unobserved and off the surface before its replacement exists, so
    // two views never overlap.
    clean();
    if (videoSource == SOURCE_URL) {
        _moviePlayer.reset(new (std::nothrow) device::MoviePlayer(videoUrl, device::MovieSourceType::STREAMING));
    } else {
        _moviePlayer.reset(new (std::nothrow)
                               device::MoviePlayer(fullPathFromRelativePath(videoUrl), device::MovieSourceType::FILE));
    }
    // The previous player is already gone here, so an allocation failure leaves the wrapper with
    // none and later calls do nothing.
    if (!_moviePlayer) {
        log("UIVideoViewWrapperIos: out of memory");
        return;
    }
    _moviePlayer->setAllowsAirPlay(false);
    _moviePlayer->setControlStyle(device::MovieControlStyle::EMBEDDED);
    _moviePlayer->setUserInteractionEnabled(true);
    _moviePlayer->setClearBackgrounds();
    // Reads the stored flag, so setKeepRatioEnabled called before any URL still takes effect on
    // this player.
    _moviePlayer->setScalingMode(_keepRatioEnabled ? device::MovieScalingMode::ASPECT_FIT
                                                   : device::MovieScalingMode::FILL);
    GLView* glview = Director::getInstance()->getOpenGLView();
    // Without a GL view or surface view the player is still made and observed, but its view is on
    // no surface.
    if (KTEAGLView* view = glview != nullptr ? glview->getEAGLView() : nullptr) {
        view->addSubview(&_moviePlayer->view());
    }
    _moviePlayer->setObserver(this);
}

void UIVideoViewWrapperIos::applyFrame() {
    if (_moviePlayer) {
        // The stored integers become floats as they are; setFrame(10, 20, 320, 180) gives the rect
        // 10, 20, 320, 180.
        _moviePlayer->view().setFrame(device::ViewRect(static_cast<float>(_left), static_cast<float>(_top),
                                                       static_cast<float>(_width), static_cast<float>(_height)));
    }
}

void UIVideoViewWrapperIos::setFrame(int left, int top, int width, int height) {
    _left = left;
    _top = top;
    _width = width;
    _height = height;
    applyFrame();
}

void UIVideoViewWrapperIos::play() {
    if (!_moviePlayer) return;
    // setURL never applies the frame, so a frame stored before the URL first reaches the new
    // player's view here.
    applyFrame();
    _moviePlayer->play();
}

void UIVideoViewWrapperIos::pause() {
    if (_moviePlayer) _moviePlayer->pause();
}

void UIVideoViewWrapperIos::stop() {
    if (_moviePlayer) _moviePlayer->stop();
}

void UIVideoViewWrapperIos::resume() {
    // A stopped or already playing player is left as it is; only a pause is undone.
    if (_moviePlayer && _moviePlayer->playbackState() == device::MoviePlaybackState::PAUSED) {
        _moviePlayer->play();
    }
}

void UIVideoViewWrapperIos::seekTo(float seconds) {
    if (_moviePlayer) _moviePlayer->setCurrentPlaybackTime(seconds);
}

void UIVideoViewWrapperIos::setVisible(bool visible) {
    if (_moviePlayer) _moviePlayer->view().setHidden(!visible);
}

void UIVideoViewWrapperIos::setFullScreenEnabled(bool enabled) {
    if (_moviePlayer) _moviePlayer->setFullscreen(enabled, true);
}

bool UIVideoViewWrapperIos::isFullScreenEnabled() const { return _moviePlayer && _moviePlayer->isFullscreen(); }

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled) {
    _keepRatioEnabled = enabled;
    if (_moviePlayer) {
        _moviePlayer->setScalingMode(enabled ? device::MovieScalingMode::ASPECT_FIT : device::MovieScalingMode::FILL);
    }
}

void UIVideoViewWrapperIos::playbackStateDidChange(device::MoviePlayer* player) {
    // With the owner cleared, state changes are observed but dropped.
    if (_videoPlayer == nullptr) return;
    switch (player->playbackState()) {
    case device::MoviePlaybackState::STOPPED:
        _videoPlayer->onPlayEvent(UIVideoPlayerOwner::STOPPED);
        break;
    case device::MoviePlaybackState::PLAYING:
        _videoPlayer->onPlayEvent(UIVideoPlayerOwner::PLAYING);
        break;
    case device::MoviePlaybackState::PAUSED:
        _videoPlayer->onPlayEvent(UIVideoPlayerOwner::PAUSED);
        break;
    // Any other playback state produces no event.
    default:
        break;
    }
}

void UIVideoViewWrapperIos::playbackDidFinish(device::MoviePlayer* player, device::MovieFinishReason /*reason*/) {
    // A finish while the player is already stopped gives no COMPLETED, since the stop was reported
    // as STOPPED; the finish reason plays no part.
    if (_videoPlayer != nullptr && player->playbackState() != device::MoviePlaybackState::STOPPED) {
        _videoPlayer->onPlayEvent(UIVideoPlayerOwner::COMPLETED);
    }
}

} // namespace kite
