// Bullet: one shotgun pellet, a small sprite with a trail behind it that
// flies in a straight line until the play layer's collision checks find a
// hit or it leaves past the right or top edge, where it closes its share of
// its shot (PlayLayer::ResolvePellet). Past the left edge the base recycles
// it without closing the shot.
//
// Ownership: the pellet holds one reference to its sprite and one to its
// trail; while active both are children of the play layer. Pooled by the
// play layer (see PlayLayer.h).
#pragma once

#include "play/GameObject.h"
#include "play/ShotLedger.h"

class Bullet : public GameObject {
public:
    static Bullet* create();
    ~Bullet() override;

    // Sprite "bullet.psd", trail "fx_bullet.psd" (anchored at its right
    // end), both at the field scale; speed 2500 x scale; one circle of half
    // the scaled width.
    bool init() override;
    // Random flips; trail at z 74, pellet at z 75.
    void Activate(kite::Node* layer, int priority) override;
    void Deactivate() override;
    void DestroySprite() override;
    // Flies; false once past the right or top edge by the trail's length.
    bool UpdateObject(float dt) override;
    // The trail follows the pellet.
    void OnPositionChanged() override;

    // Velocity along `degrees` at the speed times a factor in [0.95, 1.05);
    // the trail turns to point along the flight.
    void SetDirection(float degrees);
    float GetSpeed() const { return m_speed; }
    // Where the pellet was fired: the hit tests take its path from there.
    const kite::Vec2& GetStartPoint() const { return m_startPoint; }
    void SetStartPoint(const kite::Vec2& point) { m_startPoint = point; }
    // The shot this pellet belongs to (ShotLedger::kNoShot for none).
    int GetShotId() const { return m_shotId; }
    void SetShotId(int shotId) { m_shotId = shotId; }
    kite::Sprite* GetTrail() const { return m_trail; }

protected:
    Bullet() = default;

    float m_speed = 0.0f;
    kite::Vec2 m_startPoint;
    kite::Sprite* m_trail = nullptr;
    int m_shotId = ShotLedger::kNoShot;
};
