// The nine-slice sprite read back off-screen: a generated grid image with a
// distinct colour per slice, stretched, trimmed, rotated, unsliced and faded;
// the slices' rectangles and scales; failures to load or cut.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/sprites/SpriteTestSupport.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "ui/Layout.h"
#include "ui/Scale9Sprite.h"

using kite::Rect;
using kite::Size;
using kite::Sprite;
using kite::SpriteFrame;
using kite::Texture2D;
using kite::Vec2;
using kite::ui::Scale9Sprite;
using kitetest::RGB;
using kitetest::rgbNear;

namespace {

// One colour per cell of the 3 x 3 grid, row by row from the top.
const RGB kCells[9] = {
    {255, 0, 0},   {0, 255, 0},     {0, 0, 255},      // top-left, top, top-right
    {255, 255, 0}, {255, 255, 255}, {0, 255, 255},    // left, centre, right
    {255, 0, 255}, {128, 128, 128}, {255, 128, 0},    // bottom-left, bottom, bottom-right
};
enum Cell { TL, T, TR, L, C, R, BL, B, BR };
using kitetest::kBlack;

using Pixels = std::vector<uint8_t>;

// RGBA rows from the top: a 3 x 3 grid of cells `cw` x `ch` pixels, inside
// a transparent margin of `margin` pixels on every side.
Pixels gridPixels(int cw, int ch, int margin) {
    const int w = 3 * cw + 2 * margin, h = 3 * ch + 2 * margin;
    Pixels rgba(static_cast<size_t>(w * h * 4), 0);
    for (int y = margin; y < h - margin; ++y) {
        for (int x = margin; x < w - margin; ++x) {
            const RGB& c = kCells[((y - margin) / ch) * 3 + (x - margin) / cw];
            uint8_t* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
            p[0] = static_cast<uint8_t>(c.r);
            p[1] = static_cast<uint8_t>(c.g);
            p[2] = static_cast<uint8_t>(c.b);
            p[3] = 255;
        }
    }
    return rgba;
}

// The same image stored as a rotated sheet region: stored (sx, sy) shows
// upright (sy, h - 1 - sx); the region is h wide and w high.
Pixels rotatedPixels(const Pixels& upright, int w, int h) {
    Pixels stored(upright.size());
    for (int sy = 0; sy < w; ++sy) {
        for (int sx = 0; sx < h; ++sx) {
            const size_t from = static_cast<size_t>(((h - 1 - sx) * w + sy) * 4);
            const size_t to = static_cast<size_t>((sy * h + sx) * 4);
            for (int k = 0; k < 4; ++k) stored[to + k] = upright[from + k];
        }
    }
    return stored;
}

class Scale9SpriteTest : public spritetest::EngineFixture {
protected:
    Texture2D* texture(const Pixels& rgba, int w, int h) {
        auto* t = new Texture2D();
        t->autorelease();
        EXPECT_TRUE(t->initWithData(rgba.data(), static_cast<int64_t>(rgba.size()), Texture2D::PixelFormat::RGBA8888,
                                    w, h, Size(static_cast<float>(w), static_cast<float>(h))));
        // Nearest texels: a stretched slice shows exactly its own colour.
        t->setAliasTexParameters();
        return t;
    }
    // The 30 x 30 grid of 10 x 10 cells as a whole-texture frame.
    SpriteFrame* gridFrame() {
        Texture2D* t = texture(gridPixels(10, 10, 0), 30, 30);
        return SpriteFrame::createWithTexture(t, Rect(0, 0, 30, 30));
    }
    // A nine-slice sprite placed by its lower-left corner at (x, y).
    Scale9Sprite* place(Scale9Sprite* s, float x, float y) {
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(Vec2(x, y));
        scene->addChild(s);
        return s;
    }
    RGB at(const Pixels& f, int x, int y) { return kitetest::rgbAt(f, 256, 256, x, y); }
    // The grid's nine colours at the centres of a stretched box with the
    // given lower-left corner, outer border widths and stretched middle.
    void expectGrid(const Pixels& f, int x0, int y0, int left, int midW, int right, int bottom, int midH, int top,
                    const std::string& what) {
        const int xs[3] = {x0 + left / 2, x0 + left + midW / 2, x0 + left + midW + right / 2};
        const int ys[3] = {y0 + bottom + midH + top / 2, y0 + bottom + midH / 2, y0 + bottom / 2};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                EXPECT_TRUE(rgbNear(at(f, xs[col], ys[row]), kCells[row * 3 + col], 2))
                    << what << " cell " << row * 3 + col;
            }
        }
    }
};

} // namespace

