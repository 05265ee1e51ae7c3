// Node: construction and destruction, identity and z-order, attachments,
// managers, lifecycle, scheduling and actions, components, colour and
// opacity. The tree operations are in NodeChildren.cpp, the geometry, the
// transforms and the visit in NodeTransform.cpp.
#include "2d/Node.h"

#include <algorithm> // std::sort, std::is_sorted: sibling order
#include <climits>
#include <new>

#include "2d/ActionManager.h"
#include "2d/ComponentContainer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "base/StringUtils.h"
#include "renderer/GLProgramState.h"

namespace kite {

// Starts at 1, and takeNextOrderOfArrival wraps back to 1, so a number handed out is never the 0 a
// node holds before it is first given one.
int Node::s_globalOrderOfArrival = 1;

// z-order decides first and arrival only breaks ties: a (z 0, arrival 9) comes before b (z 1,
// arrival 2), while between two z 1 nodes the one with arrival 3 comes before the one with arrival
// 7.
bool nodeComparisonLess(Node* a, Node* b) {
    return a->getLocalZOrder() < b->getLocalZOrder() ||
           (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
}

void sortNodesForDrawing(std::vector<Node*>& nodes) {
    // A busy layer re-sorts hundreds of children whenever one is added or
    // reordered; comparing through the nodes themselves (large, scattered in
    // memory, a virtual call each) would cost more than the sort.
    struct Keyed {
        int z;
        int arrival;
        Node* node;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(nodes.size());
    // The keys are copied into one contiguous array, so the comparisons below read only this array
    // and never call into the nodes.
    for (Node* node : nodes) keyed.push_back(Keyed{node->getLocalZOrder(), node->getOrderOfArrival(), node});
    // Must stay the same test as nodeComparisonLess, or this sort and the comparator would give
    // different orders.
    const auto less = [](const Keyed& a, const Keyed& b) {
        return a.z < b.z || (a.z == b.z && a.arrival < b.arrival);
    };
    // An already ordered list returns without writing anything back, so `nodes` is left untouched.
    if (std::is_sorted(keyed.begin(), keyed.end(), less)) return;
    // Orders of arrival are unique, so no stability is needed.
    std::sort(keyed.begin(), keyed.end(), less);
    // Writes the nodes back in key order; `keyed` has exactly one entry per original node, so the
    // sizes match.
    for (size_t i = 0; i < keyed.size(); ++i) nodes[i] = keyed[i].node;
}

int Node::takeNextOrderOfArrival() {
    const int value = s_globalOrderOfArrival;
    // Wraps instead of overflowing (2^31 arrivals never happen in practice).
    s_globalOrderOfArrival = value == INT_MAX ? 1 : value + 1;
    return value;
}

Node* Node::create() {
    // nothrow new gives null on allocation failure instead of throwing, which the check below
    // relies on.
    Node* node = new (std::nothrow) Node();
    if (node == nullptr) {
        log("Node::create: out of memory");
        return nullptr;
    }
    if (!node->init()) {
        // The node has not been autoreleased yet, so a failed init deletes it outright rather than
        // leaving it in the pool.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

Node::Node() {
    Director* director = Director::getInstance();
    // Each manager is retained here and released in the destructor, so a node keeps its managers
    // alive for as long as it exists.
    _scheduler = director->getScheduler();
    _scheduler->retain();
    _actionManager = director->getActionManager();
    _actionManager->retain();
    _eventDispatcher = director->getEventDispatcher();
    _eventDispatcher->retain();

    ScriptEngineManager* scripts = ScriptEngineManager::getInstance();
    // Without an engine, or without a script engine in it, _scriptType keeps its default 0, and
    // the script branches in the lifecycle methods never fire.
    if (scripts != nullptr && scripts->getScriptEngine() != nullptr) {
        _scriptType = scripts->getScriptEngine()->getScriptType();
    }
}

Node::~Node() {
    KT_SAFE_RELEASE_NULL(_userObject);
    KT_SAFE_RELEASE_NULL(_glProgramState);

    // Children are not told to exit or clean up; they only lose their parent.
    for (Node* child : _children) child->_parent = nullptr;

    // The components are removed before their container is deleted; the container pointer is then
    // nulled.
    removeAllComponents();
    KT_SAFE_DELETE(_componentContainer);

    // A node released without cleanup (removed with cleanup = false, or never
    // added) may still have timers or a per-frame update: the scheduler does
    // not retain its targets, so they must go before the node does.
    _actionManager->removeAllActionsFromTarget(this);
    // This must run while _scheduler is still set; the release on the next lines nulls it.
    _scheduler->unscheduleAllForTarget(this);
    KT_SAFE_RELEASE_NULL(_actionManager);
    KT_SAFE_RELEASE_NULL(_scheduler);

    // The listeners go before the dispatcher is released, for the same reason.
    _eventDispatcher->removeEventListenersForTarget(this, false);
    KT_SAFE_RELEASE_NULL(_eventDispatcher);

    // Clearing the vector drops the node's reference on each child; a child with no other owner is
    // destroyed here, its parent link already cleared above.
    _children.clear();
}

bool Node::init() { return true; }

std::string Node::getDescription() const { return StringUtils::format("<Node | Tag = %d>", _tag); }

// ---- z-order ----

void Node::setLocalZOrder(int localZOrder) {
    // Leaving early skips both the parent's re-sort and the dispatcher notice when the value is
    // unchanged.
    if (_localZOrder == localZOrder) return;
    _localZOrder = localZOrder;
    // reorderChild also gives the child a fresh order of arrival, so a child moved to z 2 lands
    // after the siblings that already sit at z 2.
    if (_parent != nullptr) _parent->reorderChild(this, localZOrder);
    _eventDispatcher->setDirtyForNode(this);
}

void Node::setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }

void Node::setLocalZOrderRaw(int localZOrder) { _localZOrder = localZOrder; }

int Node::getZOrder() const { return getLocalZOrder(); }

void Node::setGlobalZOrder(float globalZOrder) {
    // An exact float comparison: any different value, however close, still marks the dispatcher
    // dirty.
    if (_globalZOrder == globalZOrder) return;
    _globalZOrder = globalZOrder;
    _eventDispatcher->setDirtyForNode(this);
}

// ---- identity and attachments ----

void Node::setName(const std::string& name) {
    _name = name;
    // The hash is recomputed on every set, so it always matches the current name, including an
    // empty one.
    _hashOfName = std::hash<std::string>()(name);
}

void Node::setUserObject(Ref* userObject) {
    // The new object is retained before the old one is released, so passing the object already
    // held never drops it to a zero count in between.
    KT_SAFE_RETAIN(userObject);
    KT_SAFE_RELEASE(_userObject);
    _userObject = userObject;
}

void Node::setGLProgramState(GLProgramState* glProgramState) {
    // Same state: returning here keeps the release below from freeing the object that is about to
    // be retained.
    if (glProgramState == _glProgramState) return;
    KT_SAFE_RELEASE(_glProgramState);
    _glProgramState = glProgramState;
    KT_SAFE_RETAIN(_glProgramState);
}

void Node::setGLProgram(GLProgram* glProgram) {
    // A node already on this program keeps its current state, even a state it was given through
    // setGLProgramState.
    if (_glProgramState != nullptr && _glProgramState->getGLProgram() == glProgram) return;
    KT_SAFE_RELEASE_NULL(_glProgramState);
    // getOrCreateWithGLProgram hands back a shared state; this node takes its own reference to it.
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(glProgram);
    KT_SAFE_RETAIN(_glProgramState);
}

GLProgram* Node::getGLProgram() const {
    return _glProgramState != nullptr ? _glProgramState->getGLProgram() : nullptr;
}

Scene* Node::getScene() const {
    if (_parent == nullptr) return nullptr;
    // The walk starts at the parent, so a Scene asked about itself gets null, and a tree whose
    // root is not a Scene also gets null through the dynamic_cast.
    const Node* root = _parent;
    while (root->_parent != nullptr) root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---- managers ----

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    KT_ASSERT(dispatcher != nullptr, "Node::setEventDispatcher needs a dispatcher");
    if (dispatcher == nullptr) {
        log("Node::setEventDispatcher: refusing a null dispatcher");
        return;
    }
    if (dispatcher == _eventDispatcher) return;
    // The listeners are dropped from the old dispatcher while _eventDispatcher still points to it.
    _eventDispatcher->removeEventListenersForTarget(this, false);
    KT_SAFE_RETAIN(dispatcher);
    KT_SAFE_RELEASE(_eventDispatcher);
    _eventDispatcher = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager) {
    KT_ASSERT(actionManager != nullptr, "Node::setActionManager needs a actionManager");
    if (actionManager == nullptr) {
        log("Node::setActionManager: refusing a null actionManager");
        return;
    }
    if (actionManager == _actionManager) return;
    // stopAllActions goes through _actionManager, so it has to run before the member is replaced,
    // or the old manager would keep running this node's actions.
    stopAllActions();
    KT_SAFE_RETAIN(actionManager);
    KT_SAFE_RELEASE(_actionManager);
    _actionManager = actionManager;
}

void Node::setScheduler(Scheduler* scheduler) {
    KT_ASSERT(scheduler != nullptr, "Node::setScheduler needs a scheduler");
    if (scheduler == nullptr) {
        log("Node::setScheduler: refusing a null scheduler");
        return;
    }
    if (scheduler == _scheduler) return;
    // The same ordering: the old scheduler forgets this node before the pointer moves to the new
    // one.
    _scheduler->unscheduleAllForTarget(this);
    KT_SAFE_RETAIN(scheduler);
    KT_SAFE_RELEASE(_scheduler);
    _scheduler = scheduler;
}

// ---- lifecycle ----

void Node::onEnter() {
    // When a JavaScript handler takes the event, the whole native step is skipped, children and
    // running state included.
    if (_scriptType == kScriptTypeJavascript &&
        ScriptEngineManager::sendNodeEventToScript(this, kNodeOnEnter)) {
        return;
    }
    _isTransitionFinished = false;

    // The walk covers the children present when it starts; a child that a
    // sibling's onEnter removed meanwhile is skipped. Children added during the
    // walk are entered afterwards, since this node was not running yet when
    // they arrived.
    const Vector<Node*> children(_children);
    for (Node* child : children) {
        if (child->_parent == this) child->onEnter();
    }
    // The size is read again on every pass because an entering child may add further children to
    // this node.
    for (long i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (!child->_running && !children.contains(child)) child->onEnter();
    }

    // The node resumes and is marked running only after all its children have entered, and the Lua
    // notice comes after both.
    resume();
    _running = true;

    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToScriptUnchecked(this, kNodeOnEnter);
}

void Node::onEnterTransitionDidFinish() {
    if (_scriptType == kScriptTypeJavascript &&
        ScriptEngineManager::sendNodeEventToScript(this, kNodeOnEnterTransitionDidFinish)) {
        return;
    }
    _isTransitionFinished = true;
    // A copy, so a transition callback that adds or removes children does not disturb the walk.
    const Vector<Node*> children(_children);
    for (Node* child : children) child->onEnterTransitionDidFinish();

    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEventToScriptUnchecked(this, kNodeOnEnterTransitionDidFinish);
    }
}

void Node::onExitTransitionDidStart() {
    if (_scriptType == kScriptTypeJavascript &&
        ScriptEngineManager::sendNodeEventToScript(this, kNodeOnExitTransitionDidStart)) {
        return;
    }
    const Vector<Node*> children(_children);
    for (Node* child : children) child->onExitTransitionDidStart();

    if (_scriptType == kScriptTypeLua) {
        ScriptEngineManager::sendNodeEventToScriptUnchecked(this, kNodeOnExitTransitionDidStart);
    }
}

void Node::onExit() {
    if (_scriptType == kScriptTypeJavascript &&
        ScriptEngineManager::sendNodeEventToScript(this, kNodeOnExit)) {
        return;
    }
    // The node pauses and stops running before its children exit, the reverse of onEnter's order.
    pause();
    _running = false;

    // Every child present at the start exits, even one a sibling removed
    // meanwhile: this node no longer runs, so the removal did not exit it.
    const Vector<Node*> children(_children);
    for (Node* child : children) child->onExit();

    if (_scriptType == kScriptTypeLua) ScriptEngineManager::sendNodeEventToScriptUnchecked(this, kNodeOnExit);
}

void Node::cleanup() {
    // The node's own actions and timers stop before the children are cleaned up; event listeners
    // are left in place.
    stopAllActions();
    _scheduler->unscheduleAllForTarget(this);
    const Vector<Node*> children(_children);
    for (Node* child : children) child->cleanup();
}

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this, false);
}

void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this, false);
}

