/*
 * Drives the player figure as four sprites: the legs, which are the GameObject's own sprite, plus
 * separately retained body, left-hand and right-hand sprites that are placed each update by
 * matrices built from pivots, aim angles and a bob taken from the current leg frame. A small state
 * machine (idle, firing, reloading, throwing, dead) runs retained frame animations on the arm
 * sprites. UpdatePoses notices when a fire or reload animation has finished, and UpdateObject
 * watches the body for cue frames to play sounds and spawn shells or grenades. init must succeed
 * before Spawn, and Spawn before any update.
 */
#include "play/Player.h"

#include <algorithm>
#include <cstdlib>

#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/math/Mat4.h"
#include "play/FieldMath.h"
#include "play/FigureAnimation.h"
#include "play/GameRandom.h"
#include "play/PlayLayer.h"
#include "shell/MySprite.h"
#include "2d/ActionManager.h"

namespace {

// z-orders of the legs, left hand, body and right hand on the play layer.
constexpr int kLegsZ = 80;
// The left hand sits behind the body and the right hand in front of it, all above the legs.
constexpr int kLeftHandZ = 81;
constexpr int kBodyZ = 82;
constexpr int kRightHandZ = 83;

// Frame delays handed to the animation builders for the fire, reload, grenade and looping leg
// animations.
constexpr float kFireDelay = 0.06f;
constexpr float kReloadDelay = 0.1f;
constexpr float kGrenadeDelay = 0.05f;
constexpr float kIdleDelay = 0.1f;

// Seconds between two "noammo" reminders, and before the first.
constexpr float kNoAmmoRepeat = 3.0f;
constexpr float kNoAmmoFirst = 0.5f;

// Builds frames stem 1..frames and retains the Animate so the stored action can be run again on
// each shot or reload. Returns null if either step fails; the owner gives it back with
// ReleaseAction.
kite::Action* RetainedAnimate(const std::string& stem, int frames, float delay, bool restore) {
    kite::Animation* animation = figure_animation::MakeFrameAnimation(stem, 1, frames, delay, restore);
    if (animation == nullptr) return nullptr;
    kite::Action* action = kite::Animate::create(animation);
    if (action != nullptr) action->retain();
    return action;
}

// The pointer is nulled so a later call, such as the destructor after a failed init, does nothing.
void ReleaseAction(kite::Action*& action) {
    if (action == nullptr) return;
    action->release();
    action = nullptr;
}

void ShowFrame(kite::Sprite* sprite, kite::SpriteFrame* frame) {
    if (sprite != nullptr && frame != nullptr) sprite->setDisplayFrame(frame);
}

// Detaches the sprite with cleanup, then drops the retain taken in init.
void ReleaseSprite(MySprite*& sprite) {
    if (sprite == nullptr) return;
    sprite->removeFromParentAndCleanup(true);
    sprite->release();
    sprite = nullptr;
}

// The sprite's matrix: the chain `chain`, then its content centred on the
// chain's origin and scaled by s.
void PlaceByMatrix(MySprite* sprite, const kite::Mat4& chain, float s) {
    if (sprite == nullptr) return;
    // Example: content 40 x 60 with s = 2 moves by (-40, -60) before scaling, so the 80 x 120
    // scaled sprite has its centre on the chain's origin.
    kite::Mat4 m = chain;
    const kite::Size& size = sprite->getContentSize();
    m.translate(-size.width * s / 2.0f, -size.height * s / 2.0f, 0.0f);
    m.scale(s, s, 1.0f);
    sprite->SetNodeToParentTransform(m);
}

} // namespace

Player* Player::create() { return kite::finishCreate(new (std::nothrow) Player()); }

// Besides the sprites, this releases every idle and cue frame cached by IdleFrame and CueFrame and
// each retained action; null entries, left by a failed init or a missing frame, are skipped.
Player::~Player() {
    Player::DestroySprite();
    for (auto& frames : m_idleFrames) {
        for (kite::SpriteFrame* frame : frames) {
            if (frame != nullptr) frame->release();
        }
    }
    for (kite::SpriteFrame* frame : m_cueFrames) {
        if (frame != nullptr) frame->release();
    }
    for (kite::Action** action : {&m_legsIdle, &m_bodyFire, &m_leftFire, &m_rightFire, &m_bodyReload,
                                  &m_leftReload, &m_rightReload, &m_rightGrenade}) {
        ReleaseAction(*action);
    }
}

