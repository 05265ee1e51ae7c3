// Node: the tree operations (adding, removing, reordering, sorting and
// finding children, name search).
#include <algorithm>
#include <regex>
#include <vector>

#include "2d/Node.h"
#include "base/Log.h"

namespace kite {

// ---- adding ----

void Node::addChild(Node* child) {
    KT_ASSERT(child != nullptr, "Node::addChild needs a child");
    if (child == nullptr) {
        log("Node::addChild: refusing a null child");
        return;
    }
    addChild(child, child->_localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder) {
    KT_ASSERT(child != nullptr, "Node::addChild needs a child");
    if (child == nullptr) {
        log("Node::addChild: refusing a null child");
        return;
    }
    addChild(child, localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (!canAdoptChild(child, "Node::addChild")) return;
    _transformUpdated = true;
    _reorderChildDirty = true;
    child->_localZOrder = localZOrder;
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    adoptChild(_children, child);
}

bool Node::canAdoptChild(const Node* child, const char* who) const {
    // A tree must stay a tree: a second parent would leave the child in two
    // lists, and adding an ancestor would make a cycle that the visit and the
    // lifecycle walks never leave.
    if (child == nullptr) {
        log("%s: refusing a null child", who);
        return false;
    }
    if (child->_parent != nullptr) {
        log("%s: refusing a child that already has a parent (tag %d)", who, child->_tag);
        return false;
    }
    for (const Node* n = this; n != nullptr; n = n->_parent) {
        if (n == child) {
            log("%s: refusing to add a node to itself or to one of its descendants", who);
            return false;
        }
    }
    return true;
}

void Node::adoptChild(Vector<Node*>& list, Node* child) {
    if (list.empty()) list.reserve(4);
    list.pushBack(child);
    child->setParent(this);
    child->setOrderOfArrival(takeNextOrderOfArrival());

    if (_running) {
        child->onEnter();
        // Its entry may have taken it out again: a child that left is not told
        // about this node's transition.
        if (_isTransitionFinished && child->_parent == this) child->onEnterTransitionDidFinish();
    }

    if (_cascadeColorEnabled) updateCascadeColor();
    if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

void Node::setParent(Node* parent) {
    _parent = parent;
    markTransformDirty();
}

// ---- removing ----

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent != nullptr) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty() || child == nullptr) return;
    const long index = _children.getIndex(child);
    if (index < 0) return;
    detachChild(child, index, cleanup);
}

void Node::detachChild(Node* child, long index, bool cleanup) {
    detachChildFrom(_children, child, index, cleanup);
}

void Node::detachChildFrom(Vector<Node*>& list, Node* child, long index, bool cleanup) {
    // The exit callbacks may change the list (or remove this very child):
    // keep the child alive through them and look its place up again.
    child->retain();
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);

    if (index >= list.size() || list.at(index) != child) index = list.getIndex(child);
    if (index >= 0) list.erase(index);
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    KT_ASSERT(tag != INVALID_TAG, "Node::removeChildByTag: invalid tag");
    Node* child = getChildByTag(tag);
    if (child != nullptr) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    Node* child = getChildByName(name);
    if (child != nullptr) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    detachAllChildrenFrom(_children, cleanup);
}

void Node::detachAllChildrenFrom(Vector<Node*>& list, bool cleanup) {
    // Take the list first: the exit and cleanup callbacks then see this node
    // without those children, may remove or add children freely, and every
    // child present at the start is detached exactly once.
    Vector<Node*> children(std::move(list));
    list = Vector<Node*>();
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

void Node::reorderChild(Node* child, int localZOrder) {
    KT_ASSERT(child != nullptr, "Node::reorderChild needs a child");
    if (child == nullptr) return;
    _reorderChildDirty = true;
    child->setOrderOfArrival(takeNextOrderOfArrival());
    child->_localZOrder = localZOrder;
}

void Node::sortAllChildren() {
    sortChildList(_children, _reorderChildDirty);
}

void Node::sortChildList(Vector<Node*>& list, bool& unsorted) {
    if (!unsorted) return;
    sortNodesForDrawing(list.data());
    unsorted = false;
}

// ---- finding ----

Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    const size_t hash = std::hash<std::string>()(name);
    for (Node* child : _children) {
        if (child->_hashOfName == hash && child->_name == name) return child;
    }
    return nullptr;
}

namespace {

using NodeCallback = std::function<bool(Node*)>;

// Offers the children of `node` that match segments[index] (and, through the
// following segments, their descendants) to the callback. True when the
// callback asked to stop. The children are walked from a snapshot, so the
// callback may remove or add nodes.
bool searchNode(Node* node, const std::vector<std::regex>& segments, size_t index, const NodeCallback& callback) {
    const Vector<Node*> children(node->getChildren());
    const bool last = index + 1 == segments.size();
    for (Node* child : children) {
        if (!std::regex_match(child->getName(), segments[index])) continue;
        if (last) {
            if (callback(child)) return true;
        } else if (searchNode(child, segments, index + 1, callback)) {
            return true;
        }
    }
    return false;
}

bool searchRecursively(Node* node, const std::vector<std::regex>& segments, const NodeCallback& callback) {
    if (searchNode(node, segments, 0, callback)) return true;
    const Vector<Node*> children(node->getChildren());
    for (Node* child : children) {
        if (searchRecursively(child, segments, callback)) return true;
    }
    return false;
}

} // namespace

void Node::enumerateChildren(const std::string& pattern, const std::function<bool(Node* node)>& callback) const {
    KT_ASSERT(callback, "Node::enumerateChildren needs a callback");
    if (!callback) {
        log("Node::enumerateChildren: no callback given");
        return;
    }

    std::string path = pattern;
    bool recursive = false;
    if (path.size() >= 3) {
        if (path[0] == '/' && path[1] == '/') {
            recursive = true;
            path.erase(0, 2);
        }
        if (path.size() >= 4 && path.compare(path.size() - 3, 3, "/..") == 0) {
            path.erase(path.size() - 3);
            path.insert(0, "[[:alnum:]]+/");
        }
    }

    // One expression per path level, each compiled once for the whole search.
    std::vector<std::regex> segments;
    try {
        size_t start = 0;
        for (;;) {
            const size_t slash = path.find('/', start);
            const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            segments.emplace_back(part, std::regex::ECMAScript);
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
    } catch (const std::regex_error& e) {
        log("Node::enumerateChildren: invalid pattern \"%s\" (%s); nothing matches", pattern.c_str(), e.what());
        return;
    } catch (const std::bad_alloc&) {
        log("Node::enumerateChildren: out of memory compiling \"%s\"", pattern.c_str());
        return;
    }

    Node* self = const_cast<Node*>(this);
    try {
        if (recursive) {
            searchRecursively(self, segments, callback);
        } else {
            searchNode(self, segments, 0, callback);
        }
    } catch (const std::regex_error& e) {
        // Matching can fail on pathological expressions (too complex).
        log("Node::enumerateChildren: matching \"%s\" failed (%s)", pattern.c_str(), e.what());
    }
}

} // namespace kite
