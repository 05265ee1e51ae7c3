// The director's texture cache in a running engine (off-screen): sharing by
// path and key, failed loads and uploads left uncached, removal, the
// report, asynchronous loads handed back one per frame in order, unbinding,
// uncompressed PVR files uploaded when drawn or one per later frame, and the
// director's start-up settings and purge.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "renderer/Configuration.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GLCallRecorder.h"
#include "support/GLTableOverride.h"
#include "support/HeadlessApp.h"
#include "support/ImageFiles.h"
#include "support/TempDir.h"

using kite::Texture2D;
using kite::TextureCache;
using PF = kite::Texture2D::PixelFormat;
using Bytes = std::vector<uint8_t>;

namespace {

kitetest::HeadlessOptions smallWindow() {
    kitetest::HeadlessOptions options;
    options.pixelWidth = 64;
    options.pixelHeight = 64;
    options.pointScale = 1.0f;
    return options;
}

Bytes solidPng(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Bytes rgba;
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    return kitetest::encodeRgbaPng(w, h, rgba);
}

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        ASSERT_TRUE(dir.ok());
        kite::FileUtils::getInstance()->setSearchPaths({dir.path()});
        cache = app.director()->getTextureCache();
        ASSERT_NE(cache, nullptr);
        // The statistics display's texture, made with the GL view, is not
        // one of the textures these tests count (its labels keep it).
        cache->removeTextureForKey("/kt_fps_images");
        ASSERT_TRUE(kitetest::writeFile(dir.path() + "a.png", solidPng(4, 4, 255, 0, 0)));
        ASSERT_TRUE(kitetest::writeFile(dir.path() + "b.png", solidPng(2, 2, 0, 255, 0)));
        ASSERT_TRUE(kitetest::writeFile(dir.path() + "c.png", solidPng(8, 2, 0, 0, 255)));
        ASSERT_TRUE(kitetest::writeFile(dir.path() + "broken.png", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6}));
    }

    // The loader decodes on a thread of its own, which a busy machine can
    // leave without a core for seconds: the waits for it are bounded by
    // real time far above what the loads take, only so that a broken build
    // fails instead of hanging.
    static constexpr std::chrono::seconds kLongestWait{60};

    // Ticks until the cache has handed everything back (bounded); returns
    // the frames it took.
    int tickUntilHandedBack() {
        const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
        int frames = 0;
        while (cache->getPendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            app.tick();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(cache->getPendingCount(), 0) << "requests still pending after " << frames << " frames";
        return frames;
    }

    // Waits (bounded) until the loader has queued `count` results.
    void waitForResults(size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
        while (cache->getWaitingResultCount() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(cache->getWaitingResultCount(), count);
    }

    kitetest::HeadlessApp app{smallWindow()};
    kitetest::TempDir dir;
    TextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, SynchronousLoadsAreSharedByPathAndKey) {
    Texture2D* a = cache->addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 4);
    EXPECT_EQ(a->getPixelFormat(), PF::RGBA8888) << "the director's default for PNG";
    EXPECT_EQ(cache->addImage("a.png"), a);
    EXPECT_EQ(cache->addImage(dir.path() + "a.png"), a);
    EXPECT_EQ(cache->getTextureForKey("a.png"), a);
    EXPECT_EQ(cache->getTextureForKey(dir.path() + "a.png"), a);
    EXPECT_EQ(a->getReferenceCount(), 1u) << "held by the cache only";
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->description(), "<TextureCache | Number of textures = 1>");

    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(cache->getTextureCount(), 1u);

    kite::Image* image = new kite::Image();
    const Bytes white(2 * 2 * 4, 255);
    ASSERT_TRUE(image->initWithRawData(white.data(), 16, 2, 2, 8, true));
    Texture2D* keyed = cache->addImageForKey(image, "/kt_2x2_white_image");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(cache->addImageForKey(nullptr, "/kt_2x2_white_image"), keyed);
    EXPECT_TRUE(keyed->hasPremultipliedAlpha());
    image->release();
}

