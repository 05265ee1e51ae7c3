/*
 * Forwards every call to the device layer's shared session. The delegate object becomes a function
 * of one began flag, and the category enum becomes its name string.
 */
#include "platform/AudioSession.h"

#include "platform/device/AudioSession.h"

namespace kite {

namespace {

// Turns each category into the name that the device session's setCategory takes.
const char* nameOf(AudioSessionCategory category) {
    switch (category) {
    case AudioSessionCategory::Ambient:
        return "Ambient";
    case AudioSessionCategory::SoloAmbient:
        return "SoloAmbient";
    case AudioSessionCategory::Playback:
        return "Playback";
    case AudioSessionCategory::PlayAndRecord:
        return "PlayAndRecord";
    }
    return "";
}

} // namespace

void AudioSession::setDelegate(AudioSessionDelegate* delegate) {
    // A null delegate clears the device callback instead of installing one that would call through
    // null.
    if (!delegate) {
        device::AudioSession::shared().setDelegate(nullptr);
        return;
    }
    // The lambda holds only the raw pointer, so the delegate must outlive its registration or be
    // replaced first.
    device::AudioSession::shared().setDelegate([delegate](bool began) {
        if (began) {
            delegate->beginInterruption();
        } else {
            delegate->endInterruption();
        }
    });
}

bool AudioSession::setCategory(AudioSessionCategory category) {
    return device::AudioSession::shared().setCategory(nameOf(category));
}

bool AudioSession::setActive(bool active) {
    return device::AudioSession::shared().setActive(active);
}

bool AudioSession::isOtherAudioPlaying() {
    return device::AudioSession::shared().isOtherAudioPlaying();
}

std::string AudioSession::currentRoute() {
    return device::AudioSession::shared().currentRoute();
}

} // namespace kite
