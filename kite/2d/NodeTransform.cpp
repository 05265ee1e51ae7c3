// Node: geometric setters, the cached local transform and its inverse, world
// transforms and conversions, the visit flags and the visit itself.
#include <cmath>
#include <cstddef> // offsetof
#include <cstring>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "base/Director.h"
#include "base/math/MathBase.h"

namespace kite {

namespace {

bool allFinite(const Mat4& m) {
    for (float v : m.m) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// The inverse of m; m itself when it cannot be inverted (a zero scale) or
// when the inverse would not be finite.
Mat4 inverseOrSelf(const Mat4& m) {
    Mat4 inv = m;
    // When inverse() returns false, or leaves an entry that is NaN or infinite, the copy m is
    // returned unchanged, so callers never receive non-finite values.
    if (!inv.inverse() || !allFinite(inv)) return m;
    return inv;
}

// The affine inverse with the same rule: a singular transform gives itself,
// never infinities or NaN.
AffineTransform affineInverseOrSelf(const AffineTransform& t) {
    // The determinant of the 2x2 linear part: a scale of (2, 3) gives 6 and is inverted, while a
    // zero scale on either axis gives 0 and takes the fallback.
    const float det = t.a * t.d - t.b * t.c;
    // Written as a negated greater-than so that a NaN determinant also takes the fallback, since
    // every comparison with NaN is false.
    if (!(std::fabs(det) > kMathTolerance)) return t;
    const AffineTransform inv = AffineTransformInvert(t);
    if (!std::isfinite(inv.a) || !std::isfinite(inv.b) || !std::isfinite(inv.c) || !std::isfinite(inv.d) ||
        !std::isfinite(inv.tx) || !std::isfinite(inv.ty)) {
        return t;
    }
    return inv;
}

} // namespace

// ---- position ----

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

// Both pointers are written without a check, so neither may be null.
void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) { setPosition(x, _position.y); }

void Node::setPositionY(float y) { setPosition(_position.x, y); }

// Only the fraction is recorded here; processParentFlags turns it into a position in points, using
// the parent's content size, at the next visit.
void Node::setNormalizedPosition(const Vec2& position) {
    if (_normalizedPosition.equals(position)) return;
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::setPosition3D(const Vec3& position) {
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

// Exact float comparison: setting the same value again does nothing, while NaN never equals itself
// and so always passes.
void Node::setPositionZ(float positionZ) {
    if (_positionZ == positionZ) return;
    _positionZ = positionZ;
    markTransformDirty();
    // Each z change is also passed to setGlobalZOrder, replacing any global z order set earlier.
    setGlobalZOrder(positionZ);
}

void Node::setVertexZ(float vertexZ) { setPositionZ(vertexZ); }

float Node::getVertexZ() const { return getPositionZ(); }

// ---- scale ----

void Node::setScaleX(float scaleX) {
    if (_scaleX == scaleX) return;
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    if (_scaleY == scaleY) return;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleZ(float scaleZ) {
    if (_scaleZ == scaleZ) return;
    _scaleZ = scaleZ;
    markTransformDirty();
}

void Node::setScale(float scale) {
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) return;
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

// The z scale is left as it was.
void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

// ---- rotation and skew ----

void Node::setRotation(float rotation) {
    // A plain rotation is the case where both axis angles are equal, so both are written together.
    if (_rotationZ_X == rotation) return;
    _rotationZ_X = _rotationZ_Y = rotation;
    markTransformDirty();
}

void Node::setRotation3D(const Vec3& rotation) {
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z) return;
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    markTransformDirty();
}

// Changing only one of the two angles turns the X and Y axes by different amounts, which shears
// the node (see cx/sx against cy/sy below).
void Node::setRotationSkewX(float rotationX) {
    if (_rotationZ_X == rotationX) return;
    _rotationZ_X = rotationX;
    markTransformDirty();
}

// This writes the Z-rotation angle for the X axis, not _rotationX; in this file only setRotation3D
// writes _rotationX.
void Node::setRotationX(float rotationX) { setRotationSkewX(rotationX); }

float Node::getRotationX() const { return getRotationSkewX(); }

void Node::setRotationSkewY(float rotationY) {
    if (_rotationZ_Y == rotationY) return;
    _rotationZ_Y = rotationY;
    markTransformDirty();
}

void Node::setRotationY(float rotationY) { setRotationSkewY(rotationY); }

float Node::getRotationY() const { return getRotationSkewY(); }

void Node::setSkewX(float skewX) {
    if (_skewX == skewX) return;
    _skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY) {
    if (_skewY == skewY) return;
    _skewY = skewY;
    markTransformDirty();
}

// ---- anchor, size, visibility ----

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    if (_anchorPoint.equals(anchorPoint)) return;
    _anchorPoint = anchorPoint;
    // The anchor is a fraction of the content size: an anchor of (0.5, 0.5) on a 100x40 node gives
    // (50, 20) in points.
    _anchorPointInPoints.set(_contentSize.width * anchorPoint.x, _contentSize.height * anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize) {
    if (_contentSize.equals(contentSize)) return;
    _contentSize = contentSize;
    // Recomputed from the new size so that the anchor keeps its fraction.
    _anchorPointInPoints.set(contentSize.width * _anchorPoint.x, contentSize.height * _anchorPoint.y);
    markTransformDirty();
    // This makes processParentFlags add FLAGS_CONTENT_SIZE_DIRTY for this node's children, so
    // those using normalized positions recompute them.
    _contentSizeDirty = true;
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    if (_ignoreAnchorPointForPosition == ignore) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // A hidden node's model-view is not kept up to date: recompute it when it
    // shows again.
    if (visible) markTransformDirty();
}

// With applyChildren the mask is set on every descendant, depth first. isVisitableByVisitingCamera
// tests it on each visit.
void Node::setCameraMask(uint16_t mask, bool applyChildren) {
    _cameraMask = mask;
    if (applyChildren) {
        for (Node* child : _children) child->setCameraMask(mask, true);
    }
}

// ---- transforms ----

const Mat4& Node::getNodeToParentTransform() const {
    // While _transformDirty is false, the cached matrix is returned; otherwise _transform and the
    // flag are rewritten from this const method.
    if (!_transformDirty) return _transform;

    const float ax = _anchorPointInPoints.x;
    const float ay = _anchorPointInPoints.y;
    float x = _position.x;
    float y = _position.y;
    const float z = _positionZ;
    // Adding the anchor here cancels the anchor shift below (at scale 1 with no rotation), so the
    // node's origin rather than its anchor lands on the position.
    if (_ignoreAnchorPointForPosition) {
        x += ax;
        y += ay;
    }

    // Clockwise rotation: the X axis maps to (cos r, -sin r).
    float cx = 1.0f, sx = 0.0f, cy = 1.0f, sy = 0.0f;
    if (_rotationZ_X != 0.0f || _rotationZ_Y != 0.0f) {
        // The angles are negated so that positive degrees turn clockwise: 90 gives cx = 0 and sx =
        // -1, so m[0] = 0 and m[1] = -scaleX, sending the X axis to (0, -1).
        const float radiansX = -_rotationZ_X * kDegreesToRadians;
        const float radiansY = -_rotationZ_Y * kDegreesToRadians;
        cx = std::cos(radiansX);
        sx = std::sin(radiansX);
        cy = std::cos(radiansY);
        sy = std::sin(radiansY);
    }

    const bool needsSkew = _skewX != 0.0f || _skewY != 0.0f;
    // The anchor in scaled units: an anchor of (50, 20) at scale 2 gives (100, 40).
    const float bx = ax * _scaleX;
    const float by = ay * _scaleY;

    // Place the anchor point (scaled and rotated) at the position.
    if (!needsSkew && !_anchorPointInPoints.equals(Vec2::ZERO)) {
        // This moves the origin so that the scaled and rotated anchor sits on the position; with
        // no rotation it is simply x -= bx, y -= by. With skew, the shift is made after the
        // multiply instead.
        x += sx * by - cy * bx;
        y += -sy * bx - cx * by;
    }

    Mat4& t = _transform;
    // Column-major: the X axis goes in m[0..1], the Y axis in m[4..5], the z scale in m[10], and
    // the translation in m[12..14].
    t.m[0] = cy * _scaleX;
    t.m[1] = sy * _scaleX;
    t.m[2] = 0.0f;
    t.m[3] = 0.0f;
    t.m[4] = -sx * _scaleY;
    t.m[5] = cx * _scaleY;
    t.m[6] = 0.0f;
    t.m[7] = 0.0f;
    t.m[8] = 0.0f;
    t.m[9] = 0.0f;
    t.m[10] = _scaleZ;
    t.m[11] = 0.0f;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    t.m[15] = 1.0f;

    // Rotations about X and Y turn about the anchor point.
    if (_rotationX != 0.0f || _rotationY != 0.0f) {
        // Translate to the anchor, turn, then translate back, so the turn is about the anchor;
        // when the anchor is ignored the turn is about the origin. Y is multiplied in before X.
        if (!_ignoreAnchorPointForPosition) t.translate(bx, by, 0.0f);
        if (_rotationY != 0.0f) {
            Mat4 rotation;
            Mat4::createRotationY(_rotationY * kDegreesToRadians, &rotation);
            t = t * rotation;
        }
        if (_rotationX != 0.0f) {
            Mat4 rotation;
            Mat4::createRotationX(_rotationX * kDegreesToRadians, &rotation);
            t = t * rotation;
        }
        if (!_ignoreAnchorPointForPosition) t.translate(-bx, -by, 0.0f);
    }

    if (needsSkew) {
        Mat4 skew;
        // Shear terms: a skewX of 45 degrees puts tan 45 = 1 in m[4], so each unit of y adds one
        // unit of x.
        skew.m[1] = std::tan(_skewY * kDegreesToRadians);
        skew.m[4] = std::tan(_skewX * kDegreesToRadians);
        t = t * skew;
        if (!_anchorPointInPoints.equals(Vec2::ZERO)) {
            // This subtracts the fully transformed anchor from the translation, placing the anchor
            // on the position as the non-skew path did before the matrix was built.
            t.m[12] += -(t.m[0] * ax + t.m[4] * ay);
            t.m[13] += -(t.m[1] * ax + t.m[5] * ay);
        }
    }

    _transformDirty = false;
    return _transform;
}

// The given matrix stands until the transform is marked dirty again. _transformUpdated makes the
// next visit recompute the model-view, and the cached inverse is invalidated.
void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    _inverseDirty = true;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    return mat4ToAffineTransform(getNodeToParentTransform());
}

AffineTransform Node::nodeToParentTransform() const { return getNodeToParentAffineTransform(); }

const Mat4& Node::getParentToNodeTransform() const {
    // The inverse is cached with its own flag; getNodeToParentTransform may first rebuild the
    // forward matrix.
    if (_inverseDirty) {
        _inverse = inverseOrSelf(getNodeToParentTransform());
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    return mat4ToAffineTransform(getParentToNodeTransform());
}

AffineTransform Node::parentToNodeTransform() const { return getParentToNodeAffineTransform(); }

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Parents multiply on the left while walking up to the root: root * ... * parent * local.
    // Nothing is cached, so each call walks the whole chain.
    for (const Node* p = _parent; p != nullptr; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p != nullptr; p = p->_parent) {
        // Concat takes the node-side transform first, giving the same composition as the matrix
        // product above.
        t = AffineTransformConcat(t, p->getNodeToParentAffineTransform());
    }
    return t;
}

AffineTransform Node::nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }

// This is not cached: each call walks to the root and inverts the result.
Mat4 Node::getWorldToNodeTransform() const { return inverseOrSelf(getNodeToWorldTransform()); }

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return affineInverseOrSelf(getNodeToWorldAffineTransform());
}