// A driver whose texture uploads fail while g_failUploads is set.
bool g_failUploads = false;
GLenum g_error = GL_NO_ERROR;
PFNGLTEXIMAGE2DPROC g_realTexImage = nullptr;
PFNGLGETERRORPROC g_realGetError = nullptr;

void GL_APIENTRY maybeFailingTexImage(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                                      GLenum format, GLenum type, const void* pixels) {
    if (g_failUploads) {
        g_error = GL_OUT_OF_MEMORY;
        return;
    }
    g_realTexImage(target, level, internal, w, h, border, format, type, pixels);
}

GLenum GL_APIENTRY pendingError() {
    const GLenum error = g_error;
    g_error = GL_NO_ERROR;
    return error != GL_NO_ERROR ? error : g_realGetError();
}

TEST_F(TextureCacheTest, AFailedUploadIsNotCachedAndALaterLoadTriesAgain) {
    kitetest::GLTableOverride guard;
    g_realTexImage = guard.original().TexImage2D;
    g_realGetError = guard.original().GetError;
    guard.table().TexImage2D = &maybeFailingTexImage;
    guard.table().GetError = &pendingError;

    g_failUploads = true;
    EXPECT_EQ(cache->addImage("a.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    std::vector<Texture2D*> handed;
    cache->addImageAsync("b.png", [&](Texture2D* t) { handed.push_back(t); });
    tickUntilHandedBack();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], nullptr);
    EXPECT_EQ(cache->getTextureCount(), 0u);

    g_failUploads = false;
    Texture2D* a = cache->addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->getName(), 0u);
    cache->addImageAsync("b.png", [&](Texture2D* t) { handed.push_back(t); });
    tickUntilHandedBack();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_NE(handed[1], nullptr);
}

TEST_F(TextureCacheTest, RemovalKeepsTexturesSomeoneElseHolds) {
    Texture2D* a = cache->addImage("a.png");
    Texture2D* b = cache->addImage("b.png");
    ASSERT_TRUE(a && b);
    a->retain(); // as a sprite would
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("a.png"), a);
    EXPECT_EQ(cache->getTextureForKey("b.png"), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 2u);

    cache->removeTextureForKey(dir.path() + "a.png");
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();

    ASSERT_NE(cache->addImage("c.png"), nullptr);
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

// An uncompressed version 3 PVR of w x h RGBA8888 pixels, premultiplied
// (as the generated sprite sheets), every pixel `value`.
Bytes rgbaPvr(uint32_t w, uint32_t h, uint8_t value) {
    Bytes out;
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(0x03525650);
    put32(0x02);
    put32(0x61626772);
    put32(0x08080808);
    put32(0);
    put32(0);
    put32(h);
    put32(w);
    for (int i = 0; i < 4; ++i) put32(1); // depth, surfaces, faces, levels
    put32(0);
    out.insert(out.end(), static_cast<size_t>(w) * h * 4, value);
    return out;
}

int g_uploads = 0;
PFNGLTEXIMAGE2DPROC g_countedTexImage = nullptr;

void GL_APIENTRY countingTexImage(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                                  GLenum format, GLenum type, const void* pixels) {
    ++g_uploads;
    g_countedTexImage(target, level, internal, w, h, border, format, type, pixels);
}

