/*
 * Defaults every action inherits: no copy, no reverse, done at once, and step and update do
 * nothing. Starting sets both targets, and stopping clears only the running one.
 */
#include "2d/Action.h"

#include "base/Macros.h"
#include "base/StringUtils.h"

namespace kite {

std::string Action::getDescription() const {
    return StringUtils::format("<Action | Tag = %d>", _tag);
}

Action* Action::clone() const {
    return nullptr;
}

Action* Action::reverse() const {
    return nullptr;
}

bool Action::isDone() const {
    // Done at once, so the action manager stops and removes a plain action after its first step.
    return true;
}

void Action::startWithTarget(Node* target) {
    _startTarget = target;
    _target = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float dt) {
    KT_UNUSED_PARAM(dt);
}

void Action::update(float t) {
    KT_UNUSED_PARAM(t);
}

} // namespace kite
