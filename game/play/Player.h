// Player: the shotgun-wielding figure at the left of the play field. It is
// drawn from four sprites: the legs (the object's own sprite, placed as any
// game object's) and the body and both hands, MySprites placed by matrices
// rebuilt every frame from the aim (both arm segments turn by half of it).
// A small state machine (idle, firing, reloading, throwing, dead) runs their
// animations; it counts lives, shells and grenades and asks the play layer
// to fire, eject a shell, throw a grenade and burst the body.
//
// Ownership: made once by the play layer (Player::create), which holds it
// (PlayLayer::SetPlayer) and spawns it again for every game. It holds one
// reference to each of its four sprites and to each of its actions, and to
// each idle frame it has looked up; while spawned the sprites are children
// of the play layer. Main thread only.
#pragma once

#include "base/math/Vec2.h"
#include "play/GameObject.h"

namespace kite {
class Action;
class Sprite;
class SpriteFrame;
} // namespace kite
class MySprite;

class Player : public GameObject {
public:
    enum State { kStateNone = 0, kStateIdle, kStateFiring, kStateReloading, kStateThrowing, kStateDead };
    // The upper bounds that pickups raise the counts to.
    static constexpr int kMostLives = 5;
    static constexpr int kMostShells = 10;
    // Grenades: the maximum a spawn sets, which nothing raises.
    static constexpr int kMostGrenades = 3;
    // The idle leg frames.
    static constexpr int kLegFrames = 8;

    static Player* create();
    ~Player() override;

    // Loads the four sprites (scaled by the field scale) and the animations;
    // false (logged) when a frame is missing.
    bool init() override;
    // Puts the figure on `layer` (z-orders 80 to 83) at `priority` (the play
    // layer uses -1). A kept game gets one life and keeps its other counts;
    // otherwise 3 lives, 3 shells, no grenades. Idle, unless the game opens
    // with a tutorial hint (PlayLayer::IsTutorialOpening), when it stands
    // still in state 0 until the resume after the hint.
    void Spawn(kite::Node* layer, int priority, bool keep);

    void SetState(int state, bool force);
    int GetState() const { return m_state; }
    // The aim, clamped to [-20, 50] degrees, half to each arm segment.
    void SetAim(float degrees);
    // The leg frame's idle offset plus both arm angles.
    float GetShotAngle() const;
    // Where the shot starts: the muzzle through the arm chain.
    kite::Vec2 GetMuzzlePoint() const;

    void Fire();
    void Reload();
    void ThrowGrenade();
    // 0 life, 1 ammunition, 6 grenade; other kinds change nothing here.
    void PickUpItem(int kind);
    // One life less; the last one bursts the figure. Nothing when dead.
    void TakeDamage();
    bool IsDead() const { return m_state == kStateDead; }
    bool CanUseWeapon() const { return m_state >= kStateIdle && m_state <= kStateReloading; }

    void Deactivate() override;
    void DestroySprite() override;
    // The body and hands follow the legs wherever the player is put, also
    // while the world stands still (the first game's hints) and no frame
    // update places them.
    void OnPositionChanged() override;
    // Pauses the body and hands with the legs; a resume in state 0 starts
    // the idle.
    void SetPaused(bool paused) override;
    bool UpdateObject(float dt) override;

