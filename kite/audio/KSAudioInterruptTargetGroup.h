// kite::KSAudioInterruptTargetGroup: passes mute and enable settings on to a
// set of audio objects (sources, channels, the engine, other groups). A new
// member takes the group's current settings at once.
//
// Ownership: a Ref. Members that are Refs are retained while they are in the
// group; other members must outlive their membership. Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "audio/KSAudioTypes.h"
#include "base/Ref.h"

namespace kite {

class KSAudioInterruptTargetGroup : public Ref, public KSAudioInterruptProtocol {
public:
    // The caller owns the one reference.
    KSAudioInterruptTargetGroup();
    ~KSAudioInterruptTargetGroup() override;

    // Gives the member the group's mute, then enabled setting, then appends it.
    void addAudioInterruptTarget(KSAudioInterruptProtocol* target);
    // Removes that very object (every entry of it).
    void removeAudioInterruptTarget(KSAudioInterruptProtocol* target);
    size_t count() const { return _children.size(); }

    bool mute() const override { return _mute; }
    // On a change: stored, then passed to every member in order.
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

private:
    bool _mute = false;
    bool _enabled = true;
    std::vector<KSAudioInterruptProtocol*> _children;
};

} // namespace kite
