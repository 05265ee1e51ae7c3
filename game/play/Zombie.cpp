// Zombie: looks and animations, spawning and the set-ups of the four ways
// in, the states and the per-frame behaviour up to dying (ZombieDamage.cpp).
#include "play/Zombie.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "play/FieldMath.h"
#include "play/FigureAnimation.h"
#include "play/GameRandom.h"
#include "play/PlayLayer.h"
#include "play/Player.h"
#include "shell/GameManagerBase.h"
#include "shell/MyAnimate.h"

namespace {

using game_random::Fraction;

// The walk and hit animations are later given whole durations by SetSpeedLevel, so these delays
// only fix their frame timing before that.
constexpr float kWalkDelay = 0.069f;
constexpr float kHitDelay = 0.15f;
constexpr float kThrowDelay = 0.1f;
constexpr float kLandingDelay = 0.1f;
// Frames and delays of death animations 1 to 7.
constexpr int kDeathFrames[Zombie::kDeaths] = {8, 11, 8, 7, 6, 5, 6};
// Entry i goes with kDeathFrames[i]: death 1 runs 8 frames at 0.1 s, about 0.8 s in all.
constexpr float kDeathDelays[Zombie::kDeaths] = {0.1f, 0.06f, 0.05f, 0.057f, 0.067f, 0.1f, 0.1f};

// The box of a standing zombie is this high (times s).
constexpr float kBoxHeight = 210.0f;
// How deep a riser starts in its hole: 0.6 of a 128 high head (times s).
constexpr float kHoleDepth = 0.6f * 128.0f;
// Multiplies the riser's box height, which UpdateRising derives from how far the head is above the
// hole bottom.
constexpr float kRiserBoxFactor = 0.8203125f;

const kite::Color3B kWhite{255, 255, 255};
// Set on body, legs and head eyes by SetupBombie; Spawn puts white back.
const kite::Color3B kBombieTint{255, 178, 178};

// Frame names count looks from 1: look 0 with "walk_upper_" gives "zombie1_walk_upper_".
std::string Stem(int look, const char* what) { return "zombie" + std::to_string(look + 1) + "_" + what; }

std::string Single(int look, const char* what) { return Stem(look, what) + ".psd"; }

// Null when the animation cannot be built; the tag is how figure_animation finds the running
// animation on a sprite.
MyAnimate* MakeAnimate(const std::string& stem, int first, int last, float delay, bool restore) {
    kite::Animation* animation = figure_animation::MakeFrameAnimation(stem, first, last, delay, restore);
    if (animation == nullptr) return nullptr;
    MyAnimate* animate = MyAnimate::create(animation);
    if (animate != nullptr) animate->setTag(Zombie::kAnimationTag);
    return animate;
}

// A retained one-pass animation.
MyAnimate* OnceAnimate(const std::string& stem, int first, int last, float delay, bool restore) {
    // Retained because each LookSet holds its animations across every run; ReleaseLook drops them.
    MyAnimate* animate = MakeAnimate(stem, first, last, delay, restore);
    if (animate != nullptr) animate->retain();
    return animate;
}

// A retained endless loop of an animation; both carry the animation tag.
kite::RepeatForever* LoopAnimate(const std::string& stem, int first, int last, float delay) {
    MyAnimate* animate = MakeAnimate(stem, first, last, delay, false);
    if (animate == nullptr) return nullptr;
    // Only the repeat gets the extra retain, and InnerAnimate reaches the animate through it to
    // change its duration.
    kite::RepeatForever* repeat = kite::RepeatForever::create(animate);
    if (repeat == nullptr) return nullptr;
    repeat->setTag(Zombie::kAnimationTag);
    repeat->retain();
    return repeat;
}

// Logs and gives null when the frame is not loaded, so InitLook fails; a scale of 1 leaves the
// sprite's own scale.
kite::Sprite* RetainedSprite(const std::string& frame, bool flipped, float scale) {
    kite::Sprite* sprite = kite::Sprite::createWithSpriteFrameName(frame);
    if (sprite == nullptr) {
        kite::log("Zombie: no sprite frame \"%s\" is loaded", frame.c_str());
        return nullptr;
    }
    sprite->setFlippedX(flipped);
    if (scale != 1.0f) sprite->setScale(scale);
    sprite->retain();
    return sprite;
}

// Nulls the pointer, so a second release of the same field, from DestroySprite and then the
// destructor, does nothing.
template <class T>
void ReleaseRef(T*& ref) {
    if (ref == nullptr) return;
    ref->release();
    ref = nullptr;
}

// Takes the sprite off its layer before dropping the reference.
void ReleaseSprite(kite::Sprite*& sprite) {
    if (sprite == nullptr) return;
    sprite->removeFromParentAndCleanup(true);
    ReleaseRef(sprite);
}

// Does nothing for null or for a node that is on no layer.
void Detach(kite::Node* node) {
    if (node != nullptr && node->getParent() != nullptr) node->getParent()->removeChild(node, true);
}

float DesignWidth() { return GameManagerBase::GetInstance()->GetDesignWidth(); }
float DesignHeight() { return GameManagerBase::GetInstance()->GetDesignHeight(); }

} // namespace

Zombie* Zombie::create() { return kite::finishCreate(new (std::nothrow) Zombie()); }

// Qualified call: the legs and base sprite go first, then every look's retained animations and
// overlays.
Zombie::~Zombie() {
    Zombie::DestroySprite();
    for (LookSet& set : m_looks) ReleaseLook(set);
}