TEST_F(Scale9SpriteTest, StretchedGridKeepsTenByTenCornersAndStretchesEdgesAndCentre) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(gridFrame());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    EXPECT_EQ(s->getSlices().size(), 9);
    s->setPreferredSize(Size(90, 60));
    place(s, 100, 100);
    const Pixels f = frame();

    // Corners 10 x 10 (exactly: their last and next pixels), edges and centre
    // stretched to 70 x 40.
    expectGrid(f, 100, 100, 10, 70, 10, 10, 40, 10, "90 x 60");
    EXPECT_TRUE(rgbNear(at(f, 109, 159), kCells[TL], 2));
    EXPECT_TRUE(rgbNear(at(f, 110, 159), kCells[T], 2));
    EXPECT_TRUE(rgbNear(at(f, 109, 150), kCells[TL], 2));
    EXPECT_TRUE(rgbNear(at(f, 109, 149), kCells[L], 2));
    EXPECT_TRUE(rgbNear(at(f, 180, 100), kCells[BR], 2));
    EXPECT_TRUE(rgbNear(at(f, 179, 100), kCells[B], 2));
    EXPECT_TRUE(rgbNear(at(f, 190, 130), kBlack, 2));
    EXPECT_TRUE(rgbNear(at(f, 145, 160), kBlack, 2));

    // The centre is scaled 7 across and 4 up, the top edge 7 across only.
    const Sprite* centre = static_cast<const Sprite*>(s->getSlices().at(0));
    const Sprite* top = static_cast<const Sprite*>(s->getSlices().at(1));
    EXPECT_FLOAT_EQ(centre->getScaleX(), 7.0f);
    EXPECT_FLOAT_EQ(centre->getScaleY(), 4.0f);
    EXPECT_FLOAT_EQ(top->getScaleX(), 7.0f);
    EXPECT_FLOAT_EQ(top->getScaleY(), 1.0f);
    EXPECT_TRUE(centre->getTextureRect().equals(Rect(10, 10, 10, 10)));
    EXPECT_TRUE(top->getTextureRect().equals(Rect(10, 0, 10, 10)));
}

TEST_F(Scale9SpriteTest, InsetsWithoutRightOrBottomPartsMakeNoSuchSlices) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(gridFrame(), Rect(10, 10, 20, 20));
    ASSERT_NE(s, nullptr);
    // Centre, top, left, top-left.
    EXPECT_EQ(s->getSlices().size(), 4);
    s->setPreferredSize(Size(50, 50));
    place(s, 20, 20);
    const Pixels f = frame();
    EXPECT_TRUE(rgbNear(at(f, 25, 65), kCells[TL], 2));
    // The 20 x 20 centre, stretched to 40 x 40, holds the right column and
    // the bottom row.
    EXPECT_TRUE(rgbNear(at(f, 40, 50), kCells[C], 2));
    EXPECT_TRUE(rgbNear(at(f, 60, 50), kCells[R], 2));
    EXPECT_TRUE(rgbNear(at(f, 40, 30), kCells[B], 2));
    EXPECT_TRUE(rgbNear(at(f, 60, 30), kCells[BR], 2));
    EXPECT_TRUE(rgbNear(at(f, 72, 40), kBlack, 2));
}

TEST_F(Scale9SpriteTest, AnEmptyCentreScalesItsAxisByZero) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(gridFrame(), Rect(10, 10, 0, 10));
    ASSERT_NE(s, nullptr);
    s->setPreferredSize(Size(60, 60));
    place(s, 20, 20);
    frame();
    for (kite::Node* slice : s->getSlices()) {
        EXPECT_TRUE(std::isfinite(slice->getScaleX()));
        EXPECT_TRUE(std::isfinite(slice->getPosition().x));
        EXPECT_TRUE(std::isfinite(slice->getPosition().y));
    }
}

