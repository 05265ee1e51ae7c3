/*
 * Routes events to listeners kept per listener id, each id's group holding a scene-graph list
 * (priority 0, tied to a node) and a fixed-priority list. Before delivering, a dispatch re-sorts
 * any group marked dirty: fixed listeners by priority, scene-graph listeners by their nodes'
 * drawing order. Listeners are then offered the event as negative fixed, scene-graph, then
 * non-negative fixed, until one stops it. Touches first go one by one to claiming listeners, then
 * in one batch to all-at-once listeners with whatever was not swallowed. While any dispatch runs,
 * additions wait in _pendingListeners and removals only unregister and mark their id. The end of
 * the outermost dispatch compacts the lists, drops empty groups and merges the waiting listeners.
 * Each list entry and each queued listener holds one reference.
 */
#include "base/EventDispatcher.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "2d/Node.h"
#include "2d/Scene.h"  // the running scene is the root of scene-graph order
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerFocus.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Log.h"
#include "base/Macros.h"

namespace kite {

namespace {

// removeAllEventListeners leaves the groups under these ids in place.
const char* const kInternalCustomListenerIDs[] = {
    "event_come_to_foreground",
    "event_come_to_background",
    "event_renderer_recreated",
};

// Capacity reserved for a group's list when it first receives a listener. The pending queue's room
// is reserved again after every merge.
constexpr size_t kListRoom = 100;
constexpr size_t kPendingRoom = 50;

// Counts one level of nesting for as long as it lives.
class CountGuard {
public:
    // Counts both _dispatchDepth and a group's walkers. The decrement runs on every return path,
    // including the early returns inside dispatchTouchEvent.
    explicit CountGuard(int& counter) : _counter(counter) { ++_counter; }
    ~CountGuard() { --_counter; }
    CountGuard(const CountGuard&) = delete;
    CountGuard& operator=(const CountGuard&) = delete;

private:
    int& _counter;
};

} // namespace

EventDispatcher::EventDispatcher() {
    _pendingListeners.reserve(kPendingRoom);
    for (const char* id : kInternalCustomListenerIDs) _internalCustomListenerIDs.insert(id);
}

EventDispatcher::~EventDispatcher() {
    // Destruction removes everything, the internal ids included.
    _internalCustomListenerIDs.clear();
    // With the depth forced to 0, removals erase entries at once instead of marking them for a
    // compaction that would never run.
    _dispatchDepth = 0;
    removeAllEventListeners();
    releasePendingListeners([](EventListener*) { return true; });
}

// ---------------------------------------------------------------------------
// Registration

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A null argument, an unavailable listener or a second registration is rejected, and nothing
    // is retained in those cases.
    KT_ASSERT(listener && node, "scene-graph listener needs a listener and a node");
    if (!listener || !node) return;
    if (!listener->checkAvailable()) return;
    if (listener->_isRegistered) {
        log("EventDispatcher: listener %p (%s) is already registered", static_cast<void*>(listener),
            listener->_listenerID.c_str());
        return;
    }
    // Priority 0 is what forceAddEventListener reads as the scene-graph kind. _paused is left as
    // it is; it is cleared only when the node is running at insertion, or by a later resume.
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_isRegistered = true;
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    KT_ASSERT(listener, "fixed-priority listener is null");
    KT_ASSERT(fixedPriority != 0, "fixed priority 0 is reserved for scene-graph listeners");
    if (!listener) return;
    // Priority 0 would file the listener as a scene-graph one without a node, so it is refused.
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    if (!listener->checkAvailable()) return;
    if (listener->_isRegistered) {
        log("EventDispatcher: listener %p (%s) is already registered", static_cast<void*>(listener),
            listener->_listenerID.c_str());
        return;
    }
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority;
    listener->_isRegistered = true;
    // Fixed listeners have no node whose resume could unpause them, so they always start unpaused.
    listener->_paused = false;
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // A failed create returns null; an unavailable listener comes back unregistered. Priority 1
    // puts custom listeners after any negative fixed and scene-graph ones. The stable sort keeps
    // equal priorities in registration order. The caller receives the listener without a reference
    // of its own.
    if (!listener || !listener->checkAvailable()) return listener;
    listener->_node = nullptr;
    listener->_fixedPriority = 1;
    listener->_isRegistered = true;
    listener->_paused = false;
    addEventListener(listener);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener) {
    if (_dispatchDepth == 0) {
        forceAddEventListener(listener);
    } else {
        // A list being walked must keep its shape: join when the outermost
        // dispatch ends.
        _pendingListeners.push_back(listener);
        listener->_isPending = true;
    }
    // Taken in both branches: this is the registration's reference, released on removal or when a
    // queued listener turns out unregistered at merge time.
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const EventListener::ListenerID& id = listener->_listenerID;
    // Indexing creates an empty slot on the first use of an id; the group is allocated into it
    // here.
    std::unique_ptr<ListenerGroup>& slot = _listenerGroups[id];
    if (!slot) slot.reset(new ListenerGroup);
    ListenerGroup* group = slot.get();

    if (listener->_fixedPriority == 0) {
        if (group->sceneGraphListeners.capacity() == 0) group->sceneGraphListeners.reserve(kListRoom);
        group->sceneGraphListeners.push_back(listener);
        // Marking the id makes the next dispatch for it re-sort the list with the new entry.
        setDirty(id, DIRTY_SCENE_GRAPH_PRIORITY);
        Node* node = listener->_node;
        KT_ASSERT(node, "scene-graph listener without a node");
        associateNodeAndEventListener(node, listener);
        // A running node has all its listeners unpaused, and it and its descendants with listeners
        // are marked dirty. A node that is not running leaves this listener's paused state as it
        // was.
        if (node->isRunning()) resumeEventListenersForTarget(node, false);
    } else {
        if (group->fixedListeners.capacity() == 0) group->fixedListeners.reserve(kListRoom);
        group->fixedListeners.push_back(listener);
        setDirty(id, DIRTY_FIXED_PRIORITY);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener) {
    // One node may map to several listeners, kept in registration order.
    _nodeListeners[node].push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener) {
    auto it = _nodeListeners.find(node);
    if (it == _nodeListeners.end()) return;
    ListenerList& list = it->second;
    auto found = std::find(list.begin(), list.end(), listener);
    if (found != list.end()) list.erase(found);
    // The entry goes with its last listener, so a present key in _nodeListeners always means the
    // node has listeners. visitTarget and setDirtyForNode rely on that.
    if (list.empty()) _nodeListeners.erase(it);
}

void EventDispatcher::unregister(EventListener* listener) {
    // Only the registration state and node link are cleared. Taking the entry out of its list and
    // releasing the reference are left to the callers.
    listener->_isRegistered = false;
    if (listener->_node) {
        dissociateNodeAndEventListener(listener->_node, listener);
        listener->_node = nullptr;
    }
    // A removed listener claims nothing: its touches may end while it is out
    // of the dispatcher's reach.
    if (listener->_type == EventListener::Type::TOUCH_ONE_BY_ONE) {
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
    }
}

void EventDispatcher::releasePendingListeners(const std::function<bool(EventListener*)>& match) {
    std::vector<EventListener*> released;
    // First pass: matching listeners leave the queue, and the rest keep their order. Unregistering
    // and releasing follow, releases last, so they happen only once the queue is consistent and
    // every match is unregistered.
    auto keep = _pendingListeners.begin();
    for (EventListener* listener : _pendingListeners) {
        if (match(listener)) {
            released.push_back(listener);
        } else {
            *keep++ = listener;
        }
    }
    _pendingListeners.erase(keep, _pendingListeners.end());
    for (EventListener* listener : released) {
        listener->_isPending = false;
        unregister(listener);
    }
    for (EventListener* listener : released) listener->release();
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, int flag) {
    // Flags combine. A fixed and a scene-graph addition under one id leave both bits set, and
    // sortEventListeners then sorts both lists.
    _dirtyFlags[listenerID] |= flag;
}

// ---------------------------------------------------------------------------
// Removal

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;

    if (listener->_isPending) {
        // Queued during this dispatch; it may also still sit, marked, in its
        // list from an earlier removal, which compaction clears.
        auto it = std::find(_pendingListeners.begin(), _pendingListeners.end(), listener);
        if (it == _pendingListeners.end()) return;  // waiting in another dispatcher
        _pendingListeners.erase(it);
        listener->_isPending = false;
        unregister(listener);
        listener->release();
        return;
    }
    // Neither queued nor registered: never added, or already removed, so there is nothing to do.
    if (!listener->_isRegistered) return;

    ListenerGroup* group = getListenerGroup(listener->_listenerID);
    if (!group) return;  // registered with another dispatcher

    // Both lists are searched; the first that holds the listener is handled, and the method
    // returns.
    ListenerList* lists[2] = {&group->sceneGraphListeners, &group->fixedListeners};
    const int flags[2] = {DIRTY_SCENE_GRAPH_PRIORITY, DIRTY_FIXED_PRIORITY};
    for (int i = 0; i < 2; ++i) {
        ListenerList& list = *lists[i];
        auto it = std::find(list.begin(), list.end(), listener);
        if (it == list.end()) continue;

        // The extra reference keeps the listener alive through the release just below, even when
        // that was its registration reference, until the final release.
        listener->retain();  // keep it alive until this operation is done
        unregister(listener);
        // Outside a dispatch, the entry is erased and its reference dropped now. During one, the
        // entry stays, marked by its cleared registration, and compactListeners drops it later.
        if (_dispatchDepth == 0) {
            list.erase(it);
            listener->release();
        } else {
            _idsToCompact.insert(listener->_listenerID);
        }
        const EventListener::ListenerID id = listener->_listenerID;
        setDirty(id, flags[i]);
        // The group and its flag go with the last listener only outside a dispatch. During one,
        // dropEmptyGroups does it at the end of the outermost dispatch.
        if (_dispatchDepth == 0 && group->empty()) {
            _dirtyFlags.erase(id);
            _listenerGroups.erase(id);
        }
        listener->release();
        return;
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    // The node's sort rank and dirty mark are forgotten along with its listeners.
    _nodePriorities.erase(target);
    _dirtyNodes.erase(target);

    auto it = _nodeListeners.find(target);
    if (it != _nodeListeners.end()) {
        // Walked on a copy: each removal edits this node's list through
        // dissociateNodeAndEventListener and may erase it. The extra references keep every
        // listener alive until the copy has been walked.
        const ListenerList copy = it->second;
        for (EventListener* listener : copy) listener->retain();
        for (EventListener* listener : copy) removeEventListener(listener);
        for (EventListener* listener : copy) listener->release();
    }
    // Listeners queued for this node during a dispatch are dropped as well.
    releasePendingListeners([target](EventListener* listener) { return listener->_node == target; });

    if (recursive) {
        for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
    }
}

// Works for any listener id; removeAllEventListeners uses it for every group. A listener that is
// both in a list and queued is a stale entry of one registered again. Its registration is undone
// by the pending release at the end.
void EventDispatcher::removeCustomEventListeners(const std::string& listenerID) {
    auto found = _listenerGroups.find(listenerID);
    if (found != _listenerGroups.end()) {
        ListenerGroup* group = found->second.get();
        for (ListenerList* list : {&group->sceneGraphListeners, &group->fixedListeners}) {
            for (EventListener* listener : *list) {
                if (listener->_isRegistered && !listener->_isPending) unregister(listener);
            }
        }
        // Each list entry holds a reference, stale ones included, so every entry is released. The
        // group leaves the map before those releases. During a dispatch, compactListeners releases
        // them instead.
        if (_dispatchDepth == 0) {
            std::unique_ptr<ListenerGroup> owned = std::move(found->second);
            _listenerGroups.erase(found);
            for (EventListener* listener : owned->sceneGraphListeners) listener->release();
            for (EventListener* listener : owned->fixedListeners) listener->release();
        } else {
            _idsToCompact.insert(listenerID);
        }
    }
    // The flag goes in both cases; during a dispatch the emptied group is removed later by
    // dropEmptyGroups.
    _dirtyFlags.erase(listenerID);
    releasePendingListeners([&listenerID](EventListener* listener) { return listener->_listenerID == listenerID; });
}

void EventDispatcher::removeAllEventListeners() {
    // Ids are collected first because removeCustomEventListeners erases from the map being walked.
    // cleanMap turns false as soon as one internal group exists.
    std::vector<EventListener::ListenerID> ids;
    bool cleanMap = true;
    for (const auto& entry : _listenerGroups) {
        if (_internalCustomListenerIDs.count(entry.first)) {
            cleanMap = false;
        } else {
            ids.push_back(entry.first);
        }
    }
    for (const auto& id : ids) removeCustomEventListeners(id);

    // Listeners queued during a dispatch count as registered too.
    releasePendingListeners([this](EventListener* listener) {
        return _internalCustomListenerIDs.count(listener->_listenerID) == 0;
    });

    // A wholesale clear happens only when no internal group exists and no dispatch runs.
    if (cleanMap && _dispatchDepth == 0) {
        _listenerGroups.clear();
        _dirtyFlags.clear();
    }
}

// ---------------------------------------------------------------------------
// Nodes

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, true, recursive);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    setPausedForTarget(target, false, recursive);
}

