// kite::Size (an extent) and kite::Rect (an axis-aligned rectangle), plus the
// "{x,y}", "{w,h}" and "{{x,y},{w,h}}" text forms that sprite-sheet property
// lists store them in.
//
// Plain values: copied freely, no ownership. Nothing checks signs: a size or
// rectangle may hold negative or non-finite extents.
#pragma once

#include <string>

#include "base/math/Vec2.h"

namespace kite {

class Size {
public:
    float width;
    float height;

    constexpr Size() : width(0.0f), height(0.0f) {}
    constexpr Size(float w, float h) : width(w), height(h) {}
    // The vector's x as width and y as height.
    constexpr explicit Size(const Vec2& v) : width(v.x), height(v.y) {}

    void setSize(float w, float h) { width = w; height = h; }
    // Width and height each differ by less than kFloatEpsilon (strict).
    bool equals(const Size& other) const;

    constexpr Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    constexpr Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    constexpr Size operator*(float k) const { return Size(width * k, height * k); }
    constexpr Size operator/(float k) const { return Size(width / k, height / k); }
    // Exact comparison; use equals for a tolerance.
    constexpr bool operator==(const Size& s) const { return width == s.width && height == s.height; }
    constexpr bool operator!=(const Size& s) const { return !(*this == s); }

    static const Size ZERO;
};

class Rect {
public:
    // The corner with the smallest coordinates (for non-negative sizes).
    Vec2 origin;
    Size size;

    constexpr Rect() {}
    constexpr Rect(float x, float y, float width, float height)
        : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& pos, const Size& sz) : origin(pos), size(sz) {}

    void setRect(float x, float y, float width, float height);

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }

    // Origins equal by Vec2::equals and sizes by Size::equals.
    bool equals(const Rect& other) const;
    // All four edges belong to the rectangle.
    bool containsPoint(const Vec2& point) const;
    // True unless the two are separated; touching edges or corners intersect.
    bool intersectsRect(const Rect& other) const;
    // True when the disc of the given centre and radius overlaps or touches the rectangle.
    bool intersectsCircle(const Vec2& center, float radius) const;
    // Smallest rectangle holding both. Negative extents are read as spans
    // towards smaller coordinates; the result always has a non-negative size.
    Rect unionWithRect(const Rect& other) const;
    // The overlapping part (zero width or height when only edges touch), or
    // Rect::ZERO when the two are apart. Negative extents are read as in
    // unionWithRect.
    Rect intersection(const Rect& other) const;

    // Exact comparison; use equals for a tolerance.
    constexpr bool operator==(const Rect& r) const { return origin == r.origin && size == r.size; }
    constexpr bool operator!=(const Rect& r) const { return !(*this == r); }

    static const Rect ZERO;
};

// Text forms. Every malformed text gives the zero value (Vec2::ZERO,
// Size::ZERO, Rect::ZERO) without a log line; components are read with
// kite::utils::atof, so one that is no number reads as 0 and digits beyond the
// seventh after the point are ignored. Text before the opening brace and after
// the closing one is ignored.
Vec2 PointFromString(const std::string& text); // "{x,y}"
Size SizeFromString(const std::string& text);  // "{w,h}"
Rect RectFromString(const std::string& text);  // "{{x,y},{w,h}}"

} // namespace kite
