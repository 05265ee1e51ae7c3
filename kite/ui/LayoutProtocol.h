// kite::ui::LayoutProtocol: how a layout manager sees the container it
// arranges: its size and its ordinary children.
//
// Ownership: getLayoutElements returns the container's own child vector,
// valid while the container lives and its children do not change;
// createLayoutManager returns an autoreleased manager (or null).
#pragma once

#include "base/Vector.h"
#include "base/math/Geometry.h"

namespace kite {

class Node;

namespace ui {

class LayoutManager;

class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

} // namespace ui
} // namespace kite
