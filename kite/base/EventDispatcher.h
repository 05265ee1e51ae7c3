// kite::EventDispatcher: delivers every event of the engine to the listeners
// registered for it.
//
// Listeners are grouped by listener id (one fixed id per listener kind, the
// event name for custom listeners). Within an id, listeners either have a
// fixed priority (non-zero; lower first) or scene-graph priority (bound to a
// node and ordered by where the node is drawn, the top-most node first).
// Dispatch offers an event to the negative fixed priorities, then to the
// scene-graph listeners, then to the positive fixed priorities, and stops
// when a listener stops the event. Touches have their own procedure: a
// one-by-one listener claims a touch at BEGAN and then receives its later
// phases; a swallowing listener withholds its claimed touches from listeners
// after it; all-at-once listeners get the touches nobody swallowed.
//
// Re-entrancy: a listener may add or remove listeners or dispatch another
// event from its callback. A removed listener is skipped from then on; an
// added one joins its list when the outermost dispatch ends. Lists are never
// reshaped (sorted, compacted or freed) while a dispatch walks them.
//
// Ownership: the director owns the one dispatcher of the engine; tests may
// make their own with `new EventDispatcher` and release it. The dispatcher
// retains every listener it accepts until the listener is removed and no
// dispatch needs it any more. Nodes are never retained: a node removes its
// listeners (removeEventListenersForTarget) before it dies. Events are never
// kept. Main thread only.
//
// Dispatching is off after construction; the director turns it on when it
// receives its GL view.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/EventListener.h"
#include "base/Ref.h"

namespace kite {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;
class Touch;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // ---- Registration ----

    // Binds the listener to the node and registers it with scene-graph
    // priority. It stays paused until the node is running. A listener whose
    // checkAvailable fails is silently ignored; one that is already
    // registered is refused with a log line.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);

    // Registers the listener with a fixed priority (not 0; lower priorities
    // are offered events first, equal priorities in registration order). The
    // listener is not paused. Same refusals as above.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);

    // Creates a custom listener for the event name and registers it with
    // fixed priority 1. Returns the listener (not registered when the
    // callback is empty; null when memory runs out). The dispatcher holds the
    // registration reference; the returned pointer is autoreleased.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    // ---- Removal ----

    // Unregisters the listener wherever it is. Null and unregistered
    // listeners are ignored. During a dispatch the listener is only marked
    // (never called again) and released when the dispatch no longer needs it.
    void removeEventListener(EventListener* listener);

    // Every listener bound to the node (and to its descendants when
    // recursive). Nodes call this from their destructor.
    void removeEventListenersForTarget(Node* target, bool recursive = false);

    // Every listener of the id (a custom event name or a kind's LISTENER_ID).
    void removeCustomEventListeners(const std::string& listenerID);

    // Every listener except those of the engine's internal custom ids.
    void removeAllEventListeners();

    // ---- Nodes ----

    // Nodes call these from pause/resume (entering and leaving the running
    // tree). Resuming also marks the node for a scene-graph re-sort.
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Marks the node and every descendant that has listeners for a
    // scene-graph re-sort (nodes call this when their z-order changes).
    void setDirtyForNode(Node* node);

    // ---- Dispatching ----

    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    // Delivers the event synchronously to its listeners; nothing while
    // dispatching is off. The event starts unstopped; the caller keeps it.
    void dispatchEvent(Event* event);

    // Builds an EventCustom with the name and user data and dispatches it.
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // Whether any listener (registered or pending) is filed under the id.
    bool hasEventListener(const EventListener::ListenerID& listenerID) const;

    // Scene-graph order is computed over the director's running scene. Tests
    // that run without a director frame loop supply their own root here
    // (an empty function restores the director's running scene).
    using SceneRootProvider = std::function<Node*()>;
    void setSceneRootProviderForTesting(SceneRootProvider provider) { _sceneRootProvider = std::move(provider); }

private:
    enum DirtyFlag : int {
        DIRTY_NONE = 0,
        DIRTY_FIXED_PRIORITY = 1,
        DIRTY_SCENE_GRAPH_PRIORITY = 2,
    };

