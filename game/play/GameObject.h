// GameObject: the base of everything on the play field (the player, zombies,
// heads, pellets, grenades, explosions, shells, flashes, pickups, molehills,
// blood and body parts).
//
// The object node itself is never in the scene graph: it is the unit of
// reference counting, pooling and per-frame scheduling. What is drawn is the
// object's sprite (plus any further sprites a kind owns), which the kind's
// spawn adds to the play layer. The base keeps the logical position and
// rotation and mirrors them onto the sprite, runs a capped per-frame update
// that calls the kind's UpdateObject, hands a finished object back to its
// pool through the game manager, and carries up to three collision shapes
// (GameObjectShapes.cpp).
//
// Ownership: the play layer's pools hold one reference to each pooled
// object; the play layer holds the player. An object holds one reference to
// its sprite from the kind's init until DestroySprite (or its destruction).
// While the object is active its sprites are children of the parent layer,
// which retains them; Deactivate takes them out. The parent layer is not
// retained: it outlives every active object (it deactivates them all before
// it goes). The collision overlay, when shown, is a child of the play layer
// and also held by the object (one reference) until Deactivate.
// Main thread only.
#pragma once

#include <memory>
#include <new>
#include <vector>

#include "2d/Node.h"
#include "base/RefCreate.h" // every kind's create: kite::finishCreate
#include "base/math/Geometry.h"
#include "base/math/Vec2.h"
#include "shell/List.h"

class CollisionBox;
class ObjectUpdateRun;
class PlayLayer;
namespace kite {
class Sprite;
} // namespace kite

class GameObject : public kite::Node {
public:
    // Shape slot types.
    enum ShapeType { kShapeNone = 0, kShapeCircle = 1, kShapeBox = 2, kShapePolygon = 3 };
    static constexpr int kMaxShapes = 3;
    // Longest step an object sees in one update, in seconds.
    static constexpr float kMaxFrameTime = 0.05f;
    // Activating with this priority puts the object on the field without a
    // per-frame update.
    static constexpr int kNoUpdatePriority = -2147483647;

    ~GameObject() override;

    // Resets the fields to their values on the field's terms (kind -1,
    // inactive, no shapes...); does not call Node::init. Kinds call it first
    // from their own init, then load their sprites.
    bool init() override;
    // The scheduler's per-frame call while active: nothing while the game is
    // paused; else the capped step, the killed flag, UpdateObject and the
    // off-left check (any of which may hand the object back).
    void update(float dt) override;

    // ---- virtual operations ----
    // Removes the sprite from its parent (with clean-up) and releases it.
    virtual void DestroySprite();
    // Puts the object on the field of `layer` and registers its update at
    // `priority` (none for kNoUpdatePriority): on the play layer at the
    // objects' priority it joins the layer's update run, which calls it in
    // the order its own scheduler entry would have been. Attaches no sprite.
    virtual void Activate(kite::Node* layer, int priority);
    // Takes it off the field: update removed, sprite and overlay detached.
    virtual void Deactivate();
    kite::Node* GetSprite() const { return m_sprite; }
    virtual void SetPosition(const kite::Vec2& position);
    // The sprite goes to the whole-number part (toward zero) plus the offset.
    virtual void SetPosition(float x, float y);
    virtual void SetPositionX(float x);
    virtual void SetPositionY(float y);
    virtual void SetSpriteOffset(const kite::Vec2& offset);
    virtual void SetSpriteOffsetX(float x);
    virtual void SetSpriteOffsetY(float y);
    virtual kite::Vec2 GetPosition() const { return m_position; }
    virtual float GetPositionX() const { return m_position.x; }
    virtual float GetPositionY() const { return m_position.y; }
    // Centre of the sprite's scaled box; the position without a sprite.
    virtual kite::Vec2 GetCenter() const;
    virtual void SetRotation(float degrees);
    virtual float GetRotation() const { return m_rotation; }
    virtual void SetAngularSpeed(float degreesPerSecond) { m_angularSpeed = degreesPerSecond; }
    virtual float GetAngularSpeed() const { return m_angularSpeed; }
    // The sprite's content size times its scale; 0 without a sprite.
    virtual float GetScaledWidth() const;
    virtual float GetScaledHeight() const;
    virtual float GetBoundingRadius() const;
    virtual float GetMaxHalfExtent() const;
    virtual kite::Vec2 GetPreviousPosition() const { return m_previousPosition; }
    virtual float GetPreviousPositionX() const { return m_previousPosition.x; }
    virtual float GetPreviousPositionY() const { return m_previousPosition.y; }
    // Pauses or resumes the sprite's running actions.
    virtual void SetPaused(bool paused);
    // Hands the object back to its pool, at most once per activation.
    virtual void Recycle();

