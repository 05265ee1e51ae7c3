// Layout: clipping the children to the container's rectangle.
#include <algorithm>
#include <cstring>

#include "base/Director.h"
#include "platform/GL.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "ui/Layout.h"

namespace kite {
namespace ui {

namespace {
// Stencil-clipping containers being drawn, minus one: the bit of the
// innermost one.
int s_layer = -1;
} // namespace

int Layout::getStencilLayerCount() { return s_layer; }

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == _clippingEnabled) return;
    _clippingEnabled = enabled;
    _clippingRectDirty = true;
}

void Layout::setClippingType(ClippingType type) {
    if (type == _clippingType) return;
    // Off and on again, so each type's resources exist exactly while it clips.
    const bool enabled = _clippingEnabled;
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(enabled);
}

// ---- the scissor rectangle ----

Layout* Layout::getClippingParent() {
    for (Node* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (layout == nullptr) return nullptr;
        if (layout->isClippingEnabled()) return layout;
    }
    return nullptr;
}

const Rect& Layout::getClippingRect() {
    // A moved container, or a moved or resized enclosing clipper, clips at
    // its new place.
    const Mat4 world = getNodeToWorldTransform();
    _clippingParent = getClippingParent();
    Rect parentRect;
    if (_clippingParent != nullptr) parentRect = _clippingParent->getClippingRect();
    if (std::memcmp(world.m, _clippingRectWorldTransform.m, sizeof(world.m)) != 0 ||
        (_clippingParent != nullptr) != _clippingRectHadParent ||
        (_clippingParent != nullptr && !parentRect.equals(_clippingRectParentRect))) {
        _clippingRectDirty = true;
    }
    if (!_clippingRectDirty) return _clippingRect;

    const Vec2 worldPos = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    const float scissorWidth = _contentSize.width * t.a;
    const float scissorHeight = _contentSize.height * t.d;
    const Vec2& anchor = getAnchorPoint();

    float x = worldPos.x - scissorWidth * anchor.x;
    float y = worldPos.y - scissorHeight * anchor.y;
    float width = scissorWidth;
    float height = scissorHeight;
    if (_clippingParent != nullptr) {
        const Rect& r = parentRect;
        const float left = worldPos.x - r.origin.x;
        if (left < 0.0f) {
            x = r.origin.x;
            width += left;
        }
        const float right = (worldPos.x + scissorWidth) - (r.origin.x + r.size.width);
        if (right > 0.0f) width -= right;
        const float top = (worldPos.y + scissorHeight) - (r.origin.y + r.size.height);
        if (top > 0.0f) height -= top;
        const float bottom = worldPos.y - r.origin.y;
        if (bottom < 0.0f) {
            y = r.origin.y;
            height += bottom;
        }
        width = std::max(width, 0.0f);
        height = std::max(height, 0.0f);
    }
    _clippingRect = Rect(x, y, width, height);
    _clippingRectWorldTransform = world;
    _clippingRectHadParent = _clippingParent != nullptr;
    _clippingRectParentRect = parentRect;
    _clippingRectDirty = false;
    return _clippingRect;
}

// ---- the scissor visit ----

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);

    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

void Layout::onBeforeVisitScissor() {
    // Remember what an enclosing clipper set, to give it back afterwards.
    _scissorOldEnabled = glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
    glGetIntegerv(GL_SCISSOR_BOX, _scissorOldBox);

    const Rect clippingRect = getClippingRect();
    glEnable(GL_SCISSOR_TEST);
    if (GLView* glview = Director::getInstance()->getOpenGLView()) {
        glview->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                                   clippingRect.size.height);
    }
}

void Layout::onAfterVisitScissor() {
    if (_scissorOldEnabled) {
        glScissor(_scissorOldBox[0], _scissorOldBox[1], _scissorOldBox[2], _scissorOldBox[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

} // namespace ui
} // namespace kite