    using ListenerList = std::vector<EventListener*>;  // each entry holds one reference

    struct ListenerGroup {
        ListenerList fixedListeners;       // sorted by priority after a fixed sort
        ListenerList sceneGraphListeners;  // top-most node first after a sort
        // Number of fixed listeners with a negative priority (index of the
        // first one with priority >= 0).
        size_t firstNonNegativeIndex = 0;
        // Dispatches currently walking this group: while above 0 the lists
        // are neither sorted, compacted nor freed.
        int walkers = 0;
        bool empty() const { return fixedListeners.empty() && sceneGraphListeners.empty(); }
    };

    // A touch dispatch in progress: the touches not yet swallowed.
    struct TouchDispatch;

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    // Clears registration state of a listener leaving the dispatcher.
    void unregister(EventListener* listener);
    void releasePendingListeners(const std::function<bool(EventListener*)>& match);
    // Pauses or resumes the target's listeners, registered and pending (and,
    // when recursive, its descendants'); resuming also marks each node for a
    // scene-graph re-sort (setDirtyForNode).
    void setPausedForTarget(Node* target, bool paused, bool recursive);
    void setDirty(const EventListener::ListenerID& listenerID, int flag);

    // Registered and in its list (not a marked entry, not waiting to join).
    static bool isLive(const EventListener* listener) { return listener->_isRegistered && !listener->_isPending; }

    ListenerGroup* getListenerGroup(const EventListener::ListenerID& listenerID) const;
    // The id an event is delivered under: its name for a custom event, the
    // kind's id otherwise, empty for touches (they have their own procedure).
    // A custom event's id is its own name, valid while the event lives.
    static const EventListener::ListenerID& getListenerID(Event* event);
    static const EventListener::ListenerID& touchOneByOneID();
    static const EventListener::ListenerID& touchAllAtOnceID();
    Node* getSceneRoot() const;

    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(ListenerGroup* group);
    void sortEventListenersOfSceneGraphPriority(ListenerGroup* group, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);
    void updateDirtyFlagForSceneGraph();

    // Offers the event to the group's listeners in order; `call` answers true
    // to end the walk.
    void dispatchEventToListeners(ListenerGroup* group, const std::function<bool(EventListener*)>& call);
    void dispatchTouchEvent(EventTouch* event);
    // Drops ended or cancelled touches from every one-by-one listener held.
    void forgetTouches(const std::vector<Touch*>& touches);

    void updateListeners(Event* event);
    // Erases marked listeners from the id's lists when nobody walks them;
    // nothing for an id without removals made during a dispatch.
    void compactListeners(const EventListener::ListenerID& listenerID);
    void dropEmptyGroups();

    std::unordered_map<EventListener::ListenerID, std::unique_ptr<ListenerGroup>> _listenerGroups;
    std::unordered_map<EventListener::ListenerID, int> _dirtyFlags;
    std::unordered_map<Node*, ListenerList> _nodeListeners;  // not retained (nodes nor listeners)
    std::unordered_map<Node*, int> _nodePriorities;
    std::map<float, std::vector<Node*>> _globalZBuckets;  // scratch space of visitTarget
    std::vector<EventListener*> _pendingListeners;        // each retained once
    std::unordered_set<Node*> _dirtyNodes;
    // Ids whose lists hold listeners removed during a dispatch.
    std::unordered_set<EventListener::ListenerID> _idsToCompact;
    int _dispatchDepth = 0;
    bool _isEnabled = false;
    int _nodePriorityCounter = 0;
    std::set<std::string> _internalCustomListenerIDs;
    SceneRootProvider _sceneRootProvider;
};

} // namespace kite
