// The default 3D projection and the scene's default camera draw the z = 0
// plane one unit to one pixel: a colour layer of whole units, anywhere on
// the 1136 x 640 window, covers exactly its own pixels when read back from a
// real off-screen frame (Mesa). A camera a fraction too near shows edges
// away from the middle a pixel out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "support/HeadlessApp.h"
#include "support/Pixels.h"

using kite::Color4B;
using kite::LayerColor;
using kite::Vec2;
using kitetest::RGB;

namespace {

// A rectangle of whole pixels, GL coordinates: x0, y0 included, x1, y1 not.
struct PixelBox {
    int x0, y0, x1, y1;
    bool operator==(const PixelBox& other) const {
        return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
    }
};

std::ostream& operator<<(std::ostream& out, const PixelBox& box) {
    return out << "[" << box.x0 << ", " << box.x1 << ") x [" << box.y0 << ", " << box.y1 << ")";
}

// The smallest box holding every pixel of the frame (RGBA8, rows top to
// bottom) within 2 of `colour` in each channel, and how many there are: a
// box with nothing in it when none is. Reads the bytes directly: a whole
// frame through rgbAt is slow under the sanitizers.
PixelBox boxOf(const std::vector<uint8_t>& rgba, int width, int height, RGB colour, int* count) {
    PixelBox box{width, height, 0, 0};
    *count = 0;
    const auto near = [](uint8_t got, int expected) { return std::abs(int(got) - expected) <= 2; };
    for (int row = 0; row < height; ++row) {
        const uint8_t* p = rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 4u;
        const int y = height - 1 - row;
        for (int x = 0; x < width; ++x, p += 4) {
            if (!near(p[0], colour.r) || !near(p[1], colour.g) || !near(p[2], colour.b)) continue;
            ++*count;
            box = PixelBox{std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
        }
    }
    return box;
}

TEST(DefaultCameraPixels, LayersOfWholeUnitsCoverExactlyTheirPixels) {
    struct Case {
        const char* what;
        PixelBox layer;
    };
    const Case cases[] = {
        {"a 4 x 4 square at the origin", {0, 0, 4, 4}},
        {"a 4 x 4 square in the top right corner", {1132, 636, 1136, 640}},
        {"off the middle, up and to the right", {900, 500, 1000, 560}},
        {"off the middle, down and to the left", {123, 45, 323, 195}},
        {"across the middle", {500, 300, 640, 340}},
    };
    const RGB red{255, 0, 0};

    kitetest::HeadlessApp app;
    ASSERT_TRUE(app.ok()) << app.error();
    kite::Scene* scene = app.runEmptyScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(app.director()->getProjection(), kite::Director::Projection::_3D);
    const int width = app.surface().pixelWidth();
    const int height = app.surface().pixelHeight();
    ASSERT_EQ(app.director()->getWinSize(), kite::Size(static_cast<float>(width), static_cast<float>(height)));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelBox& b = c.layer;
        LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), static_cast<float>(b.x1 - b.x0),
                                               static_cast<float>(b.y1 - b.y0));
        ASSERT_NE(layer, nullptr);
        layer->setPosition(Vec2(static_cast<float>(b.x0), static_cast<float>(b.y0)));
        scene->addChild(layer);
        const std::vector<uint8_t> pixels = app.tickAndCapture();
        scene->removeChild(layer);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);

        int count = 0;
        EXPECT_EQ(boxOf(pixels, width, height, red, &count), b);
        EXPECT_EQ(count, (b.x1 - b.x0) * (b.y1 - b.y0)) << "pixels of the layer's colour";
    }
}

} // namespace