AffineTransform Node::worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec3 out;
    // With w = 1 the translation applies; z is taken as 0 and dropped from the result.
    getWorldToNodeTransform().transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec3 out;
    getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Rect Node::getBoundingBox() const {
    // The result is in parent space, as the axis-aligned box around the transformed content
    // rectangle.
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

Rect Node::boundingBox() const { return getBoundingBox(); }

Mat4 Node::transform(const Mat4& parentTransform) {
    const Mat4& local = getNodeToParentTransform();
    const float* b = local.m;
    // A node's own transform is nearly always flat (no turn about X or Y):
    // then half the product's terms are zero, and skipping them changes no
    // finite result (the remaining terms are summed in the same order).
    if (b[2] != 0.0f || b[3] != 0.0f || b[6] != 0.0f || b[7] != 0.0f || b[8] != 0.0f || b[9] != 0.0f ||
        b[11] != 0.0f || b[15] != 1.0f) {
        // Any turn about X or Y, or a perspective term, needs the full product.
        return parentTransform * local;
    }
    const float* a = parentTransform.m;
    // Column j of r is parentTransform times column j of local. Column 0 uses only b[0] and b[1]
    // here, because b[2] and b[3] are zero and b[15] is one.
    Mat4 r;
    for (int i = 0; i < 4; ++i) {
        r.m[i] = a[i] * b[0] + a[4 + i] * b[1];
        r.m[4 + i] = a[i] * b[4] + a[4 + i] * b[5];
        r.m[8 + i] = a[8 + i] * b[10];
        r.m[12 + i] = a[i] * b[12] + a[4 + i] * b[13] + a[8 + i] * b[14] + a[12 + i];
    }
    return r;
}

// This does nothing itself except pass the call to each child.
void Node::updateTransform() {
    for (Node* child : _children) child->updateTransform();
}

// ---- visiting ----

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // This recomputes only when the parent's size changed or the fraction was set again: (0.5,
    // 0.25) in a 200x100 parent gives a position of (100, 25).
    if (_usingNormalizedPosition && _parent != nullptr &&
        ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) != 0 || _normalizedPositionDirty)) {
        const Size& size = _parent->getContentSize();
        _position.x = _normalizedPosition.x * size.width;
        _position.y = _normalizedPosition.y * size.height;
        markTransformDirty();
        _normalizedPositionDirty = false;
    }

    uint32_t flags = parentFlags;
    // The returned flags become each child's parentFlags, so a dirty bit here reaches every
    // descendant in the same visit.
    if (_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;

    // With no dirty bit set, the previous frame's model-view is reused.
    if ((flags & FLAGS_DIRTY_MASK) != 0) _modelViewTransform = transform(parentTransform);

    // Cleared only after being folded into the flags; a hidden node returns early in visit and
    // keeps them until it is shown again.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

bool Node::isVisitableByVisitingCamera() const {
    const Camera* camera = Camera::getVisitingCamera();
    // With no visiting camera everything is visible; otherwise the camera flag and the mask must
    // share a bit, so a mask of 0x3 against a flag of 0x4 hides the node.
    return camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
}

uint32_t Node::beginVisit(const Mat4& parentTransform, uint32_t parentFlags) {
    // A draw, or a child's visit, may take this node out of the tree, and its
    // parent's reference may be the last one: the node lives to the end of
    // its own visit, so the walk over its children stays valid.
    retain();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Nodes that draw immediately read the model-view from the director.
    Director* director = Director::getInstance();
    // Pushed here and popped in endVisit, so each visit leaves the director's stack as it found
    // it.
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);
    return flags;
}

