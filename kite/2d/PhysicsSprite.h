// kite::extension::PhysicsSprite: a sprite whose position, rotation and drawn
// transform come from a Chipmunk rigid body instead of its node fields. The
// body's position places the sprite's anchor point and its counter-clockwise
// angle turns the sprite about it; the sprite is drawn in the space the
// visit started in (the scene's), whatever its ancestors' transforms, and
// its own children are visited with the ordinary model-view.
//
// Without a body (the state after creation) it is a plain sprite: every
// operation below falls back to Sprite's. setPosition(float, float) always
// moves the node fields only. The Box2D entry points do nothing.
//
// Ownership: create functions return autoreleased sprites (null when the
// sprite's init fails). The body is not owned: whoever attaches it keeps it
// alive until it is detached (setCPBody(nullptr)) or the sprite is gone.
// getPosition() answers a reference to this sprite's own copy of the body's
// position, refreshed by each call; no other sprite writes it.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Sprite.h"

// Chipmunk's and Box2D's body types; callers include their headers.
struct cpBody;
class b2Body;

namespace kite {
namespace extension {

class PhysicsSprite : public Sprite {
public:
    // An empty sprite (the white texture), without a body.
    static PhysicsSprite* create();
    // The image file through the texture cache; null when it cannot be loaded.
    static PhysicsSprite* create(const std::string& filename);
    // The frame of that name from the sprite-frame cache; null when unknown.
    static PhysicsSprite* createWithSpriteFrameName(const std::string& spriteFrameName);
    // The whole texture; null for a null texture.
    static PhysicsSprite* createWithTexture(Texture2D* texture);

    PhysicsSprite();
    ~PhysicsSprite() override;

    // Attaches the body that drives the sprite (not retained; null detaches,
    // and the node fields, untouched meanwhile, drive it again).
    void setCPBody(cpBody* body);
    cpBody* getCPBody() const { return _CPBody; }

    // Box2D binding: none in this system.
    b2Body* getB2Body() const { return nullptr; }
    void setB2Body(b2Body* body);
    void setPTMRatio(float ratio);

    bool isIgnoreBodyRotation() const { return _ignoreBodyRotation; }

    // Writes the cached local transform from the body (see the .cpp);
    // nothing without a body.
    virtual void syncPhysicsTransform() const;

    // With a body, always: a batched physics sprite rewrites its quad every
    // frame.
    bool isDirty() const override;

    const Vec2& getPosition() const override;
    void getPosition(float* x, float* y) const override;
    float getPositionX() const override;
    float getPositionY() const override;
    // With a body, moves the body (which wakes it).
    void setPosition(const Vec2& position) override;
    using Sprite::setPosition;
    // Degrees, clockwise positive like a node's: minus the body's angle.
    float getRotation() const override;
    void setRotation(float rotation) override;

    // With a body: syncPhysicsTransform, then the cached transform.
    const Mat4& getNodeToParentTransform() const override;
    // With a body: draws with the body's transform as the whole model-view,
    // deciding visibility again every frame (the body moves without
    // touching the node's transform marks).
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    bool _ignoreBodyRotation = false;
    cpBody* _CPBody = nullptr;
    // The body's position as the last getPosition() read it.
    mutable Vec2 _bodyPosition;
};

} // namespace extension
} // namespace kite
