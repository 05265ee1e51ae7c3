// BodyExplode: a bursting body, a container of parts launched from fixed
// offsets around the burst point. It has no sprite of its own; its parts
// draw and update themselves, and the container ends (and is handed back
// with its parts) the update after its last counted part has finished.
//
// ZombieExplode holds 9 ZombieExplodeParts (six body parts and three drops)
// and bursts in three ways; PlayerExplode holds 10 PlayerExplodeParts and
// always bursts on lane 5.
//
// Ownership: the container holds one reference to each of its parts for its
// whole life; DestroySprite gives them up. Pooled by the play layer (see
// PlayLayer.h).
#pragma once

#include <vector>

#include "play/BodyExplodePart.h"

class BodyExplode : public GameObject {
public:
    ~BodyExplode() override;

    // Lives while fewer than all counted parts have finished.
    bool UpdateObject(float dt) override;
    // Each counted part first, then the container.
    void Deactivate() override;
    // The container's sprite (none) and every part with its sprites; the
    // parts are released.
    void DestroySprite() override;
    // Nothing: the burst operations start the container.
    void Spawn(kite::Node* layer, int priority, int lane);

    int GetPartCount() const { return m_partCount; }
    BodyExplodePart* GetPart(int index) const { return m_parts[index]; }
    int GetPartCapacity() const { return static_cast<int>(m_parts.size()); }

protected:
    BodyExplode() = default;
    // Counts `count` parts, places the container, activates it and spawns
    // the counted parts on `lane`.
    void Start(kite::Node* layer, int priority, int lane, int count, float x, float y);
    void ReleaseParts();

    int m_partCount = 0;
    std::vector<BodyExplodePart*> m_parts;
};

class ZombieExplode : public BodyExplode {
public:
    static constexpr int kParts = 9;
    static constexpr int kCollapseParts = 6;

    static ZombieExplode* create();
    bool init() override;

    // The nine parts fly from their offsets around (x, y).
    void Burst(kite::Node* layer, int priority, int lane, int look, float x, float y, float direction);
    // Only the six body parts, at a quarter of the speed, none bouncing.
    void Collapse(kite::Node* layer, int priority, int lane, int look, float x, float y, float direction);
    // As Burst, with a wider spread at twice the speed.
    void BurstStrong(kite::Node* layer, int priority, int lane, int look, float x, float y, float direction);
    // A bombie's reddish tint on every counted part.
    void TintBombie();

protected:
    ZombieExplode() = default;
    void Launch(kite::Node* layer, int priority, int lane, int look, float x, float y, float direction,
                ZombieExplodePart::BurstKind kind);
};

class PlayerExplode : public BodyExplode {
public:
    static constexpr int kParts = 10;

    static PlayerExplode* create();
    bool init() override;

    void Burst(kite::Node* layer, int priority, int lane, float x, float y, float direction);

protected:
    PlayerExplode() = default;
};
