// Layout: passing focus into the container and moving it between the
// children along the layout direction.
#include <cfloat>
#include <cmath>

#include "ui/Layout.h"

namespace kite {
namespace ui {

// ---- measures ----

Size Layout::getLayoutAccumulatedSize() const {
    // Sizes of nested layouts are summed recursively alongside those of plain widgets.
    Size size;
    int widgetCount = 0;
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            const Size inner = layout->getLayoutAccumulatedSize();
            size.width += inner.width;
            size.height += inner.height;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            ++widgetCount;
            // A child without a parameter counts with zero margins.
            Margin m;
            if (LayoutParameter* parameter = widget->getLayoutParameter()) m = parameter->getMargin();
            const Size& cs = widget->getContentSize();
            // Half the margins are counted: left and right margins of 10 each add 10 to the width.
            size.width += cs.width + (m.left + m.right) * 0.5f;
            size.height += cs.height + (m.top + m.bottom) * 0.5f;
        }
    }
    // Stacked children overlap in the cross direction: keep one's share.
    // Without a plain widget there is nothing to share.
    if (widgetCount > 0) {
        const float n = static_cast<float>(widgetCount);
        if (_layoutType == Type::HORIZONTAL) {
            // This leaves the summed size divided by the widget count: two widgets 20 and 30 high
            // sum to 50 and keep 25.
            size.height -= size.height / n * (n - 1.0f);
        } else if (_layoutType == Type::VERTICAL) {
            size.width -= size.width / n * (n - 1.0f);
        }
    }
    return size;
}

Vec2 Layout::getWorldCenterPoint(Widget* widget) const {
    auto* layout = dynamic_cast<Layout*>(widget);
    // A nested layout is measured by its accumulated size, not its content size.
    const Size size = layout != nullptr ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    // The centre of that size in local coordinates is mapped to world space.
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

float Layout::calculateNearestDistance(Widget* baseWidget) const {
    float distance = FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : _children) {
        float length;
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            // A nested layout contributes its own nearest focusable descendant, so the search
            // reaches widgets at any depth.
            length = layout->calculateNearestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            // Only focus-enabled plain widgets are measured; with none, FLT_MAX is returned.
            if (!widget->isFocusEnabled()) continue;
            length = (getWorldCenterPoint(widget) - base).length();
        } else {
            continue;
        }
        // Whole units; trunc keeps the empty-container FLT_MAX representable.
        length = std::trunc(length);
        if (length < distance) distance = length;
    }
    return distance;
}

float Layout::calculateFarthestDistance(Widget* baseWidget) const {
    // With no focusable widget the result stays -FLT_MAX.
    float distance = -FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : _children) {
        float length;
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            length = layout->calculateFarthestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (!widget->isFocusEnabled()) continue;
            length = (getWorldCenterPoint(widget) - base).length();
        } else {
            continue;
        }
        length = std::trunc(length);
        if (length > distance) distance = length;
    }
    return distance;
}

int Layout::findFirstFocusEnabledWidgetIndex() const {
    int index = 0;
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget != nullptr && widget->isFocusEnabled()) return index;
        ++index;
    }
    // With no focusable child, index 0 is returned, the same as when the first child is focusable.
    return 0;
}

int Layout::findNearestChildWidgetIndex(FocusDirection /*direction*/, Widget* baseWidget) {
    // Without a separate base widget, focus goes to the first focusable child.
    if (baseWidget == nullptr || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    int index = 0;
    int found = 0;
    float distance = FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    // The index counts every child, not only widgets, so it matches the positions
    // getChildWidgetByIndex reads.
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget != nullptr && widget->isFocusEnabled()) {
            auto* layout = dynamic_cast<Layout*>(widget);
            // A nested layout is ranked by its nearest focusable descendant rather than by its own
            // centre.
            const float length = layout != nullptr ? layout->calculateNearestDistance(baseWidget)
                                                   : (getWorldCenterPoint(widget) - base).length();
            // Strictly smaller: the first of equal distances wins.
            if (length < distance) {
                found = index;
                distance = length;
            }
        }
        ++index;
    }
    // When no child is focusable, index 0 is returned.
    return found;
}