    int GetLives() const { return m_lives; }
    int GetMaxLives() const { return m_maxLives; }
    int GetShells() const { return m_shells; }
    int GetMaxShells() const { return m_maxShells; }
    int GetGrenades() const { return m_grenades; }
    int GetMaxGrenades() const { return m_maxGrenades; }
    void SetLives(int lives) { m_lives = lives; }
    void SetShells(int shells) { m_shells = shells; }
    void SetGrenades(int grenades) { m_grenades = grenades; }
    // A continued game brings its own maxima.
    void SetMaxLives(int lives) { m_maxLives = lives; }
    void SetMaxShells(int shells) { m_maxShells = shells; }
    void SetMaxGrenades(int grenades) { m_maxGrenades = grenades; }
    float GetUpperArmAngle() const { return m_upperArmAngle; }
    float GetForearmAngle() const { return m_forearmAngle; }
    float GetDeathTime() const { return m_deathTime; }
    float GetOutOfAmmoTimer() const { return m_outOfAmmoTimer; }
    bool IsThrowQueued() const { return m_throwQueued; }
    int GetLegFrame() const { return m_legFrame; }
    const kite::Vec2& GetBobOffset() const { return m_bobOffset; }
    kite::Sprite* GetLegs() const;
    MySprite* GetBody() const { return m_body; }
    MySprite* GetLeftHand() const { return m_leftHand; }
    MySprite* GetRightHand() const { return m_rightHand; }

    // The idle offset of a leg frame (0 to 7) in degrees; 0 for none.
    static float LegFrameAimOffset(int legFrame);
    // The bob of a leg frame in design units (times the field scale).
    static float LegFrameBob(int legFrame);

protected:
    Player() = default;

    // Steps 2 to 6 of a frame: leg frame, bob, matrices, idle frames, ends of
    // the firing and reloading animations.
    void UpdatePoses();
    void LookUpLegFrame();
    void PlaceArms();
    void ShowIdleFrames(bool rightHandToo);
    // The idle frame of `part` for leg frame `legFrame` of the loaded
    // sheets, or null; looked up by name once found (the legs are matched
    // against them every frame), and retained.
    enum IdlePart { kIdleLegs = 0, kIdleBody, kIdleLeftHand, kIdleRightHand, kIdleParts };
    kite::SpriteFrame* IdleFrame(IdlePart part, int legFrame);
    // The body frames whose first showing in a shot or a reload cues a
    // sound or the shell, kept the same way (asked for every frame of the
    // shot or reload).
    enum Cue { kCueReload1 = 0, kCueReload2, kCueReload3, kCueFire2, kCueFire3, kCues };
    kite::SpriteFrame* CueFrame(Cue cue);
    bool BodyShows(Cue cue);
    void StopArmActions();
    void SpillBlood();
    void RunOn(kite::Node* node, kite::Action* action);

    int m_state = kStateNone;
    float m_upperArmAngle = 0.0f;
    kite::Vec2 m_bodyPivot;
    kite::Vec2 m_bobOffset;
    float m_forearmAngle = 0.0f;
    kite::Vec2 m_elbowPivot;
    kite::Vec2 m_muzzleOffset;

    MySprite* m_body = nullptr;
    MySprite* m_leftHand = nullptr;
    MySprite* m_rightHand = nullptr;

    // Retained actions: the legs' idle loop and the arms' one-pass poses.
    kite::Action* m_legsIdle = nullptr;
    kite::Action* m_bodyFire = nullptr;
    kite::Action* m_leftFire = nullptr;
    kite::Action* m_rightFire = nullptr;
    kite::Action* m_bodyReload = nullptr;
    kite::Action* m_leftReload = nullptr;
    kite::Action* m_rightReload = nullptr;
    kite::Action* m_rightGrenade = nullptr;

    int m_lives = 0;
    int m_maxLives = 0;
    int m_shells = 0;
    int m_maxShells = 0;
    int m_grenades = 0;
    int m_maxGrenades = 0;

    bool m_throwQueued = false;
    bool m_shellEjected = false;
    bool m_pumpPlayed = false;
    bool m_firstReloadSound = false;
    bool m_secondReloadSound = false;
    float m_deathTime = 0.0f;
    float m_outOfAmmoTimer = 0.0f;
    int m_legFrame = -1;
    // The leg frame the idle frames were last shown for.
    int m_idleFrameShown = -1;
    kite::SpriteFrame* m_idleFrames[kIdleParts][kLegFrames] = {};  // retained
    kite::SpriteFrame* m_cueFrames[kCues] = {};                      // retained
};
