// Layout managers: one pass of arranging a container's widget children by
// their layout parameters. Vertical stacking goes from the top down,
// horizontal stacking from the left rightwards, relative placement puts each
// widget against the container or a named neighbour. Managers only set
// positions, never sizes; children without a fitting current parameter keep
// their place.
//
// Ownership: create() returns an autoreleased manager; the container makes
// one per pass and leaves it to the autorelease pool. A pass works on a copy
// of the child list (retaining the children for its length).
//
// Main thread only.
#pragma once

#include "base/Ref.h"
#include "base/Vector.h"
#include "ui/Widget.h"  // the pass keeps its widgets in a retaining vector

namespace kite {
namespace ui {

class LayoutProtocol;
class RelativeLayoutParameter;

class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    LinearVerticalLayoutManager() = default;
};

class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

private:
    LinearHorizontalLayoutManager() = default;
};

class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    // Places every widget whose neighbour is placed, in as many passes as
    // there are widgets; a widget whose neighbour never gets placed (two
    // widgets naming each other) keeps its position.
    void doLayout(LayoutProtocol* layout) override;

private:
    RelativeLayoutManager() = default;

    // The widget among this pass's children whose relative name is `name`;
    // sets _relativeWidgetLP to its parameter. Null when none.
    Widget* getRelativeWidget(Widget* widget);
    // Computes the final position of _widget; false when it must wait for
    // its neighbour.
    bool calculateFinalPosition(LayoutProtocol* layout);

    long _unlayoutChildCount = 0;
    Vector<Widget*> _widgetChildren;
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

} // namespace ui
} // namespace kite
