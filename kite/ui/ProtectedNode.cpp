#include "ui/ProtectedNode.h"

#include <algorithm>

#include "base/Director.h"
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
    // A second parent would leave the child in two lists, and an ancestor
    // would make a cycle that the visit never leaves.
    if (child == nullptr) {
        log("ProtectedNode::addProtectedChild: refusing a null child");
        return;
    }
    if (child->getParent() != nullptr) {
        log("ProtectedNode::addProtectedChild: refusing a child that already has a parent (tag %d)",
            child->getTag());
        return;
    }
    for (const Node* n = this; n != nullptr; n = n->getParent()) {
        if (n == child) {
            log("ProtectedNode::addProtectedChild: refusing to add a node to itself or to one of its descendants");
            return;
        }
    }

    if (_protectedChildren.empty()) _protectedChildren.reserve(4);
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    // No parent yet: the setter only stores the value and tells the dispatcher.
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    child->setOrderOfArrival(takeNextOrderOfArrival());

    if (_running) {
        child->onEnter();
        if (_isTransitionFinished && child->getParent() == this) child->onEnterTransitionDidFinish();
    }

    if (_cascadeColorEnabled) updateCascadeColor();
    if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
    for (Node* child : _protectedChildren) {
        if (child != nullptr && child->getTag() == tag) return child;
    }
    return nullptr;
}

// ---- removing ----

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    if (_protectedChildren.empty() || child == nullptr) return;
    long index = _protectedChildren.getIndex(child);
    if (index < 0) return;

    // The exit callbacks may change the list (or remove this very child):
    // keep the child alive through them and look its place up again.
    child->retain();
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);

    if (index >= _protectedChildren.size() || _protectedChildren.at(index) != child) {
        index = _protectedChildren.getIndex(child);
    }
    if (index >= 0) _protectedChildren.erase(index);
    child->release();
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    Node* child = getProtectedChildByTag(tag);
    if (child != nullptr) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    // Take the list first, as the node does for its ordinary children: the
    // callbacks see an empty list and every child is detached exactly once.
    Vector<Node*> children(std::move(_protectedChildren));
    _protectedChildren = Vector<Node*>();
    for (Node* child : children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
    children.clear();
}

// ---- order ----

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    KT_ASSERT(child != nullptr, "ProtectedNode::reorderProtectedChild needs a child");
    if (child == nullptr) return;
    _reorderProtectedChildDirty = true;
    child->setOrderOfArrival(takeNextOrderOfArrival());
    // A changed value also has this node re-sort its ordinary list, which
    // does not hold the child: that sort changes nothing.
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
    if (!_reorderProtectedChildDirty) return;
    std::vector<Node*>& data = _protectedChildren.data();
    std::sort(data.begin(), data.end(), nodeComparisonLess);
    _reorderProtectedChildDirty = false;
}

// ---- visiting ----

long ProtectedNode::visitRange(Vector<Node*>& list, long from, bool belowZeroOnly, Renderer* renderer,
                               const Mat4& transform, uint32_t flags) {
    // The size is read again after every child: a visit may change the list.
    long i = from;
    for (; i < list.size(); ++i) {
        Node* child = list.at(i);
        if (belowZeroOnly && child->getLocalZOrder() >= 0) break;
        child->visit(renderer, transform, flags);
    }
    return i;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || !isVisitableByVisitingCamera()) return;
    // Lives to the end of its own visit, as a node does.
    retain();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();
    const long ordinary = visitRange(_children, 0, true, renderer, _modelViewTransform, flags);
    const long protectedAt = visitRange(_protectedChildren, 0, true, renderer, _modelViewTransform, flags);
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    visitRange(_protectedChildren, protectedAt, false, renderer, _modelViewTransform, flags);
    visitRange(_children, ordinary, false, renderer, _modelViewTransform, flags);

    director->popMatrix(MatrixStackType::MODELVIEW);
    release();
}

// ---- entering and exiting ----

void ProtectedNode::onEnter() {
    if (_scriptType == kScriptTypeJavascript &&
        ScriptEngineManager::sendNodeEventToScriptExtended(this, kNodeOnEnter)) {
        return;
    }
    Node::onEnter();
    const Vector<Node*> children(_protectedChildren);
    for (Node* child : children) {
        if (child->getParent() == this) child->onEnter();
    }
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    const Vector<Node*> children(_protectedChildren);
    for (Node* child : children) child->onEnterTransitionDidFinish();
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    const Vector<Node*> children(_protectedChildren);
    for (Node* child : children) child->onExitTransitionDidStart();
}

void ProtectedNode::onExit() {
    Node::onExit();
    const Vector<Node*> children(_protectedChildren);
    for (Node* child : children) child->onExit();
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    const Vector<Node*> children(_protectedChildren);
    for (Node* child : children) child->cleanup();
}

// ---- colour and opacity ----

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = static_cast<uint8_t>(static_cast<double>(_realOpacity) * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = static_cast<uint8_t>(static_cast<double>(_realColor.r) * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(static_cast<double>(_realColor.g) * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(static_cast<double>(_realColor.b) * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
    for (Node* child : _protectedChildren) child->updateDisplayedColor(_displayedColor);
}

void ProtectedNode::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) child->updateDisplayedOpacity(255);
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(255);
}

void ProtectedNode::disableCascadeColor() {
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
    for (Node* child : _protectedChildren) child->updateDisplayedColor(Color3B::WHITE);
}

} // namespace kite
