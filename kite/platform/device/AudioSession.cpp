/*
 * Keeps one function-local session reached through shared(). Category and activation are plain
 * fields, and activation failures are counted down from a budget that a test sets. interrupt()
 * passes each interruption first to the delegate and then to the observers in the order they were
 * added.
 */
#include "platform/device/AudioSession.h"

#include <algorithm>

#include "platform/device/OpenALOutput.h"

namespace kite {
namespace device {

AudioSession& AudioSession::shared() {
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(const std::string& category) {
    if (category != "Ambient" && category != "SoloAmbient" && category != "Playback" &&
        category != "PlayAndRecord") {
        return false;
    }
    _category = category;
    return true;
}

bool AudioSession::setActive(bool active) {
    if (active) {
        ++_activationAttempts;
        // Each pending failure takes up one activation: after failNextActivations(2), the first
        // two setActive(true) calls return false and the third succeeds, and all three count as
        // attempts.
        if (_failuresPending > 0) {
            --_failuresPending;
            return false;
        }
    }
    _active = active;
    return true;
}

std::string AudioSession::currentRoute() const {
    return openALRouteName();
}

int AudioSession::addInterruptionObserver(std::function<void(bool began)> observer) {
    // Ids start at 1 and only grow, and resetForTesting() leaves the counter as it is.
    int id = _nextObserverId++;
    _observers.push_back(Observer{id, std::move(observer)});
    return id;
}

void AudioSession::removeInterruptionObserver(int id) {
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                    [id](const Observer& o) { return o.id == id; }),
                     _observers.end());
}

void AudioSession::interrupt(bool began) {
    // Copies: a callback may add or remove observers.
    std::function<void(bool)> delegate = _delegate;
    std::vector<Observer> observers = _observers;
    if (delegate) {
        delegate(began);
    }
    for (const Observer& o : observers) {
        // An observer removed by an earlier callback during this call is skipped; one added during
        // it is not in the copy.
        bool stillThere = std::any_of(_observers.begin(), _observers.end(),
                                      [&o](const Observer& current) { return current.id == o.id; });
        if (stillThere && o.callback) {
            o.callback(began);
        }
    }
}

void AudioSession::resetForTesting() {
    _category.clear();
    _active = false;
    _otherAudioPlaying = false;
    _failuresPending = 0;
    _activationAttempts = 0;
    _delegate = nullptr;
    _observers.clear();
}

} // namespace device
} // namespace kite
