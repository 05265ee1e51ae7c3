// kite::Node: the element of the scene graph. Every scene, layer, sprite,
// label, menu, widget and game object is a Node.
//
// A node holds its geometry (position, anchor, scale, rotation, skew, content
// size) and turns it into a cached local transform; an ordered list of
// children; an identity (tag and name); a running state that follows the
// running scene (onEnter / onExit / cleanup); links to the director's
// scheduler, action manager and event dispatcher; a colour and opacity that
// can cascade down the tree; and optional user data, program state and
// components.
//
// Ownership:
// - A node retains its children (addChild), its user object, its program
//   state and the three managers; it never retains its parent. The parent link
//   is valid while the node is a child.
// - create() returns an autoreleased node: retain it, or add it to a parent,
//   before the frame ends.
// - The node owns its component container (created by the first
//   addComponent).
// - getChildren() returns the node's own vector: pointers taken from it stay
//   valid while the node holds the child.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list> // fieldsInOrder
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"   // Color3B
#include "base/Vector.h"  // children
#include "base/math/AffineTransform.h"
#include "base/math/Geometry.h"  // Size, Rect
#include "base/math/Mat4.h"
#include "base/math/Vec2.h"
#include "base/math/Vec3.h"

namespace kite {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class PhysicsBody;
class Renderer;
class Scene;
class Scheduler;

class Node;

// Sibling order for drawing: smaller local z-order first, equal z-orders by
// smaller order-of-arrival number.
bool nodeComparisonLess(Node* a, Node* b);
// Puts `nodes` in nodeComparisonLess order. Each node's keys are read once
// (the comparisons then touch no node), and a list already in order costs
// one pass; the result is the same as sorting with nodeComparisonLess.
void sortNodesForDrawing(std::vector<Node*>& nodes);

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Visit flags passed from parent to child during a visit.
    enum : uint32_t {
        FLAGS_TRANSFORM_DIRTY = 1u << 0,     // the parent's model-view changed in this visit
        FLAGS_CONTENT_SIZE_DIRTY = 1u << 1,  // the parent's content size changed
        FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
    };

    // A new autoreleased node (null when allocation fails).
    static Node* create();

    // Takes (and retains) the director's scheduler, action manager and event
    // dispatcher; the director is created on first use.
    Node();
    // Stops the node's actions, unschedules its timers and per-frame update
    // and removes its event listeners; each child loses its parent link and
    // is released, without exit or cleanup calls.
    ~Node() override;

    // The process-wide order-of-arrival counter, shared by every container
    // that orders its children like a node (sprite batch node, protected
    // node). Returns the current value (starting at 1) and advances it.
    static int takeNextOrderOfArrival();

    virtual std::string getDescription() const;

