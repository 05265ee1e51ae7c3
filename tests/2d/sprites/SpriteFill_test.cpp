// What a sprite costs the rasterizer without changing the picture: a fully
// opaque sprite of a texture without alpha is drawn with blending off. Each
// case checks the GL calls of one frame and the pixels read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "base/Types.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GLCallRecorder.h"
#include "support/Pixels.h"
#include "SpriteTestSupport.h"

using kite::BlendFunc;
using kite::Rect;
using kite::Size;
using kite::Sprite;
using kite::Texture2D;
using kite::Vec2;
using kitetest::GLCallRecorder;
using kitetest::RGB;
using namespace spritetest;

namespace {

using kitetest::kRed;
using kitetest::kWhite;

class SpriteFillTest : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        if (HasFatalFailure()) return;
        // The flat projection maps points exactly onto pixels (the default
        // perspective scales the plane by about 1.0016), so the pixels the
        // cases read lie where they expect.
        app.director()->setProjection(kite::Director::Projection::_2D);
    }

    // A 16 x 16 texture without alpha (RGB565), all pure red.
    Texture2D* opaqueRed() {
        std::vector<uint16_t> pixels(16 * 16, 0xF800);
        auto* texture = new Texture2D();
        texture->autorelease();
        EXPECT_TRUE(texture->initWithData(pixels.data(), static_cast<int64_t>(pixels.size() * 2),
                                          Texture2D::PixelFormat::RGB565, 16, 16, Size(16, 16)));
        return texture;
    }

    // A fresh node for a case's sprites (the scene's own children, its
    // camera among them, stay).
    kite::Node* freshStage() {
        if (stage != nullptr) stage->removeFromParent();
        stage = kite::Node::create();
        scene->addChild(stage);
        return stage;
    }

    // The sheet's white quadrant scaled over the window's lower left: a
    // blended sprite first in every frame.
    void addWhiteBack(kite::Node* parent) {
        Sprite* back = Sprite::createWithTexture(sheet, Rect(32, 32, 32, 32));
        back->setAnchorPoint(Vec2::ZERO);
        back->setScale(4.0f);
        parent->addChild(back, -1);
    }

    // One frame whose GL calls are recorded, the state cache forgotten
    // first so that every state the frame needs reaches GL.
    std::vector<uint8_t> recordedFrame(GLCallRecorder& gl) {
        frame();
        kite::GLStateCache::invalidateStateCache();
        gl.clear();
        return frame();
    }

    static int blendSwitches(const GLCallRecorder& gl, const char* name) {
        int n = 0;
        for (const auto& call : gl.named(name)) n += call.args.at(0) == GL_BLEND ? 1 : 0;
        return n;
    }

    kite::Node* stage = nullptr;
};

TEST_F(SpriteFillTest, OnlyFullyOpaqueSpritesOfTexturesWithoutAlphaDrawWithoutBlending) {
    struct Case {
        const char* name;
        bool opaqueTexture;
        uint8_t opacity;
        std::function<void(Sprite*)> adjust;
        bool blendingOff;
        RGB expected;  // over the white back
    };
    const Case cases[] = {
        {"no alpha, full opacity", true, 255, nullptr, true, kRed},
        {"no alpha, half opacity", true, 128, nullptr, false, RGB{255, 127, 127}},
        {"no alpha, additive", true, 255, [](Sprite* s) { s->setBlendFunc(BlendFunc{GL_ONE, GL_ONE}); }, false,
         kWhite},
        {"alpha channel, opaque texels", false, 255, nullptr, false, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kite::Node* parent = freshStage();
        addWhiteBack(parent);
        Sprite* sprite = c.opaqueTexture ? Sprite::createWithTexture(opaqueRed())
                                         : Sprite::createWithTexture(sheet, Rect(0, 0, 16, 16));
        sprite->setPosition(Vec2(40.5f, 40.5f));  // between pixels: sampled linearly either way
        sprite->setOpacity(c.opacity);
        if (c.adjust) c.adjust(sprite);
        parent->addChild(sprite);

        GLCallRecorder gl;
        const std::vector<uint8_t> pixels = recordedFrame(gl);
        EXPECT_EQ(blendSwitches(gl, "Disable"), c.blendingOff ? 1 : 0) << gl.dump();
        EXPECT_TRUE(kitetest::rgbNear(at(pixels, 40, 40), c.expected, 3));
        EXPECT_TRUE(kitetest::rgbNear(at(pixels, 100, 100), kWhite, 0));
    }
}

TEST_F(SpriteFillTest, BlendingComesBackForTheSpritesAfterAnOpaqueOne) {
    addWhiteBack(scene);
    Sprite* opaque = Sprite::createWithTexture(opaqueRed());
    opaque->setPosition(Vec2(40, 40));
    Sprite* half = Sprite::createWithTexture(sheet, Rect(32, 0, 32, 32));  // green
    half->setPosition(Vec2(100, 40));
    half->setOpacity(128);
    scene->addChild(opaque);
    scene->addChild(half);
    GLCallRecorder gl;
    const std::vector<uint8_t> pixels = recordedFrame(gl);
    EXPECT_EQ(blendSwitches(gl, "Disable"), 1);
    EXPECT_GE(blendSwitches(gl, "Enable"), 2);
    // Back on, the factors are the ones already set: no second glBlendFunc.
    EXPECT_EQ(gl.count("BlendFunc"), 1) << gl.dump();
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 40, 40), kRed, 2));
    EXPECT_TRUE(kitetest::rgbNear(at(pixels, 100, 40), RGB{127, 255, 127}, 3));
}