void EventDispatcher::setPausedForTarget(Node* target, bool paused, bool recursive) {
    if (!target) return;
    auto it = _nodeListeners.find(target);
    if (it != _nodeListeners.end()) {
        for (EventListener* listener : it->second) listener->_paused = paused;
    }
    // Queued listeners of the node take the new state too, so they join the lists already paused
    // or resumed.
    for (EventListener* listener : _pendingListeners) {
        if (listener->_node == target) listener->_paused = paused;
    }
    // Only resuming marks nodes dirty. Pausing needs no re-sort, because paused listeners are
    // skipped when the event is offered.
    if (!paused) setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren()) setPausedForTarget(child, paused, true);
    }
}

void EventDispatcher::setDirtyForNode(Node* node) {
    if (!node) return;
    if (_nodeListeners.count(node)) _dirtyNodes.insert(node);
    // The whole subtree is always marked, whatever the caller's recursive flag. Resuming a node
    // without listeners still marks its descendants that have some.
    for (Node* child : node->getChildren()) setDirtyForNode(child);
}

void EventDispatcher::updateDirtyFlagForSceneGraph() {
    // Dirty nodes become dirty ids; every dispatch calls this before sorting.
    if (_dirtyNodes.empty()) return;
    for (Node* node : _dirtyNodes) {
        auto it = _nodeListeners.find(node);
        if (it == _nodeListeners.end()) continue;
        for (EventListener* listener : it->second) setDirty(listener->_listenerID, DIRTY_SCENE_GRAPH_PRIORITY);
    }
    _dirtyNodes.clear();
}