TEST_F(TextureCacheTest, APvrSheetIsUploadedWhenDrawnOrOnePerLaterFrame) {
    kitetest::GLTableOverride guard;
    g_countedTexImage = guard.original().TexImage2D;
    guard.table().TexImage2D = &countingTexImage;
    g_uploads = 0;
    const char* const names[] = {"s1.pvr", "s2.pvr", "s3.pvr", "gone.pvr"};
    for (const char* name : names) ASSERT_TRUE(kitetest::writeFile(dir.path() + name, rgbaPvr(8, 4, 0x40)));

    std::vector<Texture2D*> sheets;
    for (const char* name : names) {
        Texture2D* t = cache->addImage(name);
        ASSERT_NE(t, nullptr) << name;
        // Everything a sprite needs is there before the GPU copy.
        EXPECT_TRUE(t->isUploadPending()) << name;
        EXPECT_EQ(t->getPixelsWide(), 8);
        EXPECT_EQ(t->getPixelsHigh(), 4);
        EXPECT_EQ(t->getPixelFormat(), PF::RGBA8888);
        EXPECT_TRUE(t->hasPremultipliedAlpha());
        EXPECT_NE(t->getGLProgram(), nullptr);
        EXPECT_EQ(cache->addImage(name), t) << "shared by path";
        sheets.push_back(t);
    }
    EXPECT_EQ(g_uploads, 0);
    EXPECT_EQ(cache->getDeferredUploadCount(), 4u);

    // Drawn first (its GL name asked for drawing): copied then, and only
    // once.
    EXPECT_NE(sheets[1]->getNameForDrawing(), 0u);
    EXPECT_FALSE(sheets[1]->isUploadPending());
    EXPECT_EQ(g_uploads, 1);
    // Let go of before its turn: never copied.
    cache->removeTextureForKey("gone.pvr");
    EXPECT_EQ(cache->getDeferredUploadCount(), 2u);

    // The rest come one per frame, in load order, skipping the one drawn.
    int frames = 0;
    while (cache->getDeferredUploadCount() > 0 && frames < 10) {
        const int before = g_uploads;
        app.tick();
        ++frames;
        EXPECT_LE(g_uploads - before, 1) << "frame " << frames;
        if (g_uploads - before == 1) {
            EXPECT_FALSE(sheets[g_uploads == 2 ? 0 : 2]->isUploadPending()) << "in load order";
        }
    }
    EXPECT_EQ(cache->getDeferredUploadCount(), 0u);
    EXPECT_EQ(g_uploads, 3);
    EXPECT_LE(frames, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(sheets[static_cast<size_t>(i)]->isUploadPending()) << names[i];
        EXPECT_NE(sheets[static_cast<size_t>(i)]->getName(), 0u) << names[i];
    }
    EXPECT_EQ(g_uploads, 3) << "names asked for again make no copies";
    app.tick(3);
    EXPECT_EQ(g_uploads, 3);
}

// rgbaPvr with every byte of the pixels different from its neighbours', so
// that a band copied to the wrong rows shows.
Bytes patternPvr(uint32_t w, uint32_t h) {
    Bytes out = rgbaPvr(w, h, 0);
    const size_t header = out.size() - static_cast<size_t>(w) * h * 4;
    for (size_t i = header; i < out.size(); ++i) out[i] = static_cast<uint8_t>((i * 5 + i / 11) & 0xFF);
    return out;
}

