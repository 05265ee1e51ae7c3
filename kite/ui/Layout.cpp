// Layout: creation, the factory registration, children, the lazy layout
// pass, entering, drawing and cloning. Background, clipping and focus are in
// LayoutBackground.cpp, LayoutClipping.cpp and LayoutFocus.cpp.
#include "ui/Layout.h"

#include <new>

#include "2d/DrawNode.h"  // the stencil shape follows the size
#include "2d/Layer.h"  // the background layers follow the size
#include "ui/Scale9Sprite.h"  // and so does the background image
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/ScriptSupport.h"
#include "ui/LayoutManager.h"

namespace kite {
namespace ui {

// The factory knows "Layout" from start-up on. A static library hands the
// linker only the object files something references, and nothing need
// reference this one: the build asks the linker for this symbol in every
// program that links the engine, which keeps the file and its registration.
extern "C" {
// extern "C" keeps the symbol's name unmangled, so the build can ask the linker for it by that
// plain name. The extern declaration also gives the const external linkage, which a
// namespace-scope const would otherwise lack.
extern const int kite_ui_layout_registration;
const int kite_ui_layout_registration = 1;
}

namespace {
// Building this object during static initialisation is what puts "Layout" into the factory.
// Nothing reads it by name, so it sits in an anonymous namespace.
const ObjectFactory::TypeInfo s_layoutTypeInfo("Layout", &Layout::createInstance);
} // namespace

Layout* Layout::create() {
    // The nothrow form yields null on allocation failure instead of throwing, which the check
    // below relies on.
    Layout* layout = new (std::nothrow) Layout();
    if (layout == nullptr) {
        log("Layout::create: out of memory");
        return nullptr;
    }
    if (!layout->init()) {
        // A failed init drops the reference that new gave, and the caller gets null.
        layout->release();
        return nullptr;
    }
    // The caller must retain the container to keep it past the current autorelease pool.
    layout->autorelease();
    return layout;
}

Ref* Layout::createInstance() { return create(); }

bool Layout::init() {
    if (!Widget::init()) return false;
    // The container keeps the size it is given rather than adapting to content. The zero anchor
    // places it by its lower-left corner.
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // The default chooser picks the child nearest to base in the given direction. It captures
    // this, so it must not be called once the container is gone.
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) {
        return findNearestChildWidgetIndex(direction, base);
    };
    return true;
}

Layout::~Layout() { KT_SAFE_RELEASE_NULL(_clippingStencil); }

std::string Layout::getDescription() const { return "Layout"; }

// ---- children ----

void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
    // A null pointer, including a non-widget child whose dynamic_cast failed, gets nothing.
    // Absolute layout leaves any parameter as it is.
    if (child == nullptr) return;
    switch (_layoutType) {
    case Type::ABSOLUTE:
        break;
    case Type::HORIZONTAL:
    case Type::VERTICAL:
        // A parameter of the right kind is kept. A missing one, or one of another kind, is
        // replaced by a new default.
        if (dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter()) == nullptr) {
            child->setLayoutParameter(LinearLayoutParameter::create());
        }
        break;
    case Type::RELATIVE:
        if (dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter()) == nullptr) {
            child->setLayoutParameter(RelativeLayoutParameter::create());
        }
        break;
    }
}

void Layout::addChild(Node* child) {
    if (child == nullptr) {
        log("Layout::addChild: refusing a null child");
        return;
    }
    // The null check must come first because the child's z-order and tag are read here. All
    // overloads end in the three-argument form.
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder) {
    if (child == nullptr) {
        log("Layout::addChild: refusing a null child");
        return;
    }
    addChild(child, localZOrder, child->getTag());
}

void Layout::addChild(Node* child, int localZOrder, int tag) {
    // Only a child the node accepts gets a parameter.
    if (child != nullptr && child->getParent() == nullptr) {
        supplyTheLayoutParameterLackToChild(dynamic_cast<Widget*>(child));
    }
    // The layout is marked even when the base class refuses the child.
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

// This mirrors the tag overload: the parameter goes only to a parentless child, and the layout is
// marked.
void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child != nullptr && child->getParent() == nullptr) {
        supplyTheLayoutParameterLackToChild(dynamic_cast<Widget*>(child));
    }
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    // The layout is marked whether or not the node was a child.
    _doLayoutDirty = true;
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

