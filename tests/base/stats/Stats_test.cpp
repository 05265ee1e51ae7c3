// The director's statistics display: the three labels made with the GL view
// over the built-in digit image, their texts and when they change, their
// places, drawing on top of the scene (read back), re-creation, and the
// digit image itself (its size, its cells, and that the generator in the
// repository still writes exactly the embedded bytes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/StatsDigitsImage.h"
#include "platform/GLView.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/HeadlessApp.h"
#include "support/Pixels.h"
#include "support/TempDir.h"

using kite::LabelAtlas;

namespace {

// Window size in pixels, also used to index captured frames.
constexpr int kWidth = 480;
constexpr int kHeight = 320;

kitetest::HeadlessOptions smallWindow() {
    kitetest::HeadlessOptions options;
    options.pixelWidth = kWidth;
    options.pixelHeight = kHeight;
    // With point scale 1, label positions given in points line up with the pixel rows whitePixels
    // reads.
    options.pointScale = 1.0f;
    return options;
}

class StatsTest : public ::testing::Test {
protected:
    StatsTest() : app(smallWindow()) {}

    void SetUp() override {
        // Stops the test before any director call if the headless app could not be created.
        ASSERT_TRUE(app.ok()) << app.error();
        director = app.director();
        scene = kite::Scene::create();
        // An opaque blue backdrop the labels draw over.
        scene->addChild(kite::LayerColor::create(kite::Color4B(0, 0, 255, 255)));
        director->runWithScene(scene);
        // Two ticks let the scene start running, which the next assertion checks.
        app.tick(2);
        ASSERT_TRUE(scene->isRunning());
    }

    std::vector<LabelAtlas*> labels() const {
        // Ordered bottom to top, matching positions 0, 22 and 44.
        return {director->getFPSLabel(), director->getDrawnBatchesLabel(), director->getDrawnVerticesLabel()};
    }

    // Pixels of a frame in rows [y0, y1] (from the bottom), x < 200, that
    // are white glyph pixels rather than the blue backdrop.
    static int whitePixels(const std::vector<uint8_t>& frame, int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = 0; x < 200; ++x) {
                const kitetest::RGB c = kitetest::rgbAt(frame, kWidth, kHeight, x, y);
                // Only near-white counts: the blue backdrop (0, 0, 255) fails on red and green.
                if (c.r > 200 && c.g > 200 && c.b > 200) ++n;
            }
        }
        return n;
    }

    kitetest::HeadlessApp app;
    kite::Director* director = nullptr;
    kite::Scene* scene = nullptr;
};

} // namespace

// These are the texts the labels hold before statistics are ever shown.
TEST_F(StatsTest, LabelsAreMadeWithTheViewOverTheDigitImage) {
    for (LabelAtlas* label : labels()) ASSERT_NE(label, nullptr);
    EXPECT_EQ(director->getFPSLabel()->getString(), "00.0");
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "000");
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(), "00000");
    // Lower-left corner, 22 apart: frame rate, draw calls, vertices upward.
    EXPECT_EQ(director->getFPSLabel()->getPosition(), kite::Vec2(0, 0));
    EXPECT_EQ(director->getDrawnBatchesLabel()->getPosition(), kite::Vec2(0, 22));
    EXPECT_EQ(director->getDrawnVerticesLabel()->getPosition(), kite::Vec2(0, 44));

    kite::Texture2D* texture = director->getTextureCache()->getTextureForKey("/kt_fps_images");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 999);
    EXPECT_EQ(texture->getPixelsHigh(), 54);
    // The digit texture is loaded as RGBA4444, and the default alpha format is expected back
    // afterwards.
    EXPECT_EQ(texture->getPixelFormat(), kite::Texture2D::PixelFormat::RGBA4444);
    EXPECT_NE(kite::Texture2D::getDefaultAlphaPixelFormat(), kite::Texture2D::PixelFormat::RGBA4444)
        << "the default format is restored";
    for (LabelAtlas* label : labels()) {
        EXPECT_EQ(label->getTexture(), texture);
        EXPECT_TRUE(label->isIgnoreContentScaleFactor());
        EXPECT_EQ(label->getItemWidth(), 12);
        EXPECT_EQ(label->getItemHeight(), 32);
        // 83 cells of 12 pixels span 996 of the image's 999 columns. With '.' as the start, a
        // character's cell is its code minus '.'.
        EXPECT_EQ(label->getItemsPerRow(), 83);
        EXPECT_EQ(label->getItemsPerColumn(), 1);
        EXPECT_EQ(label->getMapStartCharacter(), '.');
        EXPECT_EQ(label->getScale(), 1.0f);
    }
}