void Node::update(float delta) {
    // A node that never added a component does nothing here, even while its update is scheduled.
    if (_componentContainer != nullptr && !_componentContainer->isEmpty()) {
        _componentContainer->visit(delta);
    }
}

// ---- scheduling and actions ----

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    // The third argument starts the update paused while the node is not running; onEnter's resume
    // later wakes it.
    _scheduler->scheduleUpdate<Node>(this, priority, !_running);
}

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

Action* Node::runAction(Action* action) {
    KT_ASSERT(action != nullptr, "Node::runAction needs an action");
    if (action == nullptr) {
        log("Node::runAction: no action given");
        return nullptr;
    }
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }

Action* Node::getActionByTag(int tag) { return _actionManager->getActionByTag(tag, this); }

long Node::getNumberOfRunningActions() const {
    return static_cast<long>(_actionManager->getNumberOfRunningActionsInTarget(this));
}

// ---- components ----

bool Node::addComponent(Component* component) {
    // The container is created on the first add; a failed allocation leaves it null so a later
    // call can try again.
    if (_componentContainer == nullptr) {
        _componentContainer = new (std::nothrow) ComponentContainer(this);
        if (_componentContainer == nullptr) {
            log("Node::addComponent: out of memory");
            return false;
        }
    }
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name) {
    // Without a container there is nothing to remove, so the result is false and no container is
    // created.
    return _componentContainer != nullptr && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component) {
    return _componentContainer != nullptr && _componentContainer->remove(component);
}

