// Sprites drawn on their own: texture rectangles and coordinates (plain,
// rotated, flipped, trimmed), premultiplied and straight colours with their
// blend functions, refused inputs, frames shown and described, culling, one
// draw call for sprites of one sheet, and pixels of frames drawn off-screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Types.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "SpriteTestSupport.h"

using kite::BlendFunc;
using kite::Color3B;
using kite::Color4B;
using kite::Rect;
using kite::Size;
using kite::Sprite;
using kite::SpriteFrame;
using kite::Texture2D;
using kite::Vec2;
using kitetest::RGB;
using namespace spritetest;

namespace {

// Adds to the quadrant-sheet fixture a way to make textures whose pixels are not premultiplied, so
// tests can compare them with the sheet, which reports premultiplied alpha.
class SpriteTest : public SheetFixture {
protected:
    // A texture of straight (not premultiplied) RGBA pixels, all white.
    Texture2D* straightTexture(int w, int h) {
        // Four bytes per pixel, every one 255: opaque white in RGBA8888 order, so a 4 x 4 texture
        // holds 64 bytes.
        std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4), 255);
        auto* texture = new Texture2D();
        // The test never deletes the texture; autorelease hands the creation reference to the
        // pool.
        texture->autorelease();
        // A failed init records a non-fatal failure but still returns the texture, so the test
        // goes on and fails at its own checks. The content size equals the pixel size, matching
        // the fixture's point scale of 1.
        EXPECT_TRUE(texture->initWithData(pixels.data(), static_cast<int64_t>(pixels.size()),
                                          Texture2D::PixelFormat::RGBA8888, w, h,
                                          Size(static_cast<float>(w), static_cast<float>(h))));
        return texture;
    }

};

// The parameter w carries the v texture coordinate; corner only labels the failure message.
void expectUV(const kite::TexturedVertex& v, float u, float w, const char* corner) {
    EXPECT_FLOAT_EQ(v.texCoords.u, u) << corner;
    EXPECT_FLOAT_EQ(v.texCoords.v, w) << corner;
}

void expectXY(const kite::TexturedVertex& v, float x, float y, const char* corner) {
    EXPECT_FLOAT_EQ(v.vertices.x, x) << corner;
    EXPECT_FLOAT_EQ(v.vertices.y, y) << corner;
}

using kitetest::kBlack;
using kitetest::kBlue;
using kitetest::kGreen;
using kitetest::kRed;
using kitetest::kWhite;

} // namespace

// With no arguments the sprite has no rect, so its content size is zero while it shows the 2 x 2
// white texture cached under a fixed key; a second create gets the very same texture object.
TEST_F(SpriteTest, AnEmptySpriteShowsTheSharedWhiteTexture) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture(), app.director()->getTextureCache()->getTextureForKey("/kt_2x2_white_image"));
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 2);
    EXPECT_EQ(sprite->getTexture()->getPixelsHigh(), 2);
    EXPECT_EQ(sprite->getTextureRect(), Rect::ZERO);
    EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getQuad().tl.colors, Color4B(255, 255, 255, 255));
    EXPECT_EQ(Sprite::create()->getTexture(), sprite->getTexture());  // shared
}

// Texture coordinates are the rect divided by the 64-pixel sheet: x 16..48 gives u 0.25..0.75 and
// y 8..32 gives v 0.125..0.5, while the vertices span the 32 x 24 content size from the origin.
TEST_F(SpriteTest, ATextureRectSetsSizeVerticesAndCoordinates) {
    Sprite* sprite = Sprite::createWithTexture(sheet, Rect(16, 8, 32, 24));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(32, 24));
    const kite::TexturedQuad& q = sprite->getQuad();
    expectXY(q.bl, 0, 0, "bl");
    expectXY(q.tr, 32, 24, "tr");
    // v grows downwards in the texture: the rect's top row is v = 8 / 64.
    expectUV(q.bl, 0.25f, 0.5f, "bl");
    expectUV(q.br, 0.75f, 0.5f, "br");
    expectUV(q.tl, 0.25f, 0.125f, "tl");
    expectUV(q.tr, 0.75f, 0.125f, "tr");

    // Flipping X swaps u between left and right corners and leaves v; flipping Y as well then
    // swaps v, so bl ends with the unflipped tr coordinates.
    sprite->setFlippedX(true);
    expectUV(sprite->getQuad().bl, 0.75f, 0.5f, "bl flipped x");
    expectUV(sprite->getQuad().tr, 0.25f, 0.125f, "tr flipped x");
    sprite->setFlippedY(true);
    expectUV(sprite->getQuad().bl, 0.75f, 0.125f, "bl flipped both");
    expectUV(sprite->getQuad().tr, 0.25f, 0.5f, "tr flipped both");
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());
}

