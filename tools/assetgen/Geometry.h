// Small 2D vector maths for the drawings: points in design units, y up,
// angles in degrees counter-clockwise.
#pragma once

#include <cmath>

namespace assetgen {

constexpr double kPi = 3.14159265358979323846;

inline double radians(double degrees) { return degrees * kPi / 180.0; }

struct Vec {
    double x = 0;
    double y = 0;
};

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
inline double length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// The vector turned by `degrees` counter-clockwise.
inline Vec rotated(Vec v, double degrees) {
    const double c = std::cos(radians(degrees));
    const double s = std::sin(radians(degrees));
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A unit vector pointing `degrees` counter-clockwise from straight down: 0 is
// down, 90 is +x (forward for a figure facing right), 180 is up. Limb angles
// use this convention.
inline Vec fromDown(double degrees) {
    return {std::sin(radians(degrees)), -std::cos(radians(degrees))};
}

inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
inline Vec lerp(Vec a, Vec b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

} // namespace assetgen