    // ---- shapes (GameObjectShapes.cpp) ----
    // The number of leading slots whose type is not none.
    virtual int GetShapeCount() const;
    virtual int GetShapeType(int slot) const;
    virtual kite::Vec2 GetShapeCenter(int slot) const;
    virtual kite::Rect GetShapeBounds(int slot);
    // World corners of a polygon slot, recomputed when the slot is dirty.
    virtual const std::vector<kite::Vec2>& GetShapePolygon(int slot);
    virtual float GetShapeRadius(int slot) const;
    virtual float GetShapeWidth(int slot) const;
    virtual float GetShapeHeight(int slot) const;
    virtual bool CollidesWith(GameObject* other);
    virtual bool IntersectsRect(const kite::Rect& rect);
    // This object's ignore flag; the other object is not looked at.
    virtual bool IsCollisionIgnored(GameObject* other) const;

    // The kind's per-frame logic; false hands the object back. By default it
    // turns the object by its angular speed and answers true.
    virtual bool UpdateObject(float dt);
    virtual void OnPositionChanged();
    virtual void OnRotationChanged();
    // y of the sprite's lower edge; the position y without a sprite.
    virtual float GetBottom() const;
    virtual void OnSpriteOffsetChanged() {}
    // The base point of polygon shapes.
    virtual kite::Vec2 GetCollisionCenter() const { return GetCenter(); }
    virtual kite::Vec2 GetShapeOffset(int slot) const;
    // False: update neither checks the killed flag nor calls UpdateObject,
    // and Activate makes no overlay.
    virtual bool IsUpdateEnabled() const { return true; }

    // ---- helpers for the kinds ----
    // The game scene's child layer with this tag (0 the play layer, 1 the
    // in-game interface layer), or null.
    static kite::Node* GetGameLayer(int tag);
    // Latches true once the position has been inside the design area;
    // Activate clears the latch.
    bool HasEnteredScreen();
    // Whether the sprite (or `node`, when given) shows the named frame of
    // the loaded sheets; false for a missing node or frame, or a node that
    // is no sprite.
    bool IsShowingFrame(const char* frameName, kite::Node* node = nullptr) const;

    // ---- state read and set by the kinds and the play layer ----
    int GetKind() const { return m_kind; }
    kite::Node* GetParentLayer() const { return m_parentLayer; }
    bool IsInactive() const { return m_inactive; }
    bool IsKilled() const { return m_killed; }
    void SetKilled(bool killed) { m_killed = killed; }
    bool IsRemovedWhenOffLeft() const { return m_removeWhenOffLeft; }
    void SetRemoveWhenOffLeft(bool remove) { m_removeWhenOffLeft = remove; }
    float GetOffLeftMargin() const { return m_offLeftMargin; }
    void SetOffLeftMargin(float margin) { m_offLeftMargin = margin; }
    void SetIgnoreCollisions(bool ignore) { m_ignoreCollisions = ignore; }
    void SetShowCollisionShapes(bool show) { m_showCollisionShapes = show; }
    CollisionBox* GetCollisionBox() const { return m_collisionBox; }
    float GetVelocityX() const { return m_velocityX; }
    float GetVelocityY() const { return m_velocityY; }
    const kite::Vec2& GetSpriteOffset() const { return m_spriteOffset; }
    // The level of the latest fade step (1 when not fading).
    float GetOpacityLevel() const { return m_opacityLevel; }

