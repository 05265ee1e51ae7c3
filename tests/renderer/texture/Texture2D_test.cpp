// Texture2D uploads on a real GLES 2.0 context: unpack alignment, mipmap
// level sizes, a failed upload leaving no GL name, updates read back through
// a framebuffer, filtering switches, the premultiplied flag on every path,
// and the active texture unit after a sampler uniform used another one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TextureTestSupport.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Image.h"
#include "support/GLCallRecorder.h"
#include "support/GLTableOverride.h"
#include "support/ImageFiles.h"

using kite::Image;
using kite::MipLevel;
using kite::Texture2D;
using PF = kite::Texture2D::PixelFormat;
using textest::Bytes;
using textest::TextureTest;

namespace {

// Owns one new Texture2D and releases it when the scope ends; the arrow forwards to it.
struct TextureRef {
    Texture2D* texture = new Texture2D();
    ~TextureRef() { texture->release(); }
    Texture2D* operator->() const { return texture; }
};

// A texture that has had no upload has name 0, zero size, no bits per pixel and format AUTO. It
// refuses an update because there is nothing to update.
TEST_F(TextureTest, FreshTextureDescribesItselfEmpty) {
    TextureRef t;
    EXPECT_EQ(t->description(), "<Texture2D | Name = 0 | Dimensions = 0 x 0 | Coordinates = (0.00, 0.00)>");
    EXPECT_EQ(t->bitsPerPixel(), 0u);
    EXPECT_EQ(t->getPixelFormat(), PF::AUTO);
    EXPECT_FALSE(t->updateWithData(Bytes(4).data(), 0, 0, 1, 1));
}

// The expected alignment is the largest of 8, 4, 2 and 1 that divides the row's byte length. A
// 9-byte row gives 1, 12 gives 4, 8 gives 8, 2 gives 2 and 6 gives 2.
TEST_F(TextureTest, UnpackAlignmentFollowsTheRowLength) {
    struct Case {
        PF format;
        int width;
        int bytesPerPixel;
        int alignment;
    };
    const Case cases[] = {
        {PF::RGB888, 3, 3, 1}, // 9 bytes a row
        {PF::RGB888, 4, 3, 4}, // 12
        {PF::RGBA8888, 2, 4, 8},
        {PF::RGB565, 1, 2, 2},
        {PF::A8, 6, 1, 2},
    };
    for (const Case& c : cases) {
        TextureRef t;
        // Exactly two rows of width times bytes per pixel, so the size check passes.
        const Bytes data(static_cast<size_t>(c.width * c.bytesPerPixel * 2), 0x40);
        kitetest::GLCallRecorder gl({"PixelStorei"});
        ASSERT_TRUE(t->initWithData(data.data(), static_cast<int64_t>(data.size()), c.format, c.width, 2, kite::Size()));
        // One upload sets the alignment once.
        ASSERT_EQ(gl.count("PixelStorei"), 1) << gl.dump();
        EXPECT_EQ(gl.named("PixelStorei")[0].args, (std::vector<double>{GL_UNPACK_ALIGNMENT, double(c.alignment)}))
            << static_cast<int>(c.format) << " " << c.width;
    }
}

// Each level is passed with the exact byte size of its dimensions: 8 x 2 x 4 = 64, 4 x 1 x 4 = 16
// and 2 x 1 x 4 = 8.
TEST_F(TextureTest, MipmapLevelsHalveAndUseAlignmentOne) {
    // 8 x 2, then 4 x 1 and 2 x 1.
    Bytes l0(8 * 2 * 4, 10), l1(4 * 1 * 4, 20), l2(2 * 1 * 4, 30);
    const MipLevel levels[3] = {{l0.data(), static_cast<int32_t>(l0.size())},
                                {l1.data(), static_cast<int32_t>(l1.size())},
                                {l2.data(), static_cast<int32_t>(l2.size())}};
    TextureRef t;
    kitetest::GLCallRecorder gl({"PixelStorei", "TexImage2D", "TexParameteri"});
    ASSERT_TRUE(t->initWithMipmaps(levels, 3, PF::RGBA8888, 8, 2));
    // A mipmapped upload sets alignment 1 whatever the row length.
    EXPECT_EQ(gl.named("PixelStorei").at(0).args[1], 1);
    const auto uploads = gl.named("TexImage2D");
    ASSERT_EQ(uploads.size(), 3u);
    const int sizes[3][2] = {{8, 2}, {4, 1}, {2, 1}};
    for (int i = 0; i < 3; ++i) {
        // In glTexImage2D argument order, argument 1 is the level, 3 is the width and 4 is the
        // height.
        EXPECT_EQ(uploads[static_cast<size_t>(i)].args[1], i);
        EXPECT_EQ(uploads[static_cast<size_t>(i)].args[3], sizes[i][0]);
        EXPECT_EQ(uploads[static_cast<size_t>(i)].args[4], sizes[i][1]);
    }
    // The first TexParameteri sets the minification filter, and it is a mipmap filter because
    // levels were given.
    EXPECT_EQ(gl.named("TexParameteri").at(0).args, (std::vector<double>{GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                                                                         GL_LINEAR_MIPMAP_NEAREST}));
    EXPECT_TRUE(t->hasMipmaps());
    EXPECT_EQ(t->getPixelsWide(), 8);
    EXPECT_EQ(t->getMaxU(), 1.0f);
    EXPECT_NE(t->getGLProgram(), nullptr);
    // The texture is given the program cached under that name.
    EXPECT_EQ(t->getGLProgram(), kite::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture"));
}

// Each call fails on its inputs alone. 15 bytes is one short of 2 x 2 x 4 = 16, ETC has no format
// table row, PVRTC4 is not offered here, and a null level list with count 0 has nothing to upload.
// No GenTextures is recorded, so the name stays 0.
TEST_F(TextureTest, UploadsThatCannotWorkAreRefusedBeforeGL) {
    TextureRef t;
    const Bytes small(15, 0);
    kitetest::GLCallRecorder gl;
    EXPECT_FALSE(t->initWithData(small.data(), 15, PF::RGBA8888, 2, 2, kite::Size())) << "too few bytes";
    EXPECT_FALSE(t->initWithData(small.data(), 15, PF::ETC, 2, 2, kite::Size())) << "no table row";
    EXPECT_FALSE(t->initWithData(small.data(), 15, PF::PVRTC4, 2, 2, kite::Size())) << "no PVRTC on this GPU";
    EXPECT_FALSE(t->initWithMipmaps(nullptr, 0, PF::RGBA8888, 2, 2));
    EXPECT_EQ(gl.count("GenTextures"), 0) << gl.dump();
    EXPECT_EQ(t->getName(), 0u);
}

// A driver whose next TexImage2D fails.
GLenum g_pendingError = GL_NO_ERROR;
// The driver's own GetError, saved so that pendingGetError can fall through to it once its pending
// error has been taken.
PFNGLGETERRORPROC g_realGetError = nullptr;

// Uploads nothing and only leaves GL_OUT_OF_MEMORY pending for the next GetError.
void GL_APIENTRY failingTexImage(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) {
    g_pendingError = GL_OUT_OF_MEMORY;
}

// Returns the pending error once and clears it, so one failed upload is reported a single time.
// With nothing pending it asks the driver through g_realGetError, which must be set before this
// function is installed.
GLenum GL_APIENTRY pendingGetError() {
    const GLenum error = g_pendingError;
    g_pendingError = GL_NO_ERROR;
    return error != GL_NO_ERROR ? error : g_realGetError();
}

// A successful upload gives the texture a name. A second upload whose TexImage2D fails must delete
// both the old name and the one it made, leaving name 0.
TEST_F(TextureTest, AFailedUploadLeavesNoGLName) {
    TextureRef t;
    const Bytes pixels(4 * 4 * 4, 200);
    ASSERT_TRUE(t->initWithData(pixels.data(), 64, PF::RGBA8888, 4, 4, kite::Size()));
    const uint32_t first = t->getName();
    ASSERT_NE(first, 0u);
    {
        kitetest::GLTableOverride guard;
        // Saved before GetError is swapped below, because pendingGetError calls it whenever
        // nothing is pending.
        g_realGetError = guard.original().GetError;
        guard.table().TexImage2D = &failingTexImage;
        guard.table().GetError = &pendingGetError;
        kitetest::GLCallRecorder gl({"GenTextures", "DeleteTextures"});
        EXPECT_FALSE(t->initWithData(pixels.data(), 64, PF::RGBA8888, 4, 4, kite::Size()));
        // The old name goes before the new one is made; the new one goes too.
        ASSERT_EQ(gl.count("GenTextures"), 1);
        // The recorded second argument of GenTextures holds the name it made; the second delete
        // must match it.
        const double made = gl.named("GenTextures")[0].args.at(1);
        ASSERT_EQ(gl.count("DeleteTextures"), 2) << gl.dump();
        EXPECT_EQ(gl.named("DeleteTextures")[0].args.at(1), first);
        EXPECT_EQ(gl.named("DeleteTextures")[1].args.at(1), made);
    }
    EXPECT_EQ(t->getName(), 0u);
    // A later upload starts over.
    ASSERT_TRUE(t->initWithData(pixels.data(), 64, PF::RGBA8888, 4, 4, kite::Size()));
    // After the block, a fresh upload works again and reads back the same 64 bytes.
    EXPECT_EQ(textest::readTexture(*t.texture), pixels);
}

// Draws a 2 x 1 red patch at x 1, y 2 on a 4 x 4 black texture. Only the red byte of each pixel,
// at (y * 4 + x) * 4, is checked.
TEST_F(TextureTest, UpdateReplacesARectangle) {
    const Bytes black(4 * 4 * 4, 0);
    Texture2D* t = textest::makeRgbaTexture(4, 4, black);
    ASSERT_NE(t, nullptr);
    const Bytes red = {255, 0, 0, 255, 255, 0, 0, 255};
    ASSERT_TRUE(t->updateWithData(red.data(), 1, 2, 2, 1));
    const Bytes back = textest::readTexture(*t);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool inside = y == 2 && (x == 1 || x == 2);
            EXPECT_EQ(back[static_cast<size_t>((y * 4 + x) * 4)], inside ? 255 : 0) << x << "," << y;
        }
    }
    kitetest::GLCallRecorder gl({"TexSubImage2D"});
    // x 3 plus width 2 reaches 5 on a texture 4 wide. The bounds check fails before GL, so no
    // TexSubImage2D is recorded.
    EXPECT_FALSE(t->updateWithData(red.data(), 3, 0, 2, 1)) << "past the right edge";
    // A negative y is refused the same way.
    EXPECT_FALSE(t->updateWithData(red.data(), 0, -1, 1, 1));
    EXPECT_EQ(gl.count("TexSubImage2D"), 0);
    t->release();
}