TEST_F(SpriteTest, ARotatedRectReadsTheTextureTurned) {
    // A 256 x 256 texture keeps the turned region inside it and makes each coordinate a multiple
    // of 1/256.
    Texture2D* big = straightTexture(256, 256);
    Sprite* sprite = Sprite::createWithTexture(big, Rect(10, 20, 30, 40), true);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(30, 40));
    const kite::TexturedQuad& q = sprite->getQuad();
    // The region read is the rect with width and height swapped, 40 x 30 pixels from (10, 20), so
    // u spans 10..50 and v 20..50; the content size stays the unturned 30 x 40.
    expectUV(q.bl, 10 / 256.0f, 20 / 256.0f, "bl");
    expectUV(q.br, 10 / 256.0f, 50 / 256.0f, "br");
    expectUV(q.tl, 50 / 256.0f, 20 / 256.0f, "tl");
    expectUV(q.tr, 50 / 256.0f, 50 / 256.0f, "tr");
    expectXY(q.tr, 30, 40, "tr");

    // Flipping X swaps the rotated rect's top and bottom, flipping Y its left
    // and right.
    sprite->setFlippedX(true);
    // With X flipped, bl reads what br read unflipped, (10, 50) / 256.
    expectUV(sprite->getQuad().bl, 10 / 256.0f, 50 / 256.0f, "bl flipped x");
    sprite->setFlippedX(false);
    sprite->setFlippedY(true);
    // With only Y flipped, bl reads what tl read unflipped, (50, 20) / 256.
    expectUV(sprite->getQuad().bl, 50 / 256.0f, 20 / 256.0f, "bl flipped y");
}

TEST_F(SpriteTest, ATrimmedFrameIsPlacedByItsOffsetAndMirroredByFlips) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(sheet, Rect(0, 0, 50, 40), false, Vec2(3, -2), Size(100, 80));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(100, 80));
    // The trimmed rect is centred in the original size, then moved by the offset: x = (100 - 50) /
    // 2 + 3 = 28 and y = (80 - 40) / 2 - 2 = 18; the 50 x 40 quad spans from there to (78, 58).
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(28, 18));
    expectXY(sprite->getQuad().bl, 28, 18, "bl");
    expectXY(sprite->getQuad().tr, 78, 58, "tr");

    // A flip negates the offset on its axis: x becomes 25 - 3 = 22, then flipping Y makes y 20 + 2
    // = 22; unflipping both gives back (28, 18).
    sprite->setFlippedX(true);
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(22, 18));
    sprite->setFlippedY(true);
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(22, 22));
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(28, 18));
}

