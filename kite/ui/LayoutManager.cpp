/*
 * Arranges a container's children in one pass. The vertical and horizontal managers walk the
 * children in list order and stack each one against the previous one's edge plus its margins. The
 * relative manager places each widget against the container or a named sibling. Each manager reads
 * the container size and a copy of the child list through the LayoutProtocol, takes each child's
 * current parameter and skips children without the fitting kind. The relative manager keeps its
 * pass state in members: the candidate list, the widget being placed, its computed position and
 * its neighbour's parameter. So calculateFinalPosition only works inside doLayout, after _widget
 * is set.
 */
#include "ui/LayoutManager.h"

#include <new>

#include "2d/Node.h"
#include "base/Log.h"
#include "base/RefCreate.h"
#include "ui/LayoutParameter.h"
#include "ui/LayoutProtocol.h"
#include "ui/Widget.h"

namespace kite {
namespace ui {

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    return autoreleased(new (std::nothrow) LinearVerticalLayoutManager());
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    return autoreleased(new (std::nothrow) LinearHorizontalLayoutManager());
}

RelativeLayoutManager* RelativeLayoutManager::create() {
    return autoreleased(new (std::nothrow) RelativeLayoutManager());
}

// ---- vertical ----

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> children(layout->getLayoutElements());
    // The running top edge starts at the container's top and drops below each placed child and its
    // bottom margin.
    float top = layoutSize.height;
    for (Node* node : children) {
        auto* carrier = dynamic_cast<LayoutParameterProtocol*>(node);
        // Children that carry no parameter, or one that is not linear, keep their position and do
        // not move the running top.
        if (carrier == nullptr) continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(carrier->getLayoutParameter());
        if (parameter == nullptr) continue;

        const Vec2 ap = node->getAnchorPoint();
        const Size cs = node->getContentSize();
        float x = ap.x * cs.width;
        // By default the child is left-aligned with its top edge on the running top; e.g. top 100,
        // height 10 and anchor y 0.5 give y = 95.
        float y = top - (1.0f - ap.y) * cs.height;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::RIGHT:
            x = layoutSize.width - (1.0f - ap.x) * cs.width;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
            // Centres the child: container width 100, child width 20 and anchor x 0 give x = 40,
            // so the child spans 40 to 60. Any other gravity keeps the left edge at 0.
            x = layoutSize.width * 0.5f - cs.width * (0.5f - ap.x);
            break;
        default:
            break;
        }
        const Margin& m = parameter->getMargin();
        // The node's setter: the percent position is left as it was.
        node->setPosition(x + m.left, y - m.top);
        // The next top is this child's bottom edge minus its bottom margin. Continuing the example
        // with top margin 2 and bottom margin 3: y = 93, bottom edge 88, next top 85.
        top = node->getPosition().y - node->getAnchorPoint().y * node->getContentSize().height - m.bottom;
    }
}

// ---- horizontal ----

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> children(layout->getLayoutElements());
    // The running left edge moves right past each placed child and its right margin.
    float left = 0.0f;
    for (Node* node : children) {
        // Unlike the vertical pass, only Widget children are considered here.
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget == nullptr) continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
        if (parameter == nullptr) continue;

        const Vec2 ap = widget->getAnchorPoint();
        const Size cs = widget->getContentSize();
        const float x = left + ap.x * cs.width;
        // By default the child is top-aligned. BOTTOM puts the bottom edge at 0 and
        // CENTER_VERTICAL centres it; any other gravity keeps the top. The top margin is
        // subtracted whichever gravity applies, and the bottom margin is never used.
        float y = layoutSize.height - (1.0f - ap.y) * cs.height;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::BOTTOM:
            y = ap.y * cs.height;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
            y = layoutSize.height * 0.5f - cs.height * (0.5f - ap.y);
            break;
        default:
            break;
        }
        const Margin& m = parameter->getMargin();
        widget->setPosition(Vec2(x + m.left, y - m.top));
        // The next left edge comes from the widget's own reported right boundary after the move,
        // plus its right margin.
        left = widget->getRightBoundary() + m.right;
    }
}