TEST_F(TextureTest, NarrowUpdatesSetTheirOwnAlignment) {
    // The RGBA upload leaves alignment 8; a 3-pixel RGB888 row is 9 bytes.
    TextureRef rgb;
    const Bytes grey(4 * 4 * 3, 50);
    ASSERT_TRUE(rgb->initWithData(grey.data(), 48, PF::RGB888, 4, 4, kite::Size()));
    // Made after the RGB texture so that the alignment last set is 8 when the update starts.
    Texture2D* rgba = textest::makeRgbaTexture(2, 2, Bytes(16, 0));
    const Bytes patch(3 * 2 * 3, 90);
    kitetest::GLCallRecorder gl({"PixelStorei", "TexSubImage2D"});
    ASSERT_TRUE(rgb->updateWithData(patch.data(), 0, 0, 3, 2));
    // Two calls are expected: the alignment for the 9-byte patch rows, then the TexSubImage2D.
    ASSERT_EQ(gl.calls().size(), 2u) << gl.dump();
    EXPECT_EQ(gl.calls()[0].args, (std::vector<double>{GL_UNPACK_ALIGNMENT, 1}));
    rgba->release();
}

// Each switch sets the min and mag filters once, which is two TexParameteri calls. Repeating the
// switch with the same choice issues none.
TEST_F(TextureTest, FilteringSwitchesCallGLOnlyWhenTheyChange) {
    Texture2D* t = textest::makeRgbaTexture(2, 2, Bytes(16, 9));
    kitetest::GLCallRecorder gl({"TexParameteri"});
    t->setAliasTexParameters();
    t->setAliasTexParameters();
    ASSERT_EQ(gl.count("TexParameteri"), 2);
    // textureParameter reads the filter back from GL for that name, showing the value reached the
    // texture itself.
    EXPECT_EQ(textest::textureParameter(t->getName(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textest::textureParameter(t->getName(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    gl.clear();
    t->setAntiAliasTexParameters();
    t->setAntiAliasTexParameters();
    EXPECT_EQ(gl.count("TexParameteri"), 2);
    EXPECT_EQ(textest::textureParameter(t->getName(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    t->release();

    // Without a name only the choice is kept, for the next upload.
    TextureRef later;
    gl.clear();
    // There is no name yet, so nothing goes to GL; the choice is applied on the upload below.
    later->setAliasTexParameters();
    EXPECT_EQ(gl.count("TexParameteri"), 0);
    const Bytes pixels(16, 1);
    ASSERT_TRUE(later->initWithData(pixels.data(), 16, PF::RGBA8888, 2, 2, kite::Size()));
    EXPECT_EQ(textest::textureParameter(later->getName(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
}

// Both samplers are added into the output, so the linker keeps both as active uniforms and each
// needs its own unit.
const char* const kTwoSamplerVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const kTwoSamplerFragment = R"(
uniform sampler2D u_a;
uniform sampler2D u_b;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_a, v_texCoord) + texture2D(u_b, v_texCoord);
}
)";

TEST_F(TextureTest, EditingATextureAfterASamplerOnAnotherUnit) {
    Texture2D* mine = textest::makeRgbaTexture(2, 2, Bytes(16, 0));
    Texture2D* other = textest::makeRgbaTexture(2, 2, Bytes(16, 0));
    auto* program = new kite::GLProgram();
    ASSERT_TRUE(program->initWithShaderSources(kTwoSamplerVertex, kTwoSamplerFragment));
    ASSERT_TRUE(program->link());
    program->updateUniforms();
    kite::GLProgramState* state = kite::GLProgramState::getOrCreateWithGLProgram(program);
    ASSERT_NE(state, nullptr);

    // Units are handed out from 1 and kept per uniform.
    ASSERT_TRUE(state->setUniformTexture("u_a", other));
    ASSERT_TRUE(state->setUniformTexture("u_b", other));
    ASSERT_TRUE(state->setUniformTexture("u_a", other));
    // A uniform name the program lacks is refused.
    EXPECT_FALSE(state->setUniformTexture("u_missing", other));
    kitetest::GLCallRecorder units({"ActiveTexture"});

    // `mine` is bound on unit 0; applying the sampler activates units 1, 2.
    kite::GLStateCache::bindTexture2D(mine->getName());
    state->apply(kite::Mat4());
    ASSERT_GE(units.count("ActiveTexture"), 2);
    // After apply, the last unit activated is 2, so unit 0, where mine is bound, is no longer
    // active.
    EXPECT_EQ(units.named("ActiveTexture").back().args[0], GL_TEXTURE2);

    // Changing `mine` must reach `mine`, not the texture on the active unit.
    const Bytes green = {0, 255, 0, 255};
    ASSERT_TRUE(mine->updateWithData(green.data(), 1, 1, 1, 1));
    mine->setAliasTexParameters();
    // This is the green byte of pixel (1, 1): (1 * 2 + 1) * 4 + 1 = 13. It must be 255 in mine and
    // still 0 in other, and the filter change must likewise land on mine only.
    EXPECT_EQ(textest::readTexture(*mine)[(1 * 2 + 1) * 4 + 1], 255);
    EXPECT_EQ(textest::readTexture(*other)[(1 * 2 + 1) * 4 + 1], 0);
    EXPECT_EQ(textest::textureParameter(mine->getName(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(textest::textureParameter(other->getName(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    // The cached program states go first, then the program and both textures are released.
    kite::GLProgramStateCache::destroyInstance();
    program->release();
    mine->release();
    other->release();
}

// Owns one Image; load decodes an encoded file from memory into it.
struct ImageRef {
    Image* image = new Image();
    ~ImageRef() { image->release(); }
    bool load(const Bytes& bytes) {
        return image->initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
};

TEST_F(TextureTest, ImagesUploadWithTheirPremultipliedFlagOnEveryPath) {
    // Converted path: an RGBA PNG (premultiplied on decoding).
    ImageRef png;
    // PNG decoding premultiplies, and the converted upload keeps both that flag and the RGBA8888
    // format.
    ASSERT_TRUE(png.load(kitetest::encodeRgbaPng(2, 2, Bytes(16, 128))));
    TextureRef fromPng;
    ASSERT_TRUE(fromPng->initWithImage(png.image));
    EXPECT_TRUE(fromPng->hasPremultipliedAlpha());
    EXPECT_EQ(fromPng->getPixelFormat(), PF::RGBA8888);

    // Mipmapped path: a PVR of two levels with premultiplied colours.
    Image::setPVRImagesHavePremultipliedAlpha(true);
    Bytes pvr;
    {
        // A 52-byte header is followed by 20 bytes of 77, and the loader must read this as an
        // image with two levels.
        const uint32_t header[13] = {52, 2, 2, 0, 0x12, 20, 32, 0, 0, 0, 0, 0x21525650, 1};
        const auto* h = reinterpret_cast<const uint8_t*>(header);
        pvr.assign(h, h + 52);
        pvr.resize(52 + 20, 77);
    }
    ImageRef mipmapped;
    ASSERT_TRUE(mipmapped.load(pvr));
    Image::setPVRImagesHavePremultipliedAlpha(false);
    ASSERT_EQ(mipmapped.image->getLevelCount(), 2);
    TextureRef fromPvr;
    // The mipmapped upload path carries the premultiplied flag too.
    ASSERT_TRUE(fromPvr->initWithImage(mipmapped.image));
    EXPECT_TRUE(fromPvr->hasMipmaps());
    EXPECT_TRUE(fromPvr->hasPremultipliedAlpha());

    // A straight-alpha image stays straight.
    ImageRef straight;
    // 16 bytes for 2 x 2 pixels at 8 bits a channel, marked as not premultiplied.
    ASSERT_TRUE(straight.image->initWithRawData(Bytes(16, 3).data(), 16, 2, 2, 8, false));
    TextureRef fromRaw;
    ASSERT_TRUE(fromRaw->initWithImage(straight.image));
    EXPECT_FALSE(fromRaw->hasPremultipliedAlpha());
}

TEST_F(TextureTest, AVersion3PvrNamingNoLevelUploadsItsPixelsAsOneLevel) {
    // RGBA8888 2 x 2, mipmap count 0; the data holds a second level's worth
    // too, which must not be taken for one.
    Bytes pvr;
    {
        const uint32_t header[13] = {0x03525650, 0, 0x61626772, 0x08080808, 0, 0, 2, 2, 1, 1, 1, 0, 0};
        const auto* h = reinterpret_cast<const uint8_t*>(header);
        pvr.assign(h, h + 52);
        const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        pvr.insert(pvr.end(), pixels.begin(), pixels.end());
        // Four bytes of 9 follow the 16 pixel bytes. That is the size a 1 x 1 RGBA level after 2 x
        // 2 would have, and with a level count of 0 they must be ignored.
        pvr.insert(pvr.end(), 4, 9);
    }
    ImageRef image;
    ASSERT_TRUE(image.load(pvr));
    ASSERT_EQ(image.image->getLevelCount(), 0);
    TextureRef texture;
    kitetest::GLCallRecorder gl({"TexImage2D"});
    ASSERT_TRUE(texture->initWithImage(image.image));
    ASSERT_EQ(gl.count("TexImage2D"), 1) << gl.dump();
    EXPECT_EQ(gl.named("TexImage2D")[0].args[1], 0); // level 0
    EXPECT_FALSE(texture->hasMipmaps());
    EXPECT_EQ(texture->getPixelsWide(), 2);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    const Bytes back = textest::readTexture(*texture.texture);
    ASSERT_EQ(back.size(), 16u);
    // The first pixel is red and the last is white, as in the source list, so the pixels were read
    // from straight after the header.
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 4), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(Bytes(back.begin() + 12, back.end()), (Bytes{255, 255, 255, 255}));
}

TEST_F(TextureTest, ImagesConvertToTheDefaultOrRequestedFormat) {
    ImageRef png;
    ASSERT_TRUE(png.load(kitetest::encodeRgbaPng(2, 1, Bytes{255, 255, 255, 255, 0, 0, 0, 255})));
    // Sets the format used for images with alpha when no format is requested; RGBA4444 is 16 bits
    // a pixel.
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    TextureRef defaulted;
    ASSERT_TRUE(defaulted->initWithImage(png.image));
    EXPECT_EQ(defaulted->getPixelFormat(), PF::RGBA4444);
    EXPECT_EQ(defaulted->bitsPerPixel(), 16u);
    TextureRef requested;
    ASSERT_TRUE(requested->initWithImageAndFormat(png.image, PF::RGB565));
    EXPECT_EQ(requested->getPixelFormat(), PF::RGB565);
    TextureRef own;
    // AUTO keeps the image's own format.
    ASSERT_TRUE(own->initWithImageAndFormat(png.image, PF::AUTO));
    EXPECT_EQ(own->getPixelFormat(), PF::RGBA8888);
    EXPECT_NE(own->description().find("Dimensions = 2 x 1 | Coordinates = (1.00, 1.00)"), std::string::npos)
        << own->description();
}

TEST_F(TextureTest, ImagesLargerThanTheGpuTakesAreRefused) {
    // The largest width the GPU takes, read from the configuration.
    const int limit = kite::Configuration::getInstance()->getMaxTextureSize();
    ASSERT_GT(limit, 0);
    kitetest::PngSpec spec;
    spec.width = limit + 1;
    spec.height = 1;
    // PNG colour type 0 is greyscale with one sample per pixel, so limit + 1 samples fill the
    // single row.
    spec.colourType = 0;
    spec.samples = Bytes(static_cast<size_t>(limit + 1), 7);
    // The image readers refuse such a size before they allocate, so no
    // image wider than the GPU takes ever reaches a texture.
    ImageRef wide;
    // One pixel past the limit is refused at decoding.
    EXPECT_FALSE(wide.load(kitetest::encodePng(spec)));
    spec.width = limit;
    spec.samples.resize(static_cast<size_t>(limit));
    ImageRef widest;
    ASSERT_TRUE(widest.load(kitetest::encodePng(spec)));
    TextureRef t;
    EXPECT_TRUE(t->initWithImage(widest.image)) << "the largest size is still taken";
    TextureRef none;
    // A null image is refused, and no name is made.
    EXPECT_FALSE(none->initWithImage(nullptr));
    EXPECT_EQ(none->getName(), 0u);
}

} // namespace