    // Where a play layer lists this object while it is on the field: the
    // active list of its pool kind and the node holding it there (all empty
    // otherwise). Written only by the play layer, as it links and unlinks
    // the node, so that handing the object back needs no walk of the list.
    struct ActivePlace {
        List<GameObject*>* list = nullptr;
        List<GameObject*>::Node* node = nullptr;
        int kind = -1;
    };
    const ActivePlace& GetActivePlace() const { return m_activePlace; }
    void SetActivePlace(const ActivePlace& place) { m_activePlace = place; }

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

protected:
    GameObject() = default;

    // Places the sprite at the truncated position plus the offset.
    void PlaceSprite();
    // Makes `sprite` the object's sprite, retaining it; the previous one is
    // destroyed first.
    void SetSprite(kite::Node* sprite);
    // The design width / 1024 that play-field lengths are written in.
    static float FieldScale();
    // A sprite showing the named frame of the loaded sheets (autoreleased),
    // or null with a log line when no sheet has that frame.
    static kite::Sprite* CreateFrameSprite(const char* frameName);
    // Fading: the sprite's opacity as a level from 0 to 1, kept in single
    // precision so that a fade keeps its rate at any frame time (the byte
    // opacity alone would lose up to a fifth per frame to rounding).
    void SetOpacityLevel(float level);
    // The play layer this object is on (its parent layer), or null.
    PlayLayer* GetPlayLayer() const;
    // Plays a sound effect by name through the game manager.
    static void PlaySound(const char* name);

    int m_kind = -1;
    kite::Vec2 m_position;
    float m_rotation = 0.0f;
    kite::Node* m_sprite = nullptr;
    kite::Node* m_parentLayer = nullptr;
    kite::Vec2 m_spriteOffset;
    float m_angularSpeed = 0.0f;
    kite::Vec2 m_previousPosition;
    bool m_inactive = true;
    bool m_killed = false;

    // Shape slots: a kind writes types and sizes directly when it spawns.
    int m_shapeType[kMaxShapes] = {kShapeNone, kShapeNone, kShapeNone};
    kite::Vec2 m_shapeOffset[kMaxShapes];
    float m_shapeRadius[kMaxShapes] = {0.0f, 0.0f, 0.0f};
    float m_shapeWidth[kMaxShapes] = {0.0f, 0.0f, 0.0f};
    float m_shapeHeight[kMaxShapes] = {0.0f, 0.0f, 0.0f};
    // Polygon corners relative to the shape's base point, in order around.
    std::vector<kite::Vec2> m_localPolygon[kMaxShapes];
    bool m_ignoreCollisions = false;
    std::vector<kite::Vec2> m_worldPolygon[kMaxShapes];
    bool m_polygonDirty[kMaxShapes] = {true, true, true};

    bool m_removeWhenOffLeft = true;
    float m_offLeftMargin = 0.0f;
    bool m_showCollisionShapes = false;
    CollisionBox* m_collisionBox = nullptr;
    float m_velocityX = 0.0f;
    float m_velocityY = 0.0f;
    bool m_enteredScreen = false;
    float m_opacityLevel = 1.0f;
    // The run the object joined last (its place there may outlive the
    // membership until the scheduler's pass ends); empty for the scheduler.
    // Weak: the layer owning the run may go first.
    std::weak_ptr<ObjectUpdateRun> m_updateRun;
    ActivePlace m_activePlace;

private:
    // Registers or removes the per-frame update (the layer's run or a
    // scheduler entry of its own).
    void StartUpdates(kite::Node* layer, int priority);
    void StopUpdates();
    void MarkPolygonsDirty();
    // Takes the overlay off the layer and gives up the object's reference.
    void DetachCollisionBox();
};
