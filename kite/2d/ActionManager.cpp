#include "2d/ActionManager.h"

#include <new>

#include "2d/Action.h"
#include "2d/Node.h"  // targets are retained and released
#include "base/Log.h"
#include "base/Macros.h"

namespace kite {

ActionManager::~ActionManager() {
    // Releasing a target may destroy it, and a dying node asks this manager
    // to drop its actions again: by then its entry is already gone.
    while (!_targets.empty()) {
        removeAllActionsFromTarget(_targets.front().target);
    }
}

ActionManager::TargetEntry* ActionManager::findEntry(const Node* target) const {
    auto found = _targetIndex.find(target);
    return found == _targetIndex.end() ? nullptr : &*found->second;
}

ActionManager::EntryList::iterator ActionManager::findEntryIterator(const Node* target) {
    auto found = _targetIndex.find(target);
    return found == _targetIndex.end() ? _targets.end() : found->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    KT_ASSERT(action != nullptr, "ActionManager::addAction: action must not be null");
    KT_ASSERT(target != nullptr, "ActionManager::addAction: target must not be null");
    if (!action || !target) return;

    TargetEntry* entry = findEntry(target);
    bool created = false;
    if (!entry) {
        try {
            _targets.emplace_back();
            auto last = std::prev(_targets.end());
            try {
                _targetIndex.emplace(target, last);
            } catch (const std::bad_alloc&) {
                _targets.pop_back();
                throw;
            }
            entry = &*last;
        } catch (const std::bad_alloc&) {
            log("ActionManager: out of memory adding an action; it will not run");
            return;
        }
        entry->target = target;
        entry->paused = paused;
        target->retain();
        created = true;
    }

    if (!entry->actions) {
        entry->actions = ktArrayNew(4);
    }
    const int64_t before = entry->actions ? entry->actions->num : 0;
    if (entry->actions) {
        KT_ASSERT(!ktArrayContainsObject(entry->actions, action),
                  "ActionManager::addAction: the action is already running");
        ktArrayAppendObject(entry->actions, action);  // doubles the capacity when full
    }
    if (!entry->actions || entry->actions->num == before) {
        log("ActionManager: out of memory adding an action; it will not run");
        if (created) dropEmptyEntry(entry);
        return;
    }

    action->startWithTarget(target);
}

void ActionManager::removeActionAtIndex(int64_t index, TargetEntry* entry) {
    Action* action = static_cast<Action*>(entry->actions->arr[index]);
    if (action == entry->currentAction && !entry->currentActionSalvaged) {
        action->retain();
        entry->currentActionSalvaged = true;
    }

    ktArrayRemoveObjectAtIndex(entry->actions, index, true);

    // Keep the update loop on the action that followed the removed one.
    if (entry->actionIndex >= index) {
        entry->actionIndex -= 1;
    }

    if (entry->actions->num == 0) {
        dropEmptyEntry(entry);
    }
}

void ActionManager::dropEmptyEntry(TargetEntry* entry) {
    if (entry == _currentTarget) {
        _currentTargetSalvaged = true;
    } else {
        deleteEntry(entry->target);
    }
}

void ActionManager::deleteEntry(const Node* target) {
    auto it = findEntryIterator(target);
    if (it == _targets.end()) return;
    // Take everything out of the table before releasing anything: the last
    // release of an action or of the target may call back into this manager.
    ktArray* actions = it->actions;
    Node* node = it->target;
    _targetIndex.erase(target);
    _targets.erase(it);
    if (actions) ktArrayFree(actions);
    node->release();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    TargetEntry* entry = findEntry(target);
    if (!entry) return;

    if (entry->actions) {
        if (entry->currentAction && !entry->currentActionSalvaged &&
            ktArrayContainsObject(entry->actions, entry->currentAction)) {
            entry->currentAction->retain();
            entry->currentActionSalvaged = true;
        }
        // Last to first; the count is lowered before each release so a release
        // that reaches back into this manager sees a consistent array.
        ktArrayRemoveAllObjects(entry->actions);
    }
    // The release of an action may have removed the entry already (its
    // destructor dropping the last reference to the target, for instance).
    entry = findEntry(target);
    if (entry && (!entry->actions || entry->actions->num == 0)) {
        dropEmptyEntry(entry);
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    TargetEntry* entry = findEntry(action->getStartTarget());
    if (!entry || !entry->actions) return;
    int64_t index = ktArrayGetIndexOfObject(entry->actions, action);
    if (index != -1) {
        removeActionAtIndex(index, entry);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const TargetEntry* entry = findEntry(target);
    if (!entry || !entry->actions) return nullptr;
    for (int64_t i = 0; i < entry->actions->num; ++i) {
        auto* action = static_cast<Action*>(entry->actions->arr[i]);
        if (action->getTag() == tag) return action;
    }
    return nullptr;
}

int64_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetEntry* entry = findEntry(target);
    return (entry && entry->actions) ? entry->actions->num : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetEntry* entry = findEntry(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetEntry* entry = findEntry(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const TargetEntry* entry = findEntry(target);
    return entry && entry->paused;
}

void ActionManager::update(float dt) {
    for (auto it = _targets.begin(); it != _targets.end();) {
        TargetEntry* entry = &*it;
        _currentTarget = entry;
        _currentTargetSalvaged = false;

        if (!entry->paused) {
            // The count is read afresh for every action: actions added to this
            // target meanwhile are stepped in this same update.
            for (entry->actionIndex = 0; entry->actions && entry->actionIndex < entry->actions->num;
                 ++entry->actionIndex) {
                entry->currentAction = static_cast<Action*>(entry->actions->arr[entry->actionIndex]);
                if (!entry->currentAction) continue;

                entry->currentActionSalvaged = false;
                entry->currentAction->step(dt);

                if (entry->currentActionSalvaged) {
                    // Removed during its own step: drop the reference that kept
                    // it alive until now.
                    Action* salvaged = entry->currentAction;
                    entry->currentAction = nullptr;
                    entry->currentActionSalvaged = false;
                    salvaged->release();
                } else if (entry->currentAction->isDone()) {
                    Action* done = entry->currentAction;
                    // stop may remove actions too, this one included: it is
                    // still the current action, so it would be salvaged.
                    done->stop();
                    entry->currentAction = nullptr;
                    if (entry->currentActionSalvaged) {
                        entry->currentActionSalvaged = false;
                        done->release();
                    } else {
                        // Removed from this entry, whatever its start target
                        // says by now.
                        const int64_t index = ktArrayGetIndexOfObject(entry->actions, done);
                        if (index != -1) removeActionAtIndex(index, entry);
                    }
                }
                entry->currentAction = nullptr;
            }
        }

        // Taken before the entry may go: entries appended meanwhile come later
        // in this same pass, and only the current one can be deleted below.
        ++it;
        if (_currentTargetSalvaged && (!entry->actions || entry->actions->num == 0)) {
            _currentTarget = nullptr;
            deleteEntry(entry->target);
        }
    }
    _currentTarget = nullptr;
    _currentTargetSalvaged = false;
}

} // namespace kite
