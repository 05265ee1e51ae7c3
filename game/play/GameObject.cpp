/*
 * Base behaviour of every field object: sprite ownership, the activate, update and deactivate
 * cycle, placement and size queries. Activate registers per-frame updates, either with the play
 * layer's shared ObjectUpdateRun of the same priority or directly with the scheduler. update calls
 * the virtual UpdateObject each frame. It hands the object to the game manager's RecycleObject
 * when UpdateObject fails, when the object is killed, or when it has left past the left edge. The
 * position setters keep the sprite on whole pixels plus an offset and mark the collision polygons
 * dirty through OnPositionChanged.
 */
#include "play/GameObject.h"

#include <algorithm>
#include <cmath>

#include "2d/ActionManager.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Log.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "shell/CommonScene.h"
#include "play/CollisionBox.h"
#include "play/ObjectUpdateRun.h"
#include "play/PlayLayer.h"
#include "shell/GameManagerBase.h"

namespace {

// Whole-number part toward zero, as the sprite is placed on whole pixels.
float Truncated(float v) { return std::trunc(v); }

} // namespace

GameObject::~GameObject() {
    // A pooled object keeps its sprite until the pools are released; one
    // destroyed any other way must not leak it or leave it on a layer.
    if (m_sprite != nullptr) GameObject::DestroySprite();
    DetachCollisionBox();
    // If the shared run still exists, it forgets this object so it never updates a destroyed one.
    if (auto run = m_updateRun.lock()) run->Forget(this);
}

bool GameObject::init() {
    m_kind = -1;
    // Starting inactive makes a Recycle before the first Activate do nothing.
    m_inactive = true;
    m_killed = false;
    m_removeWhenOffLeft = true;
    m_offLeftMargin = 0.0f;
    m_showCollisionShapes = false;
    m_collisionBox = nullptr;
    m_velocityX = 0.0f;
    m_velocityY = 0.0f;
    for (int i = 0; i < kMaxShapes; ++i) {
        m_shapeType[i] = kShapeNone;
        m_shapeOffset[i] = kite::Vec2::ZERO;
        m_shapeRadius[i] = 0.0f;
        m_shapeWidth[i] = 0.0f;
        m_shapeHeight[i] = 0.0f;
    }
    return true;
}

// A design width of 2048 gives 2 and 1024 gives 1.
float GameObject::FieldScale() { return GameManagerBase::GetInstance()->GetDesignWidth() / 1024.0f; }

void GameObject::update(float dt) {
    if (GameManagerBase::GetInstance()->IsGamePaused()) return;
    // Clamping a long frame keeps objects from jumping far in one step.
    dt = std::min(dt, kMaxFrameTime);

    if (IsUpdateEnabled()) {
        // A killed object is recycled without its UpdateObject running again.
        if (m_killed || !UpdateObject(dt)) {
            Recycle();
            // The return skips the off-left test for an object already handed back.
            return;
        }
    }

    // This test runs even when updates are disabled. Width 40, anchor 0.5 and x -25 give a left of
    // -45, so the right edge is at -5, below 0, and the object is recycled.
    if (m_removeWhenOffLeft) {
        const float w = GetScaledWidth();
        const float left = m_sprite != nullptr ? GetPositionX() - w * m_sprite->getAnchorPoint().x : GetPositionX();
        if (left + w + m_offLeftMargin < 0.0f) Recycle();
    }
}