// ---------------------------------------------------------------------------
// Sorting

EventDispatcher::ListenerGroup* EventDispatcher::getListenerGroup(const EventListener::ListenerID& listenerID) const {
    auto it = _listenerGroups.find(listenerID);
    return it == _listenerGroups.end() ? nullptr : it->second.get();
}

// Returned by reference. The fixed ids are function statics, and a custom event's id is the
// event's own name, valid while the event lives. Touches get the empty id: dispatchEvent routes
// them elsewhere first, and updateListeners asks for the two touch ids instead.
const EventListener::ListenerID& EventDispatcher::getListenerID(Event* event) {
    // Made once: ids are looked up on every dispatch.
    static const EventListener::ListenerID keyboard = EventListenerKeyboard::LISTENER_ID;
    static const EventListener::ListenerID acceleration = EventListenerAcceleration::LISTENER_ID;
    static const EventListener::ListenerID mouse = EventListenerMouse::LISTENER_ID;
    static const EventListener::ListenerID focus = EventListenerFocus::LISTENER_ID;
    static const EventListener::ListenerID controller = "__kt_controller";
    static const EventListener::ListenerID none;
    switch (event->getType()) {
        case Event::Type::KEYBOARD: return keyboard;
        case Event::Type::ACCELERATION: return acceleration;
        case Event::Type::MOUSE: return mouse;
        case Event::Type::FOCUS: return focus;
        case Event::Type::GAME_CONTROLLER: return controller;
        case Event::Type::CUSTOM: return static_cast<EventCustom*>(event)->getEventName();
        case Event::Type::TOUCH:
        default: return none;
    }
}

