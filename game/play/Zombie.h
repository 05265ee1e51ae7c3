// Zombie: the enemy of the play field. One class covers the four ways in
// (walking in from the right, falling in over the top edge or as a bombie,
// rising out of a molehill, being thrown at the player); everything it does
// is a numbered state with its own animation and motion. Zombie.cpp holds
// the looks, set-ups, states and per-frame behaviour; ZombieDamage.cpp what
// a hit or a blast does: zones, kills, deaths, bursts, the severed head and
// the blood.
//
// Sprites: the body is the object's own sprite (an empty sprite scaled by
// the field scale, showing the animations' frames), the legs a second one
// drawn under it while walking; per look an eye overlay, a head (its frame
// is shown by a peeking riser) and a head-eye overlay.
//
// Ownership: pooled by the play layer (see PlayLayer.h). The zombie holds
// one reference to each of its sprites and each of its actions for its whole
// life (the animations are its own, so re-timing one touches no other
// zombie); while active its sprites are children of the play layer.
// Main thread only.
#pragma once

#include "base/math/Geometry.h"
#include "play/GameObject.h"
#include "play/ZombieRules.h"

namespace kite {
class Action;
class RepeatForever;
class Sprite;
} // namespace kite
class MyAnimate;
class Player;

class Zombie : public GameObject {
public:
    enum State {
        kStateNone = 0,
        kStateWalking = 1,
        kStateHit = 2,
        kStateThrownSpinning = 3,
        kStateThrownPose1 = 4,
        kStateThrownPose2 = 5,
        kStateThrownPose3 = 6,
        kStateSwingingIn = 7,
        kStateBombieSwingingIn = 8,
        kStateRising = 9,
        kStateFalling = 10,
        kStateBombieFalling = 11,
        kStateJumpingOut = 12,
        kStateGone = 13,
        kStateDeath1 = 14,  // to kStateDeath7 = 20
        kStateDeath7 = 20,
        kStateBurst = 21,
        kStateCollapsed = 22,
        kStateBurstStrong = 23,
    };
    // The action tag of every animation, which the frame lookups use.
    static constexpr int kAnimationTag = 0;
    static constexpr int kDeaths = 7;

    static Zombie* create();
    ~Zombie() override;

    // Builds the animations and sprites of all three looks; false (logged)
    // when a frame is missing.
    bool init() override;
    // Puts it on `layer` in `lane` at state 0 (the set-ups follow).
    void Spawn(kite::Node* layer, int priority, int lane);

    // ---- set-ups, right after Spawn ----
    void SetupWalker(int look);
    void SetupThrown(int look, bool lowArc);
    void SetupFalling(int look, float x);
    void SetupBombie(int look);
    void SetupRising(int look, bool back, float x);

    // ---- adjustments ----
    // Walking speed and the walk and hit animations' lengths (level 0..10).
    void SetSpeedLevel(int level);
    // Lane 0..10; the zombie stands on its line unless it swings in or falls.
    void SetLane(int lane);
    void SetLook(int look);
    // A one-time speed-up by `levels` (one more for look 1, one less for
    // look 2) once the zombie first walks left of `x`.
    void SetCharge(int levels, float x);
    void SetThrowSpeed(int wave);
    void SetState(int state, bool force);
    void SetFacingRight(bool right);

    // ---- queries ----
    bool IsSwingingIn() const { return m_state == kStateSwingingIn; }
    bool IsBombieSwingingIn() const { return m_state == kStateBombieSwingingIn; }
    bool IsFallingDown() const { return m_state == kStateFalling; }
    bool IsBombieFalling() const { return m_state == kStateBombieFalling; }
    bool IsDying() const { return m_state >= kStateGone && m_state <= kStateBurstStrong; }
    // A faller from the fourth frame of its landing on.
    bool HasLanded();
    float GetLaneY() const;
    float GetHeadZoneHeight() const { return 0.4f * m_shapeHeight[0]; }
    // The y the hit zones and blasts use for a faller while it lands: the
    // body is still above its position in the first two landing frames.
    float GetLandingBaseY();
    float GetBombieLandingBaseY();
    // 1 beside the player, 0 at the right edge.
    float GetDistanceFactor() const;

    // ---- damage (ZombieDamage.cpp) ----
    // A pellet (blast 0) or a blast (1) of `damage` at `point`.
    void TakeDamage(const kite::Vec2& point, int blast, float damage);
    // A blast's share; nothing to a dying zombie.
    void TakeBlastDamage(const kite::Vec2& point, float damage);
    void ExplodeAtPlayer(float y);
    void Collapse(float y);
    void BurstStrong(float y);
    void SprayBlood(float y);
    void PlaySmallExplosionSound();
    void PlayBigExplosionSound();
    void PlayDeathSound();
    void PlayGroan();

    // ---- GameObject ----
    void Deactivate() override;
    void DestroySprite() override;
    void SetPaused(bool paused) override;
    bool UpdateObject(float dt) override;
    void OnPositionChanged() override;

