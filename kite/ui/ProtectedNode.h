// kite::ProtectedNode: a node with a second, protected list of children that
// the ordinary child operations (add, remove, find, enumerate) never see. A
// control keeps its own inner nodes (renderers, backgrounds) there; they are
// still drawn, entered, exited and coloured with the node.
//
// Drawing order: ordinary children below z-order 0, protected children below
// 0, the node itself, protected children from 0, ordinary children from 0.
// Protected children always follow the node's displayed colour and opacity;
// the cascade switches govern only the ordinary children. Both lists draw
// their order-of-arrival numbers from the one process-wide counter.
//
// Ownership: the protected list retains each child while it is in the list;
// a removal releases it (which may destroy it). The node is the parent of
// each protected child; a pointer from getProtectedChildByTag stays valid
// while the child is in the list. Destruction clears each protected child's
// parent and releases it, without exit or cleanup calls.
//
// Main thread only. Never created by itself: controls derive from it.
#pragma once

#include "2d/Node.h"
#include "base/Vector.h"

namespace kite {

class ProtectedNode : public Node {
public:
    // The child's own z-order and tag.
    virtual void addProtectedChild(Node* child);
    // The child's own tag.
    virtual void addProtectedChild(Node* child, int localZOrder);
    // Retains the child, makes this node its parent and gives it the next
    // order of arrival; a running node enters it at once. Refused with a log
    // line (nothing changes): a null child, a child that already has a
    // parent, this node or one of its ancestors.
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    // First protected child, in list order, with that tag; null when none.
    virtual Node* getProtectedChildByTag(int tag);
    // Exits (when running), cleans up (when asked), clears the parent and
    // releases the child. Nothing when it is not a protected child.
    virtual void removeProtectedChild(Node* child, bool cleanup);
    virtual void removeProtectedChildByTag(int tag, bool cleanup);
    // removeAllProtectedChildrenWithCleanup(true).
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    // Gives the child a new order of arrival (it moves behind the protected
    // children of its z-order) and sets its z-order.
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    // Sorts the protected list when it changed since the last sort.
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    ~ProtectedNode() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

protected:
    ProtectedNode() = default;

    // Between Node::beginVisit and endVisit: both lists sorted, then the
    // drawing order above (this node drawn only when `drawSelf`).
    void visitChildrenAndSelf(Renderer* renderer, uint32_t flags, bool drawSelf);

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
};

} // namespace kite