void Zombie::ReleaseLook(LookSet& set) {
    ReleaseRef(set.walkLower);
    ReleaseRef(set.walkUpper);
    for (MyAnimate*& hit : set.hit) ReleaseRef(hit);
    ReleaseRef(set.throwSpin);
    for (MyAnimate*& pose : set.throwPose) ReleaseRef(pose);
    ReleaseRef(set.landing);
    for (MyAnimate*& death : set.death) ReleaseRef(death);
    ReleaseSprite(set.eye);
    ReleaseSprite(set.head);
    ReleaseSprite(set.headEye);
}

// The legs are a second retained sprite the base class does not hold, so they are released here.
void Zombie::DestroySprite() {
    ReleaseSprite(m_legs);
    GameObject::DestroySprite();
}

float Zombie::Scale() const { return FieldScale(); }

// All looks are loaded up front, so SetLook only changes an index. The body starts frameless;
// actions and ShowStaticFrame give it frames later.
bool Zombie::init() {
    if (!GameObject::init()) return false;
    const float s = Scale();
    const float w = DesignWidth();
    kite::Sprite* body = kite::Sprite::create();
    if (body == nullptr) return false;
    SetSprite(body);
    body->setScale(s);
    m_legs = kite::Sprite::create();
    if (m_legs == nullptr) return false;
    m_legs->retain();
    m_legs->setScale(s);

    // Throw ranges scale with the field; the start x lies 500 to 1000 × s past the right edge.
    m_minThrowSpeed = 600.0f * s;
    m_maxThrowSpeed = 700.0f * s;
    m_minArcHeight = 250.0f * s;
    m_maxArcHeight = 350.0f * s;
    m_minThrowStartX = w + 500.0f * s;
    m_maxThrowStartX = w + 1000.0f * s;

    for (int look = 0; look < zombie_rules::kLooks; ++look) {
        if (!InitLook(look)) return false;
    }
    kite::SpriteFrame* walk = kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(
        figure_animation::NumberedFrame(Stem(0, "walk_upper_"), 1));
    // Look 0's first upper walk frame sets the box width for every look; without it the width is 0
    // and Spawn gives a zero-wide box.
    m_walkWidth = walk != nullptr ? walk->getOriginalSize().width * s : 0.0f;
    return true;
}

// ok gathers every failure, yet all sprites are still created; ReleaseLook tolerates the nulls of
// a failed set.
bool Zombie::InitLook(int look) {
    const float s = Scale();
    LookSet& set = m_looks[look];
    set.walkLower = LoopAnimate(Stem(look, "walk_lower_"), 1, 13, kWalkDelay);
    set.walkUpper = LoopAnimate(Stem(look, "walk_upper_"), 1, 13, kWalkDelay);
    set.hit[0] = OnceAnimate(Stem(look, "hit1_"), 1, 2, kHitDelay, true);
    set.hit[1] = OnceAnimate(Stem(look, "hit2_"), 1, 2, kHitDelay, true);
    set.throwSpin = LoopAnimate(Stem(look, "throw1_"), 1, 6, kThrowDelay);
    set.throwPose[0] = OnceAnimate(Stem(look, "throw2_"), 1, 5, kThrowDelay, false);
    set.throwPose[1] = OnceAnimate(Stem(look, "throw3_"), 1, 3, kThrowDelay, false);
    set.throwPose[2] = OnceAnimate(Stem(look, "throw4_"), 1, 5, kThrowDelay, false);
    set.landing = OnceAnimate(Stem(look, "falling_"), 2, 8, kLandingDelay, false);
    bool ok = set.walkLower && set.walkUpper && set.hit[0] && set.hit[1] && set.throwSpin && set.throwPose[0] &&
              set.throwPose[1] && set.throwPose[2] && set.landing;
    // Death i uses frames "death<i+1>_" 1 to kDeathFrames[i] at kDeathDelays[i].
    for (int i = 0; i < kDeaths; ++i) {
        const std::string stem = Stem(look, ("death" + std::to_string(i + 1) + "_").c_str());
        set.death[i] = OnceAnimate(stem, 1, kDeathFrames[i], kDeathDelays[i], false);
        ok = ok && set.death[i] != nullptr;
    }
    set.eye = RetainedSprite(Single(look, "walk_upper_01_eye"), true, s);
    set.head = RetainedSprite(Single(look, "head"), true, 1.0f);
    set.headEye = RetainedSprite(Single(look, "head_eye"), true, s);
    return ok && set.eye && set.head && set.headEye;
}

// Null when the loop is null or its inner action is not a MyAnimate.
MyAnimate* Zombie::InnerAnimate(kite::RepeatForever* repeat) const {
    return repeat != nullptr ? dynamic_cast<MyAnimate*>(repeat->getInnerAction()) : nullptr;
}

kite::Sprite* Zombie::GetBody() const { return static_cast<kite::Sprite*>(m_sprite); }

// Null when off the play layer or when its player is not a Player.
Player* Zombie::GetPlayer() const {
    PlayLayer* layer = GetPlayLayer();
    return layer != nullptr ? dynamic_cast<Player*>(layer->GetPlayer()) : nullptr;
}

// The current look's upper walk duration, which SetSpeedLevel keeps equal for every look.
float Zombie::GetWalkCycleSeconds() const {
    MyAnimate* walk = InnerAnimate(m_looks[m_look].walkUpper);
    return walk != nullptr ? walk->getDuration() : 0.0f;
}