// Pivots and the muzzle offset are scaled by FieldScale once here. Any failure returns false at
// once, leaving whatever was already made for the destructor to release.
bool Player::init() {
    if (!GameObject::init()) return false;
    const float s = FieldScale();
    m_bodyPivot.set(-24.0f * s, -30.0f * s);
    m_elbowPivot.set(-32.0f * s, 16.0f * s);
    m_muzzleOffset.set(82.0f * s, -16.0f * s);

    kite::Sprite* legs = CreateFrameSprite("player_idle_legs_01.psd");
    if (legs == nullptr) return false;
    SetSprite(legs);
    legs->setScale(s);

    MySprite** arms[] = {&m_body, &m_leftHand, &m_rightHand};
    const char* armFrames[] = {"player_idle_body_01.psd", "player_idle_lefthand_01.psd",
                               "player_idle_righthand_01.psd"};
    for (int i = 0; i < 3; ++i) {
        MySprite* sprite = MySprite::createWithSpriteFrameName(armFrames[i]);
        if (sprite == nullptr) return false;
        sprite->retain();
        *arms[i] = sprite;
    }

    kite::Action* idle = RetainedAnimate("player_idle_legs_", kLegFrames, kIdleDelay, false);
    if (idle == nullptr) return false;
    // The Animate's own retain is dropped once it is wrapped; the RepeatForever is retained in its
    // place as m_legsIdle.
    m_legsIdle = kite::RepeatForever::create(static_cast<kite::ActionInterval*>(idle));
    idle->release();
    if (m_legsIdle == nullptr) return false;
    m_legsIdle->retain();

    m_bodyFire = RetainedAnimate("player_fire_body_", 5, kFireDelay, true);
    m_leftFire = RetainedAnimate("player_fire_lefthand_", 5, kFireDelay, true);
    m_rightFire = RetainedAnimate("player_fire_righthand_", 5, kFireDelay, true);
    m_bodyReload = RetainedAnimate("player_reload_body_", 4, kReloadDelay, true);
    m_leftReload = RetainedAnimate("player_reload_lefthand_", 4, kReloadDelay, true);
    m_rightReload = RetainedAnimate("player_reload_righthand_", 4, kReloadDelay, true);
    m_rightGrenade = RetainedAnimate("player_grenade_righthand_", 3, kGrenadeDelay, true);
    // A single missing animation fails the whole init.
    for (kite::Action* action : {m_bodyFire, m_leftFire, m_rightFire, m_bodyReload, m_leftReload, m_rightReload,
                                 m_rightGrenade}) {
        if (action == nullptr) return false;
    }
    return true;
}

// m_sprite holds the legs because init passes them to SetSprite.
kite::Sprite* Player::GetLegs() const { return static_cast<kite::Sprite*>(m_sprite); }

void Player::RunOn(kite::Node* node, kite::Action* action) {
    if (node != nullptr && action != nullptr) node->runAction(action);
}

// ---------------------------------------------------------------------------
// Life on the field

void Player::Spawn(kite::Node* layer, int priority, bool keep) {
    // Spawned again while on the field, it starts over.
    if (!m_inactive) Deactivate();
    // Activate comes first; then all four sprites join the layer as siblings so their z-orders
    // interleave legs, left hand, body and right hand.
    Activate(layer, priority);
    layer->addChild(m_sprite, kLegsZ);
    layer->addChild(m_leftHand, kLeftHandZ);
    layer->addChild(m_body, kBodyZ);
    layer->addChild(m_rightHand, kRightHandZ);
    for (kite::Node* node : {m_sprite, static_cast<kite::Node*>(m_leftHand), static_cast<kite::Node*>(m_body),
                             static_cast<kite::Node*>(m_rightHand)}) {
        node->setVisible(true);
    }
    // -1 means no leg frame is known yet; ShowIdleFrames does nothing until one is found, and a
    // shown value of -1 forces the next redraw.
    m_legFrame = -1;
    m_idleFrameShown = -1;

    auto* playLayer = dynamic_cast<PlayLayer*>(layer);
    // During the tutorial opening the legs stay on frame 0 with state none; SetPaused starts the
    // idle loop later, when it sees state none on unpause.
    const bool tutorial = playLayer != nullptr && playLayer->IsTutorialOpening();
    if (!tutorial) {
        RunOn(m_sprite, m_legsIdle);
        SetState(kStateIdle, true);
    } else {
        m_state = kStateNone;
        m_sprite->stopAllActions();
        ShowFrame(GetLegs(), IdleFrame(kIdleLegs, 0));
        // Standing still under the hint, but whole: the idle body and hands
        // that go with the first leg frame, whatever the last game left.
        m_legFrame = 0;
        ShowIdleFrames(true);
    }
    m_upperArmAngle = 0.0f;
    m_forearmAngle = 0.0f;
    // With keep, the player comes back on one life but retains max lives, shells and grenades from
    // before.
    if (keep) {
        m_lives = 1;
    } else {
        m_lives = 3;
        m_maxLives = 3;
        m_shells = 3;
        m_maxShells = 3;
        m_grenades = 0;
        m_maxGrenades = kMostGrenades;
    }
    m_throwQueued = false;
    m_deathTime = 0.0f;
    m_outOfAmmoTimer = 0.0f;
    // Places the arms at once from the new position and zeroed angles.
    UpdatePoses();
}