int Layout::findFarthestChildWidgetIndex(FocusDirection /*direction*/, Widget* baseWidget) {
    if (baseWidget == nullptr || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    int index = 0;
    int found = 0;
    float distance = -FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget != nullptr && widget->isFocusEnabled()) {
            auto* layout = dynamic_cast<Layout*>(widget);
            const float length = layout != nullptr ? layout->calculateFarthestDistance(baseWidget)
                                                   : (getWorldCenterPoint(widget) - base).length();
            // Strictly greater: the first of equal distances wins.
            if (length > distance) {
                found = index;
                distance = length;
            }
        }
        ++index;
    }
    return found;
}

// Depth-first: a nested layout's plain widgets come before later siblings.
Widget* Layout::findFirstNonLayoutWidget() {
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* inner = layout->findFirstNonLayoutWidget()) return inner;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    if (baseWidget == nullptr) return;
    // Both lambdas capture this, so the stored handler always searches this container's children.
    auto nearest = [this](FocusDirection d, Widget* base) { return findNearestChildWidgetIndex(d, base); };
    auto farthest = [this](FocusDirection d, Widget* base) { return findFarthestChildWidgetIndex(d, base); };

    Widget* first = findFirstNonLayoutWidget();
    if (first == nullptr) {
        // Nothing plain to measure against: the nearest child takes it.
        onPassFocusToChild = nearest;
        return;
    }
    const Vec2 p = getWorldCenterPoint(baseWidget);
    const Vec2 c = getWorldCenterPoint(first);
    bool useNearest = true;
    switch (direction) {
    case FocusDirection::LEFT:
        // Moving left from a base right of the first plain widget takes the nearest child; from
        // left of it, the farthest.
        useNearest = p.x > c.x;
        break;
    case FocusDirection::RIGHT:
        // Moving right takes the nearest child unless the base lies right of the first plain
        // widget.
        useNearest = !(p.x > c.x);
        break;
    case FocusDirection::UP:
        useNearest = p.y < c.y;
        break;
    case FocusDirection::DOWN:
        useNearest = p.y > c.y;
        break;
    }
    // The choice replaces any handler set before, on each call.
    if (useNearest) {
        onPassFocusToChild = nearest;
    } else {
        onPassFocusToChild = farthest;
    }
}

// ---- children by position ----

Widget* Layout::getChildWidgetByIndex(long index) const {
    const long size = _children.size();
    // A negative index starts the scan at 0; from there the first widget at or after the index is
    // taken.
    for (long i = std::max(index, 0L); i < size; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) return widget;
    }
    // If none follows, the scan wraps to the start and stops before the index. Children [label,
    // button] with index 0 give the button.
    for (long i = 0; i < index && i < size; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) return widget;
    }
    return nullptr;
}

// Only direct children are checked, not widgets inside nested layouts.
bool Layout::checkFocusEnabledChild() const {
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget != nullptr && widget->isFocusEnabled()) return true;
    }
    return false;
}

bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
    // A null widget, or one whose parent is not a Layout, counts as the last in its direction.
    if (widget == nullptr) return true;
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (parent == nullptr) return true;
    const Vector<Node*>& siblings = parent->getChildren();
    const long index = siblings.getIndex(widget);
    const long last = siblings.size() - 1;
    switch (parent->getLayoutType()) {
    case Type::HORIZONTAL:
        switch (direction) {
        case FocusDirection::LEFT:
            // The widget is at the edge only if it is first in its row and its container is also
            // at the edge, checked up through every Layout ancestor.
            return index == 0 && isLastWidgetInContainer(parent, direction);
        case FocusDirection::RIGHT:
            return index == last && isLastWidgetInContainer(parent, direction);
        case FocusDirection::UP:
        case FocusDirection::DOWN:
            // Movement across the row depends only on whether the container is at the edge.
            return isLastWidgetInContainer(parent, direction);
        }
        break;
    case Type::VERTICAL:
        switch (direction) {
        case FocusDirection::UP:
            return index == 0 && isLastWidgetInContainer(parent, direction);
        case FocusDirection::DOWN:
            return index == last && isLastWidgetInContainer(parent, direction);
        case FocusDirection::LEFT:
        case FocusDirection::RIGHT:
            return isLastWidgetInContainer(parent, direction);
        }
        break;
    // Layouts of other types never count as at the edge.
    default:
        break;
    }
    return false;
}

// ---- moving ----