// ---- relative ----

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    // The candidate list is rebuilt on each call. Only widgets with a relative parameter take
    // part, and each one's placed flag is reset so flags left from a previous pass do not count.
    _unlayoutChildCount = 0;
    _widgetChildren.clear();
    const Vector<Node*> children(layout->getLayoutElements());
    for (Node* node : children) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget == nullptr) continue;
        auto* parameter = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
        if (parameter == nullptr) continue;
        parameter->setPlaced(false);
        ++_unlayoutChildCount;
        _widgetChildren.pushBack(widget);
    }

    // One pass per widget: a widget waits for a neighbour placed later in
    // the same pass, so a chain of n widgets needs at most n passes.
    while (_unlayoutChildCount > 0) {
        // Each pass tries every unplaced widget; a widget that has to wait is retried in the next
        // pass.
        for (Widget* widget : _widgetChildren) {
            auto* parameter = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
            if (parameter == nullptr || parameter->isPlaced()) continue;
            // calculateFinalPosition reads the widget from _widget rather than from an argument,
            // so _widget must be set first.
            _widget = widget;
            if (!calculateFinalPosition(layout)) continue;
            widget->setPosition(Vec2(_finalPositionX, _finalPositionY));
            parameter->setPlaced(true);
        }
        // The count drops once per pass, not once per placed widget, so the loop ends after n
        // passes even if some widgets are still waiting.
        --_unlayoutChildCount;
    }
    // Drops the pass state so no pointer to a child outlives the pass; clearing the vector also
    // releases what it retained.
    _widget = nullptr;
    _relativeWidgetLP = nullptr;
    _widgetChildren.clear();
}

// Matches the widget's relative-to name against each candidate's own relative name; when names
// repeat, the first candidate in list order wins.
Widget* RelativeLayoutManager::getRelativeWidget(Widget* widget) {
    // Reset first so a failed lookup never leaves the previous widget's neighbour parameter behind
    // for calculateFinalPosition to test.
    _relativeWidgetLP = nullptr;
    auto* parameter = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
    if (parameter == nullptr) return nullptr;
    const std::string& name = parameter->getRelativeToWidgetName();
    // An empty target name means no neighbour, even if some candidate also has an empty relative
    // name.
    if (name.empty()) return nullptr;
    for (Widget* candidate : _widgetChildren) {
        auto* candidateParameter = dynamic_cast<RelativeLayoutParameter*>(candidate->getLayoutParameter());
        if (candidateParameter != nullptr && candidateParameter->getRelativeName() == name) {
            _relativeWidgetLP = candidateParameter;
            return candidate;
        }
    }
    return nullptr;
}