TEST_F(StatsTest, WithStatisticsOnThreeLabelsDrawOnTopOfTheScene) {
    std::vector<uint8_t> frame = app.tickAndCapture();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(whitePixels(frame, 0, 80), 0) << "statistics off: the backdrop only";

    director->setDisplayStats(true);
    app.tick(10);
    // One layer gives one draw call of 4 vertices.
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     1") << "the scene's layer only";
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(), "GL verts:     4");
    const std::string fps = director->getFPSLabel()->getString();
    // The frame-rate text is the rate and the seconds per frame, for example "60.0 / 0.017". atof
    // reads only the leading rate.
    EXPECT_TRUE(std::regex_match(fps, std::regex(R"(\d+\.\d / \d\.\d{3})"))) << fps;
    EXPECT_NEAR(std::atof(fps.c_str()), 60.0, 6.0) << "one refresh per tick";

    frame = app.tickAndCapture();
    ASSERT_FALSE(frame.empty());
    // The glyphs fill rows 6 to 26 of each 32-pixel cell: each label has a
    // band of its own.
    EXPECT_GT(whitePixels(frame, 5, 26), 50) << "frame-rate label";
    EXPECT_GT(whitePixels(frame, 27, 48), 50) << "draw-call label";
    EXPECT_GT(whitePixels(frame, 49, 70), 50) << "vertex label";
    EXPECT_EQ(whitePixels(frame, 72, 100), 0) << "nothing above them";
    EXPECT_TRUE(kitetest::rgbNear(kitetest::rgbAt(frame, kWidth, kHeight, 400, 250), {0, 0, 255}, 2))
        << "the scene elsewhere";
    // The label text is drawn in the digit image's black outline too.
    const kitetest::RGB belowGlyph = kitetest::rgbAt(frame, kWidth, kHeight, 400, 10);
    EXPECT_TRUE(kitetest::rgbNear(belowGlyph, {0, 0, 255}, 2)) << "right of the labels";
}

TEST_F(StatsTest, LabelsChangeOnlyWhenTheirValuesDo) {
    director->setDisplayStats(true);
    app.tick(3);
    LabelAtlas* calls = director->getDrawnBatchesLabel();
    ASSERT_EQ(calls->getString(), "GL calls:     1");

    // Same count: the label is left alone (a marker text survives).
    calls->setString("x");
    app.tick();
    EXPECT_EQ(calls->getString(), "x");

    // A second layer: two draw calls, eight vertices.
    scene->addChild(kite::LayerColor::create(kite::Color4B(255, 0, 0, 128), 50, 50));
    app.tick();
    EXPECT_EQ(calls->getString(), "GL calls:     2");
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString(), "GL verts:     8");

    // The frame-rate text is rewritten at most every 0.1 s (six refreshes).
    LabelAtlas* rate = director->getFPSLabel();
    app.tick(7);
    rate->setString("y");
    app.tick(1);
    EXPECT_EQ(rate->getString(), "y") << "too soon to rewrite";
    // At one refresh per tick, six ticks make the 0.1 s after which the marker is replaced.
    app.tick(6);
    EXPECT_NE(rate->getString(), "y");
}

TEST_F(StatsTest, WithStatisticsOffNothingIsMeasuredOrChanged) {
    app.tick(10);
    // With statistics off, the rate and seconds per frame are never computed and stay 0.
    EXPECT_EQ(director->getFrameRate(), 0.0f);
    EXPECT_EQ(director->getSecondsPerFrame(), 0.0f);
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "000");

    director->setDisplayStats(true);
    app.tick(2);
    EXPECT_GT(director->getFrameRate(), 0.0f);
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     1");

    director->setDisplayStats(false);
    // Turning statistics off freezes the last rate rather than resetting it.
    const float rate = director->getFrameRate();
    app.tick(5);
    EXPECT_EQ(director->getFrameRate(), rate);
    ASSERT_NE(director->getDrawnBatchesLabel(), nullptr) << "the labels stay";
}

TEST_F(StatsTest, RecreatingTheLabelsKeepsTheirTexts) {
    director->setDisplayStats(true);
    app.tick(10);
    std::vector<std::string> texts;
    for (LabelAtlas* label : labels()) texts.push_back(label->getString());
    kite::Texture2D* oldTexture = director->getTextureCache()->getTextureForKey("/kt_fps_images");
    // The extra retain lets the count be read after re-creation; a count of 1 means only this
    // retain is left.
    oldTexture->retain();

    // The texts read before re-creation are expected on the new labels, in the same order.
    director->createStatsLabel();
    const std::vector<LabelAtlas*> remade = labels();
    for (size_t i = 0; i < remade.size(); ++i) {
        ASSERT_NE(remade[i], nullptr);
        EXPECT_EQ(remade[i]->getString(), texts[i]) << "label " << i;
    }
    kite::Texture2D* newTexture = director->getTextureCache()->getTextureForKey("/kt_fps_images");
    EXPECT_NE(newTexture, nullptr);
    EXPECT_EQ(oldTexture->getReferenceCount(), 1u) << "the old texture left the cache and the labels";
    oldTexture->release();

    const std::vector<uint8_t> frame = app.tickAndCapture();
    EXPECT_GT(whitePixels(frame, 27, 48), 50) << "the new labels draw";
}

