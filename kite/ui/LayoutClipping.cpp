// Layout: clipping the children to the container's rectangle.
#include <algorithm>
#include <cstring>

#include "2d/DrawNode.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/GL.h"
#include "platform/GLView.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "ui/Layout.h"

namespace kite {
namespace ui {

namespace {
// Stencil-clipping containers being drawn, minus one: the bit of the
// innermost one.
int s_layer = -1;
} // namespace

// Returns -1 when no stencil-clipping container is being drawn; the counter is shared by every
// Layout.
int Layout::getStencilLayerCount() { return s_layer; }

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == _clippingEnabled) return;
    _clippingEnabled = enabled;
    // The cached rectangle is recomputed on its next read whatever the type.
    _clippingRectDirty = true;
    // Only the stencil type owns a shape node; the scissor type needs nothing built here.
    if (_clippingType != ClippingType::STENCIL) return;
    if (enabled) {
        _clippingStencil = DrawNode::create();
        // On failure _clippingEnabled stays true with a null shape; setStencilClippingSize returns
        // early on the null shape.
        if (_clippingStencil == nullptr) {
            log("Layout: no stencil shape could be made; the children are not clipped");
            return;
        }
        // The shape is not added as a child, so it is entered and exited by hand to match the
        // container's running state.
        if (_running) _clippingStencil->onEnter();
        // The container holds its own reference to the shape; the disable branch releases it.
        _clippingStencil->retain();
        setStencilClippingSize(_contentSize);
    } else if (_clippingStencil != nullptr) {
        if (_running) _clippingStencil->onExit();
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

void Layout::setStencilClippingSize(const Size& size) {
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || _clippingStencil == nullptr) return;
    // The rectangle is in local coordinates from the origin; size 300x200 gives (0,0), (300,0),
    // (300,200), (0,200).
    const Vec2 rect[4] = {Vec2::ZERO, Vec2(size.width, 0.0f), Vec2(size.width, size.height),
                          Vec2(0.0f, size.height)};
    const Color4F fill(0.0f, 0.0f, 0.0f, 1.0f);
    // The previous rectangle is cleared first, or the old size would stay in the stencil shape.
    _clippingStencil->clear();
    _clippingStencil->drawPolygon(rect, 4, fill, 0.0f, fill);
}

void Layout::setClippingType(ClippingType type) {
    if (type == _clippingType) return;
    // Off and on again, so each type's resources exist exactly while it clips.
    const bool enabled = _clippingEnabled;
    // Disabling under the old type frees that type's shape before the type changes; re-enabling
    // under the new type builds what it needs.
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(enabled);
}

// ---- the scissor rectangle ----

Layout* Layout::getClippingParent() {
    // The walk stops at the first ancestor that is not a Layout and returns null, so a clipper
    // above a plain node never encloses this one.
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
    // The enclosing clipper's rectangle is fetched first, which recurses up the chain and
    // refreshes each parent's cache.
    if (_clippingParent != nullptr) parentRect = _clippingParent->getClippingRect();
    // The world matrix is compared byte for byte; any difference, even one that leaves the
    // rectangle unchanged, forces a recompute.
    if (std::memcmp(world.m, _clippingRectWorldTransform.m, sizeof(world.m)) != 0 ||
        (_clippingParent != nullptr) != _clippingRectHadParent ||
        (_clippingParent != nullptr && !parentRect.equals(_clippingRectParentRect))) {
        _clippingRectDirty = true;
    }
    if (!_clippingRectDirty) return _clippingRect;

    // World position of the local origin; together with the world scale below it gives the
    // unclipped box.
    const Vec2 worldPos = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    // Only the scale entries a and d are read, so the box is the scaled content size.
    const float scissorWidth = _contentSize.width * t.a;
    const float scissorHeight = _contentSize.height * t.d;
    const Vec2& anchor = getAnchorPoint();

    // The origin is moved back by the anchored share of the scaled size.
    float x = worldPos.x - scissorWidth * anchor.x;
    float y = worldPos.y - scissorHeight * anchor.y;
    float width = scissorWidth;
    float height = scissorHeight;
    if (_clippingParent != nullptr) {
        const Rect& r = parentRect;
        const float left = worldPos.x - r.origin.x;
        // Example: worldPos.x 50 against a parent starting at 80 gives left -30, so x becomes 80
        // and the width loses 30.
        if (left < 0.0f) {
            x = r.origin.x;
            width += left;
        }
        // Any part past the parent's right edge is cut from the width; the top edge is cut from
        // the height the same way.
        const float right = (worldPos.x + scissorWidth) - (r.origin.x + r.size.width);
        if (right > 0.0f) width -= right;
        const float top = (worldPos.y + scissorHeight) - (r.origin.y + r.size.height);
        if (top > 0.0f) height -= top;
        const float bottom = worldPos.y - r.origin.y;
        if (bottom < 0.0f) {
            y = r.origin.y;
            height += bottom;
        }
        // A box wholly outside the parent gets zero width or height rather than a negative one.
        width = std::max(width, 0.0f);
        height = std::max(height, 0.0f);
    }
    _clippingRect = Rect(x, y, width, height);
    // The inputs used are stored so the next read can tell whether anything changed.
    _clippingRectWorldTransform = world;
    _clippingRectHadParent = _clippingParent != nullptr;
    _clippingRectParentRect = parentRect;
    _clippingRectDirty = false;
    return _clippingRect;
}

// ---- the stencil visit ----

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible container skips its stencil shape and whole subtree.
    if (!_visible) return;
    const uint32_t flags = beginVisit(parentTransform, parentFlags);

