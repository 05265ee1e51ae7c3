// The phone's shared audio session, stood in for on this device. It records
// the category and whether the program made it active; activation succeeds
// unless a test asked for the next activations to fail. Whether another
// program is playing audio is false unless a test says otherwise. The route
// is the open OpenAL device's name (OpenALOutput.h), empty without one.
//
// Linux raises no interruptions: tests start and end them with interrupt(),
// which tells the session's delegate (the audio manager) and then every
// registered observer (music players), all on the calling thread.
//
// Ownership: shared() lives for the process. Callbacks are copied in and
// kept until replaced, removed or resetForTesting(). Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kite {
namespace device {

class AudioSession {
public:
    static AudioSession& shared();

    // Category names: "Ambient", "SoloAmbient", "Playback", "PlayAndRecord".
    // False, leaving the category as it was, for any other name.
    bool setCategory(const std::string& category);
    // The category set last; empty before the first.
    const std::string& category() const { return _category; }

    // Activation fails (false, state unchanged) while failures are pending;
    // deactivation always succeeds.
    bool setActive(bool active);
    bool isActive() const { return _active; }
    // Every setActive(true) asked, failed or not.
    int activationAttempts() const { return _activationAttempts; }

    bool isOtherAudioPlaying() const { return _otherAudioPlaying; }
    // The open OpenAL device's name, or empty.
    std::string currentRoute() const;

    // The one delegate (began = true at the start of an interruption).
    void setDelegate(std::function<void(bool began)> delegate) { _delegate = std::move(delegate); }
    // Observers after the delegate; the id removes one again.
    int addInterruptionObserver(std::function<void(bool began)> observer);
    void removeInterruptionObserver(int id);

    // Test controls.
    void failNextActivations(int count) { _failuresPending = count > 0 ? count : 0; }
    void setOtherAudioPlaying(bool playing) { _otherAudioPlaying = playing; }
    void interrupt(bool began);
    // Back to a fresh session; delegate and observers are forgotten.
    void resetForTesting();

private:
    AudioSession() = default;

    struct Observer {
        int id;
        std::function<void(bool)> callback;
    };

    std::string _category;
    bool _active = false;
    bool _otherAudioPlaying = false;
    int _failuresPending = 0;
    int _activationAttempts = 0;
    int _nextObserverId = 1;
    std::function<void(bool)> _delegate;
    std::vector<Observer> _observers;
};

} // namespace device
} // namespace kite