// Body and hands are separate layer children, so they are taken off here before
// GameObject::Deactivate.
void Player::Deactivate() {
    for (MySprite* sprite : {m_body, m_leftHand, m_rightHand}) {
        if (sprite != nullptr && sprite->getParent() != nullptr) sprite->getParent()->removeChild(sprite, true);
    }
    GameObject::Deactivate();
}

void Player::DestroySprite() {
    ReleaseSprite(m_body);
    ReleaseSprite(m_leftHand);
    ReleaseSprite(m_rightHand);
    GameObject::DestroySprite();
}

// The arms follow every position change so they never lag behind the legs.
void Player::OnPositionChanged() {
    GameObject::OnPositionChanged();
    PlaceArms();
}

void Player::SetPaused(bool paused) {
    GameObject::SetPaused(paused);
    // A shot or reload under the pause page must wait with the legs, or it
    // would end unseen and lose its shell and pump.
    kite::ActionManager* actions = kite::Director::getInstance()->getActionManager();
    // Only sprites with running actions are paused or resumed through the action manager.
    for (MySprite* sprite : {m_body, m_leftHand, m_rightHand}) {
        if (sprite == nullptr || sprite->getNumberOfRunningActions() == 0) continue;
        if (paused) {
            actions->pauseTarget(sprite);
        } else {
            actions->resumeTarget(sprite);
        }
    }
    if (!paused && m_state == kStateNone && m_sprite != nullptr) {
        RunOn(m_sprite, m_legsIdle);
        SetState(kStateIdle, true);
    }
}

// ---------------------------------------------------------------------------
// States and poses

void Player::StopArmActions() {
    for (MySprite* sprite : {m_body, m_leftHand, m_rightHand}) {
        if (sprite != nullptr) sprite->stopAllActions();
    }
}

// Throwing passes false because the right hand is running the grenade animation. Recording
// m_idleFrameShown lets UpdatePoses redraw only when the leg frame changes.
void Player::ShowIdleFrames(bool rightHandToo) {
    if (m_legFrame < 0) return;
    ShowFrame(m_body, IdleFrame(kIdleBody, m_legFrame));
    ShowFrame(m_leftHand, IdleFrame(kIdleLeftHand, m_legFrame));
    if (rightHandToo) ShowFrame(m_rightHand, IdleFrame(kIdleRightHand, m_legFrame));
    m_idleFrameShown = m_legFrame;
}

// Without force, asking for the current state does nothing; Spawn and SetPaused force it to
// restart the idle pose. Every change stops the arm actions first, so an animation never continues
// into the next state.
void Player::SetState(int state, bool force) {
    if (state == m_state && !force) return;
    m_state = state;
    StopArmActions();
    switch (state) {
    case kStateIdle:
        ShowIdleFrames(true);
        break;
    case kStateFiring:
        RunOn(m_body, m_bodyFire);
        RunOn(m_leftHand, m_leftFire);
        RunOn(m_rightHand, m_rightFire);
        break;
    case kStateReloading:
        RunOn(m_body, m_bodyReload);
        RunOn(m_leftHand, m_leftReload);
        RunOn(m_rightHand, m_rightReload);
        break;
    // Body and left hand keep the idle frames while only the right hand throws.
    case kStateThrowing:
        ShowIdleFrames(true);
        RunOn(m_rightHand, m_rightGrenade);
        break;
    case kStateDead:
        for (kite::Node* node : {m_sprite, static_cast<kite::Node*>(m_body), static_cast<kite::Node*>(m_leftHand),
                                 static_cast<kite::Node*>(m_rightHand)}) {
            if (node != nullptr) node->setVisible(false);
        }
        break;
    default:
        break;
    }
}

