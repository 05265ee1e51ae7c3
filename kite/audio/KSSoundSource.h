// kite::KSSoundSource: a handle on one OpenAL source of the sound engine's
// pool, reserved for its holder: while the handle lives, the engine's plays
// never take that source. The holder sets the sound (buffer id), pitch,
// gain, pan and looping and drives it with play, pause, stop and rewind;
// each OpenAL call keeps its error in lastError().
//
// Ownership: a Ref, made by KSSoundEngine::soundSourceForSound (which hands
// it out autoreleased: retain it to keep the source). Destroying it gives
// the source back. The engine is not retained; if the engine is destroyed
// first the handle is cut loose and its operations fail. Main thread only.
#pragma once

#include <AL/al.h>

#include "audio/KSAudioTypes.h"
#include "base/Ref.h"

namespace kite {

class KSSoundEngine;

class KSSoundSource : public Ref, public KSAudioInterruptProtocol, public KSAudioTransportProtocol {
public:
    // The engine makes handles; the caller owns the one reference.
    KSSoundSource(ALuint sourceId, int sourceIndex, KSSoundEngine* engine);
    ~KSSoundSource() override;

    float pitch();
    void setPitch(float pitch);
    // While muted the gain is kept aside and set again on unmuting.
    float gain();
    void setGain(float gain);
    // The x position of the source (-1 left ... 1 right for mono sounds).
    float pan();
    void setPan(float pan);
    bool looping();
    void setLooping(bool looping);
    bool isPlaying();

    // A disabled handle does not play.
    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    int soundId() const { return _soundId; }
    // Attaches another loaded buffer (stopping the source first).
    void setSoundId(int soundId);
    float durationInSeconds();

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    ALenum lastError() const { return _lastError; }
    ALuint sourceId() const { return _sourceId; }
    int sourceIndex() const { return _sourceIndex; }

private:
    friend class KSSoundEngine;

    ALenum _lastError = AL_NO_ERROR;
    ALuint _sourceId;
    int _sourceIndex;
    KSSoundEngine* _engine;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool _enabled = true;
    bool _mute = false;
};

} // namespace kite
