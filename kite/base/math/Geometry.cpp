#include "base/math/Geometry.h"

#include <algorithm>
#include <cmath>

#include "base/Utils.h" // utils::atof, the engine's number reading for text forms

namespace kite {

const Size Size::ZERO(0.0f, 0.0f);
const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

// ------------------------------------------------------------------ Size

bool Size::equals(const Size& other) const {
    return std::fabs(width - other.width) < kFloatEpsilon &&
           std::fabs(height - other.height) < kFloatEpsilon;
}

// ------------------------------------------------------------------ Rect

void Rect::setRect(float x, float y, float width, float height) {
    origin.set(x, y);
    size.setSize(width, height);
}

bool Rect::equals(const Rect& other) const {
    return origin.equals(other.origin) && size.equals(other.size);
}

bool Rect::containsPoint(const Vec2& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() &&
           point.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& other) const {
    return !(getMaxX() < other.getMinX() || other.getMaxX() < getMinX() ||
             getMaxY() < other.getMinY() || other.getMaxY() < getMinY());
}

bool Rect::intersectsCircle(const Vec2& center, float radius) const {
    const float lowX = std::min(getMinX(), getMaxX());
    const float highX = std::max(getMinX(), getMaxX());
    const float lowY = std::min(getMinY(), getMaxY());
    const float highY = std::max(getMinY(), getMaxY());
    // Distance from the centre to the nearest point of the rectangle.
    const float dx = clampf(center.x, lowX, highX) - center.x;
    const float dy = clampf(center.y, lowY, highY) - center.y;
    return dx * dx + dy * dy <= radius * radius;
}

namespace {

// The span a rectangle covers on each axis, whatever the sign of its size.
struct Span {
    float lowX, highX, lowY, highY;
};

Span spanOf(const Rect& r) {
    return {std::min(r.getMinX(), r.getMaxX()), std::max(r.getMinX(), r.getMaxX()),
            std::min(r.getMinY(), r.getMaxY()), std::max(r.getMinY(), r.getMaxY())};
}

} // namespace

Rect Rect::unionWithRect(const Rect& other) const {
    const Span a = spanOf(*this);
    const Span b = spanOf(other);
    const float lowX = std::min(a.lowX, b.lowX);
    const float lowY = std::min(a.lowY, b.lowY);
    return Rect(lowX, lowY, std::max(a.highX, b.highX) - lowX, std::max(a.highY, b.highY) - lowY);
}

Rect Rect::intersection(const Rect& other) const {
    const Span a = spanOf(*this);
    const Span b = spanOf(other);
    const float lowX = std::max(a.lowX, b.lowX);
    const float highX = std::min(a.highX, b.highX);
    const float lowY = std::max(a.lowY, b.lowY);
    const float highY = std::min(a.highY, b.highY);
    // Written as negations so that NaN extents also count as "apart".
    if (!(lowX <= highX) || !(lowY <= highY)) return Rect::ZERO;
    return Rect(lowX, lowY, highX - lowX, highY - lowY);
}

// ------------------------------------------------------------ text forms

namespace {

// Reads "{a,b}" (anything before the first "{" or after the first "}" is
// ignored) into its two component texts. Fails unless there are exactly two
// non-empty components and no brace inside the pair.
bool splitBracedPair(const std::string& text, std::string* first, std::string* second) {
    if (text.empty()) return false;
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;

    const std::string content = text.substr(open + 1, close - open - 1);
    if (content.empty() || content.find_first_of("{}") != std::string::npos) return false;

    const size_t comma = content.find(',');
    if (comma == std::string::npos) return false;
    // A second comma means three or more pieces.
    if (content.find(',', comma + 1) != std::string::npos) return false;
    *first = content.substr(0, comma);
    *second = content.substr(comma + 1);
    return !first->empty() && !second->empty();
}

// Read like every other number text of the engine: blanks skipped, 0 for no
// number, at most seven digits after the point.
float toFloat(const std::string& piece) {
    return static_cast<float>(utils::atof(piece.c_str()));
}

} // namespace

Vec2 PointFromString(const std::string& text) {
    std::string a, b;
    if (!splitBracedPair(text, &a, &b)) return Vec2::ZERO;
    return Vec2(toFloat(a), toFloat(b));
}

Size SizeFromString(const std::string& text) {
    std::string a, b;
    if (!splitBracedPair(text, &a, &b)) return Size::ZERO;
    return Size(toFloat(a), toFloat(b));
}

Rect RectFromString(const std::string& text) {
    if (text.empty()) return Rect::ZERO;

    // The outer pair runs from the first "{" to the third "}".
    const size_t open = text.find('{');
    size_t close = text.find('}');
    for (int i = 0; i < 2 && close != std::string::npos; ++i) close = text.find('}', close + 1);
    if (open == std::string::npos || close == std::string::npos || close < open) return Rect::ZERO;
    const std::string inner = text.substr(open + 1, close - open - 1);

    // The point part ends at the first "," after its closing brace.
    const size_t pointEnd = inner.find('}');
    if (pointEnd == std::string::npos) return Rect::ZERO;
    const size_t comma = inner.find(',', pointEnd);
    if (comma == std::string::npos) return Rect::ZERO;

    std::string x, y, w, h;
    if (!splitBracedPair(inner.substr(0, comma), &x, &y)) return Rect::ZERO;
    if (!splitBracedPair(inner.substr(comma + 1), &w, &h)) return Rect::ZERO;
    return Rect(toFloat(x), toFloat(y), toFloat(w), toFloat(h));
}

} // namespace kite