TEST_F(Scale9SpriteTest, TrimmedFrameSlicesAreCutToTheTrimmedRegion) {
    // A 40 x 40 image trimmed to its middle 30 x 30 (offset (0, 0)): the
    // trimmed region starts at ceil((40 - 30) / 2) = 5.
    Texture2D* t = texture(gridPixels(10, 10, 0), 30, 30);
    SpriteFrame* trimmed = SpriteFrame::createWithTexture(t, Rect(0, 0, 30, 30), false, Vec2::ZERO, Size(40, 40));
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(trimmed, Rect(10, 10, 20, 20));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(40, 40));
    // Untrimmed cut at 10 and 30: the top-left corner keeps only its part
    // inside the trimmed region, (5..10) x (5..10), which is texture (0, 0).
    ASSERT_EQ(s->getSlices().size(), 9);
    const auto rectOf = [&](int i) { return static_cast<const Sprite*>(s->getSlices().at(i))->getTextureRect(); };
    EXPECT_TRUE(rectOf(5).equals(Rect(0, 0, 5, 5))) << "top-left";
    EXPECT_TRUE(rectOf(0).equals(Rect(5, 5, 20, 20))) << "centre";
    EXPECT_TRUE(rectOf(8).equals(Rect(25, 25, 5, 5))) << "bottom-right";

    s->setPreferredSize(Size(40, 40));
    place(s, 100, 100);
    const Pixels f = frame();
    // Drawn at its untrimmed size: the trimmed margin stays empty.
    EXPECT_TRUE(rgbNear(at(f, 102, 137), kBlack, 2));
    EXPECT_TRUE(rgbNear(at(f, 107, 132), kCells[TL], 2));
    EXPECT_TRUE(rgbNear(at(f, 120, 120), kCells[C], 2));
}

TEST_F(Scale9SpriteTest, RotatedFrameShowsWhatAPlainSpriteOfTheFrameShows) {
    // A 30 x 45 grid (cells 10 x 15) stored turned in a 45 x 30 region.
    const Pixels upright = gridPixels(10, 15, 0);
    Texture2D* t = texture(rotatedPixels(upright, 30, 45), 45, 30);
    SpriteFrame* rotated = SpriteFrame::createWithTexture(t, Rect(0, 0, 30, 45), true, Vec2::ZERO, Size(30, 45));

    Sprite* plain = Sprite::createWithSpriteFrame(rotated);
    plain->setAnchorPoint(Vec2::ZERO);
    plain->setPosition(Vec2(20, 20));
    scene->addChild(plain);
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(rotated);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(30, 45));
    place(s, 100, 20);
    Pixels f = frame();
    expectGrid(f, 20, 20, 10, 10, 10, 15, 15, 15, "plain sprite");
    expectGrid(f, 100, 20, 10, 10, 10, 15, 15, 15, "natural size");

    // Slices show unrotated sizes; their texture rectangles are the turned ones.
    const Sprite* topLeft = static_cast<const Sprite*>(s->getSlices().at(5));
    EXPECT_TRUE(topLeft->isTextureRectRotated());
    EXPECT_EQ(topLeft->getContentSize(), Size(10, 15));
    const Rect r = topLeft->getTextureRect();
    EXPECT_NEAR(r.origin.x, 30.0f, 1e-4f);
    EXPECT_NEAR(r.origin.y, 0.0f, 1e-4f);
    EXPECT_EQ(r.size, Size(10, 15));

    s->setPreferredSize(Size(60, 75));
    f = frame();
    expectGrid(f, 100, 20, 10, 40, 10, 15, 45, 15, "stretched");
}

TEST_F(Scale9SpriteTest, NineSlicingOffDrawsTheImageOnceAtItsNaturalSize) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(gridFrame());
    ASSERT_NE(s, nullptr);
    s->setScale9Enabled(false);
    EXPECT_TRUE(s->getSlices().empty());
    s->setPreferredSize(Size(90, 60));
    s->setAnchorPoint(Vec2(0.5f, 0.5f));
    s->setPosition(Vec2(145, 130));
    scene->addChild(s);
    // The image keeps its 30 x 30, centred on the node's anchor point.
    Pixels f = frame();
    expectGrid(f, 130, 115, 10, 10, 10, 10, 10, 10, "unsliced");
    EXPECT_TRUE(rgbNear(at(f, 120, 130), kBlack, 2));
    EXPECT_TRUE(rgbNear(at(f, 165, 130), kBlack, 2));
    // The image follows the node's anchor: placed by its corner now.
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(Vec2(100, 100));
    f = frame();
    expectGrid(f, 100, 100, 10, 10, 10, 10, 10, 10, "anchored at the corner");
    EXPECT_TRUE(rgbNear(at(f, 135, 115), kBlack, 2));

    // Slicing again keeps the size it was given.
    s->setScale9Enabled(true);
    EXPECT_EQ(s->getSlices().size(), 9);
    EXPECT_EQ(s->getContentSize(), Size(90, 60));
    expectGrid(frame(), 100, 100, 10, 70, 10, 10, 40, 10, "sliced again");
}

