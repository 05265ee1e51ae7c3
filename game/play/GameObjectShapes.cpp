// GameObject's collision shapes: up to three slots, each a circle, an
// axis-aligned box or a polygon placed relative to the sprite's centre, and
// the exact contact tests between two objects and against a rectangle.
// The tests stop at the first pair in contact; circles and boxes never build
// a polygon, and polygon corners are cached per slot until a move, a turn or
// an activation.
#include <algorithm>

#include "play/GameObject.h"

namespace {

// The point of `r` nearest to `p`.
kite::Vec2 NearestPoint(const kite::Rect& r, const kite::Vec2& p) {
    return kite::Vec2(std::min(std::max(p.x, r.getMinX()), r.getMaxX()),
                      std::min(std::max(p.y, r.getMinY()), r.getMaxY()));
}

// A circle touching only the edge of a box is not in contact.
bool CircleTouchesRect(const kite::Vec2& centre, float radius, const kite::Rect& r) {
    return centre.distanceSquared(NearestPoint(r, centre)) < radius * radius;
}

// Even-odd rule; an empty polygon is outside.
bool PointInPolygon(const kite::Vec2& p, const std::vector<kite::Vec2>& poly) {
    bool inside = false;
    const size_t n = poly.size();
    for (size_t k = 0, m = n - 1; k < n; m = k++) {
        const kite::Vec2& a = poly[k];
        const kite::Vec2& b = poly[m];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

bool CircleTouchesPolygon(const kite::Vec2& p, float r, const std::vector<kite::Vec2>& poly) {
    const size_t n = poly.size();
    if (n == 0) return false;
    for (size_t k = 0; k < n; ++k) {
        const kite::Vec2& a = poly[k];
        const kite::Vec2& b = poly[k == 0 ? n - 1 : k - 1];
        const kite::Vec2 edge = b - a;
        const float len2 = edge.lengthSquared();
        // A degenerate edge (two equal corners) is tested as its point.
        float t = len2 > 0.0f ? -edge.dot(a - p) / len2 : 0.0f;
        t = std::min(std::max(t, 0.0f), 1.0f);
        const kite::Vec2 q = a + edge * t;
        if (q.distanceSquared(p) < r * r) return true;
    }
    return PointInPolygon(p, poly);
}

} // namespace

int GameObject::GetShapeCount() const {
    int count = 0;
    while (count < kMaxShapes && m_shapeType[count] != kShapeNone) ++count;
    return count;
}

int GameObject::GetShapeType(int slot) const { return m_shapeType[slot]; }

kite::Vec2 GameObject::GetShapeOffset(int slot) const { return m_shapeOffset[slot]; }

kite::Vec2 GameObject::GetShapeCenter(int slot) const { return GetCenter() + m_shapeOffset[slot]; }

float GameObject::GetShapeRadius(int slot) const {
    return m_shapeType[slot] == kShapeCircle ? m_shapeRadius[slot] : (m_shapeWidth[slot] + m_shapeHeight[slot]) / 2.0f;
}

float GameObject::GetShapeWidth(int slot) const {
    return m_shapeType[slot] == kShapeCircle ? 2.0f * m_shapeRadius[slot] : m_shapeWidth[slot];
}

float GameObject::GetShapeHeight(int slot) const {
    return m_shapeType[slot] == kShapeCircle ? 2.0f * m_shapeRadius[slot] : m_shapeHeight[slot];
}

const std::vector<kite::Vec2>& GameObject::GetShapePolygon(int slot) {
    if (m_polygonDirty[slot]) {
        m_polygonDirty[slot] = false;
        // Translated only: the object's rotation never turns a polygon.
        const kite::Vec2 base = GetCollisionCenter() + GetShapeOffset(slot);
        const std::vector<kite::Vec2>& local = m_localPolygon[slot];
        std::vector<kite::Vec2>& world = m_worldPolygon[slot];
        world.resize(local.size());
        for (size_t k = 0; k < local.size(); ++k) world[k] = base + local[k];
    }
    return m_worldPolygon[slot];
}

kite::Rect GameObject::GetShapeBounds(int slot) {
    const kite::Vec2 c = GetCenter() + m_shapeOffset[slot];
    switch (m_shapeType[slot]) {
    case kShapeCircle: {
        const float r = m_shapeRadius[slot];
        return kite::Rect(c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    }
    case kShapeBox: {
        const float w = m_shapeWidth[slot];
        const float h = m_shapeHeight[slot];
        return kite::Rect(c.x - w / 2.0f, c.y - h / 2.0f, w, h);
    }
    case kShapePolygon: {
        const std::vector<kite::Vec2>& poly = GetShapePolygon(slot);
        // No kind makes an empty polygon; its bounds are the empty rectangle
        // at the base point.
        if (poly.empty()) return kite::Rect(GetCollisionCenter() + GetShapeOffset(slot), kite::Size::ZERO);
        float minX = poly[0].x, maxX = poly[0].x, minY = poly[0].y, maxY = poly[0].y;
        for (const kite::Vec2& v : poly) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
        return kite::Rect(minX, minY, maxX - minX, maxY - minY);
    }
    default:
        return kite::Rect(c, kite::Size::ZERO);
    }
}

bool GameObject::IsCollisionIgnored(GameObject* /*other*/) const { return m_ignoreCollisions; }

bool GameObject::CollidesWith(GameObject* other) {
    if (other == nullptr) return false;
    const int countA = GetShapeCount();
    const int countB = other->GetShapeCount();
    if (countA == 0 || countB == 0 || m_killed || other->m_killed) return false;
    if (IsCollisionIgnored(other) || other->IsCollisionIgnored(this)) return false;

    for (int i = 0; i < countA; ++i) {
        for (int j = 0; j < countB; ++j) {
            const int ta = m_shapeType[i];
            const int tb = other->m_shapeType[j];
            bool contact = false;
            if (ta == kShapeCircle && tb == kShapeCircle) {
                contact = GetShapeCenter(i).distance(other->GetShapeCenter(j)) <= m_shapeRadius[i] + other->m_shapeRadius[j];
            } else if (ta == kShapeBox && tb == kShapeBox) {
                contact = GetShapeBounds(i).intersectsRect(other->GetShapeBounds(j));
            } else if (ta == kShapeCircle && tb == kShapeBox) {
                contact = CircleTouchesRect(GetShapeCenter(i), m_shapeRadius[i], other->GetShapeBounds(j));
            } else if (ta == kShapeBox && tb == kShapeCircle) {
                contact = CircleTouchesRect(other->GetShapeCenter(j), other->m_shapeRadius[j], GetShapeBounds(i));
            } else if (ta == kShapeCircle && tb == kShapePolygon) {
                contact = CircleTouchesPolygon(GetShapeCenter(i), m_shapeRadius[i], other->GetShapePolygon(j));
            } else if (ta == kShapePolygon && tb == kShapeCircle) {
                contact = CircleTouchesPolygon(other->GetShapeCenter(j), other->m_shapeRadius[j], GetShapePolygon(i));
            }
            // Box and polygon, two polygons: never in contact.
            if (contact) return true;
        }
    }
    return false;
}

bool GameObject::IntersectsRect(const kite::Rect& rect) {
    const int count = GetShapeCount();
    if (count == 0 || m_killed) return false;
    for (int i = 0; i < count; ++i) {
        if (m_shapeType[i] == kShapeCircle) {
            if (CircleTouchesRect(GetShapeCenter(i), m_shapeRadius[i], rect)) return true;
        } else if (m_shapeType[i] == kShapeBox) {
            if (GetShapeBounds(i).intersectsRect(rect)) return true;
        }
    }
    return false;
}