TEST_F(StatsTest, ANewDesignResolutionRemakesTheLabelsAtTheVisibleOrigin) {
    LabelAtlas* before = director->getFPSLabel();
    // Retained so its count can be read after the director replaces it.
    before->retain();
    // 480 x 320 pixels over a 400 x 320 design without borders: scale 1.2,
    // the visible area starts 26.67 points up.
    app.glview()->setDesignResolutionSize(400, 320, kite::ResolutionPolicy::NO_BORDER);
    LabelAtlas* after = director->getFPSLabel();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(before->getReferenceCount(), 1u) << "the director let the old label go";
    before->release();
    const kite::Vec2 origin = app.glview()->getVisibleOrigin();
    EXPECT_NEAR(origin.y, 26.667f, 0.01f);
    EXPECT_EQ(after->getPosition(), origin);
    // The labels keep their 22-point steps above the new origin.
    EXPECT_EQ(director->getDrawnVerticesLabel()->getPosition(), origin + kite::Vec2(0, 44));
}

TEST(StatsDigitImage, IsA999By54RgbaPngWithCellsFromTheFullStop) {
    kite::Image* image = new kite::Image();
    ASSERT_TRUE(image->initWithImageData(kite::statsDigitsPng(), kite::statsDigitsPngSize()));
    EXPECT_EQ(image->getKind(), kite::Image::Format::PNG);
    EXPECT_EQ(image->getWidth(), 999);
    EXPECT_EQ(image->getHeight(), 54);
    EXPECT_EQ(image->getPixelFormat(), kite::Texture2D::PixelFormat::RGBA8888);
    const unsigned char* px = image->getPixels();
    // RGBA8888 pixels are four bytes each in rows of 999, and byte 3 is alpha.
    auto alpha = [&](int x, int y) { return px[(static_cast<size_t>(y) * 999 + x) * 4 + 3]; };
    // Counts pixels in a 12 by 32 cell that are fully opaque with full red, that is, the glyph's
    // lit pixels.
    auto litInCell = [&](int cell) {
        int lit = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = cell * 12; x < cell * 12 + 12; ++x)
                if (alpha(x, y) == 255 && px[(static_cast<size_t>(y) * 999 + x) * 4] == 255) ++lit;
        return lit;
    };
    EXPECT_GT(litInCell(0), 0) << "'.'";
    // '0' - '.' is 2, its cell index.
    EXPECT_GT(litInCell('0' - '.'), litInCell(0)) << "'0' has more than the full stop";
    for (char c : std::string("0123456789/:GLcalsvert")) {
        EXPECT_GT(litInCell(c - '.'), 0) << "'" << c << "'";
    }
    // 82 is the last of the 83 cells.
    EXPECT_EQ(litInCell(82), 0) << "past '~'";
    // The '.' sits at the bottom of its cell; the rows under the cells are empty.
    EXPECT_EQ(alpha(5, 8), 0);
    for (int y = 32; y < 54; ++y) {
        // Rows 32 to 53, below every cell, are sampled every seventh column.
        for (int x = 0; x < 999; x += 7) ASSERT_EQ(alpha(x, y), 0) << x << "," << y;
    }
    image->release();
}

TEST(StatsDigitImage, GeneratorWritesTheEmbeddedSource) {
#if !defined(KITE_STATSDIGITS_PROGRAM) || !defined(KITE_STATSDIGITS_SOURCE)
    // Both the generator and the committed source paths come from the build; without them there is
    // nothing to compare.
    GTEST_SKIP() << "built without the tools";
#else
    kitetest::TempDir dir;
    const std::string out = dir / "StatsDigitsImage.cpp";
    const std::string command = std::string(KITE_STATSDIGITS_PROGRAM) + " --source " + out;
    // The generator writes into a temporary directory, so the committed file is never touched.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream committed(KITE_STATSDIGITS_SOURCE, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(committed)), std::istreambuf_iterator<char>());
    // An empty read would mean the committed file was missing, which would make the comparison
    // meaningless.
    ASSERT_FALSE(expected.empty());
    // The files are compared byte for byte, as both were read in binary.
    EXPECT_TRUE(dir.read("StatsDigitsImage.cpp") == expected)
        << "kite/base/StatsDigitsImage.cpp is not what tools/statsdigits draws; regenerate it";
#endif
}