TEST_F(Scale9SpriteTest, OpacityReachesEverySliceWithCascadingOff) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(gridFrame());
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(s->isCascadeOpacityEnabled());
    s->setOpacity(128);
    for (kite::Node* slice : s->getSlices()) EXPECT_EQ(slice->getDisplayedOpacity(), 128);
    s->setColor(kite::Color3B(255, 0, 0));
    for (kite::Node* slice : s->getSlices()) EXPECT_EQ(slice->getDisplayedColor(), kite::Color3B(255, 0, 0));
    s->setColor(kite::Color3B::WHITE);

    // New slices (new insets) keep the node's opacity.
    s->setCapInsets(Rect(5, 5, 20, 20));
    for (kite::Node* slice : s->getSlices()) EXPECT_EQ(slice->getDisplayedOpacity(), 128);

    s->setCapInsets(Rect::ZERO);
    s->setPreferredSize(Size(60, 60));
    place(s, 100, 100);
    const Pixels f = frame();
    // Half of each colour over black.
    EXPECT_TRUE(rgbNear(at(f, 105, 155), RGB{128, 0, 0}, 3));
    EXPECT_TRUE(rgbNear(at(f, 130, 130), RGB{128, 128, 128}, 3));
    EXPECT_TRUE(rgbNear(at(f, 155, 105), RGB{128, 64, 0}, 3));
}

TEST_F(Scale9SpriteTest, ImagesThatCannotBeLoadedOrFoundGiveNull) {
    kitetest::LogCapture log;
    EXPECT_EQ(Scale9Sprite::create("missing.png"), nullptr);
    EXPECT_TRUE(log.contains("missing.png"));
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no-such-frame"), nullptr);
    EXPECT_TRUE(log.contains("no-such-frame"));
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);

    Scale9Sprite* empty = Scale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getSprite(), nullptr);
    EXPECT_TRUE(empty->getSlices().empty());
    EXPECT_FALSE(empty->updateWithSprite(nullptr, Rect::ZERO, false, Rect::ZERO));
    place(empty, 10, 10);
    frame();  // draws nothing, and does not fail

    // The batch-node form needs a batch node with a texture.
    EXPECT_FALSE(empty->initWithBatchNode(nullptr, Rect(0, 0, 10, 10), Rect::ZERO));
    Texture2D* grid = texture(gridPixels(10, 10, 0), 30, 30);
    kite::SpriteBatchNode* batch = kite::SpriteBatchNode::createWithTexture(grid);
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(empty->initWithBatchNode(batch, Rect(0, 0, 30, 30), Rect::ZERO));
    EXPECT_EQ(empty->getSlices().size(), 9);

    // A file that loads works by name.
    writeBytes("grid.png", kitetest::encodeRgbaPng(30, 30, gridPixels(10, 10, 0)));
    Scale9Sprite* fromFile = Scale9Sprite::create("grid.png");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getContentSize(), Size(30, 30));
    EXPECT_EQ(fromFile->getSlices().size(), 9);
}

TEST_F(Scale9SpriteTest, LayoutBackgroundImageStretchesWithTheContainer) {
    writeBytes("grid.png", kitetest::encodeRgbaPng(30, 30, gridPixels(10, 10, 0)));
    kite::ui::Layout* l = kite::ui::Layout::create();
    l->setContentSize(Size(90, 60));
    l->setPosition(Vec2(100, 100));
    l->setBackGroundImage("grid.png");
    ASSERT_NE(l->getBackGroundImage(), nullptr);
    EXPECT_EQ(l->getBackGroundImage()->getLocalZOrder(), -1);
    EXPECT_EQ(l->getBackGroundImage()->getPosition(), Vec2(45, 30));
    l->getBackGroundImage()->getSprite()->getTexture()->setAliasTexParameters();
    scene->addChild(l);
    // Nine-slicing off: the image once, centred.
    expectGrid(frame(), 130, 115, 10, 10, 10, 10, 10, 10, "centred");

    l->setBackGroundImageScale9Enabled(true);
    expectGrid(frame(), 100, 100, 10, 70, 10, 10, 40, 10, "nine-sliced");
    // It follows the container's size.
    l->setContentSize(Size(60, 90));
    expectGrid(frame(), 100, 100, 10, 40, 10, 10, 70, 10, "resized");

    // A clone shows the same.
    auto* copy = dynamic_cast<kite::ui::Layout*>(l->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isBackGroundImageScale9Enabled());
    EXPECT_EQ(copy->getBackGroundImageName(), "grid.png");
    ASSERT_NE(copy->getBackGroundImage(), nullptr);
    EXPECT_EQ(copy->getBackGroundImage()->getContentSize(), Size(60, 90));
}