// The RGBA pixels of a texture, read through a framebuffer (asking for the
// name to draw with completes a pending copy first).
Bytes readBackTexture(Texture2D* texture) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getNameForDrawing(), 0);
    Bytes pixels(static_cast<size_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * 4, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, texture->getPixelsWide(), texture->getPixelsHigh(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

class DeferredBandsTest : public TextureCacheTest {
protected:
    void SetUp() override {
        TextureCacheTest::SetUp();
        big = patternPvr(8, 64);
        ASSERT_TRUE(kitetest::writeFile(dir.path() + "big.pvr", big));
        ASSERT_TRUE(kitetest::writeFile(dir.path() + "next.pvr", patternPvr(8, 16)));
        // Bands of 16 rows; a budget of 0 gives one band a frame.
        cache->setDeferredUploadPace(16, 0.0);
    }
    void TearDown() override {
        cache->setDeferredUploadPace(TextureCache::DEFAULT_UPLOAD_BAND_ROWS, TextureCache::DEFAULT_UPLOAD_BUDGET_MS);
    }
    // Ticks (at most 3 frames) until the first band of `texture` is in.
    void tickUntilStarted(Texture2D* texture) {
        for (int i = 0; i < 3 && texture->getUploadedRows() == 0; ++i) app.tick();
        ASSERT_EQ(texture->getUploadedRows(), 16);
    }
    // The pixels of a PVR written above, as the texture should hold them.
    static Bytes pixelsOf(const Bytes& pvr, uint32_t w, uint32_t h) {
        return Bytes(pvr.end() - static_cast<std::ptrdiff_t>(w * h * 4), pvr.end());
    }
    Bytes big;
};

TEST_F(DeferredBandsTest, ALargeSheetIsCopiedABandAFrameAndTheNextWaitsItsTurn) {
    Texture2D* sheet = cache->addImage("big.pvr");
    Texture2D* next = cache->addImage("next.pvr");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(cache->getDeferredUploadCount(), 2u);

    kitetest::GLCallRecorder gl({"TexImage2D", "TexSubImage2D"});
    tickUntilStarted(sheet);
    // Begun, not done: still waiting, and counted.
    for (int rows : {32, 48}) {
        EXPECT_TRUE(sheet->isUploadPending());
        EXPECT_EQ(cache->getDeferredUploadCount(), 2u);
        app.tick();
        EXPECT_EQ(sheet->getUploadedRows(), rows);
        EXPECT_EQ(next->getUploadedRows(), 0) << "one texture at a time";
    }
    app.tick();
    EXPECT_FALSE(sheet->isUploadPending());
    EXPECT_TRUE(next->isUploadPending()) << "the next starts in a later frame";
    EXPECT_EQ(cache->getDeferredUploadCount(), 1u);
    app.tick();
    EXPECT_FALSE(next->isUploadPending()) << "one band holds it";
    EXPECT_EQ(cache->getDeferredUploadCount(), 0u);
    // Each texture made once; the large one filled in four bands, the small
    // one uploaded whole.
    EXPECT_EQ(gl.count("TexImage2D"), 2) << gl.dump();
    EXPECT_EQ(gl.count("TexSubImage2D"), 4) << gl.dump();
    EXPECT_EQ(readBackTexture(sheet), pixelsOf(big, 8, 64));
    app.tick(2);
    EXPECT_EQ(gl.count("TexSubImage2D"), 4) << "nothing is copied twice";
}

TEST_F(DeferredBandsTest, ASheetDrawnOrLetGoOfInTheMiddleIsNotCopiedAgain) {
    Texture2D* sheet = cache->addImage("big.pvr");
    Texture2D* next = cache->addImage("next.pvr");
    tickUntilStarted(sheet);
    // Drawn now: the rest goes in at once, and the cache moves on.
    EXPECT_NE(sheet->getNameForDrawing(), 0u);
    EXPECT_FALSE(sheet->isUploadPending());
    EXPECT_EQ(cache->getDeferredUploadCount(), 1u);
    EXPECT_EQ(readBackTexture(sheet), pixelsOf(big, 8, 64));
    app.tick();
    EXPECT_FALSE(next->isUploadPending());
    EXPECT_EQ(cache->getDeferredUploadCount(), 0u);

    // Let go of in the middle: no copy touches it afterwards.
    cache->removeTextureForKey("big.pvr");
    cache->removeTextureForKey("next.pvr");
    sheet = cache->addImage("big.pvr");
    next = cache->addImage("next.pvr");
    tickUntilStarted(sheet);
    cache->removeTextureForKey("big.pvr");
    EXPECT_EQ(cache->getDeferredUploadCount(), 1u);
    app.tick();
    EXPECT_FALSE(next->isUploadPending());
    EXPECT_EQ(cache->getDeferredUploadCount(), 0u);
    EXPECT_EQ(cache->getTextureForKey("big.pvr"), nullptr);
}

TEST_F(DeferredBandsTest, AFrameCopiesBandsWhileItsBudgetLasts) {
    // A budget no copy here comes near: the whole sheet in its first frame,
    // but the next sheet still not in the same frame.
    cache->setDeferredUploadPace(16, 60000.0);
    Texture2D* sheet = cache->addImage("big.pvr");
    Texture2D* next = cache->addImage("next.pvr");
    kitetest::GLCallRecorder gl({"TexSubImage2D"});
    for (int i = 0; i < 3 && sheet->isUploadPending(); ++i) app.tick();
    EXPECT_FALSE(sheet->isUploadPending());
    EXPECT_EQ(gl.count("TexSubImage2D"), 4) << gl.dump();
    EXPECT_TRUE(next->isUploadPending());
    EXPECT_EQ(readBackTexture(sheet), pixelsOf(big, 8, 64));
}

TEST_F(TextureCacheTest, CachedTextureReport) {
    EXPECT_EQ(cache->getCachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
    kite::Image* image = new kite::Image();
    const Bytes pixels(64 * 32 * 4, 1);
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), 64, 32, 8, false));
    Texture2D* t = cache->addImageForKey(image, "big");
    image->release();
    ASSERT_NE(t, nullptr);
    const std::string expected = "\"big\" rc=1 id=" + std::to_string(t->getName()) +
                                 " 64 x 32 @ 32 bpp => 8 KB\n"
                                 "TextureCache dumpDebugInfo: 1 textures, for 8 KB (0.01 MB)\n";
    EXPECT_EQ(cache->getCachedTextureInfo(), expected);
}

