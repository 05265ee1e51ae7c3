// Item: a pickup that crosses the screen from right to left in one hop and
// is collected by shooting it; once picked it shrinks and fades within half
// a second. Its item kind (0 life, 1 ammunition, 2 to 5 bonus points, 6
// grenade) is kept in the game object's kind, where the collision checks
// read it.
//
// Ownership: holds one reference to its sprite, a child of the play layer
// while active. Pooled by the play layer (see PlayLayer.h).
#pragma once

#include "play/GameObject.h"

class Item : public GameObject {
public:
    enum ItemKind {
        kLife = 0,
        kAmmunition = 1,
        kBonusPoints10 = 2,
        kBonusPoints25 = 3,
        kBonusPoints50 = 4,
        kBonusPoints75 = 5,
        kGrenade = 6,
        kKindCount = 7
    };

    static Item* create();
    // The sprite frame name of an item kind; null for none.
    static const char* GetImageName(int kind);

    // An empty sprite at the field scale.
    bool init() override;
    // Shows the kind's image, then starts the crossing from just past the
    // right edge at 800 x scale; z 1; one circle of half the scaled width.
    // False (nothing started) for a kind without an image.
    bool Spawn(kite::Node* layer, int priority, int kind);
    // The crossing speed for the kind in this wave.
    void SetSpeedForWave(int wave);
    // Shot: stops turning and fades out.
    void PickUp();
    bool UpdateObject(float dt) override;

    bool IsPicked() const { return m_picked; }
    float GetSpeed() const { return m_speed; }
    float GetTravelLength() const { return m_travelLength; }
    float GetDistance() const { return m_distance; }

protected:
    Item() = default;

    float m_startX = 0.0f;
    float m_baseY = 0.0f;
    float m_speed = 0.0f;
    float m_hopHeight = 0.0f;
    float m_travelLength = 0.0f;
    float m_distance = 0.0f;
    bool m_picked = false;
};