    // ---- z-order ----
    // Stores z, has the parent re-sort (reorderChild) and tells the event
    // dispatcher; nothing when unchanged.
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder);  // older name of setLocalZOrder
    // Stores the value only: no re-sort, no dispatcher notice.
    virtual void setLocalZOrderRaw(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const;
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // ---- scale ----
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float scale);
    // The x scale.
    virtual float getScale() const { return _scaleX; }
    virtual void setScale(float scaleX, float scaleY);

    // ---- position (points, in the parent's space) ----
    virtual void setPosition(const Vec2& position);
    // Position as fractions of the parent's content size, resolved at the
    // next visit; an explicit setPosition ends it.
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
    // Depth; also becomes the global z-order.
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ);  // older name of setPositionZ
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getVertexZ() const;

    // ---- skew (degrees) ----
    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }

    // ---- anchor and size ----
    // Fractions of the content size; compared within FLT_EPSILON.
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    // Compared within FLT_EPSILON.
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }

    // ---- visibility ----
    // A hidden node and its whole subtree are not visited.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // ---- rotation (degrees, clockwise) ----
    // Sets both skew rotations; compared with the X skew rotation only.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    // (about X, about Y, about Z).
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX);  // older name of setRotationSkewX
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual float getRotationX() const;
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY);  // older name of setRotationSkewY
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    virtual float getRotationY() const;

    // ---- anchor mode ----
    // When set, the position places the lower-left corner of the content box.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // ---- children ----
    // All forms retain the child, make this node its parent and give it the
    // next order of arrival; a running node enters the child at once. Refused
    // with a log line (nothing changes): a null child, a child that already
    // has a parent, the node itself or one of its ancestors.
    virtual void addChild(Node* child);  // the child's own z-order and name
    virtual void addChild(Node* child, int localZOrder);  // the child's own name
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // First child, in the current order, with that tag / name; null when none.
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls callback with each matching descendant until it returns true.
    // The pattern is a '/'-separated path of ECMAScript regular expressions
    // matched against whole names; a leading "//" searches the whole subtree,
    // a trailing "/.." puts "[[:alnum:]]+/" in front of the rest. An invalid
    // expression matches nothing and is logged.
    virtual void enumerateChildren(const std::string& pattern,
                                   const std::function<bool(Node* node)>& callback) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual long getChildrenCount() const { return _children.size(); }
    // Stores the parent (not retained) and marks the transform dirty. Used by
    // the add and remove operations; callers rarely need it.
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    // Leaves the parent with cleanup; nothing without a parent.
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    // Exits (when running), cleans up (when asked), clears the parent link and
    // releases the child, which may destroy it. Nothing when not a child.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Marks the children unsorted, gives the child a new order of arrival and
    // stores its z-order. Membership is not checked.
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts the children with nodeComparisonLess when they are marked unsorted.
    virtual void sortAllChildren();

    // ---- identity ----
    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual std::string getName() const { return _name; }
    virtual void setName(const std::string& name);

    // ---- attachments ----
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    // Not owned.
    virtual void setUserData(void* userData) { _userData = userData; }
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    // Retains the new object and releases the old one.
    virtual void setUserObject(Ref* userObject);
    // Retains the new state and releases the old one.
    virtual void setGLProgramState(GLProgramState* glProgramState);
    // Takes the shared program state of the program (retained).
    virtual void setGLProgram(GLProgram* glProgram);

    // ---- lifecycle ----
    virtual bool isRunning() const { return _running; }
    // Enters the children, then resumes this node's timers, actions and
    // listeners and marks it running.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    // Pauses this node, clears running, then exits the children.
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the actions and unschedules every timer and the per-frame update,
    // recursively. Event listeners stay.
    virtual void cleanup();

    // ---- drawing ----
    // Queues this node's drawing with the given model-view transform; nothing
    // in a plain node.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // draw with the director's renderer, the node's model-view and flags 1.
    virtual void draw();
    // Visits the subtree: children below z-order 0, this node, the rest. The
    // node holds a reference on itself for the length of its visit, so a
    // draw may remove it (or an ancestor) from the tree.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // visit with the director's renderer, the top of its model-view stack and
    // flags 1.
    virtual void visit();

    // ---- scene and bounds ----
    // The root of the tree when it is a Scene; null for a parentless node.
    virtual Scene* getScene() const;
    // The parent-space box around the transformed content rectangle.
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const;  // older name of getBoundingBox

    // ---- managers (each retained; replacing one first drops this node's
    //      listeners / actions / timers from the old one) ----
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }

    // ---- running state ----
    virtual void resume();
    virtual void pause();
    // The per-frame step once scheduled (scheduleUpdate); drives the components.
    virtual void update(float delta);

    // ---- transforms ----
    virtual void updateTransform();
    // The cached node-to-parent transform, recomputed after a change.
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Installs a local transform by hand until the next geometric change.
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const;  // older name
    // The cached inverse of the local transform (the transform itself when it
    // cannot be inverted).
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const;  // older name
    // Through all ancestors; computed on every call.
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const;  // older name
    // Inverse of the node-to-world transform; a transform that cannot be
    // inverted (a zero scale) gives the transform itself, never NaN or
    // infinity.
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const;  // older name

    // ---- components ----
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

    // ---- colour and opacity ----
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    // displayed = own x parentOpacity / 255 (truncated), then down the tree
    // when cascading.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    virtual void setOpacityModifyRGB(bool value);
    virtual bool isOpacityModifyRGB() const;

    // ---- initialisation ----
    virtual bool init();

    // ---- cascade steps ----
    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Hook after a colour or opacity change (drawing nodes refresh vertex
    // colours here); nothing in a plain node.
    virtual void updateColor();

    // ---- physics hooks (no physics bodies exist: they change nothing) ----
    virtual void updatePhysicsBodyPosition(Scene* scene);
    virtual void updatePhysicsBodyRotation(Scene* scene);
    virtual void updatePhysicsBodyScale(Scene* scene);

    // ---- non-virtual operations ----
    void scheduleUpdate();
    // Per-frame update(dt) through the scheduler, lower priorities first;
    // paused while the node is not running.
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();

    // Hands the action to the action manager for this node (paused while not
    // running) and returns it. The action manager retains it.
    Action* runAction(Action* action);
    void stopAllActions();
    Action* getActionByTag(int tag);
    long getNumberOfRunningActions() const;

    void setOrderOfArrival(int orderOfArrival) { _orderOfArrival = orderOfArrival; }
    int getOrderOfArrival() const { return _orderOfArrival; }

    GLProgramState* getGLProgramState() const { return _glProgramState; }
    GLProgram* getGLProgram() const;

    // Always null: no node carries a physics body in this system.
    PhysicsBody* getPhysicsBody() const { return nullptr; }

    // World point to node space and back.
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    // Resolves a normalized position, recomputes the model-view transform when
    // it or an ancestor changed, and returns the flags for the children.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // True when no camera is visiting or the visiting camera's flag shares a
    // bit with this node's camera mask.
    bool isVisitableByVisitingCamera() const;
    // parentTransform times the local transform.
    Mat4 transform(const Mat4& parentTransform);

    // Which cameras see the node (default 1, the default camera).
    uint16_t getCameraMask() const { return _cameraMask; }
    void setCameraMask(uint16_t mask, bool applyChildren = true);

    // The transform the last visit drew this node with.
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // The installed script engine's type at construction (0: none, always here).
    int getScriptType() const { return _scriptType; }

protected:
    // Removes one ordinary child found at index: exit (when running), cleanup
    // (when asked), parent cleared, then erased from the vector (released).
    virtual void detachChild(Node* child, long index, bool cleanup);

    // The look-ahead of walks over thousands of nodes, whose fields are
    // rarely still in the cache: a node's frame fields (the hot block at the
    // end of its fields, and a subclass's draw state after it) are asked for
    // kLookAhead places before its turn, and the line that says where those
    // fields end, twice as far ahead. No effect on results.
    static constexpr size_t kLookAhead = 4;
    void prefetchFieldsEnd() const { __builtin_prefetch(&_frameFieldsEnd); }
    // Asks for the frame fields (reads where they end).
    void prefetchFrameFields() const;
    // Asks for every cache line from the byte at `first` to the byte at
    // `last`, both within one object, with intent to write.
    static void prefetchLines(const void* first, const void* last);
    // For the static_asserts that pin the layout the look-ahead relies on:
    // whether every offset in `middle` lies from `first` up to before `end`.
    static constexpr bool fieldsInOrder(size_t first, std::initializer_list<size_t> middle, size_t end) {
        for (size_t offset : middle) {
            if (offset < first || offset >= end) return false;
        }
        return true;
    }
    // The look-ahead of a walk over `nodes` begun at `from`, before the
    // node at `at` is worked on: the line saying where the frame fields of
    // the node 2 x kLookAhead places on end, and `frameFields` called for
    // the one kLookAhead places on (at the walk's start, for every place up
    // to those). Only live nodes of the vector are reached.
    template <typename FrameFields>
    static void lookAhead(const std::vector<Node*>& nodes, size_t from, size_t at, FrameFields frameFields) {
        const size_t size = nodes.size();
        const size_t fieldsEnd = at + 2 * kLookAhead;
        const size_t fields = at + kLookAhead;
        for (size_t k = at == from ? at : fieldsEnd; k <= fieldsEnd && k < size; ++k) nodes[k]->prefetchFieldsEnd();
        for (size_t k = at == from ? at : fields; k <= fields && k < size; ++k) frameFields(nodes[k]);
    }

    // Sets transform dirty, inverse dirty and transform updated together.
    void markTransformDirty() const { _transformDirty = _inverseDirty = _transformUpdated = true; }

    // The shared body of the two three-argument addChild forms.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);

    // ---- lists of children ----
    // The bookkeeping of the children list, shared with nodes that keep a
    // second list (a widget's protected children, a nine-slice sprite's
    // slices).
    //
    // Whether `child` may become a child of this node: not null, without a
    // parent, and neither this node nor one of its ancestors (a cycle the
    // walks over the tree would never leave). Refusals are logged as `who`'s.
    bool canAdoptChild(const Node* child, const char* who) const;
    // Appends `child` to `list` (which retains it) as a child of this node:
    // parent and order of arrival set, entered at once while this node runs,
    // colour and opacity cascaded. Check canAdoptChild first.
    void adoptChild(Vector<Node*>& list, Node* child);
    // Takes `child` out of `list` (found at `index`, or looked up again when
    // the callbacks moved it): exited while running, cleaned up when asked,
    // parent cleared, released (which may destroy it).
    void detachChildFrom(Vector<Node*>& list, Node* child, long index, bool cleanup);
    // Detaches every child of `list` once; the list is empty while their
    // callbacks run, so they may add or remove children freely.
    void detachAllChildrenFrom(Vector<Node*>& list, bool cleanup);
    // Sorts `list` with nodeComparisonLess when `unsorted`, and clears it.
    static void sortChildList(Vector<Node*>& list, bool& unsorted);
    // Calls `step` on each node of a copy of `list`: a step may change the
    // list without upsetting the walk.
    template <typename Step>
    static void forEachInCopy(const Vector<Node*>& list, Step step) {
        const Vector<Node*> copy(list);
        for (Node* node : copy) step(node);
    }

    // ---- the visit's steps ----
    // The frame every visit shares, around the visit of the children and
    // the draw. beginVisit keeps this node alive to the end of its visit (a
    // draw or a child's visit may drop its parent's last reference),
    // computes its model-view from the parent's, loads it on the director's
    // stack for nodes that draw at once and returns the children's flags;
    // endVisit pops the stack and lets go (this node may be gone after it).
    uint32_t beginVisit(const Mat4& parentTransform, uint32_t parentFlags);
    void endVisit();
    // Visits `list` from `from` in order, stopping before the first node
    // with a z-order of 0 or more when `belowZeroOnly`; returns where it
    // stopped. The size is read again after every visit, which may change
    // the list.
    static long visitChildList(Vector<Node*>& list, long from, bool belowZeroOnly, Renderer* renderer,
                               const Mat4& transform, uint32_t flags);

    // Members are laid out by how often a frame touches them. A move (the
    // one call a frame makes on thousands of nodes, often when nothing else
    // of them is in the cache) writes only the first group, right after the
    // virtual table pointer and the reference count that its call reads
    // anyway. Then what only some frames or calls need, then, at the end,
    // what every frame's transform, visit and draw of a moving node read or
    // write, side by side so that a frame over thousands of nodes pulls a
    // few neighbouring cache lines per node, not one per field (the
    // look-ahead, prefetchFrameFields, asks for that block). Sprite
    // continues the hot block with its own draw state.

    // ---- a move's whole write ----
    Vec2 _position;
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    mutable bool _transformUpdated = true;
    bool _usingNormalizedPosition = false;
    // Where the fields a frame touches end, in bytes from the object's
    // start: the node's own end, or a subclass's (Sprite's draw state). The
    // look-ahead asks for nothing past it.
    uint16_t _frameFieldsEnd = sizeof(Node);

    // Tree and identity
    int _localZOrder = 0;
    Node* _parent = nullptr;
    int _tag = INVALID_TAG;
    std::string _name;
    size_t _hashOfName = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    int _orderOfArrival = 0;

    // Managers
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

    // State
    bool _running = false;
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;
    int _scriptType = 0;

    ComponentContainer* _componentContainer = nullptr;

    // Colour and opacity as set, and how they cascade
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B::WHITE;
    Color3B _realColor = Color3B::WHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;

    // Geometry set rarely, and the cached inverse
    Vec2 _normalizedPosition;
    Vec2 _anchorPoint;
    mutable Mat4 _inverse;

    // ---- touched by every frame of a moving node ----
    // Transforms (mutable: the getters cache lazily)
    Mat4 _modelViewTransform;
    mutable Mat4 _transform;
    Vector<Node*> _children;
    GLProgramState* _glProgramState = nullptr;
    float _globalZOrder = 0.0f;
    // Geometry
    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    float _positionZ = 0.0f;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    uint16_t _cameraMask = 1;
    uint8_t _displayedOpacity = 255;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _normalizedPositionDirty = false;
    bool _contentSizeDirty = true;

private:
    static int s_globalOrderOfArrival;
};

// Inline: moving sprites call it (through their own setPosition) thousands
// of times a frame.
inline void Node::setPosition(float x, float y) {
    if (_position.x == x && _position.y == y) return;
    _position.x = x;
    _position.y = y;
    markTransformDirty();
    _usingNormalizedPosition = false;
}

} // namespace kite