// Describing the cache, a texture or a sprite showing it reads what is
// there: a sheet whose GPU copy waits is described without a GL name yet,
// and still waits afterwards.
TEST_F(TextureCacheTest, DescriptionsLeaveAWaitingCopyWaiting) {
    ASSERT_TRUE(kitetest::writeFile(dir.path() + "sheet.pvr", rgbaPvr(8, 4, 0x40)));
    Texture2D* sheet = cache->addImage("sheet.pvr");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isUploadPending());
    kite::Sprite* sprite = kite::Sprite::createWithTexture(sheet);
    ASSERT_NE(sprite, nullptr);
    kitetest::GLCallRecorder gl({"TexImage2D", "TexSubImage2D"});

    EXPECT_NE(cache->getCachedTextureInfo().find(" id=0 8 x 4 @ 32 bpp"), std::string::npos)
        << cache->getCachedTextureInfo();
    EXPECT_EQ(sheet->description(), "<Texture2D | Name = 0 | Dimensions = 8 x 4 | Coordinates = (1.00, 1.00)>");
    EXPECT_EQ(sprite->getDescription(), "<Sprite | Tag = -1, TextureID = 0>");
    EXPECT_TRUE(sheet->isUploadPending());
    EXPECT_EQ(cache->getDeferredUploadCount(), 1u);
    EXPECT_EQ(gl.count("TexImage2D") + gl.count("TexSubImage2D"), 0) << gl.dump();
}

TEST_F(TextureCacheTest, AsynchronousLoadsComeBackOnePerFrameInOrder) {
    struct Arrival {
        std::string name;
        Texture2D* texture;
        unsigned frame;
    };
    std::vector<Arrival> arrivals;
    kite::Director* director = app.director();
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        cache->addImageAsync(name, [&arrivals, director, name](Texture2D* t) {
            arrivals.push_back({name, t, director->getTotalFrames()});
        });
    }
    EXPECT_EQ(cache->getPendingCount(), 3);
    EXPECT_TRUE(arrivals.empty());
    tickUntilHandedBack();
    ASSERT_EQ(arrivals.size(), 3u);
    const char* order[3] = {"a.png", "b.png", "c.png"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(arrivals[i].name, order[i]);
        ASSERT_NE(arrivals[i].texture, nullptr);
        EXPECT_EQ(arrivals[i].texture, cache->getTextureForKey(order[i]));
        if (i > 0) {
            EXPECT_GT(arrivals[i].frame, arrivals[i - 1].frame) << "two results in one frame";
        }
    }

    // A cached file is handed over at once, without a request.
    Texture2D* immediate = nullptr;
    cache->addImageAsync("b.png", [&](Texture2D* t) { immediate = t; });
    EXPECT_EQ(immediate, cache->getTextureForKey("b.png"));
    EXPECT_EQ(cache->getPendingCount(), 0);
}