void Player::SetAim(float degrees) {
    // Example: 40 degrees gives 20 to each joint; 80 clamps to 50, giving 25 each; -30 clamps to
    // -20, giving -10 each.
    const float a = std::clamp(degrees, -20.0f, 50.0f);
    m_upperArmAngle = a / 2.0f;
    m_forearmAngle = a / 2.0f;
}

float Player::LegFrameAimOffset(int legFrame) {
    static const float kOffsets[kLegFrames] = {0, -1, -2, -3, -4, -3, -2, -1};
    // Any frame outside 0..7, including the unknown -1, gives 0.
    return legFrame >= 0 && legFrame < kLegFrames ? kOffsets[legFrame] : 0.0f;
}

float Player::LegFrameBob(int legFrame) {
    static const float kBobs[kLegFrames] = {0, -1, -2, -3, -4, -3, -2, -1};
    // UpdatePoses multiplies this by FieldScale, so leg frame 4 lowers the upper body by 4·s.
    return legFrame >= 0 && legFrame < kLegFrames ? kBobs[legFrame] : 0.0f;
}

// Example: leg frame 3 with a 40 degree aim gives -3 + 20 + 20 = 37.
float Player::GetShotAngle() const { return LegFrameAimOffset(m_legFrame) + m_upperArmAngle + m_forearmAngle; }

kite::Vec2 Player::GetMuzzlePoint() const {
    using field_math::Turned;
    // The muzzle offset relative to the elbow is passed through Turned with the forearm angle,
    // added to the elbow's offset from the body pivot, and the sum is passed through Turned with
    // the upper-arm angle, following the same two rotations as PlaceArms.
    const kite::Vec2 forearm = Turned(m_muzzleOffset - m_elbowPivot, m_forearmAngle);
    const kite::Vec2 arm = Turned(m_elbowPivot - m_bodyPivot + forearm, m_upperArmAngle);
    return m_position + m_bobOffset + m_bodyPivot + arm;
}

// Frames are looked up lazily by the stem plus legFrame + 1 and retained into the cache, which the
// destructor releases. A frame that is not found stays null, so the lookup is tried again on the
// next call.
kite::SpriteFrame* Player::IdleFrame(IdlePart part, int legFrame) {
    if (legFrame < 0 || legFrame >= kLegFrames) return nullptr;
    kite::SpriteFrame*& frame = m_idleFrames[part][legFrame];
    if (frame == nullptr) {
        static const char* const kStems[kIdleParts] = {"player_idle_legs_", "player_idle_body_",
                                                       "player_idle_lefthand_", "player_idle_righthand_"};
        frame = kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(
            figure_animation::NumberedFrame(kStems[part], legFrame + 1));
        if (frame != nullptr) frame->retain();
    }
    return frame;
}

kite::SpriteFrame* Player::CueFrame(Cue cue) {
    kite::SpriteFrame*& frame = m_cueFrames[cue];
    if (frame == nullptr) {
        static const char* const kNames[kCues] = {"player_reload_body_01.psd", "player_reload_body_02.psd",
                                                  "player_reload_body_03.psd", "player_fire_body_02.psd",
                                                  "player_fire_body_03.psd"};
        frame = kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(kNames[cue]);
        if (frame != nullptr) frame->retain();
    }
    return frame;
}

// True when the body currently displays the given cue frame, which is how UpdateObject times
// sounds and shell ejection.
bool Player::BodyShows(Cue cue) { return figure_animation::ShowsFrame(m_body, CueFrame(cue)); }

// Looks for the idle leg frame that the legs currently display and skips the frame already known.
// If nothing else matches, which includes the legs still showing that frame, m_legFrame is left
// unchanged.
void Player::LookUpLegFrame() {
    auto* legs = dynamic_cast<kite::Sprite*>(m_sprite);
    if (legs == nullptr) return;
    for (int i = 0; i < kLegFrames; ++i) {
        if (i == m_legFrame) continue;
        kite::SpriteFrame* frame = IdleFrame(kIdleLegs, i);
        if (frame != nullptr && legs->isFrameDisplayed(frame)) {
            m_legFrame = i;
            return;
        }
    }
}