// ---------------------------------------------------------------------------
// Spawning and set-ups

void Zombie::Spawn(kite::Node* layer, int priority, int lane) {
    const float s = Scale();
    Activate(layer, priority);
    m_state = kStateNone;
    m_facingRight = false;
    m_bombie = false;
    m_back = false;
    m_landingFrameLatch = false;
    m_landed = false;
    m_corpseTime = 2.0f;
    m_fadeTime = 1.0f;
    SetAngularSpeed(0.0f);
    m_knockBack = 0.0f;
    m_speedBonus = 0;
    m_turnTimer = 0.0f;
    m_headHits = 0;
    m_bodyHits = 0;
    m_legHits = 0;
    m_chargeLevels = 0;
    m_groanTimer = static_cast<float>(5.0 + 5.0 * Fraction());
    m_eyeFrame = -1;
    m_velocityY = 0.0f;
    SetSpriteOffset(kite::Vec2::ZERO);
    SetRotation(0.0f);
    SetSpeedLevel(0);
    SetLane(lane);

    // The legs sit one z-order under the body and stay hidden until walking or hit.
    const int z = PlayLayer::GetLaneZOrder(m_lane);
    layer->addChild(m_sprite, z + 2);
    layer->addChild(m_legs, z + 1);
    m_legs->setVisible(false);
    m_legs->setRotation(0.0f);
    // The box is a quarter of the walk frame wide, whatever the body showed
    // before (nothing yet, or the last death of a pooled zombie).
    m_shapeType[0] = kShapeBox;
    m_shapeWidth[0] = 0.25f * m_walkWidth;
    m_shapeHeight[0] = kBoxHeight * s;
    m_shapeOffset[0] = kite::Vec2::ZERO;
    m_sprite->setVisible(true);
    m_sprite->setColor(kWhite);
    m_legs->setColor(kWhite);
    // Every look's head eyes are whitened, since no field records which look a bombie tinted.
    for (LookSet& set : m_looks) set.headEye->setColor(kWhite);
}

// Hit points depend on m_bombie, so SetupBombie sets the flag before calling this.
void Zombie::SetLook(int look) {
    m_look = std::clamp(look, 0, zombie_rules::kLooks - 1);
    m_hitPoints = m_maxHitPoints = zombie_rules::HitPointsOfLook(m_look, m_bombie);
}

void Zombie::SetLane(int lane) {
    m_lane = zombie_rules::ClampLane(lane);
    // Swinging and falling states place their own y, so a lane change there only records the lane.
    if (m_state != kStateSwingingIn && m_state != kStateBombieSwingingIn && m_state != kStateFalling &&
        m_state != kStateBombieFalling) {
        SetPositionY(GetLaneY());
    }
}

float Zombie::GetLaneY() const { return zombie_rules::LaneY(m_lane, Scale()); }

// Sets the durations on every look's walk and hit animations, not just the current one, so a later
// SetLook keeps the same timing.
void Zombie::SetSpeedLevel(int level) {
    m_speedLevel = zombie_rules::ClampSpeedLevel(level);
    m_velocityX = zombie_rules::WalkSpeed(m_speedLevel, Scale());
    const float walk = zombie_rules::WalkCycleSeconds(m_speedLevel);
    const float hit = zombie_rules::HitSeconds(m_speedLevel);
    for (LookSet& set : m_looks) {
        if (MyAnimate* a = InnerAnimate(set.walkLower)) a->SetDuration(walk);
        if (MyAnimate* a = InnerAnimate(set.walkUpper)) a->SetDuration(walk);
        for (MyAnimate* a : set.hit) {
            if (a != nullptr) a->SetDuration(hit);
        }
    }
}

void Zombie::SetCharge(int levels, float x) {
    // Look 1 charges one level more, look 2 one less: 2 levels become 3 or 1. A result of 0 or
    // less means no charge in UpdateWalking.
    m_chargeLevels = levels + (m_look == 1 ? 1 : 0) - (m_look == 2 ? 1 : 0);
    m_chargeX = x;
}

void Zombie::SetThrowSpeed(int wave) {
    const float s = Scale();
    // 600 to 700 × s plus 10 × s per wave, capped at 1000 × s. Wave 20 with a draw of 0.5 gives
    // 850 × s; from wave 40 every draw hits the cap.
    m_throwSpeed = std::min(static_cast<float>(600.0f * s + 100.0f * s * Fraction() + wave * 10.0f * s),
                            1000.0f * s);
}

void Zombie::SetupWalker(int look) {
    SetLook(look);
    SetState(kStateWalking, true);
    m_onGround = true;
    // Half its scaled width past the right edge puts it just off screen.
    SetPositionX(DesignWidth() + GetScaledWidth() / 2.0f);
    m_sprite->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
}

