// Tolerance assertions for the math tests: component-wise EXPECT_NEAR with the
// failing component named in the message.
#pragma once

#include <gtest/gtest.h>

#include "base/math/Mat4.h"
#include "base/math/Quaternion.h"
#include "base/math/Vec2.h"
#include "base/math/Vec3.h"

namespace kitetest {

// Default absolute tolerance for every expectNear overload. A caller can pass a tighter or looser
// bound as the last argument.
constexpr float kTol = 1e-5f;

// Each component gets its own EXPECT_NEAR, so one call reports every component that differs
// instead of stopping at the first. The streamed name says which component failed.
inline void expectNear(const kite::Vec2& actual, const kite::Vec2& expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol) << "x";
    EXPECT_NEAR(actual.y, expected.y, tol) << "y";
}

inline void expectNear(const kite::Vec3& actual, const kite::Vec3& expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol) << "x";
    EXPECT_NEAR(actual.y, expected.y, tol) << "y";
    EXPECT_NEAR(actual.z, expected.z, tol) << "z";
}

inline void expectNear(const kite::Quaternion& actual, const kite::Quaternion& expected,
                       float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol) << "x";
    EXPECT_NEAR(actual.y, expected.y, tol) << "y";
    EXPECT_NEAR(actual.z, expected.z, tol) << "z";
    EXPECT_NEAR(actual.w, expected.w, tol) << "w";
}

// All 16 entries of m are compared by flat index. The message carries only that index, so how m is
// laid out decides which row and column a failing index means.
inline void expectNear(const kite::Mat4& actual, const kite::Mat4& expected, float tol = kTol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tol) << "m[" << i << "]";
}

} // namespace kitetest
