/*
 * Explosion containers that own a fixed set of parts and launch some or all of them together. init
 * creates and retains one part per type, in type order; each burst operation calls Start, which
 * sets the counted part number, activates the container and spawns those parts, and then launches
 * each counted part from an offset table. UpdateObject counts finished parts and the container's
 * life follows that count; Deactivate and DestroySprite pass on to the parts.
 */
#include "play/BodyExplode.h"

#include "2d/Sprite.h"
#include "shell/GameManagerBase.h"

namespace {

// Launch offsets from the burst point, in design units (times the field
// scale), by part index.
const float kBurstX[ZombieExplode::kParts] = {15, 10, -26, -50, 28, -32, -15, 0, 15};
const float kBurstY[ZombieExplode::kParts] = {70, 20, 35, 25, -45, -40, 0, 50, 30};
// Collapse offsets, one for each of the six body-part types.
const float kCollapseX[ZombieExplode::kCollapseParts] = {60, 25, -40, -40, 55, -35};
const float kCollapseY[ZombieExplode::kCollapseParts] = {90, 35, 64, 15, -60, -40};
const float kPlayerX[PlayerExplode::kParts] = {-20, -30, -60, 25, -50, 5, 10, -15, 0, 15};
const float kPlayerY[PlayerExplode::kParts] = {50, 0, -10, -5, -50, -40, -30, 0, 50, 30};

} // namespace

// ---------------------------------------------------------------------------
// BodyExplode

BodyExplode::~BodyExplode() { ReleaseParts(); }

// Each part was retained in init, so this release balances it; zeroing the count keeps later loops
// off released parts.
void BodyExplode::ReleaseParts() {
    for (BodyExplodePart* part : m_parts) {
        part->DestroySprite();
        part->release();
    }
    m_parts.clear();
    m_partCount = 0;
}

void BodyExplode::Spawn(kite::Node* /*layer*/, int /*priority*/, int /*lane*/) {}

void BodyExplode::Start(kite::Node* layer, int priority, int lane, int count, float x, float y) {
    // Only the first count parts are spawned and updated; the rest stay idle in m_parts.
    m_partCount = count;
    SetPosition(x, y);
    Activate(layer, priority);
    for (int i = 0; i < m_partCount; ++i) m_parts[i]->Spawn(layer, priority, lane);
}

bool BodyExplode::UpdateObject(float dt) {
    GameObject::UpdateObject(dt);
    int finished = 0;
    for (int i = 0; i < m_partCount; ++i) {
        if (m_parts[i]->IsFinished()) ++finished;
    }
    // Lives while any counted part is unfinished, such as 5 of 6 in a collapse; with no counted
    // parts it ends at once.
    return finished < m_partCount;
}

void BodyExplode::Deactivate() {
    // Only counted parts were spawned, so only they are deactivated, before the container itself.
    for (int i = 0; i < m_partCount; ++i) m_parts[i]->Deactivate();
    GameObject::Deactivate();
}

void BodyExplode::DestroySprite() {
    GameObject::DestroySprite();
    ReleaseParts();
}

// ---------------------------------------------------------------------------
// ZombieExplode

ZombieExplode* ZombieExplode::create() { return kite::finishCreate(new (std::nothrow) ZombieExplode()); }

bool ZombieExplode::init() {
    if (!GameObject::init()) return false;
    for (int type = 0; type < kParts; ++type) {
        ZombieExplodePart* part = ZombieExplodePart::create();
        // On failure the parts already pushed stay in m_parts and the destructor releases them.
        if (part == nullptr || !part->SetPartImage(type)) return false;
        part->retain();
        m_parts.push_back(part);
    }
    return true;
}

void ZombieExplode::Launch(kite::Node* layer, int priority, int lane, int look, float x, float y, float direction,
                           ZombieExplodePart::BurstKind kind) {
    const float s = FieldScale();
    const bool collapse = kind == ZombieExplodePart::kCollapse;
    const float* offsetsX = collapse ? kCollapseX : kBurstX;
    const float* offsetsY = collapse ? kCollapseY : kBurstY;
    // Parts sit in type order, so a collapse's six are types 0 to 5, the body parts, and the three
    // drop types stay idle.
    Start(layer, priority, lane, collapse ? kCollapseParts : kParts, x, y);
    for (int i = 0; i < m_partCount; ++i) {
        // Offsets scale with the field: at scale 2, part 0 of a burst starts at x + 30, y + 140.
        static_cast<ZombieExplodePart*>(m_parts[i])
            ->Launch(look, x + offsetsX[i] * s, y + offsetsY[i] * s, direction, kind);
    }
}

void ZombieExplode::Burst(kite::Node* layer, int priority, int lane, int look, float x, float y, float direction) {
    Launch(layer, priority, lane, look, x, y, direction, ZombieExplodePart::kBurst);
}

void ZombieExplode::Collapse(kite::Node* layer, int priority, int lane, int look, float x, float y,
                             float direction) {
    Launch(layer, priority, lane, look, x, y, direction, ZombieExplodePart::kCollapse);
}

void ZombieExplode::BurstStrong(kite::Node* layer, int priority, int lane, int look, float x, float y,
                                float direction) {
    Launch(layer, priority, lane, look, x, y, direction, ZombieExplodePart::kBurstStrong);
}

void ZombieExplode::TintBombie() {
    // Must follow a launch, because ZombieExplodePart::Launch resets each sprite to white.
    for (int i = 0; i < m_partCount; ++i) {
        if (kite::Node* sprite = m_parts[i]->GetSprite()) sprite->setColor(kite::Color3B(255, 178, 178));
    }
}

// ---------------------------------------------------------------------------
// PlayerExplode

PlayerExplode* PlayerExplode::create() { return kite::finishCreate(new (std::nothrow) PlayerExplode()); }

bool PlayerExplode::init() {
    if (!GameObject::init()) return false;
    for (int type = 0; type < kParts; ++type) {
        PlayerExplodePart* part = PlayerExplodePart::create();
        if (part == nullptr || !part->SetPartImage(type)) return false;
        part->retain();
        m_parts.push_back(part);
    }
    return true;
}

void PlayerExplode::Burst(kite::Node* layer, int priority, int lane, float x, float y, float direction) {
    const float s = FieldScale();
    Start(layer, priority, lane, kParts, x, y);
    for (int i = 0; i < m_partCount; ++i) {
        static_cast<PlayerExplodePart*>(m_parts[i])->Launch(x + kPlayerX[i] * s, y + kPlayerY[i] * s, direction);
    }
}