TEST_F(SpriteTest, BlendFunctionAndColoursFollowTheTexturesAlpha) {
    struct Case {
        const char* what;
        Texture2D* texture;
        BlendFunc blend;
        Color4B halfOpaqueWhite;
        Color4B halfOpaqueOrange;
    };
    // Premultiplied colours are scaled by opacity: 255 * 128 / 255 = 128 and 128 * 128 / 255
    // truncates to 64. Straight colours keep their RGB and carry opacity only in alpha. The
    // straight case's blend pair is the one later compared with BlendFunc::STRAIGHT_ALPHA.
    const std::vector<Case> cases = {
        {"premultiplied", sheet, BlendFunc{1, 0x303}, Color4B(128, 128, 128, 128), Color4B(128, 64, 0, 128)},
        {"straight", straightTexture(4, 4), BlendFunc{0x302, 0x303}, Color4B(255, 255, 255, 128),
         Color4B(255, 128, 0, 128)},
    };
    // The expectations of the first case hold only if the PNG-loaded sheet reports premultiplied
    // alpha.
    ASSERT_TRUE(sheet->hasPremultipliedAlpha());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* sprite = Sprite::createWithTexture(c.texture);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getBlendFunc(), c.blend);
        EXPECT_EQ(sprite->isOpacityModifyRGB(), c.texture->hasPremultipliedAlpha());
        sprite->setOpacity(128);
        EXPECT_EQ(sprite->getQuad().bl.colors, c.halfOpaqueWhite);
        EXPECT_EQ(sprite->getQuad().tr.colors, c.halfOpaqueWhite);
        sprite->setColor(Color3B(255, 128, 0));
        EXPECT_EQ(sprite->getQuad().tl.colors, c.halfOpaqueOrange);
    }
    // Changing the texture changes the blend function with it.
    Sprite* sprite = Sprite::createWithTexture(sheet);
    // setTexture recomputes the blend function and the opacity-modifies-RGB flag from the new
    // texture's alpha.
    sprite->setTexture(straightTexture(4, 4));
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::STRAIGHT_ALPHA);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
}

TEST_F(SpriteTest, MissingTexturesFramesAndNamesGiveNoSpriteAndALogLine) {
    kitetest::LogCapture log;
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr, Rect(0, 0, 4, 4)), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nowhere.png"), nullptr);
    EXPECT_TRUE(log.contains("nowhere.png"));
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_TRUE(log.contains("missing.png"));
    // The test expects a log line from each of the five refused creations, though it matches text
    // only for the two names.
    EXPECT_GE(log.lines().size(), 5u);

    // A sprite asked to show nothing keeps what it shows.
    Sprite* sprite = Sprite::createWithTexture(sheet, Rect(0, 0, 32, 32));
    // Clearing first lets the count below cover just the two refused setSpriteFrame calls, one
    // line each.
    log.clear();
    // The cast selects the frame-pointer overload rather than the name overload.
    sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    sprite->setSpriteFrame("nowhere.png");
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 32, 32));
    EXPECT_EQ(sprite->getTexture(), sheet);

    // A file that cannot be loaded leaves the white texture and no rect.
    sprite->setTexture(std::string("missing.png"));
    EXPECT_EQ(sprite->getTexture(), Sprite::getWhiteTexture());
    EXPECT_EQ(sprite->getTextureRect(), Rect::ZERO);
}

TEST_F(SpriteTest, FramesShownAreRecognisedAndDescribed) {
    SpriteFrame* a = SpriteFrame::createWithTexture(sheet, Rect(0, 0, 32, 32), false, Vec2(1, 2), Size(40, 40));
    SpriteFrame* b = SpriteFrame::createWithTexture(sheet, Rect(32, 0, 32, 32));
    kite::SpriteFrameCache::getInstance()->addSpriteFrame(b, "b.png");
    Sprite* sprite = Sprite::createWithSpriteFrame(a);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFrameDisplayed(a));
    EXPECT_FALSE(sprite->isFrameDisplayed(b));

    // getSpriteFrame hands back a different object from a, yet with the same rect, offset and
    // original size, and isFrameDisplayed accepts both, so it does not test identity.
    SpriteFrame* now = sprite->getSpriteFrame();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, a);
    EXPECT_EQ(now->getRectInPixels(), a->getRectInPixels());
    EXPECT_EQ(now->getOffsetInPixels(), a->getOffsetInPixels());
    EXPECT_EQ(now->getOriginalSizeInPixels(), a->getOriginalSizeInPixels());
    EXPECT_TRUE(sprite->isFrameDisplayed(now));

    // By name the sprite shows b from the cache; b has no trim, so the content size is its own 32
    // x 32 rect.
    sprite->setSpriteFrame("b.png");
    EXPECT_TRUE(sprite->isFrameDisplayed(b));
    EXPECT_EQ(sprite->getContentSize(), Size(32, 32));
    EXPECT_EQ(sprite->getDescription(),
              "<Sprite | Tag = -1, TextureID = " + std::to_string(sheet->getName()) + ">");
}