void Node::removeAllComponents() {
    if (_componentContainer != nullptr) _componentContainer->removeAll();
}

// ---- colour and opacity ----

void Node::setOpacity(uint8_t opacity) {
    // Both values are set before the cascade step recomputes the displayed one from the parent:
    // with a real opacity of 200 under a cascading parent that displays 128, the result is 100.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (_parent != nullptr && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The division by 255.0 is done in double and then truncated: 200 * 128 / 255.0 is 100.39,
    // which gives 100; a parent at 255 leaves the value unchanged.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled) {
        // The children receive this node's displayed value, so the factors multiply down the tree.
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    _cascadeOpacityEnabled = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

// The node itself takes back its real opacity, and each child is recomputed against 255, so it
// shows its own opacity and passes that on when it cascades too.
void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent != nullptr && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Per channel: a real colour of (255, 128, 0) under a parent of (128, 128, 128) gives (128,
    // 64, 0); 128 * 128 / 255.0 is 64.25, truncated to 64.
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::disableCascadeColor() {
    // Each child is recomputed against white, which is the same as having no parent colour.
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
}

// A plain node keeps no RGB-premultiply mode: the setter ignores its argument and the getter below
// always returns false.
void Node::setOpacityModifyRGB(bool /*value*/) {}

bool Node::isOpacityModifyRGB() const { return false; }

void Node::updateColor() {}

// ---- physics hooks: no body is ever attached, so nothing moves ----

void Node::updatePhysicsBodyPosition(Scene* /*scene*/) {}
void Node::updatePhysicsBodyRotation(Scene* /*scene*/) {}
void Node::updatePhysicsBodyScale(Scene* /*scene*/) {}

} // namespace kite