const EventListener::ListenerID& EventDispatcher::touchOneByOneID() {
    static const EventListener::ListenerID id = EventListenerTouchOneByOne::LISTENER_ID;
    return id;
}

const EventListener::ListenerID& EventDispatcher::touchAllAtOnceID() {
    static const EventListener::ListenerID id = EventListenerTouchAllAtOnce::LISTENER_ID;
    return id;
}

Node* EventDispatcher::getSceneRoot() const {
    // An installed provider replaces the director lookup. hasInstance is checked so that a lookup
    // never creates a director.
    if (_sceneRootProvider) return _sceneRootProvider();
    if (!Director::hasInstance()) return nullptr;
    return Director::getInstance()->getRunningScene();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID) {
    auto flagIt = _dirtyFlags.find(listenerID);
    if (flagIt == _dirtyFlags.end() || flagIt->second == DIRTY_NONE) return;

    ListenerGroup* group = getListenerGroup(listenerID);
    // An outer dispatch is walking these lists: sort once it is done.
    if (group && group->walkers > 0) return;

    const int flags = flagIt->second;
    // The flag is cleared before sorting; with walkers present the early return above left it set,
    // so a later dispatch sorts.
    flagIt->second = DIRTY_NONE;

    // The group may be missing while its flag exists; both sorting helpers return on null.
    if (flags & DIRTY_FIXED_PRIORITY) sortEventListenersOfFixedPriority(group);
    if (flags & DIRTY_SCENE_GRAPH_PRIORITY) {
        Node* root = getSceneRoot();
        if (root) {
            sortEventListenersOfSceneGraphPriority(group, root);
        } else {
            // No scene yet: keep the request for a later dispatch.
            _dirtyFlags[listenerID] = DIRTY_SCENE_GRAPH_PRIORITY;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(ListenerGroup* group) {
    if (!group || group->fixedListeners.empty()) return;
    ListenerList& list = group->fixedListeners;
    // Stable, so equal priorities keep their registration order.
    std::stable_sort(list.begin(), list.end(), [](const EventListener* a, const EventListener* b) {
        return a->_fixedPriority < b->_fixedPriority;
    });
    // Example: priorities [-5, 1, -2, 3] sort to [-5, -2, 1, 3]. The first non-negative one is at
    // index 2, so two listeners run before the scene-graph ones.
    auto firstNonNegative = std::find_if(list.begin(), list.end(),
                                         [](const EventListener* l) { return l->_fixedPriority >= 0; });
    group->firstNonNegativeIndex = static_cast<size_t>(firstNonNegative - list.begin());
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(ListenerGroup* group, Node* rootNode) {
    if (!group || group->sceneGraphListeners.empty()) return;

    // Ranks are recomputed from the root on every scene-graph sort, across the whole scene.
    _nodePriorityCounter = 0;
    _nodePriorities.clear();
    visitTarget(rootNode, true);

    // Rank of each listener's node, looked up once; nodes outside the scene
    // rank 0 and so come last.
    std::vector<std::pair<int, EventListener*>> ranked;
    ranked.reserve(group->sceneGraphListeners.size());
    for (EventListener* listener : group->sceneGraphListeners) {
        auto it = _nodePriorities.find(listener->_node);
        ranked.emplace_back(it == _nodePriorities.end() ? 0 : it->second, listener);
    }
    // Higher rank first, so a node drawn later gets the event earlier. Ranks 3, 7 and 0 give the
    // order 7, 3, 0.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const std::pair<int, EventListener*>& a, const std::pair<int, EventListener*>& b) {
                         return a.first > b.first;
                     });
    for (size_t i = 0; i < ranked.size(); ++i) group->sceneGraphListeners[i] = ranked[i].second;
}

// Visits in drawing order: children with negative local z, then the node, then the rest. Nodes
// with listeners go into buckets by global z. At the root, the buckets are walked in the map's key
// order, numbering nodes 1, 2, 3 and so on. Within one global z, the later-drawn node gets the
// higher number.
void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    // Children are sorted lazily before drawing; the listener order must see
    // the order the next frame will draw.
    node->sortAllChildren();
    const Vector<Node*>& children = node->getChildren();
    const long count = children.size();

    long i = 0;
    for (; i < count; ++i) {
        Node* child = children.at(i);
        // After sortAllChildren the children are in local z order, so the first non-negative child
        // ends the negative run.
        if (child && child->getLocalZOrder() < 0) {
            visitTarget(child, false);
        } else {
            break;
        }
    }

    if (_nodeListeners.count(node)) {
        float globalZ = node->getGlobalZOrder();
        if (std::isnan(globalZ)) globalZ = 0.0f;  // keep the bucket map's ordering valid
        if (globalZ == 0.0f) globalZ = 0.0f;      // 0 and -0 share a bucket
        _globalZBuckets[globalZ].push_back(node);
    }

    for (; i < count; ++i) {
        Node* child = children.at(i);
        if (child) visitTarget(child, false);
    }

    if (isRootNode) {
        for (const auto& bucket : _globalZBuckets) {
            for (Node* bucketNode : bucket.second) _nodePriorities[bucketNode] = ++_nodePriorityCounter;
        }
        _globalZBuckets.clear();
    }
}

// ---------------------------------------------------------------------------
// Dispatching

void EventDispatcher::dispatchEvent(Event* event) {
    // A disabled dispatcher or a null event does nothing, not even the dirty-node update.
    if (!_isEnabled || !event) return;

    updateDirtyFlagForSceneGraph();
    CountGuard depth(_dispatchDepth);

    // Producers reuse some events (the director's frame events): a stop asked
    // for by a listener of an earlier dispatch must not end this one.
    event->setStopped(false);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        // Touch dispatch runs updateListeners itself, on each of its exits.
        return;
    }

    const EventListener::ListenerID& listenerID = getListenerID(event);
    sortEventListeners(listenerID);
    if (ListenerGroup* group = getListenerGroup(listenerID)) {
        // The callback's result is the stop flag; true ends the walk over the lists.
        dispatchEventToListeners(group, [event](EventListener* listener) {
            event->setCurrentTarget(listener->_node);
            if (listener->_onEvent) listener->_onEvent(event);
            return event->isStopped();
        });
    }
    // Runs while this dispatch is still counted, so the outermost dispatch sees a depth of 1
    // there, and a nested one more.
    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    // A stack event that lives only for this call. The user data pointer is passed through
    // untouched.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchEventToListeners(ListenerGroup* group,
                                               const std::function<bool(EventListener*)>& call) {
    // While walked, the group's lists keep their shape: additions are queued,
    // removals only mark, sorting and compaction wait.
    CountGuard walking(group->walkers);
    const ListenerList& fixed = group->fixedListeners;
    const ListenerList& sceneGraph = group->sceneGraphListeners;

    // Disabled, paused or dead listeners are skipped without calling back. True from the call
    // means the event was stopped, or a touch was taken.
    auto offer = [&call](EventListener* listener) {
        return listener->_isEnabled && !listener->_paused && isLive(listener) && call(listener);
    };

    size_t i = 0;
    // Negative fixed priorities first.
    for (; i < group->firstNonNegativeIndex && i < fixed.size(); ++i) {
        if (offer(fixed[i])) return;
    }
    for (size_t j = 0; j < sceneGraph.size(); ++j) {
        if (offer(sceneGraph[j])) return;
    }
    for (; i < fixed.size(); ++i) {
        if (offer(fixed[i])) return;
    }
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    sortEventListeners(touchOneByOneID());
    sortEventListeners(touchAllAtOnceID());

    ListenerGroup* oneByOne = getListenerGroup(touchOneByOneID());
    ListenerGroup* allAtOnce = getListenerGroup(touchAllAtOnceID());

    const EventTouch::EventCode code = event->getEventCode();
    const bool touchesEnd = code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED;
    // A listener may change the event's list; walk the touches as reported.
    const std::vector<Touch*> touches = event->getTouches();

    // Without touch listeners nobody holds a claim either.
    if (!oneByOne && !allAtOnce) return;

    // Touches not swallowed so far; only shrinks when all-at-once listeners
    // exist to receive the rest.
    std::vector<Touch*> remaining = touches;
    // Index in `remaining` of the current touch. It advances only when the touch is kept. With
    // [t1, t2, t3] and t2 swallowed, the cursor goes 0 to 1, t2 is erased at 1, and t3 then sits
    // at 1.
    size_t cursor = 0;
    const bool bothGroups = oneByOne && allAtOnce;

    if (oneByOne) {
        for (Touch* touch : touches) {
            bool swallowed = false;
            dispatchEventToListeners(oneByOne, [&](EventListener* l) {
                // A custom listener may carry the touch id as its event name.
                if (l->_type != EventListener::Type::TOUCH_ONE_BY_ONE || !isLive(l)) return false;
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                event->setCurrentTarget(listener->_node);

                std::vector<Touch*>& claimedTouches = listener->_claimedTouches;
                auto isClaimedByListener = [&claimedTouches, touch] {
                    return std::find(claimedTouches.begin(), claimedTouches.end(), touch) != claimedTouches.end();
                };

                bool claimed = false;
                // BEGAN asks onTouchBegan; true claims the touch. The claim is recorded once, and
                // only if the listener is still live after its callback.
                if (code == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        claimed = listener->onTouchBegan(touch, event);
                        if (claimed && isLive(listener) && !isClaimedByListener()) {
                            claimedTouches.push_back(touch);
                        }
                    }
                } else if (isClaimedByListener()) {
                    claimed = true;
                    switch (code) {
                        case EventTouch::EventCode::MOVED:
                            if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                            break;
                        case EventTouch::EventCode::ENDED:
                            if (listener->onTouchEnded) listener->onTouchEnded(touch, event);
                            break;
                        case EventTouch::EventCode::CANCELLED:
                            if (listener->onTouchCancelled) listener->onTouchCancelled(touch, event);
                            break;
                        default:
                            break;
                    }
                    // An ended or cancelled touch loses the claim after the callback has run.
                    if (touchesEnd && isLive(listener)) {
                        claimedTouches.erase(std::remove(claimedTouches.begin(), claimedTouches.end(), touch),
                                             claimedTouches.end());
                    }
                }

                if (event->isStopped()) return true;
                // A claim without swallowing lets the touch go on to later listeners.
                if (!claimed || !isLive(listener) || !listener->_needSwallow) return false;

                // With only one-by-one listeners, swallowing just ends this touch's walk, and
                // `remaining` is not needed.
                if (bothGroups) {
                    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(cursor));
                    swallowed = true;
                }
                return true;
            });

            if (event->isStopped()) {
                // The rest of the touches and the all-at-once listeners are skipped.
                updateListeners(event);
                // Claims on ended touches are cleared in every one-by-one listener, including ones
                // the walk never reached.
                if (touchesEnd) forgetTouches(touches);
                return;
            }
            if (!swallowed) ++cursor;
        }
    }

    // All-at-once listeners receive only unswallowed touches, and none is called once every touch
    // was swallowed. Without one-by-one listeners they get the full list.
    if (allAtOnce && !remaining.empty()) {
        dispatchEventToListeners(allAtOnce, [&](EventListener* l) {
            if (l->_type != EventListener::Type::TOUCH_ALL_AT_ONCE || !isLive(l)) return false;
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            event->setCurrentTarget(listener->_node);
            const EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
            switch (code) {
                case EventTouch::EventCode::BEGAN: callback = &listener->onTouchesBegan; break;
                case EventTouch::EventCode::MOVED: callback = &listener->onTouchesMoved; break;
                case EventTouch::EventCode::ENDED: callback = &listener->onTouchesEnded; break;
                case EventTouch::EventCode::CANCELLED: callback = &listener->onTouchesCancelled; break;
                default: break;
            }
            if (callback && *callback) (*callback)(remaining, event);
            return event->isStopped();
        });
    }
    updateListeners(event);
    // Runs after the merge, so listeners that were just queued lose their claims on these touches
    // too.
    if (touchesEnd) forgetTouches(touches);
}