TEST_F(SpriteTest, TwoSpritesOfOneSheetDrawInOneCall) {
    Sprite* red = Sprite::createWithTexture(sheet, Rect(0, 0, 32, 32));
    Sprite* green = Sprite::createWithTexture(sheet, Rect(32, 0, 32, 32));
    red->setPosition(Vec2(40, 40));
    green->setPosition(Vec2(120, 40));
    scene->addChild(red);
    scene->addChild(green);
    const std::vector<uint8_t> pixels = frame();
    // Both quads share the sheet and form one run; 12 vertices is six per quad. Centred 32-pixel
    // sprites span x 24..56 and 104..136, so x 80 stays black.
    EXPECT_EQ(renderer()->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 12u);
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 40, 40), kRed, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 120, 40), kGreen, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 80, 40), kBlack, 0));

    // A sprite of another texture drawn between them cuts the run.
    Sprite* white = Sprite::createWithTexture(straightTexture(4, 4));
    white->setPosition(Vec2(80, 120));
    scene->addChild(white, 0);
    // Red and white share z 0 in insertion order and green moves to z 1, so the draw order is
    // sheet, white, sheet: three runs.
    green->setLocalZOrder(1);
    frame();
    EXPECT_EQ(renderer()->getDrawnBatches(), 3u);
}

TEST_F(SpriteTest, SpritesOutsideTheWindowAreNotDrawn) {
    Sprite* sprite = Sprite::createWithTexture(sheet, Rect(0, 0, 32, 32));
    sprite->setPosition(Vec2(1000, 1000));
    scene->addChild(sprite);
    frame();
    EXPECT_FALSE(sprite->isInsideBounds());
    EXPECT_EQ(renderer()->getDrawnBatches(), 0u);

    // Partly inside counts as inside.
    sprite->setPosition(Vec2(-10, 100));
    const std::vector<uint8_t> pixels = frame();
    EXPECT_TRUE(sprite->isInsideBounds());
    EXPECT_EQ(renderer()->getDrawnBatches(), 1u);
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 2, 100), kRed, 2));

    // Moving the parent moves the question along.
    kite::Node* holder = kite::Node::create();
    scene->addChild(holder);
    // The retain/release pair holds a reference across the move, so leaving the scene cannot drop
    // the last one.
    sprite->retain();
    sprite->removeFromParent();
    holder->addChild(sprite);
    sprite->release();
    // The holder lifts the sprite to y 600, above the 256-high window.
    holder->setPosition(Vec2(0, 500));
    frame();
    EXPECT_EQ(renderer()->getDrawnBatches(), 0u);
}

TEST_F(SpriteTest, FramesDrawnOffScreenShowTheirPartOfTheSheet) {
    // Bottom-left of the window: the red quadrant; beside it the whole
    // sheet; above them the top half flipped; on the right the top half
    // stored rotated, drawn upright (the rotation is undone).
    Sprite* red = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(0, 0, 32, 32)));
    red->setPosition(Vec2(20, 20));
    Sprite* whole = Sprite::createWithTexture(sheet);
    whole->setAnchorPoint(Vec2::ZERO);
    whole->setPosition(Vec2(64, 0));
    Sprite* flipped = Sprite::createWithTexture(sheet, Rect(0, 0, 64, 32));
    flipped->setAnchorPoint(Vec2::ZERO);
    flipped->setPosition(Vec2(0, 100));
    flipped->setFlippedX(true);
    Sprite* rotated = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(0, 0, 32, 64), true,
                                                                                   Vec2::ZERO, Size(32, 64)));
    rotated->setAnchorPoint(Vec2::ZERO);
    rotated->setPosition(Vec2(200, 0));
    for (Sprite* s : {red, whole, flipped, rotated}) scene->addChild(s);

    const std::vector<uint8_t> pixels = frame();
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 20, 20), kRed, 2));
    // Centred at 20, the 32-wide frame covers x 4..36.
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 40, 20), kBlack, 0)) << "the frame ends at x 36";
    // The sheet's top row of pixels is drawn at the top of the sprite.
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 64 + 10, 54), kRed, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 64 + 54, 54), kGreen, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 64 + 10, 10), kBlue, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 64 + 54, 10), kWhite, 2));
    // Flipped: green on the left, red on the right.
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 10, 116), kGreen, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 54, 116), kRed, 2));
    // Stored turned clockwise: the stored left (red) was the image's bottom.
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 216, 10), kRed, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 216, 54), kGreen, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 236, 30), kBlack, 0)) << "32 wide";
}

