// kite::ActionManager: runs every action of every node. The director owns one
// and registers its update with the scheduler as the frame's first per-frame
// update (priority INT_MIN), so actions are stepped before anything else.
// Nodes reach it through runAction, stopAllActions, getActionByTag,
// getNumberOfRunningActions, pause and resume.
//
// Ownership: addAction retains the action, and retains the target for as long
// as the target has at least one action here. A finished action is stopped
// and released in the update of the frame in which it ends; a target is
// released together with its last action. Removing actions (by object or by
// target) releases them without stop. An action or target removed while the
// manager is stepping it stays alive until its step has returned.
//
// Targets are stepped in the order they got their first action (a target that
// loses all its actions and gets new ones goes to the end); each target's
// actions in the order they were added. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

#include "base/Ref.h"
#include "base/ktArray.h"  // each target's actions

namespace kite {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager() = default;
    // Removes every target's actions, in target order (no stop).
    ~ActionManager() override;

    // Retains the action and starts it on the target. A target without actions
    // gets an entry paused as asked and is retained; a target that has an entry
    // keeps its paused state whatever is passed. The action must not be running
    // already.
    void addAction(Action* action, Node* target, bool paused);

    // Releases every action of the target (no stop) and, once none is left,
    // the target. Nothing for null or a target without actions.
    void removeAllActionsFromTarget(Node* target);
    // Releases the action (no stop), looked up under its start target. Nothing
    // for null or an action not held here.
    void removeAction(Action* action);

    // The target's first action, in the order added, with that tag; null when
    // there is none.
    Action* getActionByTag(int tag, const Node* target) const;
    // How many actions the target has here; 0 without an entry. A finished
    // action no longer counts from the update in which it ended.
    int64_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // Stop / restart stepping the target's actions without removing them.
    // Nothing when the target has no actions.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // One frame: steps every action of every target that is not paused, then
    // stops and removes those that are done. Actions may add or remove any
    // action meanwhile, their own and their target's included; actions added
    // during the update are stepped in the same update.
    void update(float dt);

private:
    struct TargetEntry {
        Node* target = nullptr;           // retained while the entry exists
        ktArray* actions = nullptr;       // retained actions, in the order added
        int64_t actionIndex = 0;          // position of the action being stepped
        Action* currentAction = nullptr;  // the action being stepped, else null
        bool currentActionSalvaged = false;  // removed during its step; held by an extra reference
        bool paused = false;
    };
    using EntryList = std::list<TargetEntry>;

    TargetEntry* findEntry(const Node* target) const;
    EntryList::iterator findEntryIterator(const Node* target);
    void removeActionAtIndex(int64_t index, TargetEntry* entry);
    // The entry has no actions left: delete it now, or after its step when it
    // is the one being stepped.
    void dropEmptyEntry(TargetEntry* entry);
    void deleteEntry(const Node* target);

    EntryList _targets;  // insertion order; iterators stay valid across changes
    std::unordered_map<const Node*, EntryList::iterator> _targetIndex;
    TargetEntry* _currentTarget = nullptr;   // the entry being stepped by update
    bool _currentTargetSalvaged = false;     // it lost all its actions during its step
};

} // namespace kite