    // One group: the stencil set-up and tear-down enclose exactly this
    // subtree's commands, at the container's place in the frame.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    // The lambdas capture this and run when the renderer executes the commands, after the visit
    // has returned, so the GL work happens at draw time.
    _beforeVisitCmdStencil.func = [this]() { onBeforeVisitStencil(); };
    renderer->addCommand(&_beforeVisitCmdStencil);

    // The shape is drawn with the container's model-view transform, so the stencil follows the
    // container's position, scale and rotation.
    _clippingStencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this]() { onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildrenAndSelf(renderer, flags, true);

    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [this]() { onAfterVisitStencil(); };
    renderer->addCommand(&_afterVisitCmdStencil);

    // Group pop and endVisit close what was opened at the top of the visit, in reverse order.
    renderer->popGroup();
    endVisit();
}

void Layout::onBeforeVisitStencil() {
    // Each nested stencil clipper takes the next bit; the counter is decremented in
    // onAfterVisitStencil, so it tracks the nesting depth at draw time.
    ++s_layer;
    // s_layer 0 gives mask 1 and test mask 1; s_layer 2 gives mask 4 and test mask 7, covering
    // this bit and every enclosing clipper's bit. Past 32 levels the bit index wraps through the
    // modulo.
    const uint32_t maskLayer = 1u << (static_cast<uint32_t>(s_layer) % 32u);
    _mask_layer_le = maskLayer | (maskLayer - 1u);

    // The current stencil state is saved so onAfterVisitStencil can restore exactly what an
    // enclosing clipper or the scene had set.
    GLint value = 0;
    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST) != GL_FALSE;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    _currentStencilWriteMask = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    _currentStencilFunc = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_REF, &value);
    _currentStencilRef = value;
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _currentStencilValueMask = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    _currentStencilFail = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _currentStencilPassDepthFail = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _currentStencilPassDepthPass = static_cast<uint32_t>(value);

    glEnable(GL_STENCIL_TEST);
    // Writes are limited to this layer's bit, so enclosing clippers' bits survive.
    glStencilMask(maskLayer);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _currentDepthWriteMask = depthWrite != GL_FALSE;
    // Depth writes stay off while the clearing quad and the shape draw, so neither disturbs depth;
    // the saved value comes back in onAfterDrawStencil.
    glDepthMask(GL_FALSE);

    // This layer's bit off everywhere, without touching colour...
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    glStencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    // ... then on wherever the stencil shape draws.
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
}

void Layout::drawFullScreenQuadClearStencil() {
    Director* director = Director::getInstance();
    // Identity model-view and projection make the quad's corners at -1 and 1 span the whole
    // viewport in clip space.
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadIdentityMatrix(MatrixStackType::MODELVIEW);
    director->pushMatrix(MatrixStackType::PROJECTION);
    director->loadIdentityMatrix(MatrixStackType::PROJECTION);

    const Vec2 vertices[] = {Vec2(-1.0f, -1.0f), Vec2(1.0f, -1.0f), Vec2(1.0f, 1.0f), Vec2(-1.0f, 1.0f)};
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (program != nullptr) {
        const Color4F color(1.0f, 1.0f, 1.0f, 1.0f);
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformFloat4Array(program->getUniformLocation("u_color"), &color.r, 1);
        GLStateCache::enableVertexAttribs(GLStateCache::VERTEX_ATTRIB_FLAG_POSITION);
        // Client-side vertices: no array buffer may be bound.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        Renderer* renderer = director->getRenderer();
        // This quad bypasses the command queue, so it is added to the renderer's counts by hand.
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    } else {
        log("Layout: the solid-colour program is missing; the stencil layer is not cleared");
    }

    // Popped in reverse of the pushes so the director's matrix stacks are left as found.
    director->popMatrix(MatrixStackType::PROJECTION);
    director->popMatrix(MatrixStackType::MODELVIEW);
}

void Layout::onAfterDrawStencil() {
    glDepthMask(_currentDepthWriteMask ? GL_TRUE : GL_FALSE);
    // With reference and mask equal to the low bits up to this layer's bit, a pixel passes only if
    // this bit and every enclosing clipper's bit are set, so the children are cut to the
    // intersection of all stencil clippers.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(_mask_layer_le), _mask_layer_le);
    // Keep on every outcome: drawing the children leaves the stencil unchanged.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void Layout::onAfterVisitStencil() {
    glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
    glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
    glStencilMask(_currentStencilWriteMask);
    if (!_currentStencilEnabled) glDisable(GL_STENCIL_TEST);
    // The decrement matches the increment in onBeforeVisitStencil, freeing the bit for the next
    // sibling clipper.
    --s_layer;
}

// ---- the scissor visit ----

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The commands bracket everything ProtectedNode::visit queues for this container and its
    // children.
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

    // The rectangle is already cut to any enclosing clipper's, so replacing the scissor box still
    // keeps the outer limit.
    const Rect clippingRect = getClippingRect();
    glEnable(GL_SCISSOR_TEST);
    // Without a GL view the test is enabled but the box left as it was.
    if (GLView* glview = Director::getInstance()->getOpenGLView()) {
        glview->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y, clippingRect.size.width,
                                   clippingRect.size.height);
    }
}

void Layout::onAfterVisitScissor() {
    // If scissoring was on before, it stays on with the saved box; otherwise it is switched off
    // again.
    if (_scissorOldEnabled) {
        glScissor(_scissorOldBox[0], _scissorOldBox[1], _scissorOldBox[2], _scissorOldBox[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

} // namespace ui
} // namespace kite