void Player::PlaceArms() {
    const float s = FieldScale();
    kite::Mat4 body;
    // The body turns by the upper-arm angle about the world point position + bob + body pivot,
    // with its local origin left at position + bob.
    body.translate(m_position.x + m_bobOffset.x + m_bodyPivot.x, m_position.y + m_bobOffset.y + m_bodyPivot.y, 0);
    body.rotateZ(field_math::Radians(m_upperArmAngle));
    body.translate(-m_bodyPivot.x, -m_bodyPivot.y, 0);
    PlaceByMatrix(m_body, body, s);

    // The hands build on the body matrix and turn further by the forearm angle about the elbow
    // pivot; both hands share this one matrix.
    kite::Mat4 hand = body;
    hand.translate(m_elbowPivot.x, m_elbowPivot.y, 0);
    hand.rotateZ(field_math::Radians(m_forearmAngle));
    hand.translate(-m_elbowPivot.x, -m_elbowPivot.y, 0);
    PlaceByMatrix(m_leftHand, hand, s);
    PlaceByMatrix(m_rightHand, hand, s);
}

void Player::UpdatePoses() {
    // The leg frame is no longer tracked once the player has no lives.
    if (m_lives > 0) LookUpLegFrame();
    m_bobOffset.set(0.0f, LegFrameBob(m_legFrame) * FieldScale());
    PlaceArms();

    if ((m_state == kStateIdle || m_state == kStateThrowing) && m_legFrame != m_idleFrameShown) {
        ShowIdleFrames(m_state == kStateIdle);
    }

    // A fire or reload is over once the body has no running action.
    if ((m_state == kStateFiring || m_state == kStateReloading) && m_body->getNumberOfRunningActions() == 0) {
        // A shot that emptied the gun starts the no-ammo reminder 0.5 s later; a finished reload
        // refills the shells to the maximum.
        if (m_state == kStateFiring && m_shells <= 0) {
            m_outOfAmmoTimer = kNoAmmoFirst;
        } else if (m_state == kStateReloading) {
            m_shells = m_maxShells;
        }
        SetState(kStateIdle, false);
        // A throw queued during the fire or reload runs now that the state is idle.
        if (m_throwQueued) ThrowGrenade();
    }
}

bool Player::UpdateObject(float dt) {
    if (!GameObject::UpdateObject(dt)) return false;
    UpdatePoses();

    PlayLayer* layer = GetPlayLayer();
    // The throw finishes when the right-hand animation stops; the grenade gets a random value from
    // 0 to 10.
    if (m_state == kStateThrowing && m_rightHand->getNumberOfRunningActions() == 0) {
        SetState(kStateIdle, false);
        if (layer != nullptr) layer->SpawnGrenade(std::rand() % 11);
        PlaySound("grenade_throw");
    }

    if (m_state == kStateReloading) {
        // Each sound plays once per reload, on its own body cue frame, through flags that Reload
        // clears.
        if (!m_firstReloadSound && BodyShows(kCueReload1)) {
            m_firstReloadSound = true;
            PlaySound("shotgun_reload");
        }
        if (!m_secondReloadSound && BodyShows(kCueReload3)) {
            m_secondReloadSound = true;
            PlaySound("shotgun_reload");
        }
        if (!m_pumpPlayed && BodyShows(kCueReload2)) {
            m_pumpPlayed = true;
            PlaySound("shotgun_pump");
        }
    }

    if (m_state == kStateFiring) {
        // The shell is ejected on fire frame 2 and the pump sounds on frame 3, each once per shot
        // through flags that Fire clears.
        if (!m_shellEjected && BodyShows(kCueFire2)) {
            m_shellEjected = true;
            if (layer != nullptr) layer->SpawnShotgunShell();
        }
        if (!m_pumpPlayed && BodyShows(kCueFire3)) {
            m_pumpPlayed = true;
            PlaySound("shotgun_pump");
        }
    }

    // A dead player hears no reminder (it would go on over the game-over
    // screen).
    if (m_outOfAmmoTimer > 0.0f && m_state != kStateDead) {
        // After the first reminder it repeats every 3 s until Reload or Spawn clears the timer.
        m_outOfAmmoTimer -= dt;
        if (m_outOfAmmoTimer <= 0.0f) {
            m_outOfAmmoTimer = kNoAmmoRepeat;
            PlaySound("noammo");
        }
    }

    // Counts the seconds spent dead.
    if (m_state == kStateDead) m_deathTime += dt;
    return true;
}

// ---------------------------------------------------------------------------
// Weapons

