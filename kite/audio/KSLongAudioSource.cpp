/*
 * Wraps one platform audio player for a long track and keeps volume, mute, loop count and enable
 * state on the channel, so they survive a reload and are applied to each new player. load opens
 * the file, or rewinds the same loaded path and leaves it paused. play, pause, stop, rewind and
 * resume drive the player and set the paused and stopped flags. The player's delegate callbacks
 * forward the end of playback to the channel's delegate and restart play after an interruption.
 */
#include "audio/KSLongAudioSource.h"

#include <climits>

#include "audio/KSAudioManager.h"
#include "audio/KSUtilities.h"
#include "base/Log.h"

namespace kite {

KSLongAudioSource::KSLongAudioSource() = default;

KSLongAudioSource::~KSLongAudioSource() {
    // The player is destroyed here, while every other member is still alive, instead of last among
    // the members.
    _player.reset();
}

void KSLongAudioSource::load(const std::string& filePath) {
    if (_state == kLoaded && filePath == _filePath) {
        // The same track again: back to its start, paused; whoever loads it
        // decides whether it plays (music may not be allowed).
        pause();
        if (_player) {
            _player->setCurrentTime(0.0);
        }
        // A stopped channel that is loaded again no longer counts as stopped, so resume() can
        // start it.
        _stopped = false;
    } else {
        // The old player goes before the new one is created, so two players never stream at once.
        _player.reset();
        _filePath = filePath;
        std::string error;
        // On failure the player is null and error holds the reason, which is logged. The channel
        // still becomes loaded.
        _player = AudioPlayer::create(KSUtilities::fullPathFromRelativePath(filePath), error);
        if (_player) {
            _player->prepareToPlay();
            _player->setDelegate(this);
            if (_delegate) {
                _delegate->ksAudioSourceFileDidChange(this);
            }
        } else {
            log("KSLongAudioSource: cannot play \"%s\": %s", filePath.c_str(), error.c_str());
        }
    }
    if (_player) {
        // A muted channel stays silent with its new file.
        _player->setVolume(_mute ? 0.0f : _volume);
        // The 64-bit count is clamped to int: 5000000000 becomes INT_MAX, and -1 stays -1 (loop
        // for ever).
        _player->setNumberOfLoops(static_cast<int>(
            _numberOfLoops < INT_MIN ? INT_MIN : _numberOfLoops > INT_MAX ? INT_MAX : _numberOfLoops));
    }
    _state = kLoaded;
}

void KSLongAudioSource::play() {
    // A disabled channel ignores play and keeps all its flags.
    if (!_enabled) {
        return;
    }
    _systemPaused = false;
    _paused = false;
    _stopped = false;
    if (_player) {
        _player->play();
    }
}

void KSLongAudioSource::stop() {
    _paused = false;
    _stopped = true;
    if (_player) {
        _player->stop();
    }
}

void KSLongAudioSource::pause() {
    _paused = true;
    if (_player) {
        _player->pause();
    }
}

void KSLongAudioSource::rewind() {
    _paused = false;
    if (_player) {
        _player->setCurrentTime(0.0);
        _player->play();
    }
    _stopped = false;
}

void KSLongAudioSource::resume() {
    // After stop() this does nothing; only play(), rewind() or a reload clears stopped.
    if (_stopped) {
        return;
    }
    _paused = false;
    if (_player) {
        _player->play();
    }
}

bool KSLongAudioSource::isPlaying() const {
    return _state == kLoaded && _player && _player->isPlaying();
}

void KSLongAudioSource::setVolume(float volume) {
    _volume = volume;
    // While muted only the stored volume changes. setMute(false) applies it later.
    if (_state == kLoaded && !_mute && _player) {
        _player->setVolume(volume);
    }
}

void KSLongAudioSource::setMute(bool mute) {
    if (mute == _mute) {
        return;
    }
    // Muting sets the player to 0 without touching _volume, so unmuting restores the last volume
    // set.
    _mute = mute;
    if (_player) {
        _player->setVolume(mute ? 0.0f : _volume);
    }
}

void KSLongAudioSource::setNumberOfLoops(long long loops) {
    if (_player) {
        _player->setNumberOfLoops(static_cast<int>(loops < INT_MIN ? INT_MIN : loops > INT_MAX ? INT_MAX : loops));
    }
    // Stored even with no player, so load() applies it to the next player.
    _numberOfLoops = loops;
}

void KSLongAudioSource::setEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    // Disabling pauses and rewinds. Enabling again starts nothing by itself.
    if (!enabled) {
        pause();
        if (_player) {
            _player->setCurrentTime(0.0);
        }
    }
}

void KSLongAudioSource::audioPlayerDidFinishPlaying(AudioPlayer*, bool) {
    if (_delegate) {
        _delegate->ksAudioSourceDidFinishPlaying(this);
    }
}

void KSLongAudioSource::audioPlayerBeginInterruption(AudioPlayer*) {}

void KSLongAudioSource::audioPlayerEndInterruption(AudioPlayer*) {
    // A background-music channel stays silent after an interruption only when the manager is
    // initialised and says background music will not play. Every other case resumes the player.
    if (_backgroundMusic && KSAudioManager::sharedManagerState() == KSAudioManager::kAMStateInitialised &&
        !KSAudioManager::sharedManager()->willPlayBackgroundMusic()) {
        return;
    }
    if (_player) {
        _player->play();
    }
}

} // namespace kite