void Zombie::SetupThrown(int look, bool lowArc) {
    const float s = Scale();
    SetLook(look);
    // Pose 0 spins from the start; 1 to 3 pick the static pose states, counted on from
    // kStateThrownSpinning.
    const int pose = std::rand() % 4;
    if (pose == 0) {
        SetState(kStateThrownSpinning, true);
        SetAngularSpeed(static_cast<float>(-(10.0 + 40.0 * Fraction())));
    } else {
        SetState(kStateThrownSpinning + pose, true);
        SetAngularSpeed(0.0f);
    }
    m_onGround = false;
    m_landed = false;
    // Overrides the look's hit points that SetLook set.
    m_hitPoints = m_maxHitPoints = 5.0f;

    Player* player = GetPlayer();
    const kite::Vec2 playerAt = player != nullptr ? player->GetPosition() : kite::Vec2::ZERO;
    const float playerHeight = player != nullptr ? player->GetScaledHeight() : 0.0f;
    const double r1 = Fraction();
    m_throwStartX = static_cast<float>(DesignWidth() + 500.0f * s + r1 * 500.0f * s);
    // It starts a quarter of the player's height above the player and flies toward the player's x;
    // m_throwLength is that horizontal distance.
    m_throwStartY = playerAt.y + playerHeight * 0.25f;
    const double r2 = Fraction();
    m_throwSpeed = std::min(static_cast<float>(600.0f * s + r2 * 100.0f * s), 700.0f * s);
    m_throwLength = m_throwStartX - playerAt.x;
    m_throwProgress = 0.0f;
    if (lowArc) {
        const float h = GetScaledHeight();
        // A low arc peaks a quarter to half of its own scaled height above the start.
        m_arcHeight = static_cast<float>(h / 4.0f + Fraction() * h / 4.0f);
    } else {
        // The same draw as the start: a throw from farther away flies lower.
        m_arcHeight = static_cast<float>(250.0f * s + (1.0 - r1) * 100.0f * s);
    }
    SetPosition(m_throwStartX, m_throwStartY);
    m_sprite->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
}

void Zombie::SetupFalling(int look, float x) {
    const float s = Scale();
    SetLook(look);
    SetState(kStateSwingingIn, true);
    m_onGround = true;
    m_landed = false;
    const float h = GetScaledHeight();
    // Its centre starts half its height below the top edge, raised by 25 × s.
    SetPosition(x, DesignHeight() - h / 2.0f + 25.0f * s);
    m_velocityY = 100.0f * s;
    SetRotation(-135.0f);
    // It swings about a point (68, 103) off the centre. The sprite offset uses scaled units and
    // the anchor uses frame units: in a 200 wide frame the anchor x is 68/200 + 0.5 = 0.84.
    SetSpriteOffset(kite::Vec2(68.0f * s, 103.0f * s));
    const kite::Size& size = m_sprite->getContentSize();
    SetAnchorOffsets(68.0f, 103.0f, size.width, size.height);
}

// A mirror of SetupFalling: it enters at 0.75 of its width from the left, turned +135 about (-68,
// 103), facing right and tinted.
void Zombie::SetupBombie(int look) {
    const float s = Scale();
    m_onGround = true;
    m_bombie = true;
    m_landed = false;
    SetLook(look);
    SetState(kStateBombieSwingingIn, true);
    SetFacingRight(true);
    const float h = GetScaledHeight();
    SetPosition(0.75f * GetScaledWidth(), DesignHeight() - h / 2.0f + 25.0f * s);
    m_velocityY = 100.0f * s;
    SetRotation(135.0f);
    SetSpriteOffset(kite::Vec2(-68.0f * s, 103.0f * s));
    const kite::Size& size = m_sprite->getContentSize();
    SetAnchorOffsets(-68.0f, 103.0f, size.width, size.height);
    m_sprite->setColor(kBombieTint);
    m_legs->setColor(kBombieTint);
    m_looks[m_look].headEye->setColor(kBombieTint);
}

void Zombie::SetupRising(int look, bool back, float x) {
    const float s = Scale();
    m_onGround = true;
    m_back = back;
    SetLook(look);
    SetState(kStateRising, true);
    // 49 in 100 risers face right.
    if (std::rand() % 100 + 1 <= 49) SetFacingRight(true);
    // It starts kHoleDepth × s below its lane with a zero-high box; SetState above stored the
    // head's full rect, which CutAtGround needs, so its place matches that order.
    SetPosition(x, GetLaneY() - kHoleDepth * s);
    m_velocityY = 400.0f * s;
    m_shapeWidth[0] = 0.25f * m_walkWidth;
    m_shapeHeight[0] = 0.0f;
    CutAtGround();

    LookSet& set = m_looks[m_look];
    const int z = PlayLayer::GetLaneZOrder(m_lane) + 4;
    // The overlays are added at z + 4 only when not on a layer yet, and stay hidden until
    // UpdateRising shows them.
    for (kite::Sprite* overlay : {set.headEye, set.eye}) {
        if (overlay->getParent() == nullptr && m_parentLayer != nullptr) m_parentLayer->addChild(overlay, z);
        overlay->setVisible(false);
    }
    m_eyeFrame = 0;
    m_lookAroundTimer = static_cast<float>(1.0 + 0.5 * Fraction());
    // The level added to the speed when a riser turns around in UpdateWalking.
    static const int kSpeedBonus[zombie_rules::kLooks] = {4, 5, 3};
    m_speedBonus = kSpeedBonus[m_look];
}

// ---------------------------------------------------------------------------
// States

void Zombie::ShowStaticFrame(const char* what) {
    kite::SpriteFrame* frame = kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(Single(m_look, what));
    if (frame != nullptr) GetBody()->setDisplayFrame(frame);
}

// x and y are offsets from the frame's centre in frame units; a zero size keeps the centre.
void Zombie::SetAnchorOffsets(float x, float y, float width, float height) {
    const float ax = width > 0.0f ? x / width + 0.5f : 0.5f;
    const float ay = height > 0.0f ? y / height + 0.5f : 0.5f;
    m_sprite->setAnchorPoint(kite::Vec2(ax, ay));
}