void Node::endVisit() {
    Director::getInstance()->popMatrix(MatrixStackType::MODELVIEW);
    release();
}

void Node::prefetchLines(const void* first, const void* last) {
    const char* from = static_cast<const char*>(first);
    const size_t length = static_cast<size_t>(static_cast<const char*>(last) - from);
    // One prefetch per 64-byte step from first, then last itself for the tail: 150 bytes gives
    // offsets 0, 64 and 128, then last. The second argument asks for write intent.
    for (size_t offset = 0; offset < length; offset += 64) __builtin_prefetch(from + offset, 1);
    __builtin_prefetch(last, 1);
}

void Node::prefetchFrameFields() const {
    // The hot block at the end of the node's own fields, and a subclass's
    // draw state after it, which are written (transforms, the command):
    // asked for with intent to write.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(fieldsInOrder(offsetof(Node, _modelViewTransform),
                                {offsetof(Node, _transform), offsetof(Node, _children), offsetof(Node, _globalZOrder),
                                 offsetof(Node, _scaleX), offsetof(Node, _anchorPointInPoints),
                                 offsetof(Node, _contentSize), offsetof(Node, _cameraMask), offsetof(Node, _visible),
                                 offsetof(Node, _contentSizeDirty)},
                                sizeof(Node)),
                  "what a frame's transform, visit and draw read lies from the model-view to the node's end");
