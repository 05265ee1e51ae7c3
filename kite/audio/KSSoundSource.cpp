/*
 * Wraps one OpenAL source reserved by KSSoundEngine, exposing pitch, gain, pan, looping and
 * transport, and records alGetError after each call in _lastError. The handle enters the engine's
 * handle set when built and tells the engine when destroyed; without an engine, play does nothing
 * and durationInSeconds gives -1. Mute is kept locally: the source gain goes to 0 while
 * _preMuteGain holds the gain that gain() reports and setGain updates, until unmute restores it.
 */
#include "audio/KSSoundSource.h"

#include <AL/alc.h>

#include "audio/KSAudioNotifications.h"
#include "audio/KSSoundEngine.h"

namespace kite {

KSSoundSource::KSSoundSource(ALuint sourceId, int sourceIndex, KSSoundEngine* engine)
    : _sourceId(sourceId), _sourceIndex(sourceIndex), _engine(engine) {
    if (_engine) {
        _engine->_handles.insert(this);
    }
    _preMuteGain = gain();
}

KSSoundSource::~KSSoundSource() {
    if (_engine) {
        // Lets the engine end this handle's source reservation; a handle already cut loose skips
        // it.
        _engine->soundSourcePreRelease(this);
    }
}

float KSSoundSource::pitch() {
    ALfloat value = 1.0f;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    _lastError = alGetError();
    return value;
}

void KSSoundSource::setPitch(float pitch) {
    alSourcef(_sourceId, AL_PITCH, pitch);
    _lastError = alGetError();
}

float KSSoundSource::gain() {
    // While muted the source gain is 0, so the stored gain is reported instead.
    if (_mute) {
        return _preMuteGain;
    }
    ALfloat value = _preMuteGain;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    _lastError = alGetError();
    return value;
}

void KSSoundSource::setGain(float gain) {
    // Only stored; setMute(false) applies it.
    if (_mute) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    _lastError = alGetError();
}

float KSSoundSource::pan() {
    // Pan is the x of the source position; setPan puts y and z at 0.
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
    _lastError = alGetError();
    return x;
}

void KSSoundSource::setPan(float pan) {
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    _lastError = alGetError();
}

bool KSSoundSource::looping() {
    ALint value = AL_FALSE;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    _lastError = alGetError();
    return value != 0;
}

void KSSoundSource::setLooping(bool looping) {
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    _lastError = alGetError();
}

bool KSSoundSource::isPlaying() {
    ALint state = AL_STOPPED;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    _lastError = alGetError();
    return state == AL_PLAYING;
}

bool KSSoundSource::play() {
    if (!_enabled || !_engine) {
        return false;
    }
    // Clears any pending error so _lastError reflects this play alone.
    alGetError();
    alSourcePlay(_sourceId);
    _lastError = alGetError();
    // A failure with no current context points at the context rather than this source, so it is
    // posted as kKSN_BadAlContext.
    if (_lastError != AL_NO_ERROR && !alcGetCurrentContext()) {
        postAudioNotification(kKSN_BadAlContext);
    }
    return _lastError == AL_NO_ERROR;
}

bool KSSoundSource::pause() {
    alGetError();
    alSourcePause(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

bool KSSoundSource::stop() {
    alGetError();
    alSourceStop(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

bool KSSoundSource::rewind() {
    alGetError();
    alSourceRewind(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

void KSSoundSource::setSoundId(int soundId) {
    if (_engine) {
        _engine->soundSourceAttachToBuffer(this, soundId);
        // The engine does the attach, so its error code is copied.
        _lastError = _engine->lastErrorCode();
    }
}

float KSSoundSource::durationInSeconds() {
    return _engine ? _engine->bufferDurationInSeconds(_soundId) : -1.0f;
}

void KSSoundSource::setMute(bool mute) {
    if (mute == _mute) {
        return;
    }
    if (mute) {
        // Gain is read before _mute is set, since gain() would otherwise return the old stored
        // value; unmuting clears the flag first for the same reason.
        _preMuteGain = gain();
        alSourcef(_sourceId, AL_GAIN, 0.0f);
        _lastError = alGetError();
        _mute = true;
    } else {
        _mute = false;
        alSourcef(_sourceId, AL_GAIN, _preMuteGain);
        _lastError = alGetError();
    }
}

void KSSoundSource::setEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    // Disabling stops a sound already playing; enabling again does not restart it.
    if (!enabled) {
        stop();
    }
}

} // namespace kite