Widget* Layout::focusChild(FocusDirection direction, Widget* current, Widget* child) {
    if (auto* layout = dynamic_cast<Layout*>(child)) {
        // The flag sends the nested layout's search into its pass-in branch, choosing among its
        // own children.
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    // A plain widget receives focus here and is the result.
    dispatchFocusEvent(current, child);
    return child;
}

Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    // With no focusable direct child, the container itself is returned.
    if (!checkFocusEnabledChild()) return this;
    Widget* base = getCurrentFocusedWidget();
    findProperSearchingFunctor(direction, base);
    int index = 0;
    if (onPassFocusToChild) {
        // The call runs on a copy, so reassigning onPassFocusToChild during the call leaves the
        // running callable intact.
        const auto pick = onPassFocusToChild;
        index = pick(direction, base);
    }
    Widget* child = getChildWidgetByIndex(index);
    if (child == nullptr) return this;
    return focusChild(direction, current, child);
}

Widget* Layout::focusAtEndOfChildren(FocusDirection direction, Widget* current) {
    // At the very edge, focus stays: a layout returns itself, a plain widget leaves focus where it
    // is.
    if (isLastWidgetInContainer(current, direction)) {
        if (dynamic_cast<Layout*>(current) != nullptr) return current;
        return getCurrentFocusedWidget();
    }
    // Otherwise the search passes to the Widget version with this container as the current widget.
    return Widget::findNextFocusedWidget(direction, this);
}

// The searches run over the widget children only and end at either end of
// the list: reaching past the end never wraps to the other side.
Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    const long size = _children.size();
    // The scan starts just after the current child and skips non-widgets and unfocusable widgets.
    for (long i = _children.getIndex(current) + 1; i < size; ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget == nullptr || !widget->isFocusEnabled()) continue;
        return focusChild(direction, current, widget);
    }
    return focusAtEndOfChildren(direction, current);
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    // The scan moves towards index 0 from just before the current child.
    const long index = _children.getIndex(current);
    for (long i = index - 1; i >= 0; --i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget == nullptr || !widget->isFocusEnabled()) continue;
        return focusChild(direction, current, widget);
    }
    return focusAtEndOfChildren(direction, current);
}

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (_isFocusPassing || isFocused()) {
        auto* parent = dynamic_cast<Layout*>(getParent());
        // The flag is cleared before passing on so a later search from here takes the directional
        // branch.
        _isFocusPassing = false;
        // Passing in again while a pass into this container is under way
        // would choose the same way again, for ever.
        if (_passingFocusIn) return nullptr;
        // The guard is set around the pass and cleared when it returns.
        _passingFocusIn = true;
        Widget* widget = passFocusToChild(direction, current);
        _passingFocusIn = false;
        if (widget == nullptr) return nullptr;
        // A Layout result means no plain widget took focus, so the enclosing layout continues the
        // search from this container in the same direction.
        if (dynamic_cast<Layout*>(widget) != nullptr && parent != nullptr) {
            parent->_isFocusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        return widget;
    }

    // A plain widget that is not focused is returned as is.
    if (current != nullptr && !current->isFocused() && dynamic_cast<Layout*>(current) == nullptr) return current;

    switch (_layoutType) {
    case Type::HORIZONTAL:
        switch (direction) {
        case FocusDirection::LEFT:
            return getPreviousFocusedWidget(direction, current);
        case FocusDirection::RIGHT:
            return getNextFocusedWidget(direction, current);
        case FocusDirection::UP:
        case FocusDirection::DOWN:
            // At the edge across the row, focus stays on the current widget; otherwise the search
            // leaves through the Widget version.
            if (isLastWidgetInContainer(this, direction)) return current;
            return Widget::findNextFocusedWidget(direction, this);
        }
        break;
    case Type::VERTICAL:
        switch (direction) {
        case FocusDirection::UP:
            return getPreviousFocusedWidget(direction, current);
        case FocusDirection::DOWN:
            return getNextFocusedWidget(direction, current);
        case FocusDirection::LEFT:
        case FocusDirection::RIGHT:
            if (isLastWidgetInContainer(this, direction)) return current;
            return Widget::findNextFocusedWidget(direction, this);
        }
        break;
    // Other layout types do not move focus between their children.
    default:
        break;
    }
    return current;
}

} // namespace ui
} // namespace kite
