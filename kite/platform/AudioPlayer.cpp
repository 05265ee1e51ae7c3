/*
 * Wraps one device music player and forwards every control and query to it unchanged. Its finished
 * and interruption callbacks become calls on the optional delegate.
 */
#include "platform/AudioPlayer.h"

#include "platform/device/MusicPlayer.h"

namespace kite {

std::unique_ptr<AudioPlayer> AudioPlayer::create(const std::string& path, std::string& error) {
    std::unique_ptr<device::MusicPlayer> player = device::MusicPlayer::create(path, error);
    // No wrapper is built when the device player cannot be made, and error keeps what
    // MusicPlayer::create put there.
    if (!player) {
        return nullptr;
    }
    // Uses new rather than make_unique because the constructor is private.
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(std::move(player)));
}

AudioPlayer::AudioPlayer(std::unique_ptr<device::MusicPlayer> player) : _player(std::move(player)) {
    // The device player calls these on the main thread and never after it is
    // destroyed, which happens with this object.
    _player->setFinishedCallback([this](bool successfully) {
        // The delegate is read at each notice, not captured, so replacing or clearing it takes
        // effect from the next notice.
        if (_delegate) {
            _delegate->audioPlayerDidFinishPlaying(this, successfully);
        }
    });
    _player->setInterruptionCallback([this](bool began) {
        if (!_delegate) {
            return;
        }
        // A true flag means an interruption began and false means it ended. Both go to the same
        // delegate.
        if (began) {
            _delegate->audioPlayerBeginInterruption(this);
        } else {
            _delegate->audioPlayerEndInterruption(this);
        }
    });
}

// Defaulted here, where MusicPlayer is a complete type, since the header only declares it and
// unique_ptr needs the full type to delete it.
AudioPlayer::~AudioPlayer() = default;

bool AudioPlayer::prepareToPlay() { return _player->prepareToPlay(); }
bool AudioPlayer::play() { return _player->play(); }
void AudioPlayer::pause() { _player->pause(); }
void AudioPlayer::stop() { _player->stop(); }
bool AudioPlayer::isPlaying() const { return _player->isPlaying(); }
double AudioPlayer::currentTime() const { return _player->currentTime(); }
void AudioPlayer::setCurrentTime(double seconds) { _player->setCurrentTime(seconds); }
double AudioPlayer::duration() const { return _player->duration(); }
float AudioPlayer::volume() const { return _player->volume(); }
void AudioPlayer::setVolume(float volume) { _player->setVolume(volume); }
int AudioPlayer::numberOfLoops() const { return _player->numberOfLoops(); }
void AudioPlayer::setNumberOfLoops(int loops) { _player->setNumberOfLoops(loops); }
unsigned int AudioPlayer::sourceName() const { return _player->sourceName(); }

} // namespace kite