bool GameObject::UpdateObject(float dt) {
    if (m_angularSpeed != 0.0f) {
        // Rotation 350, speed 100 and dt 0.2 give 370, which wraps to 10.
        float a = GetRotation() + m_angularSpeed * dt;
        while (a < 0.0f) a += 360.0f;
        while (a > 360.0f) a -= 360.0f;
        // The loops leave an exact 360 alone, so it is mapped here to keep the angle in [0, 360).
        if (a == 360.0f) a = 0.0f;
        SetRotation(a);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Field life

void GameObject::DestroySprite() {
    if (m_sprite == nullptr) return;
    m_sprite->removeFromParentAndCleanup(true);
    m_sprite->release();
    m_sprite = nullptr;
}

void GameObject::SetSprite(kite::Node* sprite) {
    // Without this guard, destroying the old sprite would release the one being set.
    if (sprite == m_sprite) return;
    if (sprite != nullptr) sprite->retain();
    // Only the shown sprite goes; kinds' other sprites stay.
    GameObject::DestroySprite();
    m_sprite = sprite;
}

void GameObject::Activate(kite::Node* layer, int priority) {
    m_parentLayer = layer;
    m_inactive = false;
    m_killed = false;
    // A pooled object starts every activation fresh: collisions on, not yet on screen, no rotation
    // or spin.
    m_ignoreCollisions = false;
    m_enteredScreen = false;
    MarkPolygonsDirty();
    m_rotation = 0.0f;
    m_angularSpeed = 0.0f;
    if (m_sprite != nullptr) m_sprite->setRotation(0.0f);

    // The object node never runs in the scene graph, so it registers its
    // update itself. Inside the scheduler's pass a registration revives an
    // entry that a recycle earlier in the same pass only marked.
    if (priority != kNoUpdatePriority) StartUpdates(layer, priority);

    // Only an updating object with the flag set and no box yet gets one.
    if (IsUpdateEnabled() && m_showCollisionShapes && m_collisionBox == nullptr) {
        m_collisionBox = CollisionBox::create();
        if (m_collisionBox != nullptr) {
            m_collisionBox->retain();
            m_collisionBox->SetOwner(this);
            // The manager parents the box, and the retain above is the object's own reference.
            GameManagerBase::GetInstance()->AddObjectNode(m_collisionBox);
        }
    }
}

void GameObject::StartUpdates(kite::Node* layer, int priority) {
    auto* play = dynamic_cast<PlayLayer*>(layer);
    // Only a play layer offers a shared run.
    std::shared_ptr<ObjectUpdateRun> run = play != nullptr ? play->GetObjectUpdates() : nullptr;
    // A run at another priority is not used, so the object falls back to the scheduler.
    if (run != nullptr && run->GetPriority() != priority) run = nullptr;
    // Changing runs leaves the old run or the scheduler first, so the object is never updated
    // twice.
    if (run != m_updateRun.lock()) {
        StopUpdates();
        m_updateRun = run;
    }
    if (run != nullptr) {
        run->Join(this, getScheduler());
    } else {
        getScheduler()->scheduleUpdate(this, priority, false);
    }
}

void GameObject::StopUpdates() {
    // The run is remembered: a start later in the same pass finds the place.
    if (auto run = m_updateRun.lock()) {
        run->Leave(this);
    } else {
        getScheduler()->unscheduleUpdate(this);
    }
}

void GameObject::Deactivate() {
    // Updates stop before the sprite comes off, and the sprite keeps its reference for the next
    // activation.
    StopUpdates();
    if (m_sprite != nullptr && m_sprite->getParent() != nullptr) m_sprite->getParent()->removeChild(m_sprite, true);
    DetachCollisionBox();
    for (auto& corners : m_localPolygon) corners.clear();
    m_parentLayer = nullptr;
    m_inactive = true;
}

void GameObject::DetachCollisionBox() {
    if (m_collisionBox == nullptr) return;
    m_collisionBox->SetOwner(nullptr);
    m_collisionBox->removeFromParentAndCleanup(true);
    m_collisionBox->release();
    m_collisionBox = nullptr;
}

void GameObject::Recycle() {
    // m_inactive is set only after the manager call, and it makes any later call a no-op until the
    // next Activate.
    if (m_inactive) return;
    GameManagerBase::GetInstance()->RecycleObject(this);
    m_inactive = true;
}

void GameObject::SetPaused(bool paused) {
    // Nothing is done when the sprite runs no actions.
    if (m_sprite == nullptr || m_sprite->getNumberOfRunningActions() == 0) return;
    kite::ActionManager* actions = kite::Director::getInstance()->getActionManager();
    if (paused) {
        actions->pauseTarget(m_sprite);
    } else {
        actions->resumeTarget(m_sprite);
    }
}

// ---------------------------------------------------------------------------
// Placement

void GameObject::PlaceSprite() {
    if (m_sprite == nullptr) return;
    // Position (10.7, 5.2) with offset (3, 0) puts the sprite at (13, 5).
    m_sprite->setPosition(Truncated(m_position.x) + m_spriteOffset.x, Truncated(m_position.y) + m_spriteOffset.y);
}

void GameObject::SetPosition(const kite::Vec2& position) { SetPosition(position.x, position.y); }

void GameObject::SetPosition(float x, float y) {
    // Each whole move saves both axes, and each single-axis setter saves only its own axis.
    m_previousPosition = m_position;
    m_position.set(x, y);
    PlaceSprite();
    OnPositionChanged();
}

void GameObject::SetPositionX(float x) {
    m_previousPosition.x = m_position.x;
    m_position.x = x;
    if (m_sprite != nullptr) m_sprite->setPositionX(Truncated(x) + m_spriteOffset.x);
    OnPositionChanged();
}

void GameObject::SetPositionY(float y) {
    m_previousPosition.y = m_position.y;
    m_position.y = y;
    if (m_sprite != nullptr) m_sprite->setPositionY(Truncated(y) + m_spriteOffset.y);
    OnPositionChanged();
}

void GameObject::SetSpriteOffset(const kite::Vec2& offset) {
    m_spriteOffset = offset;
    PlaceSprite();
    OnSpriteOffsetChanged();
}

void GameObject::SetSpriteOffsetX(float x) {
    m_spriteOffset.x = x;
    // Changing an offset does not mark polygons dirty; only OnSpriteOffsetChanged runs.
    if (m_sprite != nullptr) m_sprite->setPositionX(x + Truncated(m_position.x));
    OnSpriteOffsetChanged();
}

void GameObject::SetSpriteOffsetY(float y) {
    m_spriteOffset.y = y;
    if (m_sprite != nullptr) m_sprite->setPositionY(y + Truncated(m_position.y));
    OnSpriteOffsetChanged();
}

void GameObject::SetRotation(float degrees) {
    m_rotation = degrees;
    if (m_sprite != nullptr) m_sprite->setRotation(degrees);
    OnRotationChanged();
}

void GameObject::OnPositionChanged() { MarkPolygonsDirty(); }

void GameObject::OnRotationChanged() { MarkPolygonsDirty(); }

void GameObject::MarkPolygonsDirty() {
    for (bool& dirty : m_polygonDirty) dirty = true;
}

// ---------------------------------------------------------------------------
// Size

float GameObject::GetScaledWidth() const {
    return m_sprite != nullptr ? m_sprite->getContentSize().width * m_sprite->getScaleX() : 0.0f;
}

float GameObject::GetScaledHeight() const {
    return m_sprite != nullptr ? m_sprite->getContentSize().height * m_sprite->getScaleY() : 0.0f;
}

kite::Vec2 GameObject::GetCenter() const {
    if (m_sprite == nullptr) return m_position;
    const float w = GetScaledWidth();
    const float h = GetScaledHeight();
    const kite::Vec2& anchor = m_sprite->getAnchorPoint();
    // Width 40, height 60 and anchor (0.5, 0) at (100, 200) give the centre (100, 230).
    return kite::Vec2(m_position.x - w * anchor.x + w / 2.0f, m_position.y - h * anchor.y + h / 2.0f);
}

float GameObject::GetBoundingRadius() const {
    if (m_sprite == nullptr) return 0.0f;
    const float hw = GetScaledWidth() / 2.0f;
    const float hh = GetScaledHeight() / 2.0f;
    // The half-diagonal of a 40 by 60 sprite is sqrt(400 + 900), about 36.1.
    return std::sqrt(hw * hw + hh * hh);
}

float GameObject::GetMaxHalfExtent() const {
    if (m_sprite == nullptr) return 0.0f;
    return std::max(GetScaledWidth() / 2.0f, GetScaledHeight() / 2.0f);
}

float GameObject::GetBottom() const {
    if (m_sprite == nullptr) return m_position.y;
    return m_position.y - GetScaledHeight() * m_sprite->getAnchorPoint().y;
}

// ---------------------------------------------------------------------------
// Helpers

kite::Node* GameObject::GetGameLayer(int tag) {
    CommonScene* scene = GameManagerBase::GetInstance()->GetGameScene();
    return scene != nullptr ? scene->getChildByTag(tag) : nullptr;
}

bool GameObject::HasEnteredScreen() {
    // Once set, the flag stays true until Activate clears it.
    if (m_enteredScreen) return true;
    GameManagerBase* manager = GameManagerBase::GetInstance();
    // The edges count as inside the screen.
    if (m_position.x >= 0.0f && m_position.x <= manager->GetDesignWidth() && m_position.y >= 0.0f &&
        m_position.y <= manager->GetDesignHeight()) {
        m_enteredScreen = true;
    }
    return m_enteredScreen;
}

kite::Sprite* GameObject::CreateFrameSprite(const char* frameName) {
    kite::Sprite* sprite = kite::Sprite::createWithSpriteFrameName(frameName);
    if (sprite == nullptr) kite::log("GameObject: no sprite frame \"%s\" is loaded", frameName);
    return sprite;
}

void GameObject::SetOpacityLevel(float level) {
    // Negative levels are stored as 0, and levels above 1 are kept but capped at 255 on the
    // sprite. A level of 0.5 gives lround(127.5), which is 128.
    m_opacityLevel = std::max(level, 0.0f);
    if (m_sprite != nullptr) {
        m_sprite->setOpacity(static_cast<uint8_t>(std::lround(std::min(m_opacityLevel, 1.0f) * 255.0f)));
    }
}

PlayLayer* GameObject::GetPlayLayer() const { return dynamic_cast<PlayLayer*>(m_parentLayer); }

void GameObject::PlaySound(const char* name) { GameManagerBase::GetInstance()->PlaySoundEffect(name); }

bool GameObject::IsShowingFrame(const char* frameName, kite::Node* node) const {
    // With no node given, the object's own sprite is tested.
    auto* sprite = dynamic_cast<kite::Sprite*>(node != nullptr ? node : m_sprite);
    if (sprite == nullptr || frameName == nullptr) return false;
    kite::SpriteFrame* frame = kite::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return frame != nullptr && sprite->isFrameDisplayed(frame);
}