TEST_F(SpriteTest, HalfOpaqueSpritesBlendOverWhatIsBehind) {
    // Anchored at zero and scaled 4x, the white quadrant covers x and y 0..128, behind both test
    // sprites.
    Sprite* back = Sprite::createWithTexture(sheet, Rect(32, 32, 32, 32));  // white
    back->setAnchorPoint(Vec2::ZERO);
    back->setScale(4.0f);
    Sprite* premultiplied = Sprite::createWithTexture(sheet, Rect(0, 0, 32, 32));  // red
    premultiplied->setPosition(Vec2(40, 40));
    premultiplied->setOpacity(128);
    Sprite* straight = Sprite::createWithTexture(straightTexture(4, 4));
    // Every pixel of the straight texture is white, so the colour alone decides the blue.
    straight->setTextureRect(Rect(0, 0, 32, 32));
    straight->setColor(Color3B(0, 0, 255));
    straight->setPosition(Vec2(100, 40));
    straight->setOpacity(128);
    scene->addChild(back);
    scene->addChild(premultiplied);
    scene->addChild(straight);
    const std::vector<uint8_t> pixels = frame();
    // Red premultiplied at opacity 128 adds about half red over half the white: (255, 127, 127).
    // Straight blue mixes half blue with half white: (127, 127, 255). Tolerance 3 absorbs
    // rounding.
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 40, 40), RGB{255, 127, 127}, 3));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 100, 40), RGB{127, 127, 255}, 3));
}

namespace {

// A sprite subclass whose draw reads the director's model-view stack, as a
// node drawing at once may.
class StackReadingSprite : public Sprite {
public:
    static StackReadingSprite* create(Texture2D* texture, const Rect& rect) {
        auto* sprite = new StackReadingSprite();
        sprite->autorelease();
        // On a failed init it returns nullptr, and the pool still holds the object.
        return sprite->initWithTexture(texture, rect) ? sprite : nullptr;
    }
    void draw(kite::Renderer* renderer, const kite::Mat4& transform, uint32_t flags) override {
        // Copies the director's model-view top before the base draw, so the test can see what a
        // subclass drawing at once would find there.
        seen = kite::Director::getInstance()->getMatrix(kite::MatrixStackType::MODELVIEW);
        Sprite::draw(renderer, transform, flags);
    }
    kite::Mat4 seen;
};

} // namespace

TEST_F(SpriteTest, ASubclassDrawingThroughTheDirectorsStackFindsItsOwnModelViewThere) {
    kite::Node* parent = kite::Node::create();
    parent->setPosition(Vec2(30, 40));
    scene->addChild(parent);
    StackReadingSprite* sprite = StackReadingSprite::create(sheet, Rect(0, 0, 32, 32));
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(Vec2(10, 20));
    parent->addChild(sprite);
    frame();
    const kite::Mat4& own = sprite->getModelViewTransform();
    // Element 12 holds the x translation: 30 + 10 from the parent and sprite positions, less 16
    // for the centred anchor of a 32-wide sprite.
    EXPECT_FLOAT_EQ(own.m[12], 40.0f - 16.0f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(sprite->seen.m[i], own.m[i]) << "element " << i;
}
