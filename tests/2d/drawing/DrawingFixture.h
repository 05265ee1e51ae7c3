// A running headless engine, 320 x 480 pixels at scale 1 (so points are
// pixels), with an empty running scene, for the draw-node and immediate
// drawing tests; and reading a captured frame at a window point.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "support/HeadlessApp.h"
#include "support/Pixels.h"

namespace drawingtest {

constexpr int kWidth = 320;
constexpr int kHeight = 480;

inline kitetest::HeadlessOptions smallWindow() {
    kitetest::HeadlessOptions options;
    options.pixelWidth = kWidth;
    options.pixelHeight = kHeight;
    options.pointScale = 1.0f;
    return options;
}

class DrawingTest : public ::testing::Test {
protected:
    DrawingTest() : app(smallWindow()) {}

    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        renderer = app.director()->getRenderer();
        ASSERT_NE(renderer, nullptr);
    }

    // The colour at window point (x, y), y from the bottom.
    static kitetest::RGB at(const std::vector<uint8_t>& frame, int x, int y) {
        return kitetest::rgbAt(frame, kWidth, kHeight, x, y);
    }

    kitetest::HeadlessApp app;
    kite::Scene* scene = nullptr;
    kite::Renderer* renderer = nullptr;
};

} // namespace drawingtest