void EventDispatcher::forgetTouches(const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    // Only one-by-one listeners hold claims; each loses any claim on a touch in the ended list.
    auto forget = [&touches](EventListener* l) {
        if (l->_type != EventListener::Type::TOUCH_ONE_BY_ONE) return;
        std::vector<Touch*>& claimed = static_cast<EventListenerTouchOneByOne*>(l)->_claimedTouches;
        if (claimed.empty()) return;
        claimed.erase(std::remove_if(claimed.begin(), claimed.end(),
                                     [&touches](Touch* t) {
                                         return std::find(touches.begin(), touches.end(), t) != touches.end();
                                     }),
                      claimed.end());
    };
    if (ListenerGroup* group = getListenerGroup(touchOneByOneID())) {
        for (EventListener* l : group->sceneGraphListeners) forget(l);
        for (EventListener* l : group->fixedListeners) forget(l);
    }
    for (EventListener* l : _pendingListeners) forget(l);
}

// ---------------------------------------------------------------------------
// After a dispatch

void EventDispatcher::updateListeners(Event* event) {
    // Only a removal during a dispatch leaves marked entries in a list.
    if (!_idsToCompact.empty()) {
        // A touch event compacts both touch ids, since one dispatch walks both groups.
        if (event->getType() == Event::Type::TOUCH) {
            compactListeners(touchOneByOneID());
            compactListeners(touchAllAtOnceID());
        } else {
            compactListeners(getListenerID(event));
        }
    }

    // A nested dispatch stops here; the outermost one finishes the rest.
    if (_dispatchDepth > 1) return;

    // The outermost dispatch is ending: nothing is walked any more, so every
    // list that still holds removed listeners is compacted now.
    if (!_idsToCompact.empty()) {
        // Ids are copied because compactListeners erases from the set being walked.
        const std::vector<EventListener::ListenerID> ids(_idsToCompact.begin(), _idsToCompact.end());
        for (const auto& id : ids) compactListeners(id);
    }
    dropEmptyGroups();

    if (!_pendingListeners.empty()) {
        std::vector<EventListener*> pending;
        // The queue is swapped out, so it is empty while its entries are merged.
        pending.swap(_pendingListeners);
        _pendingListeners.reserve(kPendingRoom);
        for (EventListener* listener : pending) {
            listener->_isPending = false;
            // The reference taken when it was queued becomes its registration reference.
            if (listener->_isRegistered) {
                forceAddEventListener(listener);
            } else {
                listener->release();
            }
        }
    }
}

