/*
 * Keeps a list of audio members and passes each mute or enabled change on to all of them; a member
 * that is a Ref (found by dynamic_cast) gets one retain per list entry, undone on removal or when
 * the group is destroyed. The settings loops walk a copy of the list, so a member's callback may
 * add or remove members without disturbing the loop.
 */
#include "audio/KSAudioInterruptTargetGroup.h"

#include <algorithm>

namespace kite {

namespace {

void retainIfRef(KSAudioInterruptProtocol* target) {
    if (Ref* ref = dynamic_cast<Ref*>(target)) {
        ref->retain();
    }
}

void releaseIfRef(KSAudioInterruptProtocol* target) {
    if (Ref* ref = dynamic_cast<Ref*>(target)) {
        ref->release();
    }
}

} // namespace

KSAudioInterruptTargetGroup::KSAudioInterruptTargetGroup() {
    _children.reserve(32);
}

KSAudioInterruptTargetGroup::~KSAudioInterruptTargetGroup() {
    std::vector<KSAudioInterruptProtocol*> children;
    // The list is emptied before any release, so a release that reaches back into the group finds
    // no members.
    children.swap(_children);
    for (KSAudioInterruptProtocol* child : children) {
        releaseIfRef(child);
    }
}

void KSAudioInterruptTargetGroup::addAudioInterruptTarget(KSAudioInterruptProtocol* target) {
    if (!target) {
        return;
    }
    target->setMute(_mute);
    target->setEnabled(_enabled);
    retainIfRef(target);
    _children.push_back(target);
}

void KSAudioInterruptTargetGroup::removeAudioInterruptTarget(KSAudioInterruptProtocol* target) {
    auto first = std::remove(_children.begin(), _children.end(), target);
    // Counts the entries taken out: a target added twice gives 2 and two releases, matching the
    // two retains made by add.
    size_t removed = static_cast<size_t>(_children.end() - first);
    _children.erase(first, _children.end());
    for (size_t i = 0; i < removed; ++i) {
        releaseIfRef(target);
    }
}

void KSAudioInterruptTargetGroup::setMute(bool mute) {
    if (mute == _mute) {
        return;
    }
    _mute = mute;
    std::vector<KSAudioInterruptProtocol*> children = _children;
    for (KSAudioInterruptProtocol* child : children) {
        child->setMute(mute);
    }
}

void KSAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    std::vector<KSAudioInterruptProtocol*> children = _children;
    for (KSAudioInterruptProtocol* child : children) {
        child->setEnabled(enabled);
    }
}

} // namespace kite