#pragma GCC diagnostic pop
    // _frameFieldsEnd is an offset from this, so subtracting one gives the last byte to fetch.
    prefetchLines(&_modelViewTransform, reinterpret_cast<const char*>(this) + _frameFieldsEnd - 1);
}

long Node::visitChildList(Vector<Node*>& list, long from, bool belowZeroOnly, Renderer* renderer,
                          const Mat4& transform, uint32_t flags) {
    const std::vector<Node*>& nodes = list.data();
    long i = from;
    // The size is read on each pass, so the bound follows children added or removed during a
    // child's visit.
    for (; i < list.size(); ++i) {
        lookAhead(nodes, static_cast<size_t>(from), static_cast<size_t>(i),
                  [](const Node* node) { node->prefetchFrameFields(); });
        Node* child = list.at(i);
        // The list is sorted, so the loop stops at the first child with z >= 0 and returns its
        // index. With z orders -2, -1, 0, 3 it visits two children and returns 2, and the second
        // call resumes there.
        if (belowZeroOnly && child->_localZOrder >= 0) break;
        child->visit(renderer, transform, flags);
    }
    return i;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden node skips its whole subtree, including the processing of its flags.
    if (!_visible) return;
    const uint32_t flags = beginVisit(parentTransform, parentFlags);
    // The camera check gates only this node's draw; its children are still visited and each checks
    // its own mask.
    const bool seen = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        // Children with negative z are drawn before this node, the rest after it.
        const long zero = visitChildList(_children, 0, true, renderer, _modelViewTransform, flags);
        if (seen) draw(renderer, _modelViewTransform, flags);
        visitChildList(_children, zero, false, renderer, _modelViewTransform, flags);
    } else if (seen) {
        draw(renderer, _modelViewTransform, flags);
    }
    endVisit();
}

void Node::visit() {
    Director* director = Director::getInstance();
    const Mat4 parentTransform = director->getMatrix(MatrixStackType::MODELVIEW);
    // FLAGS_TRANSFORM_DIRTY makes every visible node in the subtree recompute its model-view from
    // the director's current matrix.
    visit(director->getRenderer(), parentTransform, FLAGS_TRANSFORM_DIRTY);
}

// The base node draws nothing.
void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

// This uses the model-view from the last visit and forces the transform-dirty flag.
void Node::draw() { draw(Director::getInstance()->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY); }

} // namespace kite