bool RelativeLayoutManager::calculateFinalPosition(LayoutProtocol* layout) {
    using Align = RelativeLayoutParameter::RelativeAlign;
    _finalPositionX = 0.0f;
    _finalPositionY = 0.0f;

    // Looked up for every form; the parent forms ignore the result.
    Widget* neighbour = getRelativeWidget(_widget);
    // Not null-checked: doLayout only hands over widgets whose parameter is relative.
    auto* parameter = dynamic_cast<RelativeLayoutParameter*>(_widget->getLayoutParameter());
    const Align align = parameter->getAlign();
    const Size layoutSize = layout->getLayoutContentSize();
    const Vec2 ap = _widget->getAnchorPoint();
    const float w = _widget->getContentSize().width;
    const float h = _widget->getContentSize().height;
    const float W = layoutSize.width;
    const float H = layoutSize.height;
    // The enum's numbers group the forms: 1 to 9 place against the container, 10 to 21 against a
    // neighbour.
    const int value = static_cast<int>(align);

    // Neighbour forms wait until the neighbour is placed; without one the
    // base stays (0, 0) and only the margins apply.
    const bool neighbourForm = value >= 10 && value <= 21;
    // Waits only when the named neighbour was found and is still unplaced; a name that matches no
    // candidate does not block. A widget whose two names are equal can find itself here and then
    // waits through every pass.
    if (neighbourForm && neighbour != nullptr && _relativeWidgetLP != nullptr && !_relativeWidgetLP->isPlaced()) {
        return false;
    }
    const bool haveNeighbour = neighbourForm && neighbour != nullptr;
    // The neighbour's edges and size are read from its current position, which is final because
    // the neighbour was placed earlier.
    float NL = 0, NR = 0, NT = 0, NB = 0, NW = 0, NH = 0;
    if (haveNeighbour) {
        NL = neighbour->getLeftBoundary();
        NR = neighbour->getRightBoundary();
        NT = neighbour->getTopBoundary();
        NB = neighbour->getBottomBoundary();
        NW = neighbour->getContentSize().width;
        NH = neighbour->getContentSize().height;
    }

    float x = 0.0f, y = 0.0f;
    // Base position.
    switch (align) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
        // The anchor terms turn an edge into a position: with anchor (0.5, 0.5) and size 20x10 in
        // a 100x100 container, top-left gives (10, 95).
        x = ap.x * w;
        y = H - (1.0f - ap.y) * h;
        break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL:
        x = W * 0.5f - w * (0.5f - ap.x);
        y = H - (1.0f - ap.y) * h;
        break;
    case Align::PARENT_TOP_RIGHT:
        x = W - (1.0f - ap.x) * w;
        y = H - (1.0f - ap.y) * h;
        break;
    case Align::PARENT_LEFT_CENTER_VERTICAL:
        x = ap.x * w;
        y = H * 0.5f - h * (0.5f - ap.y);
        break;
    case Align::CENTER_IN_PARENT:
        x = W * 0.5f - w * (0.5f - ap.x);
        y = H * 0.5f - h * (0.5f - ap.y);
        break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL:
        x = W - (1.0f - ap.x) * w;
        y = H * 0.5f - h * (0.5f - ap.y);
        break;
    case Align::PARENT_LEFT_BOTTOM:
        x = ap.x * w;
        y = ap.y * h;
        break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
        x = W * 0.5f - (0.5f - ap.x) * w;
        y = ap.y * h;
        break;
    case Align::PARENT_RIGHT_BOTTOM:
        x = W - (1.0f - ap.x) * w;
        y = ap.y * h;
        break;
    default:
        if (haveNeighbour) {
            switch (align) {
            case Align::LOCATION_ABOVE_LEFTALIGN:
                x = NL + ap.x * w;
                y = NT + ap.y * h;
                break;
            case Align::LOCATION_ABOVE_CENTER:
                // Centres on the neighbour's middle: left 10, width 40 and own width 20 at anchor
                // 0.5 give x = 30, the neighbour's centre.
                x = NL + NW * 0.5f + ap.x * w - w * 0.5f;
                y = NT + ap.y * h;
                break;
            case Align::LOCATION_ABOVE_RIGHTALIGN:
                x = NR - (1.0f - ap.x) * w;
                y = NT + ap.y * h;
                break;
            case Align::LOCATION_LEFT_OF_TOPALIGN:
                x = NL - (1.0f - ap.x) * w;
                y = NT - (1.0f - ap.y) * h;
                break;
            case Align::LOCATION_LEFT_OF_CENTER:
                x = NL - (1.0f - ap.x) * w;
                y = NB + NH * 0.5f + ap.y * h - h * 0.5f;
                break;
            case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
                x = NL - (1.0f - ap.x) * w;
                y = NB + ap.y * h;
                break;
            case Align::LOCATION_RIGHT_OF_TOPALIGN:
                x = NR + ap.x * w;
                y = NT - (1.0f - ap.y) * h;
                break;
            case Align::LOCATION_RIGHT_OF_CENTER:
                x = NR + ap.x * w;
                y = NB + NH * 0.5f + ap.y * h - h * 0.5f;
                break;
            case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
                x = NR + ap.x * w;
                y = NB + ap.y * h;
                break;
            case Align::LOCATION_BELOW_LEFTALIGN:
                x = NL + ap.x * w;
                // Puts the top edge on the neighbour's bottom: bottom 50, height 20 and anchor 0.5
                // give y = 40.
                y = NB - (1.0f - ap.y) * h;
                break;
            case Align::LOCATION_BELOW_CENTER:
                x = NL + NW * 0.5f + ap.x * w - w * 0.5f;
                y = NB - (1.0f - ap.y) * h;
                break;
            case Align::LOCATION_BELOW_RIGHTALIGN:
                x = NR - (1.0f - ap.x) * w;
                y = NB - (1.0f - ap.y) * h;
                break;
            default:
                break;
            }
        }
        break;
    }

    // Margins, by the side the widget is placed against.
    const Margin& m = parameter->getMargin();
    // Centred axes take no margin, so CENTER_IN_PARENT ignores all four.
    switch (align) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
    case Align::LOCATION_BELOW_LEFTALIGN:
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
        x += m.left;
        // Subtracting the top margin moves the widget down, away from the top edge it is aligned
        // to.
        y -= m.top;
        break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL:
    case Align::LOCATION_BELOW_CENTER:
        y -= m.top;
        break;
    case Align::PARENT_TOP_RIGHT:
    case Align::LOCATION_LEFT_OF_TOPALIGN:
    case Align::LOCATION_BELOW_RIGHTALIGN:
        x -= m.right;
        y -= m.top;
        break;
    case Align::PARENT_LEFT_CENTER_VERTICAL:
    case Align::LOCATION_RIGHT_OF_CENTER:
        x += m.left;
        break;
    case Align::CENTER_IN_PARENT:
        break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL:
    case Align::LOCATION_LEFT_OF_CENTER:
        x -= m.right;
        break;
    case Align::PARENT_LEFT_BOTTOM:
    case Align::LOCATION_ABOVE_LEFTALIGN:
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
        x += m.left;
        y += m.bottom;
        break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
    case Align::LOCATION_ABOVE_CENTER:
        y += m.bottom;
        break;
    case Align::PARENT_RIGHT_BOTTOM:
    case Align::LOCATION_ABOVE_RIGHTALIGN:
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
        x -= m.right;
        y += m.bottom;
        break;
    default:
        // Values outside the table keep the base without margins.
        break;
    }

    _finalPositionX = x;
    _finalPositionY = y;
    return true;
}

} // namespace ui
} // namespace kite