TEST(TextureOpacity, FormatsWithoutAlphaAreOpaque) {
    kitetest::HeadlessApp app;
    ASSERT_TRUE(app.ok()) << app.error();
    struct Case {
        Texture2D::PixelFormat format;
        int bytesPerPixel;
        bool opaque;
    };
    const Case cases[] = {
        {Texture2D::PixelFormat::RGB565, 2, true},  {Texture2D::PixelFormat::RGB888, 3, true},
        {Texture2D::PixelFormat::I8, 1, true},      {Texture2D::PixelFormat::A8, 1, false},
        {Texture2D::PixelFormat::RGBA8888, 4, false}, {Texture2D::PixelFormat::RGBA4444, 2, false},
        {Texture2D::PixelFormat::AI88, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        std::vector<uint8_t> bytes(static_cast<size_t>(4 * 4 * c.bytesPerPixel), 200);
        auto* texture = new Texture2D();
        EXPECT_FALSE(texture->isOpaque()) << "nothing uploaded yet";
        EXPECT_TRUE(texture->initWithData(bytes.data(), static_cast<int64_t>(bytes.size()), c.format, 4, 4, Size(4, 4)));
        EXPECT_EQ(texture->isOpaque(), c.opaque);
        texture->release();
    }
}

TEST(TextureOpacity, ADeferredUploadIsJudgedByItsImagesFormat) {
    // A PVR sheet waits for its GPU copy until it is first drawn; the draw
    // that uploads it already chooses its blending, so its format decides.
    kitetest::HeadlessApp app;
    ASSERT_TRUE(app.ok()) << app.error();
    struct Case {
        uint64_t pvrFormat;  // channel names, then bits per channel
        int bytesPerPixel;
        bool opaque;
    };
    const Case cases[] = {{0x0005060500626772ULL, 2, true}, {0x0808080861626772ULL, 4, false}};
    // Only an image kept in its own format waits for its upload.
    const Texture2D::PixelFormat savedDefault = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opaque ? "RGB565" : "RGBA8888");
        std::vector<uint8_t> pvr;
        const auto put32 = [&pvr](uint32_t v) {
            for (int i = 0; i < 4; ++i) pvr.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        put32(0x03525650);  // version 3
        put32(0x02);        // premultiplied
        put32(static_cast<uint32_t>(c.pvrFormat));
        put32(static_cast<uint32_t>(c.pvrFormat >> 32));
        put32(0);  // colour space
        put32(0);  // channel type
        put32(4);  // height
        put32(4);  // width
        for (int i = 0; i < 4; ++i) put32(1);  // depth, surfaces, faces, levels
        put32(0);                              // no metadata
        pvr.insert(pvr.end(), static_cast<size_t>(4 * 4 * c.bytesPerPixel), 0xff);
        auto* image = new kite::Image();
        ASSERT_TRUE(image->initWithImageData(pvr.data(), static_cast<int64_t>(pvr.size())));
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithImageDeferred(image));
        EXPECT_TRUE(texture->isUploadPending());
        EXPECT_EQ(texture->isOpaque(), c.opaque) << "before the upload";
        EXPECT_NE(texture->getNameForDrawing(), 0u);
        EXPECT_EQ(texture->isOpaque(), c.opaque) << "after it";
        texture->release();
        image->release();
    }
    Texture2D::setDefaultAlphaPixelFormat(savedDefault);
}

} // namespace