    // ---- state, read by the play layer, the scoring and tests ----
    int GetState() const { return m_state; }
    int GetLook() const { return m_look; }
    int GetLane() const { return m_lane; }
    int GetSpeedLevel() const { return m_speedLevel; }
    float GetHitPoints() const { return m_hitPoints; }
    void SetHitPoints(float hitPoints) { m_hitPoints = hitPoints; }
    float GetMaxHitPoints() const { return m_maxHitPoints; }
    int GetHeadHits() const { return m_headHits; }
    int GetBodyHits() const { return m_bodyHits; }
    int GetLegHits() const { return m_legHits; }
    bool IsOnGround() const { return m_onGround; }
    bool IsFacingRight() const { return m_facingRight; }
    bool IsBombie() const { return m_bombie; }
    bool IsBack() const { return m_back; }
    float GetKnockBack() const { return m_knockBack; }
    float GetTurnTimer() const { return m_turnTimer; }
    int GetPeeksWanted() const { return m_peeksWanted; }
    int GetPeeksDone() const { return m_peeksDone; }
    int GetChargeLevels() const { return m_chargeLevels; }
    float GetThrowSpeed() const { return m_throwSpeed; }
    float GetThrowLength() const { return m_throwLength; }
    // The part of the leap already flown.
    float GetThrowProgress() const { return m_throwProgress; }
    float GetArcHeight() const { return m_arcHeight; }
    float GetCorpseTime() const { return m_corpseTime; }
    float GetFadeTime() const { return m_fadeTime; }
    float GetBoxWidth() const { return m_shapeWidth[0]; }
    float GetBoxHeight() const { return m_shapeHeight[0]; }
    kite::Sprite* GetBody() const;
    kite::Sprite* GetLegs() const { return m_legs; }
    kite::Sprite* GetEyeSprite() const { return m_looks[m_look].eye; }
    kite::Sprite* GetHeadEyeSprite() const { return m_looks[m_look].headEye; }
    // The walk animations' one-pass length (the legs' and the body's).
    float GetWalkCycleSeconds() const;
    // The scaled width of the walk frames, which the box is a quarter of.
    float GetWalkWidth() const { return m_walkWidth; }

protected:
    Zombie() = default;

    // The actions and sprites of one look, each retained.
    struct LookSet {
        kite::RepeatForever* walkLower = nullptr;
        kite::RepeatForever* walkUpper = nullptr;
        MyAnimate* hit[2] = {nullptr, nullptr};
        kite::RepeatForever* throwSpin = nullptr;
        MyAnimate* throwPose[3] = {nullptr, nullptr, nullptr};
        MyAnimate* landing = nullptr;
        MyAnimate* death[kDeaths] = {};
        kite::Sprite* eye = nullptr;
        kite::Sprite* head = nullptr;
        kite::Sprite* headEye = nullptr;
    };

    bool InitLook(int look);
    void ReleaseLook(LookSet& set);
    MyAnimate* InnerAnimate(kite::RepeatForever* repeat) const;
    void ShowStaticFrame(const char* what);
    void SetAnchorOffsets(float x, float y, float width, float height);
    Player* GetPlayer() const;
    float Scale() const;

    // The riser's body cut to the part above its lane's line.
    void CutAtGround();
    void RestoreFullRect();

    // Per-state behaviour (Zombie.cpp and ZombieDamage.cpp).
    bool UpdateWalking(float dt);
    bool UpdateThrown(float dt);
    void UpdateSwinging(float dt);
    void UpdateRising(float dt);
    void UpdateFalling(float dt);
    void UpdateBombieFalling(float dt);
    void UpdateJumpingOut(float dt);
    bool UpdateDying(float dt);

    // Damage helpers (ZombieDamage.cpp).
    void Kill(const kite::Vec2& point, bool blast, bool fromBehind, float& y);
    float KnockBackA(const kite::Vec2& point, bool blast, bool fromBehind) const;
    float KnockBackB(const kite::Vec2& point, bool blast, bool fromBehind) const;
    void SpillHitBlood(const kite::Vec2& point, float y, bool fromBehind, bool headZoneHit, bool headKill);
    void SpillRisingHeadBlood(float y);
    // The thrown zombie bursts on the player: a life lost, no kill counted.
    void BurstOnPlayer();
    float GroundForBlood() const;

    int m_look = 0;
    int m_state = kStateNone;
    LookSet m_looks[zombie_rules::kLooks];
    kite::Sprite* m_legs = nullptr;

    bool m_onGround = false;
    bool m_facingRight = false;
    bool m_bombie = false;
    float m_corpseTime = 0.0f;
    float m_fadeTime = 0.0f;
    int m_lane = 0;
    int m_speedLevel = 0;
    float m_turnTimer = 0.0f;
    int m_speedBonus = 0;
    bool m_back = false;
    float m_peekTimer = 0.0f;
    int m_peeksDone = 0;
    int m_peeksWanted = 0;
    float m_blinkTimer = 0.0f;
    float m_lookAroundTimer = 0.0f;
    float m_groanTimer = 0.0f;
    float m_knockBack = 0.0f;
    bool m_landingFrameLatch = false;
    int m_eyeFrame = -1;
    float m_hitPoints = 0.0f;
    float m_maxHitPoints = 0.0f;

    float m_throwStartX = 0.0f;
    float m_throwStartY = 0.0f;
    float m_throwSpeed = 0.0f;
    float m_arcHeight = 0.0f;
    float m_throwLength = 0.0f;
    float m_throwProgress = 0.0f;
    float m_minThrowSpeed = 0.0f;
    float m_maxThrowSpeed = 0.0f;
    float m_minArcHeight = 0.0f;
    float m_maxArcHeight = 0.0f;
    float m_minThrowStartX = 0.0f;
    float m_maxThrowStartX = 0.0f;

    int m_headHits = 0;
    int m_bodyHits = 0;
    int m_legHits = 0;
    int m_chargeLevels = 0;
    float m_chargeX = 0.0f;
    bool m_landed = false;
    // The body's full texture rectangle while a riser shows it cut.
    kite::Rect m_clipRect;
    float m_walkWidth = 0.0f;
};
