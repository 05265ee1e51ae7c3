// kite::KSLongAudioSource: one channel for a long sound (music): it wraps
// the platform's audio player (AudioPlayer.h), which streams the whole file,
// and keeps the channel's volume, loop count, mute and enable switches and
// the paused / stopped flags the audio manager reads.
//
// Loading the path the channel already holds does not open it again: it
// pauses the channel and moves it back to the start without playing (the
// caller decides whether to play). A file that cannot be opened leaves the
// channel loaded without a player: play, pause and volume then do nothing
// and isPlaying() is false.
//
// Ownership: a Ref; the audio manager makes its two channels and keeps
// them. The channel owns its player and path. The delegate is not retained
// and must clear itself (setDelegate(nullptr)) before it goes. Main thread
// only.
#pragma once

#include <memory>
#include <string>

#include "audio/KSAudioTypes.h"
#include "base/Ref.h"
#include "platform/AudioPlayer.h"

namespace kite {

class KSLongAudioSource;

// Optional notices of a channel.
class KSLongAudioSourceDelegate {
public:
    virtual ~KSLongAudioSourceDelegate() = default;
    // The file played to its end (once per end).
    virtual void ksAudioSourceDidFinishPlaying(KSLongAudioSource*) {}
    // A different file was opened.
    virtual void ksAudioSourceFileDidChange(KSLongAudioSource*) {}
};

class KSLongAudioSource : public Ref, public KSAudioInterruptProtocol, private AudioPlayerDelegate {
public:
    enum State { kNothingLoaded = 0, kLoaded = 1 };

    // The caller owns the one reference.
    KSLongAudioSource();
    ~KSLongAudioSource() override;

    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    // Back to the start and playing.
    void rewind();
    // Plays again after pause(); nothing after stop().
    void resume();
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float volume);
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    // Disabling pauses the channel and moves it to the start.
    void setEnabled(bool enabled) override;
    // -1 loops for ever; n plays n + 1 times.
    long long numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(long long loops);

    bool paused() const { return _paused; }
    bool stopped() const { return _stopped; }
    int state() const { return _state; }
    KSLongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(KSLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }

    // Null while nothing could be opened.
    AudioPlayer* audioSourcePlayer() const { return _player.get(); }
    const std::string& audioSourceFilePath() const { return _filePath; }

    // Resign handling of the audio manager: whether the channel was playing
    // when the program resigned, and where.
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool systemPaused) { _systemPaused = systemPaused; }
    double systemPauseLocation() const { return _systemPauseLocation; }
    void setSystemPauseLocation(double seconds) { _systemPauseLocation = seconds; }

private:
    void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(AudioPlayer* player) override;
    void audioPlayerEndInterruption(AudioPlayer* player) override;

    std::unique_ptr<AudioPlayer> _player;
    std::string _filePath;
    long long _numberOfLoops = 0;
    float _volume = 1.0f;
    KSLongAudioSourceDelegate* _delegate = nullptr;
    bool _mute = false;
    bool _enabled = true;
    bool _backgroundMusic = false;
    bool _paused = false;
    bool _stopped = false;
    bool _systemPaused = false;
    double _systemPauseLocation = 0.0;
    int _state = kNothingLoaded;
};

} // namespace kite