void Player::Fire() {
    if (m_state != kStateIdle) return;
    // With no shells, a fire request turns into a reload.
    if (m_shells <= 0) {
        Reload();
        return;
    }
    if (PlayLayer* layer = GetPlayLayer()) layer->FireShotgun();
    SetState(kStateFiring, false);
    --m_shells;
    m_shellEjected = false;
    m_pumpPlayed = false;
    PlaySound("shotgun_shot");
}

void Player::Reload() {
    if (m_state != kStateIdle) return;
    // A full gun only plays a sound and stays idle.
    if (m_shells == m_maxShells) {
        PlaySound("shotgun_full");
        return;
    }
    SetState(kStateReloading, false);
    m_firstReloadSound = false;
    m_secondReloadSound = false;
    m_pumpPlayed = false;
    // Starting a reload stops any pending no-ammo reminder.
    m_outOfAmmoTimer = 0.0f;
}

void Player::ThrowGrenade() {
    // Needs a grenade, and acts only when the state lies from kStateIdle to kStateReloading in
    // enum order. From idle it throws at once with the arms straightened; from the other states in
    // that range it sets a flag that UpdatePoses acts on when the animation ends.
    if (m_state < kStateIdle || m_state > kStateReloading || m_grenades <= 0) return;
    if (m_state == kStateIdle) {
        SetState(kStateThrowing, false);
        m_upperArmAngle = 0.0f;
        m_forearmAngle = 0.0f;
        --m_grenades;
        m_throwQueued = false;
        PlaySound("grenade_pin");
    } else {
        m_throwQueued = true;
    }
}

void Player::PickUpItem(int kind) {
    // Kind 0 adds a life; at full lives it raises the maximum by one, up to kMostLives, and
    // refills. Example: 3 of 3 lives becomes 4 of 4 when kMostLives is at least 4. Kind 1 raises
    // max shells by one up to kMostShells and always refills; kind 6 adds a grenade up to the
    // maximum; other kinds are ignored.
    switch (kind) {
    case 0:
        if (m_lives < m_maxLives) {
            ++m_lives;
        } else if (m_maxLives <= kMostLives - 1) {
            ++m_maxLives;
            m_lives = m_maxLives;
        }
        break;
    case 1:
        if (m_maxShells <= kMostShells - 1) ++m_maxShells;
        m_shells = m_maxShells;
        break;
    case 6:
        if (m_grenades < m_maxGrenades) ++m_grenades;
        break;
    default:
        break;
    }
}

void Player::TakeDamage() {
    // Damage is ignored once dead.
    if (m_state == kStateDead) return;
    --m_lives;
    if (m_lives <= 0) {
        if (PlayLayer* layer = GetPlayLayer()) layer->SpawnPlayerExplode(m_position.x, m_position.y, 1.0f);
        SetState(kStateDead, false);
        // rand() % 100 + 1 ranges from 1 to 100, so 49 of the 100 values choose the first sound.
        PlaySound(std::rand() % 100 + 1 <= 49 ? "explode_b1" : "explode_b2");
        SpillBlood();
    } else {
        PlaySound(std::rand() % 100 + 1 <= 49 ? "player_grunt1" : "player_grunt2");
    }
}

void Player::SpillBlood() {
    PlayLayer* layer = GetPlayLayer();
    if (layer == nullptr) return;
    const float s = FieldScale();
    const float x = m_position.x;
    const float y = m_position.y;
    // The ground the drops fall to: below the body's centre, at the legs.
    const float ground = y - 0.3f * GetScaledHeight();
    // Twelve streaks are spaced 30 degrees apart with 0..10 of jitter: k = 0 gives -5..5 and k =
    // 11 gives 325..335. The eleven second streaks are spaced 36 degrees apart.
    for (int k = 0; k < 12; ++k) {
        layer->SpawnBloodStreak(x, y, static_cast<float>(-5 + 30 * k + std::rand() % 11), 1.0f);
    }
    for (int k = 0; k < 11; ++k) {
        layer->SpawnBloodStreak2(x, y, static_cast<float>(-5 + 36 * k + std::rand() % 11), ground);
    }
    for (int k = 0; k < 8; ++k) {
        // Eight drops run from 105..115 degrees at k = 0 down to 35..45 at k = 7, landing within
        // 10·s of the ground line.
        const float angle = static_cast<float>(105 - 10 * k + std::rand() % 11);
        layer->SpawnBloodDrop(x, y, angle, ground + game_random::Uniform(-10.0f * s, 10.0f * s));
    }
}
