// CollisionBox: a debugging overlay that draws its owner's collision shapes
// as translucent red areas over the play field. An object shows one only
// when its show-collision-shapes flag is set at activation (no kind sets
// it): Activate makes the box and the game manager adds it to the play layer
// at z-order 85, at the layer's origin, so shapes in layer coordinates land
// over the sprites.
//
// Ownership: the play layer holds the box as a child and the owner holds
// one reference until Deactivate, which takes the box off and clears its
// owner. The box does not retain its owner, which outlives it on the field.
#pragma once

#include "2d/Sprite.h"
#include "renderer/CustomCommand.h"

class GameObject;

class CollisionBox : public kite::Sprite {
public:
    // The overlay's fill.
    static const kite::Color4F kFillColour;

    static CollisionBox* create();

    // No texture: only the owner is cleared.
    bool init() override;
    void update(float /*dt*/) override {}
    // Queues one command, at the box's global z-order, that runs DrawShapes.
    void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) override;
    // Fills each of the owner's shapes: polygons by their corners (any
    // number), circles by their bounding squares, boxes by their bounds.
    void DrawShapes(const kite::Mat4& transform, uint32_t flags);

    GameObject* GetOwner() const { return m_owner; }
    void SetOwner(GameObject* owner) { m_owner = owner; }

protected:
    CollisionBox() = default;

    GameObject* m_owner = nullptr;
    kite::CustomCommand m_drawCommand;
};