// force restarts the current state, as Spawn followed by a set-up needs. Each state's body actions
// are stopped first, so a shared retained action is never started twice.
void Zombie::SetState(int state, bool force) {
    if (state == m_state && !force) return;
    kite::Sprite* body = GetBody();
    LookSet& set = m_looks[m_look];
    body->stopAllActions();
    switch (state) {
    case kStateWalking:
        body->runAction(set.walkUpper);
        // The legs' loop keeps running through a hit, so it is started only when the legs run
        // nothing.
        if (m_legs->getNumberOfRunningActions() == 0) m_legs->runAction(set.walkLower);
        // The halves stay in step.
        figure_animation::SetAnimationFrame(body, kAnimationTag,
                                            std::max(0, figure_animation::GetAnimationFrame(m_legs, kAnimationTag)),
                                            figure_animation::GetAnimationElapsed(m_legs, kAnimationTag));
        break;
    case kStateHit:
        // 49 in 100 hits use the first hit animation.
        body->runAction(std::rand() % 100 + 1 <= 49 ? set.hit[0] : set.hit[1]);
        break;
    case kStateThrownSpinning:
        if (MyAnimate* spin = InnerAnimate(set.throwSpin)) {
            // One pass of six frames in 0.3 to 1 s.
            spin->SetDuration(static_cast<float>(0.3 + 0.7 * Fraction()));
        }
        body->runAction(set.throwSpin);
        break;
    case kStateThrownPose1:
        ShowStaticFrame("throw2_01");
        break;
    case kStateThrownPose2:
        ShowStaticFrame("throw3_01");
        break;
    case kStateThrownPose3:
        ShowStaticFrame("throw4_01");
        break;
    case kStateSwingingIn:
    case kStateBombieSwingingIn:
    case kStateFalling:
    case kStateBombieFalling:
        ShowStaticFrame("falling_01");
        break;
    case kStateRising:
        ShowStaticFrame("head");
        // The full rect of the shown frame, which CutAtGround trims and RestoreFullRect puts back.
        m_clipRect = body->getTextureRect();
        break;
    case kStateJumpingOut:
        ShowStaticFrame("rising");
        m_clipRect = body->getTextureRect();
        break;
    default:
        if (state >= kStateDeath1 && state <= kStateDeath7) body->runAction(set.death[state - kStateDeath1]);
        break;
    }

    m_state = state;
    body->setOpacity(255);
    body->setPosition(m_position.x + m_spriteOffset.x, m_position.y + m_spriteOffset.y);
    // The body is flipped unless it faces right; the third thrown pose is never flipped.
    body->setFlippedX(!(m_facingRight || state == kStateThrownPose3));
    // The legs run and show only while walking or hit.
    if (state != kStateWalking && state != kStateHit) m_legs->stopAllActions();
    m_legs->setFlippedX(!m_facingRight);
    m_legs->setVisible(state == kStateWalking || state == kStateHit);
    // The walker's eye hides in the states from kStateGone to kStateBurstStrong.
    if (state >= kStateGone && state <= kStateBurstStrong) set.eye->setVisible(false);

    // The death poses lie lower, and two of them reach sideways; the offsets
    // are in the death frames' own units.
    float ox = 0.0f;
    float oy = 0.0f;
    // Deaths 1 to 5 are lowered by 20, death 6 is pushed 50 toward the facing and death 7 70
    // against it.
    if (state >= kStateDeath1 && state <= kStateDeath1 + 4) {
        oy = -20.0f;
    } else if (state == kStateDeath1 + 5) {
        ox = m_facingRight ? 50.0f : -50.0f;
    } else if (state == kStateDeath7) {
        ox = m_facingRight ? -70.0f : 70.0f;
    }
    kite::Size size = body->getContentSize();
    // A death's anchor is taken against its animation's first frame rather than the body's current
    // size.
    if (state >= kStateDeath1 && state <= kStateDeath7) {
        const auto& frames = set.death[state - kStateDeath1]->getAnimation()->getFrames();
        if (!frames.empty()) size = frames.at(0)->getSpriteFrame()->getOriginalSize();
    }
    SetAnchorOffsets(ox, oy, size.width, size.height);
}

// The same flip rule as SetState; nothing changes when the facing is already right.
void Zombie::SetFacingRight(bool right) {
    if (right == m_facingRight) return;
    m_facingRight = right;
    const bool thrown = m_state >= kStateThrownSpinning && m_state <= kStateThrownPose3;
    GetBody()->setFlippedX(!(right || thrown));
    m_legs->setFlippedX(!right);
}

// ---------------------------------------------------------------------------
// Queries

bool Zombie::HasLanded() {
    if (m_state != kStateFalling && m_state != kStateBombieFalling) return false;
    return figure_animation::GetAnimationFrame(m_sprite, kAnimationTag) >= 3;
}

float Zombie::GetLandingBaseY() {
    if (m_state != kStateFalling) return m_position.y;
    const int frame = figure_animation::GetAnimationFrame(m_sprite, kAnimationTag);
    // During the landing's first two frames the base lies 180 or 85 × s above the position.
    if (frame == 0) return m_position.y + 180.0f * Scale();
    if (frame == 1) return m_position.y + 85.0f * Scale();
    return m_position.y;
}

