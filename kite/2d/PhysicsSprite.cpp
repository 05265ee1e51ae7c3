#include "2d/PhysicsSprite.h"

#include <chipmunk.h>

#include <new>

#include "base/Log.h"

namespace kite {
namespace extension {

namespace {

// Degrees per radian and back, as single-precision constants.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;

template <typename Init>
PhysicsSprite* makeSprite(Init init) {
    PhysicsSprite* sprite = new (std::nothrow) PhysicsSprite();
    if (sprite == nullptr) {
        log("PhysicsSprite: out of memory");
        return nullptr;
    }
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

PhysicsSprite* PhysicsSprite::create() {
    return makeSprite([](PhysicsSprite* s) { return s->init(); });
}

PhysicsSprite* PhysicsSprite::create(const std::string& filename) {
    return makeSprite([&](PhysicsSprite* s) { return s->initWithFile(filename); });
}

PhysicsSprite* PhysicsSprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    return makeSprite([&](PhysicsSprite* s) { return s->initWithSpriteFrameName(spriteFrameName); });
}

PhysicsSprite* PhysicsSprite::createWithTexture(Texture2D* texture) {
    return makeSprite([&](PhysicsSprite* s) { return s->initWithTexture(texture); });
}

PhysicsSprite::PhysicsSprite() = default;

PhysicsSprite::~PhysicsSprite() = default;

void PhysicsSprite::setCPBody(cpBody* body) {
    _CPBody = body;
    // The node fields drive the transform again after a detach.
    markTransformDirty();
    // A batched sprite's quad follows the body (or, after a detach, the
    // node's fields) from the next draw.
    setDirty(true);
}

void PhysicsSprite::setB2Body(b2Body* /*body*/) {}

void PhysicsSprite::setPTMRatio(float /*ratio*/) {}

bool PhysicsSprite::isDirty() const { return _CPBody != nullptr || Sprite::isDirty(); }

const Vec2& PhysicsSprite::getPosition() const {
    if (_CPBody == nullptr) {
        return Sprite::getPosition();
    }
    const cpVect p = cpBodyGetPosition(_CPBody);
    _bodyPosition = Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
    return _bodyPosition;
}

void PhysicsSprite::getPosition(float* x, float* y) const {
    if (_CPBody == nullptr) {
        Sprite::getPosition(x, y);
        return;
    }
    if (x == nullptr || y == nullptr) {
        return;
    }
    const cpVect p = cpBodyGetPosition(_CPBody);
    *x = static_cast<float>(p.x);
    *y = static_cast<float>(p.y);
}

float PhysicsSprite::getPositionX() const {
    return _CPBody ? static_cast<float>(cpBodyGetPosition(_CPBody).x) : Sprite::getPositionX();
}

float PhysicsSprite::getPositionY() const {
    return _CPBody ? static_cast<float>(cpBodyGetPosition(_CPBody).y) : Sprite::getPositionY();
}

void PhysicsSprite::setPosition(const Vec2& position) {
    if (_CPBody == nullptr) {
        Sprite::setPosition(position);
        return;
    }
    cpBodySetPosition(_CPBody, cpv(position.x, position.y));
}

float PhysicsSprite::getRotation() const {
    if (_CPBody == nullptr) {
        return Sprite::getRotation();
    }
    return -static_cast<float>(cpBodyGetAngle(_CPBody)) * kDegreesPerRadian;
}

void PhysicsSprite::setRotation(float rotation) {
    if (_CPBody == nullptr) {
        Sprite::setRotation(rotation);
        return;
    }
    cpBodySetAngle(_CPBody, -rotation * kRadiansPerDegree);
}

// With (x, y) the body's position, (c, s) its rotation vector, (ax, ay) the
// anchor in points and (sx, sy) the scale, the anchor lands on the body's
// position: x' = x - c ax sx + s ay sy, y' = y - s ax sx - c ay sy, and the
// transform's columns are (c sx, s sx), (-s sy, c sy), (x', y'). The node's
// transform marks are left alone.
void PhysicsSprite::syncPhysicsTransform() const {
    if (_CPBody == nullptr) {
        return;
    }
    const cpVect p = cpBodyGetPosition(_CPBody);
    const cpVect rot = cpBodyGetRotation(_CPBody);
    const double c = rot.x;
    const double s = rot.y;
    const double ax = _anchorPointInPoints.x;
    const double ay = _anchorPointInPoints.y;
    const double sx = _scaleX;
    const double sy = _scaleY;

    float x = static_cast<float>(p.x - c * ax * sx + s * ay * sy);
    float y = static_cast<float>(p.y - s * ax * sx - c * ay * sy);
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }

    float* m = _transform.m;
    m[0] = static_cast<float>(c * sx);
    m[1] = static_cast<float>(s * sx);
    m[2] = 0.0f;
    m[3] = 0.0f;
    m[4] = static_cast<float>(-s * sy);
    m[5] = static_cast<float>(c * sy);
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 0.0f;
    m[9] = 0.0f;
    m[10] = 1.0f;
    m[11] = 0.0f;
    m[12] = x;
    m[13] = y;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

const Mat4& PhysicsSprite::getNodeToParentTransform() const {
    if (_CPBody == nullptr) {
        return Sprite::getNodeToParentTransform();
    }
    syncPhysicsTransform();
    return _transform;
}

void PhysicsSprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_CPBody == nullptr) {
        Sprite::draw(renderer, transform, flags);
        return;
    }
    if (isDirty()) {
        syncPhysicsTransform();
    }
    Sprite::draw(renderer, _transform, flags | FLAGS_TRANSFORM_DIRTY);
}

} // namespace extension
} // namespace kite
