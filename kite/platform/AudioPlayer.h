// kite::AudioPlayer: the platform's player for one long sound file (music),
// as the audio layer's long audio sources use it. It streams the file on an
// OpenAL source of its own in the current OpenAL context (the sound
// engine's); see platform/device/MusicPlayer.h for the behaviour.
//
// Ownership: create() returns the only owner; destroy it on the main
// thread. The delegate is not owned: it is called on the main thread until
// it is replaced or the player is destroyed. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace kite {

namespace device {
class MusicPlayer;
} // namespace device

class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    // The file played to its end (all its loops); false after a decode error.
    virtual void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) = 0;
    // A session interruption paused the player / is over.
    virtual void audioPlayerBeginInterruption(AudioPlayer* player) = 0;
    virtual void audioPlayerEndInterruption(AudioPlayer* player) = 0;
};

class AudioPlayer {
public:
    // Null, with the reason in `error`, when the file cannot be played.
    static std::unique_ptr<AudioPlayer> create(const std::string& path, std::string& error);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    bool prepareToPlay();
    bool play();
    void pause();
    // Stops, keeping the position.
    void stop();
    bool isPlaying() const;
    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;
    float volume() const;
    void setVolume(float volume);
    // 0 plays once, n plays n + 1 times, negative loops for ever.
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);

    void setDelegate(AudioPlayerDelegate* delegate) { _delegate = delegate; }
    AudioPlayerDelegate* delegate() const { return _delegate; }

    // The OpenAL source it streams on (tests).
    unsigned int sourceName() const;

private:
    explicit AudioPlayer(std::unique_ptr<device::MusicPlayer> player);

    std::unique_ptr<device::MusicPlayer> _player;
    AudioPlayerDelegate* _delegate = nullptr;
};

} // namespace kite