// ---- layout ----

void Layout::setLayoutType(Type type) {
    _layoutType = type;
    // The loop walks a copy, so it does not depend on _children staying unchanged while parameters
    // are set.
    const Vector<Node*> children(_children);
    for (Node* child : children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackToChild(widget);
    }
    _doLayoutDirty = true;
}

// A fresh autoreleased manager is made on every layout pass; none is stored.
LayoutManager* Layout::createLayoutManager() {
    switch (_layoutType) {
    case Type::VERTICAL:
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    case Type::ABSOLUTE:
        break;
    }
    return nullptr;
}

Size Layout::getLayoutContentSize() const { return getContentSize(); }

const Vector<Node*>& Layout::getLayoutElements() const { return getChildren(); }

void Layout::doLayout() {
    if (!_doLayoutDirty) return;
    // Sorting first hands the manager the children in z-order, since getLayoutElements returns
    // that list. With absolute type no manager exists, so children keep their positions, but the
    // mark is still cleared. Adding three children and then visiting once runs a single pass.
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
    _doLayoutDirty = false;
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    // The background layers, the image and the stencil shape all follow the new size. Both the
    // layout and the scissor rectangle are marked.
    setStencilClippingSize(_contentSize);
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    if (_backGroundImage != nullptr) {
        centreBackGroundImage();
        if (_backGroundScale9Enabled) _backGroundImage->setPreferredSize(_contentSize);
    }
    if (_colorRender != nullptr) _colorRender->setContentSize(_contentSize);
    if (_gradientRender != nullptr) _gradientRender->setContentSize(_contentSize);
}

// ---- entering and drawing ----

void Layout::onEnter() {
    // When the script side handles the event, the whole native entry is skipped, including
    // Widget::onEnter and the marks.
    if (_scriptType == kScriptTypeJavascript &&
        ScriptEngineManager::sendNodeEventToScriptExtended(this, kNodeOnEnter)) {
        return;
    }
    Widget::onEnter();
    // The stencil shape is not a child, so it must be entered and exited by hand.
    if (_clippingStencil != nullptr) _clippingStencil->onEnter();
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (_clippingStencil != nullptr) _clippingStencil->onExit();
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    adaptRenderers();
    // The children are arranged before any clipping path draws them. Scissor takes precedence;
    // stencil needs a shape, and without one clipping falls back to a plain visit.
    doLayout();
    if (_clippingEnabled && _clippingType == ClippingType::SCISSOR) {
        scissorClippingVisit(renderer, parentTransform, parentFlags);
    } else if (_clippingEnabled && _clippingStencil != nullptr) {
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    } else {
        Widget::visit(renderer, parentTransform, parentFlags);
    }
}

// ---- cloning ----

Widget* Layout::createCloneInstance() { return create(); }

void Layout::copyClonedWidgetChildren(Widget* model) { Widget::copyClonedWidgetChildren(model); }

void Layout::copySpecialProperties(Widget* model) {
    // A model that is not a Layout copies nothing. The nine-slice flag precedes the image, and the
    // colour type precedes the colours, so the layer exists when they are given.
    auto* layout = dynamic_cast<Layout*>(model);
    if (layout == nullptr) return;
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    setBackGroundImageColor(layout->_backGroundImageColor);
    setBackGroundImageOpacity(layout->_backGroundImageOpacity);
    setBackGroundColorType(layout->_colorType);
    setBackGroundColor(layout->_color);
    setBackGroundColor(layout->_startColor, layout->_endColor);
    setBackGroundColorOpacity(layout->_colorOpacity);
    setBackGroundColorVector(layout->_alongVector);
    setLayoutType(layout->_layoutType);
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
}

} // namespace ui
} // namespace kite