// The bombie's counterpart of GetLandingBaseY, with the same offsets.
float Zombie::GetBombieLandingBaseY() {
    if (m_state != kStateBombieFalling) return m_position.y;
    const int frame = figure_animation::GetAnimationFrame(m_sprite, kAnimationTag);
    if (frame == 0) return m_position.y + 180.0f * Scale();
    if (frame == 1) return m_position.y + 85.0f * Scale();
    return m_position.y;
}

float Zombie::GetDistanceFactor() const {
    Player* player = GetPlayer();
    const float playerX = player != nullptr ? player->GetPositionX() : 0.0f;
    // A missing player counts as x 0.
    return zombie_rules::DistanceFactor(m_position.x, playerX, DesignWidth());
}

// ---------------------------------------------------------------------------
// Field life

void Zombie::Deactivate() {
    // The legs and the current look's overlays come off the layer here; the base takes the body.
    Detach(m_legs);
    Detach(m_looks[m_look].eye);
    Detach(m_looks[m_look].headEye);
    GameObject::Deactivate();
}

void Zombie::SetPaused(bool paused) {
    GameObject::SetPaused(paused);
    // The legs are not the object's sprite, so the base does not pause them; with no action
    // running there is nothing to pause.
    if (m_legs == nullptr || m_legs->getNumberOfRunningActions() == 0) return;
    kite::ActionManager* actions = kite::Director::getInstance()->getActionManager();
    if (paused) {
        actions->pauseTarget(m_legs);
    } else {
        actions->resumeTarget(m_legs);
    }
}

void Zombie::OnPositionChanged() {
    GameObject::OnPositionChanged();
    // The legs follow the position without the sprite offset.
    if (m_legs != nullptr) m_legs->setPosition(m_position.x, m_position.y);
}

void Zombie::CutAtGround() {
    const float s = Scale();
    const float fullHeight = m_clipRect.size.height * s;
    // y is truncated before measuring. With a full height of 100 and y at the lane, top is lane +
    // 50, so 50 shows and the sprite is lifted 25.
    const float top = std::trunc(m_position.y) + fullHeight / 2.0f;
    const float shown = std::clamp(top - GetLaneY(), 0.0f, fullHeight);
    kite::Rect rect = m_clipRect;
    // The texture's rows run downwards: the top rows are the part above the
    // ground.
    rect.size.height = shown / s;
    GetBody()->setTextureRect(rect);
    // The cut sprite keeps its top edge where the whole one has it.
    SetSpriteOffsetY(fullHeight / 2.0f - shown / 2.0f);
}

void Zombie::RestoreFullRect() {
    GetBody()->setTextureRect(m_clipRect);
    SetSpriteOffsetY(0.0f);
}

// ---------------------------------------------------------------------------
// Per-frame behaviour

bool Zombie::UpdateObject(float dt) {
    if (!GameObject::UpdateObject(dt)) return false;
    switch (m_state) {
    case kStateGone:
    case kStateBurst:
    case kStateCollapsed:
    case kStateBurstStrong:
        return false;
    case kStateWalking:
    case kStateHit:
        if (!UpdateWalking(dt)) return false;
        if (m_state == kStateHit && m_sprite->getNumberOfRunningActions() == 0) SetState(kStateWalking, false);
        return true;
    case kStateThrownSpinning:
    case kStateThrownPose1:
    case kStateThrownPose2:
    case kStateThrownPose3:
        return UpdateThrown(dt);
    case kStateSwingingIn:
    case kStateBombieSwingingIn:
        UpdateSwinging(dt);
        return true;
    case kStateRising:
        UpdateRising(dt);
        return true;
    case kStateFalling:
        UpdateFalling(dt);
        return true;
    case kStateBombieFalling:
        UpdateBombieFalling(dt);
        return true;
    case kStateJumpingOut:
        UpdateJumpingOut(dt);
        return true;
    default:
        if (m_state >= kStateDeath1 && m_state <= kStateDeath7) return UpdateDying(dt);
        return true;
    }
}

bool Zombie::UpdateWalking(float dt) {
    const float w = GetScaledWidth();
    float x = m_position.x;
    // A zombie facing right walks away until its turn timer runs out or it reaches the right edge,
    // then turns and adds its speed bonus.
    if (m_facingRight) {
        x += m_velocityX * dt;
        m_turnTimer -= dt;
        if (m_turnTimer <= 0.0f || x > DesignWidth() - w / 2.0f) {
            SetFacingRight(false);
            SetSpeedLevel(m_speedLevel + m_speedBonus);
        }
    } else {
        x -= m_velocityX * dt;
    }
    SetPositionX(x);
    // It leaves once its centre is half a width past the left edge.
    if (x < -w / 2.0f) return false;

    // The charge applies once, when it first passes m_chargeX.
    if (m_chargeLevels >= 1 && x < m_chargeX) {
        SetSpeedLevel(m_speedLevel + m_chargeLevels);
        m_chargeLevels = 0;
    }

    m_groanTimer -= dt;
    if (m_groanTimer < 0.0f) {
        m_groanTimer = static_cast<float>(5.0 + 5.0 * Fraction());
        PlayGroan();
    }

    kite::Sprite* eye = m_looks[m_look].eye;
    // Only walkers whose eye frame is set (risers set 0) show the eye, and only on that frame of
    // the walk.
    const bool showEye = m_state == kStateWalking && m_eyeFrame >= 0 &&
                         figure_animation::GetAnimationFrame(m_sprite, kAnimationTag) == m_eyeFrame;
    eye->setVisible(showEye);
    if (showEye) {
        eye->setFlippedX(GetBody()->isFlippedX());
        eye->setPosition(m_position.x, m_position.y);
    }
    return true;
}