TEST_F(TextureCacheTest, MissingAndBrokenFilesCallBackWithNull) {
    std::vector<std::pair<std::string, Texture2D*>> results;
    for (const std::string& name : std::vector<std::string>{"missing.png", "broken.png", dir.path() + "absent.png"}) {
        cache->addImageAsync(name, [&results, name](Texture2D* t) { results.emplace_back(name, t); });
    }
    EXPECT_TRUE(results.empty()) << "callbacks come on a later frame";
    tickUntilHandedBack();
    ASSERT_EQ(results.size(), 3u);
    for (const auto& [name, texture] : results) EXPECT_EQ(texture, nullptr) << name;
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, TwoRequestsForOneFileShareTheTexture) {
    std::vector<Texture2D*> handed;
    cache->addImageAsync("c.png", [&](Texture2D* t) { handed.push_back(t); });
    cache->addImageAsync("c.png", [&](Texture2D* t) { handed.push_back(t); });
    tickUntilHandedBack();
    ASSERT_EQ(handed.size(), 2u);
    ASSERT_NE(handed[0], nullptr);
    EXPECT_EQ(handed[0], handed[1]);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(handed[0]->getReferenceCount(), 1u);
}

TEST_F(TextureCacheTest, UnboundResultsAreCachedWithoutACall) {
    int calls = 0;
    cache->addImageAsync("a.png", [&](Texture2D*) { ++calls; });
    cache->addImageAsync("b.png", [&](Texture2D*) { ++calls; });
    waitForResults(2);
    cache->unbindAllImageAsync();
    cache->addImageAsync("c.png", [&](Texture2D*) { ++calls; });
    waitForResults(3);
    cache->unbindImageAsync("c.png");
    tickUntilHandedBack();
    EXPECT_EQ(calls, 0);
    EXPECT_NE(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("b.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("c.png"), nullptr);
}

TEST_F(TextureCacheTest, MemoryWarningDropsTexturesOnlyTheCacheHolds) {
    Texture2D* kept = cache->addImage("a.png");
    ASSERT_NE(cache->addImage("b.png"), nullptr);
    kept->retain();
    app.director()->purgeCachedData();
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("a.png"), kept);
    kept->release();
}

TEST_F(TextureCacheTest, PurgeWithRequestsInFlightEndsTheLoader) {
    int calls = 0;
    for (int i = 0; i < 4; ++i) {
        cache->addImageAsync(i % 2 ? "a.png" : "c.png", [&](Texture2D*) { ++calls; });
    }
    app.director()->end();
    app.tick(); // the purge joins the loader and drops what it did not hand back
    EXPECT_FALSE(kite::Director::hasInstance());
    EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------------------
// The director's start-up settings

TEST(DirectorTextureSettings, PixelFormatForPngAndPvrFlag) {
    struct Case {
        const char* setting;
        PF expected;
    };
    const Case cases[] = {
        {"rgba4444", PF::RGBA4444},
        {"rgba5551", PF::RGB5A1},
        {"rgba8888", PF::RGBA8888},
        {"something else", PF::I8}, // left as it was
    };
    for (const Case& c : cases) {
        Texture2D::setDefaultAlphaPixelFormat(PF::I8);
        kite::Configuration::getInstance()->setValue("kite.texture.pixel_format_for_png", kite::Value(c.setting));
        kite::Configuration::getInstance()->setValue("kite.texture.pvrv2_has_alpha_premultiplied", kite::Value(true));
        {
            kitetest::HeadlessApp app(smallWindow());
            ASSERT_TRUE(app.ok()) << app.error();
            EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), c.expected) << c.setting;
            EXPECT_TRUE(kite::Image::getPVRImagesHavePremultipliedAlpha());
        }
        // The configuration went with the director.
    }
    Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
    kite::Image::setPVRImagesHavePremultipliedAlpha(false);
}

} // namespace