void EventDispatcher::compactListeners(const EventListener::ListenerID& listenerID) {
    auto pending = _idsToCompact.find(listenerID);
    // Without a mark there is nothing to do. With a mark but no group, only the mark is dropped.
    if (pending == _idsToCompact.end()) return;  // nothing marked in its lists
    ListenerGroup* group = getListenerGroup(listenerID);
    if (!group) {
        _idsToCompact.erase(pending);
        return;
    }
    if (group->walkers > 0) return;  // an outer dispatch still walks it

    // Releases are collected and done last, after both lists and the index are consistent.
    std::vector<EventListener*> released;
    auto compact = [&released](ListenerList& list) {
        auto keep = list.begin();
        for (EventListener* listener : list) {
            // Marked by a removal, or a stale entry of a listener registered
            // again and waiting in the pending list.
            if (!listener->_isRegistered || listener->_isPending) {
                released.push_back(listener);
            } else {
                *keep++ = listener;
            }
        }
        list.erase(keep, list.end());
    };
    compact(group->sceneGraphListeners);
    compact(group->fixedListeners);

    const ListenerList& fixed = group->fixedListeners;
    // Removals shift the boundary: [-5, -2, 1, 3] with -2 removed becomes [-5, 1, 3], index 1.
    group->firstNonNegativeIndex = static_cast<size_t>(
        std::find_if(fixed.begin(), fixed.end(), [](const EventListener* l) { return l->_fixedPriority >= 0; }) -
        fixed.begin());
    _idsToCompact.erase(pending);

    for (EventListener* listener : released) listener->release();
}

void EventDispatcher::dropEmptyGroups() {
    for (auto it = _listenerGroups.begin(); it != _listenerGroups.end();) {
        // Only groups with nothing in their lists and no walker are dropped, their dirty flag with
        // them.
        if (it->second->empty() && it->second->walkers == 0) {
            _dirtyFlags.erase(it->first);
            it = _listenerGroups.erase(it);
        } else {
            ++it;
        }
    }
}

bool EventDispatcher::hasEventListener(const EventListener::ListenerID& listenerID) const {
    if (ListenerGroup* group = getListenerGroup(listenerID)) {
        for (const ListenerList* list : {&group->sceneGraphListeners, &group->fixedListeners}) {
            for (EventListener* listener : *list) {
                // A listener in the lists counts only when live. Any queued listener with the id
                // counts without that check.
                if (isLive(listener)) return true;
            }
        }
    }
    for (EventListener* listener : _pendingListeners) {
        if (listener->_listenerID == listenerID) return true;
    }
    return false;
}

} // namespace kite