bool Zombie::UpdateThrown(float dt) {
    const float w = GetScaledWidth();
    const float designWidth = DesignWidth();
    // Progress runs leftward along x. a falls from 180 to 0 over m_throwLength, so sin(a) ×
    // m_arcHeight peaks halfway.
    m_throwProgress += m_throwSpeed * dt;
    Player* player = GetPlayer();
    const bool playerAlive = player != nullptr && !player->IsDead();
    // Reaching the player's x bursts on a living player; otherwise it flies on.
    if (m_throwProgress >= m_throwLength && playerAlive) {
        BurstOnPlayer();
        return true;
    }
    const float a = m_throwLength > 0.0f ? 180.0f - 180.0f * m_throwProgress / m_throwLength : -180.0f;
    // Past the player a turns negative. Below -10 it takes 5 damage: with a length of 1000 that
    // happens from a progress of about 1056.
    if (a < 0.0f && std::abs(a) + 180.0f > 190.0f) {
        TakeDamage(m_position, 0, 5.0f);
        return true;
    }
    SetPosition(m_throwStartX - m_throwProgress,
                m_throwStartY + std::sin(field_math::Radians(a)) * m_arcHeight);

    const float x = m_position.x;
    LookSet& set = m_looks[m_look];
    switch (m_state) {
    case kStateThrownPose1:
        // The first pose starts turning and plays its animation once it is fully inside the right
        // edge.
        if (x + w < designWidth && GetAngularSpeed() == 0.0f) {
            SetAngularSpeed(static_cast<float>(10.0 + 40.0 * Fraction()));
            m_sprite->runAction(set.throwPose[0]);
        }
        break;
    case kStateThrownPose2:
    case kStateThrownPose3: {
        const bool pose2 = m_state == kStateThrownPose2;
        const float entered = pose2 ? x - w / 2.0f : x;
        // Poses 2 and 3 start turning when they enter, then play their animation once, when the
        // body's right edge is inside and nothing runs. m_landed holds it to once.
        if (GetAngularSpeed() == 0.0f) {
            if (entered < designWidth) {
                SetAngularSpeed(pose2 ? static_cast<float>(-(200.0 + 100.0 * Fraction()))
                                      : static_cast<float>(-(100.0 + 50.0 * Fraction())));
            }
        } else if (x + w / 2.0f < designWidth && m_sprite->getNumberOfRunningActions() == 0 && !m_landed) {
            m_landed = true;
            m_sprite->runAction(pose2 ? set.throwPose[1] : set.throwPose[2]);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

void Zombie::UpdateSwinging(float dt) {
    const bool bombie = m_state == kStateBombieSwingingIn;
    // A faller turns from -135 at 250 per second, about 0.54 s; a bombie turns from 135 at 300,
    // 0.45 s. At 0 both drop straight.
    const float rotation = bombie ? m_rotation - 300.0f * dt : m_rotation + 250.0f * dt;
    if (bombie ? rotation > 0.0f : rotation < 0.0f) {
        SetRotation(rotation);
        return;
    }
    SetSpriteOffset(kite::Vec2::ZERO);
    SetPositionY(DesignHeight() - GetScaledHeight() / 2.0f + 25.0f * Scale());
    SetState(bombie ? kStateBombieFalling : kStateFalling, false);
    SetRotation(0.0f);
}

void Zombie::UpdateFalling(float dt) {
    const float s = Scale();
    const float g = GetLaneY();
    if (!m_landed) {
        const float h = GetScaledHeight();
        // Falls with 2100 × s per second squared, capped at 700 × s per second.
        m_velocityY = std::min(m_velocityY + 2100.0f * s * dt, 700.0f * s);
        const float y = m_position.y - m_velocityY * dt;
        if (y > g + h) {
            SetPositionY(y);
        } else {
            // It lands where its next step would reach lane + height; the sprite offset of half a
            // height then lifts it while the landing plays.
            SetPositionY(g);
            SetSpriteOffsetY(h / 2.0f);
            m_landed = true;
            m_sprite->runAction(m_looks[m_look].landing);
        }
        return;
    }
    if (m_sprite->getNumberOfRunningActions() == 0) {
        SetSpriteOffset(kite::Vec2::ZERO);
        SetState(kStateWalking, false);
        return;
    }
    // At landing frame 2 it resets the falling chain once; Spawn clears the latch.
    if (!m_landingFrameLatch && figure_animation::GetAnimationFrame(m_sprite, kAnimationTag) == 2) {
        m_landingFrameLatch = true;
        if (PlayLayer* layer = GetPlayLayer()) layer->ResetFallingChain();
    }
}

void Zombie::UpdateBombieFalling(float dt) {
    const float s = Scale();
    const float g = GetLaneY();
    if (!m_landed) {
        const float h = GetScaledHeight();
        m_velocityY = std::min(m_velocityY + 1200.0f * s * dt, 600.0f * s);
        // It drifts right at 500 × s per second while falling.
        SetPositionX(m_position.x + 500.0f * s * dt);
        const float y = m_position.y - m_velocityY * dt;
        if (y > g + h) {
            // One full turn on the way down.
            const float y0 = DesignHeight() - h / 2.0f + 25.0f * s;
            const float span = y0 - (g + h);
            // The turn is 0 at the start height and -360 at lane + height: halfway down it is
            // -180.
            SetRotation(span != 0.0f ? -360.0f * (y0 - y) / span : 0.0f);
            SetPositionY(y);
        } else {
            SetPositionY(g);
            SetRotation(0.0f);
            SetSpriteOffsetY(h / 2.0f);
            m_landed = true;
            m_sprite->runAction(m_looks[m_look].landing);
        }
        return;
    }
    if (m_sprite->getNumberOfRunningActions() == 0) {
        SetSpriteOffset(kite::Vec2::ZERO);
        SetState(kStateWalking, false);
        // It walks away from the player for a while before it turns.
        m_turnTimer = static_cast<float>(1.0 + Fraction());
    }
}

void Zombie::UpdateRising(float dt) {
    const float s = Scale();
    const float g = GetLaneY();
    const float bottom = g - kHoleDepth * s;
    const float top = bottom + 50.0f * s;
    LookSet& set = m_looks[m_look];

    // It rises from the hole bottom to 50 × s above it, slowing by 1000 × s per second squared
    // down to 50 × s. The cut and the box grow with the height.
    if (m_velocityY > 0.0f) {
        m_velocityY = std::max(m_velocityY - 1000.0f * s * dt, 50.0f * s);
        const float y = m_position.y + m_velocityY * dt;
        if (y < top) {
            SetPositionY(y);
            CutAtGround();
            m_shapeHeight[0] = 2.0f * (y - bottom) * kRiserBoxFactor;
        } else {
            m_velocityY = 0.0f;
            RestoreFullRect();
            m_peekTimer = static_cast<float>(0.5 + 0.25 * Fraction());
            m_peeksDone = 0;
            // It then peeks 2 to 5 times; each peek waits 0.5 to 0.75 s and then blinks for 0.1 s.
            m_peeksWanted = 2 + std::rand() % 4;
            m_blinkTimer = 0.0f;
            SetPositionY(top);
            // The eyes sit on the head where it stops.
            set.headEye->setPosition(m_position.x, m_position.y);
            m_shapeHeight[0] = 2.0f * (top - bottom) * kRiserBoxFactor;
        }
        return;
    }

    if (m_peekTimer > 0.0f) {
        m_peekTimer -= dt;
        if (m_peekTimer <= 0.0f) {
            ++m_peeksDone;
            m_blinkTimer = 0.1f;
        }
    } else if (m_blinkTimer > 0.0f) {
        m_blinkTimer -= dt;
        if (m_blinkTimer <= 0.0f) m_peekTimer = static_cast<float>(0.5 + 0.25 * Fraction());
    }
    m_lookAroundTimer -= dt;
    if (m_lookAroundTimer <= 0.0f) {
        SetFacingRight(!m_facingRight);
        m_lookAroundTimer = static_cast<float>(1.25 + 0.5 * Fraction());
    }
    // Only the eyes show throughout for m_back risers, otherwise during the blinks of the first
    // three peeks.
    const bool eyesOnly = m_back || (m_blinkTimer > 0.0f && m_peeksDone <= 3);
    set.headEye->setVisible(eyesOnly);
    if (eyesOnly) set.headEye->setFlippedX(GetBody()->isFlippedX());
    m_sprite->setVisible(!eyesOnly);

    // After its last peek it jumps out facing right unless m_back, with full hit points and an 8 s
    // turn timer, moved 24 × s toward that side.
    if (m_peeksDone == m_peeksWanted) {
        SetFacingRight(!m_back);
        set.headEye->setVisible(false);
        m_sprite->setVisible(true);
        SetState(kStateJumpingOut, false);
        m_velocityY = 500.0f * s;
        m_hitPoints = m_maxHitPoints;
        m_turnTimer = 8.0f;
        SetPositionX(m_back ? m_position.x - 24.0f * s : m_position.x + 24.0f * s);
        CutAtGround();
    }
}

void Zombie::UpdateJumpingOut(float dt) {
    const float s = Scale();
    const float g = GetLaneY();
    // It rises, slowing by 800 × s per second squared down to 50 × s, cut at the ground until 0.4
    // × 128 × s above the lane. Then the velocity flips and it shows whole.
    if (m_velocityY > 0.0f) {
        m_velocityY = std::max(m_velocityY - 800.0f * s * dt, 50.0f * s);
        const float y = m_position.y + m_velocityY * dt;
        SetPositionY(y);
        if (y < g + 0.4f * 128.0f * s) {
            CutAtGround();
        } else {
            m_velocityY = -m_velocityY;
            m_shapeHeight[0] = kBoxHeight * s;
            RestoreFullRect();
        }
        return;
    }
    // Falls at up to 400 × s per second; reaching the lane it snaps to it and walks.
    m_velocityY = std::max(m_velocityY - 800.0f * s * dt, -400.0f * s);
    const float y = m_position.y + m_velocityY * dt;
    if (y < g) {
        SetPositionY(g);
        SetState(kStateWalking, false);
    } else {
        SetPositionY(y);
    }
}

void Zombie::PlayGroan() {
    char name[16];
    // One of ten names, "zombie01" to "zombie10"; 16 bytes hold them with the terminator.
    std::snprintf(name, sizeof name, "zombie%02d", std::rand() % 10 + 1);
    PlaySound(name);
}
