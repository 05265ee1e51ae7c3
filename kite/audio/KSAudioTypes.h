// Shared names of the audio layer: OpenAL buffer formats, the two sound ids
// that mean failure, and the protocols audio objects adopt.
#pragma once

namespace kite {

// OpenAL buffer formats (the values of AL_FORMAT_MONO8 ... AL_FORMAT_STEREO16).
constexpr int KS_FORMAT_MONO8 = 0x1100;
constexpr int KS_FORMAT_MONO16 = 0x1101;
constexpr int KS_FORMAT_STEREO8 = 0x1102;
constexpr int KS_FORMAT_STEREO16 = 0x1103;

// Sound ids of a play that did not start anything: the sound could not be
// loaded, the engine is disabled or not working, or the group is blocked.
constexpr unsigned int KS_SOUND_NOT_STARTED = 0xFEEDBAB;
// ... no source was free, or starting playback failed.
constexpr unsigned int KS_NO_SOURCE = 0xFEEDFAC;

// Something whose sound can be muted and switched off (engine, source
// handle, channel, simple audio interface, interrupt-target group).
class KSAudioInterruptProtocol {
public:
    virtual ~KSAudioInterruptProtocol() = default;
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

// Something that plays one sound; each operation reports success.
class KSAudioTransportProtocol {
public:
    virtual ~KSAudioTransportProtocol() = default;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

} // namespace kite
