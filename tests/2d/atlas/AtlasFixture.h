// A running headless engine, 320 x 480 pixels at scale 1, with an empty
// running scene, for the atlas-node and character-map label tests; and
// textures made of solid-coloured cells.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Types.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "support/HeadlessApp.h"
#include "support/Pixels.h"

namespace atlastest {

constexpr int kWidth = 320;
constexpr int kHeight = 480;

class AtlasTest : public ::testing::Test {
protected:
    AtlasTest() : app(options()) {}

    static kitetest::HeadlessOptions options() {
        kitetest::HeadlessOptions o;
        o.pixelWidth = kWidth;
        o.pixelHeight = kHeight;
        o.pointScale = 1.0f;
        return o;
    }

    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        scene = app.runEmptyScene();
        ASSERT_NE(scene, nullptr);
        renderer = app.director()->getRenderer();
    }

    void TearDown() override {
        for (kite::Texture2D* texture : _textures) texture->release();
        _textures.clear();
    }

    // A texture of columns x rows cells of cellW x cellH pixels; cell i
    // (row by row) is colours[i % colours.size()]. Held until the test ends.
    kite::Texture2D* cellTexture(int columns, int rows, int cellW, int cellH, const std::vector<kite::Color4B>& colours,
                                 bool premultiplied) {
        const int w = columns * cellW;
        const int h = rows * cellH;
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const kite::Color4B c = colours[static_cast<size_t>((y / cellH) * columns + x / cellW) % colours.size()];
                uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
        kite::Image* image = new kite::Image();
        EXPECT_TRUE(image->initWithRawData(rgba.data(), static_cast<int64_t>(rgba.size()), w, h, 8, premultiplied));
        kite::Texture2D* texture = new kite::Texture2D();
        EXPECT_TRUE(texture->initWithImage(image));
        image->release();
        _textures.push_back(texture);
        return texture;
    }

    kite::Texture2D* plainTexture(int w, int h, bool premultiplied) {
        return cellTexture(1, 1, w, h, {kite::Color4B(255, 255, 255, 255)}, premultiplied);
    }

    static kitetest::RGB at(const std::vector<uint8_t>& frame, int x, int y) {
        return kitetest::rgbAt(frame, kWidth, kHeight, x, y);
    }

    kitetest::HeadlessApp app;
    kite::Scene* scene = nullptr;
    kite::Renderer* renderer = nullptr;

private:
    std::vector<kite::Texture2D*> _textures;
};

} // namespace atlastest
