// A deferred texture copied into GL in bands of rows: the same pixels as a
// whole upload, one GL texture made once, a use in the middle (its GL name
// asked for drawing) completing it at once, new content or destruction in the middle
// leaving nothing behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TextureTestSupport.h"
#include "renderer/Image.h"
#include "support/GLCallRecorder.h"

using kite::Image;
using kite::Texture2D;
using textest::Bytes;
using textest::TextureTest;

namespace bandedupload {

// Every byte differs from its neighbours' and from the same place in other
// rows, so that a band landing on the wrong rows or shifted shows.
Bytes patternPixels(int width, int height) {
    Bytes rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<uint8_t>((i * 7 + i / 13) & 0xFF);
    }
    return rgba;
}

// An RGBA8888 image of the pattern (count 1, released by the holder).
struct PatternImage {
    PatternImage(int width, int height) : pixels(patternPixels(width, height)) {
        ok = image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), width, height, 8, true);
    }
    ~PatternImage() { image->release(); }
    Bytes pixels;
    Image* image = new Image();
    bool ok = false;
};

struct DeferredTexture {
    ~DeferredTexture() {
        if (texture != nullptr) texture->release();
    }
    Texture2D* texture = new Texture2D();
};

TEST_F(TextureTest, BandsGiveTheSamePixelsAsAWholeUpload) {
    struct Case {
        int width;
        int height;
        int bandRows;
        int bands; // copies it takes
    };
    const Case cases[] = {
        {7, 37, 5, 8},   // rows of 28 bytes, a short last band
        {16, 16, 1, 16}, // a row at a time
        {3, 10, 9, 2},
        {5, 8, 8, 1},  // one band holds it all: a plain upload
        {6, 4, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " in bands of " << c.bandRows);
        PatternImage source(c.width, c.height);
        ASSERT_TRUE(source.ok);
        DeferredTexture whole;
        ASSERT_TRUE(whole.texture->initWithImage(source.image));

        DeferredTexture banded;
        ASSERT_TRUE(banded.texture->initWithImageDeferred(source.image));
        kitetest::GLCallRecorder gl({"TexImage2D", "TexSubImage2D", "GenTextures"});
        int copies = 0;
        while (banded.texture->isUploadPending() && copies < 1000) {
            ASSERT_TRUE(banded.texture->uploadPendingRows(c.bandRows));
            ++copies;
            if (banded.texture->isUploadPending()) {
                EXPECT_EQ(banded.texture->getUploadedRows(), copies * c.bandRows);
            }
        }
        EXPECT_EQ(copies, c.bands);
        EXPECT_EQ(gl.count("GenTextures"), 1) << gl.dump();
        EXPECT_EQ(gl.count("TexImage2D"), 1) << gl.dump();
        EXPECT_EQ(gl.count("TexSubImage2D"), c.bands > 1 ? c.bands : 0) << gl.dump();
        EXPECT_FALSE(banded.texture->uploadPendingRows(c.bandRows)) << "nothing left to copy";

        const Bytes back = textest::readTexture(*banded.texture);
        EXPECT_EQ(back, source.pixels);
        EXPECT_EQ(back, textest::readTexture(*whole.texture));
        EXPECT_TRUE(banded.texture->hasPremultipliedAlpha());
        EXPECT_EQ(banded.texture->getPixelsWide(), c.width);
        EXPECT_EQ(banded.texture->getPixelsHigh(), c.height);
    }
}

TEST_F(TextureTest, UsingABandedTextureInTheMiddleCompletesItFirst) {
    PatternImage source(9, 20);
    ASSERT_TRUE(source.ok);
    DeferredTexture t;
    ASSERT_TRUE(t.texture->initWithImageDeferred(source.image));
    ASSERT_TRUE(t.texture->uploadPendingRows(6));
    ASSERT_TRUE(t.texture->isUploadPending());
    EXPECT_EQ(t.texture->getUploadedRows(), 6);

    kitetest::GLCallRecorder gl({"TexImage2D", "TexSubImage2D"});
    // A draw asks for the name: the other 14 rows go in before it gets it,
    // in one copy, into the texture already made.
    EXPECT_NE(t.texture->getNameForDrawing(), 0u);
    EXPECT_FALSE(t.texture->isUploadPending());
    EXPECT_EQ(t.texture->getUploadedRows(), 0);
    EXPECT_EQ(gl.count("TexImage2D"), 0) << gl.dump();
    ASSERT_EQ(gl.count("TexSubImage2D"), 1) << gl.dump();
    const kitetest::GLCall rest = gl.named("TexSubImage2D")[0];
    EXPECT_EQ(rest.args[3], 6);  // from row 6
    EXPECT_EQ(rest.args[5], 14); // to the end
    EXPECT_EQ(textest::readTexture(*t.texture), source.pixels);
}

TEST_F(TextureTest, ABandedTextureLetGoOfInTheMiddleLeavesNothing) {
    PatternImage source(4, 12);
    ASSERT_TRUE(source.ok);
    // Destroyed in the middle: the image and the GL name go with it.
    {
        DeferredTexture t;
        ASSERT_TRUE(t.texture->initWithImageDeferred(source.image));
        EXPECT_EQ(source.image->getReferenceCount(), 2u);
        ASSERT_TRUE(t.texture->uploadPendingRows(3));
        kitetest::GLCallRecorder gl({"DeleteTextures", "TexSubImage2D"});
        t.texture->release();
        t.texture = nullptr;
        EXPECT_EQ(gl.count("DeleteTextures"), 1) << gl.dump();
        EXPECT_EQ(gl.count("TexSubImage2D"), 0) << "nothing more is copied on the way out";
    }
    EXPECT_EQ(source.image->getReferenceCount(), 1u);

    // New content in the middle replaces the deferred image for good.
    DeferredTexture replaced;
    ASSERT_TRUE(replaced.texture->initWithImageDeferred(source.image));
    ASSERT_TRUE(replaced.texture->uploadPendingRows(5));
    const Bytes red = {255, 0, 0, 255, 255, 0, 0, 255};
    ASSERT_TRUE(replaced.texture->initWithData(red.data(), 8, Texture2D::PixelFormat::RGBA8888, 2, 1, {}));
    EXPECT_FALSE(replaced.texture->isUploadPending());
    EXPECT_EQ(replaced.texture->getUploadedRows(), 0);
    EXPECT_EQ(source.image->getReferenceCount(), 1u);
    EXPECT_EQ(textest::readTexture(*replaced.texture), red);

    // Deferring the image it is already waiting for keeps it alive.
    DeferredTexture again;
    ASSERT_TRUE(again.texture->initWithImageDeferred(source.image));
    ASSERT_TRUE(again.texture->initWithImageDeferred(source.image));
    EXPECT_EQ(source.image->getReferenceCount(), 2u);
    EXPECT_EQ(textest::readTexture(*again.texture), source.pixels);
}

} // namespace bandedupload
