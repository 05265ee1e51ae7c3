/*
 * Keeps a second list of children beside the node's ordinary ones, with its own add, remove, tag
 * lookup and z-order sort. Visiting interleaves both lists around the node's own draw. Lifecycle
 * events, cleanup, displayed colour and displayed opacity go to the protected children after the
 * base node has handled its own. The dirty flag set on add and reorder is handed to sortChildList
 * on each visit.
 */
#include "ui/ProtectedNode.h"

#include "base/Log.h"
#include "base/ScriptSupport.h"  // enter events of script-typed nodes

namespace kite {

ProtectedNode::~ProtectedNode() {
    // As the node does with its ordinary children: no exit or cleanup calls.
    for (Node* child : _protectedChildren) child->setParent(nullptr);
    _protectedChildren.clear();
}

// ---- adding ----

void ProtectedNode::addProtectedChild(Node* child) {
    // Checked here because the z-order and tag are read from the child before the three-argument
    // overload runs its own checks.
    if (child == nullptr) {
        log("ProtectedNode::addProtectedChild: refusing a null child");
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    if (child == nullptr) {
        log("ProtectedNode::addProtectedChild: refusing a null child");
        return;
    }
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    if (!canAdoptChild(child, "ProtectedNode::addProtectedChild")) return;
    // Marks the list for sorting on the next visit.
    _reorderProtectedChildDirty = true;
    // No parent yet: the setter only stores the value and tells the dispatcher.
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    adoptChild(_protectedChildren, child);
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
    for (Node* child : _protectedChildren) {
        // A linear scan; with duplicate tags the first child in list order is returned.
        if (child != nullptr && child->getTag() == tag) return child;
    }
    return nullptr;
}

// ---- removing ----

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    if (_protectedChildren.empty() || child == nullptr) return;
    const long index = _protectedChildren.getIndex(child);
    // A child that is not in this list, including one of the ordinary children, is left alone.
    if (index < 0) return;
    detachChildFrom(_protectedChildren, child, index, cleanup);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    Node* child = getProtectedChildByTag(tag);
    if (child != nullptr) removeProtectedChild(child, cleanup);
}

// Cleanup is true for this form.
void ProtectedNode::removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    detachAllChildrenFrom(_protectedChildren, cleanup);
}

// ---- order ----

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    KT_ASSERT(child != nullptr, "ProtectedNode::reorderProtectedChild needs a child");
    if (child == nullptr) return;
    _reorderProtectedChildDirty = true;
    // A fresh order of arrival is set before the z value changes.
    child->setOrderOfArrival(takeNextOrderOfArrival());
    // A changed value also has this node re-sort its ordinary list, which
    // does not hold the child: that sort changes nothing.
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
    sortChildList(_protectedChildren, _reorderProtectedChildDirty);
}

// ---- visiting ----

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible node skips its whole subtree, protected children included.
    if (!_visible || !isVisitableByVisitingCamera()) return;
    const uint32_t flags = beginVisit(parentTransform, parentFlags);
    visitChildrenAndSelf(renderer, flags, isVisitableByVisitingCamera());
    endVisit();
}

void ProtectedNode::visitChildrenAndSelf(Renderer* renderer, uint32_t flags, bool drawSelf) {
    sortAllChildren();
    sortAllProtectedChildren();
    // The first two calls return where each list stopped, and the last two resume from there. The
    // order is: first part of the ordinary list, first part of the protected list, the node
    // itself, the rest of the protected list, the rest of the ordinary list.
    const long ordinary = visitChildList(_children, 0, true, renderer, _modelViewTransform, flags);
    const long protectedAt = visitChildList(_protectedChildren, 0, true, renderer, _modelViewTransform, flags);
    if (drawSelf) draw(renderer, _modelViewTransform, flags);
    visitChildList(_protectedChildren, protectedAt, false, renderer, _modelViewTransform, flags);
    visitChildList(_children, ordinary, false, renderer, _modelViewTransform, flags);
}

// ---- entering and exiting ----

void ProtectedNode::onEnter() {
    // When the script engine handles the enter event, both the base call and the protected
    // children are skipped.
    if (_scriptType == kScriptTypeJavascript &&
        ScriptEngineManager::sendNodeEventToScriptExtended(this, kNodeOnEnter)) {
        return;
    }
    Node::onEnter();
    forEachInCopy(_protectedChildren, [this](Node* child) {
        // The parent check skips a child that an earlier child's onEnter removed from this node;
        // iterating a copy keeps the loop valid while the list changes.
        if (child->getParent() == this) child->onEnter();
    });
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    forEachInCopy(_protectedChildren, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    forEachInCopy(_protectedChildren, [](Node* child) { child->onExitTransitionDidStart(); });
}

void ProtectedNode::onExit() {
    Node::onExit();
    forEachInCopy(_protectedChildren, [](Node* child) { child->onExit(); });
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    forEachInCopy(_protectedChildren, [](Node* child) { child->cleanup(); });
}

// ---- colour and opacity ----

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    // Must follow the base call, which computes the _displayedOpacity that the children inherit.
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (Node* child : _protectedChildren) child->updateDisplayedColor(_displayedColor);
}

void ProtectedNode::disableCascadeOpacity() {
    Node::disableCascadeOpacity();
    // With cascading off, the protected children are reset to full opacity instead of keeping the
    // last value they inherited.
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(255);
}

void ProtectedNode::disableCascadeColor() {
    Node::disableCascadeColor();
    for (Node* child : _protectedChildren) child->updateDisplayedColor(Color3B::WHITE);
}

} // namespace kite
