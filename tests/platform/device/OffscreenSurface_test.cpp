// The off-screen EGL surface on the real Mesa driver: context configuration,
// clearing and reading back, PNG output that decodes again, and ending the
// shared display with its driver threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/GL.h"
#include "platform/device/OffscreenSurface.h"
#include "platform/device/PngFile.h"
#include "support/Pixels.h"
#include "platform/device/Surface.h"
#include "support/LogCapture.h"
#include "support/ProcessThreads.h"
#include "support/TempDir.h"

using namespace kite::device;

namespace {

// Fixes the point scale at 2 and defaults to 64x32, the width that the `pixelAt` calls below pass
// for such surfaces.
SurfaceConfig smallConfig(int width = 64, int height = 32) {
    SurfaceConfig config;
    config.pixelWidth = width;
    config.pixelHeight = height;
    config.pointScale = 2.0f;
    return config;
}

struct Rgba {
    int r, g, b, a;
};

// Rows are tightly packed RGBA, four bytes per pixel. For (63, 31) in a 64-wide frame, (31 * 64 +
// 63) * 4 = 8188, which is the last pixel of the 8192-byte buffer.
Rgba pixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// A tolerance of 2 per channel covers how a float colour becomes a byte: 0.5 gives 127.5, so 127
// and 128 both pass, and 0.25 gives 63.75, about 64.
void expectNear(const Rgba& actual, const Rgba& expected) {
    EXPECT_NEAR(actual.r, expected.r, 2);
    EXPECT_NEAR(actual.g, expected.g, 2);
    EXPECT_NEAR(actual.b, expected.b, 2);
    EXPECT_NEAR(actual.a, expected.a, 2);
}

} // namespace

// The GL queries run right after creation with no `makeCurrent`, so they read the context of the
// new surface. `rfind` at position 0 checks that the version string starts with the prefix.
TEST(OffscreenSurface, HasTheRequestedSizeAndAnEs2ContextWithDepthAndStencil) {
    auto surface = createOffscreenSurface(smallConfig(80, 48));
    ASSERT_NE(surface, nullptr);
    EXPECT_FALSE(surface->isWindowed());
    EXPECT_EQ(surface->pixelWidth(), 80);
    EXPECT_EQ(surface->pixelHeight(), 48);
    EXPECT_FLOAT_EQ(surface->pointScale(), 2.0f);

    GLint red = 0, alpha = 0, depth = 0, stencil = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(red, 8);
    EXPECT_EQ(alpha, 8);
    EXPECT_GE(depth, 24);
    EXPECT_EQ(stencil, 8);
    std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_EQ(version.rfind("OpenGL ES ", 0), 0u) << version;
}

TEST(OffscreenSurface, ClearedColourReadsBack) {
    auto surface = createOffscreenSurface(smallConfig());
    ASSERT_NE(surface, nullptr);
    glClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixels = surface->readPixels();
    // 64 * 32 * 4 = 8192 bytes, one RGBA quadruple per pixel with no row padding.
    ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
    expectNear(pixelAt(pixels, 64, 0, 0), {255, 128, 64, 255});
    expectNear(pixelAt(pixels, 64, 63, 31), {255, 128, 64, 255});
    EXPECT_TRUE(surface->present());
    EXPECT_EQ(surface->presentedFrames(), 1u);
}

TEST(OffscreenSurface, ReadBackRowsRunTopToBottomAndKeepTheBoundFramebuffer) {
    auto surface = createOffscreenSurface(smallConfig());
    ASSERT_NE(surface, nullptr);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f); // blue everywhere
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL's origin is the bottom-left corner, so rows 16 to 31 are the upper half. `readPixels`
    // returns the top row first, which is why row 0 reads red and row 31 reads blue.
    glScissor(0, 16, 64, 16); // GL's upper half (y grows upwards)
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // A render target bound by the renderer stays bound after the read.
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    // The newly bound framebuffer has no attachments. The red and blue read back show that
    // `readPixels` reads the surface's own buffer, and the check after it shows that the
    // renderer's binding is put back.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    std::vector<uint8_t> pixels = surface->readPixels();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);

    ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
    expectNear(pixelAt(pixels, 64, 10, 0), {255, 0, 0, 255});  // first row: top of the screen
    expectNear(pixelAt(pixels, 64, 10, 31), {0, 0, 255, 255}); // last row: bottom
}

// Writes the frame to disk and decodes it again, checking both the size and two opposite corners.
TEST(OffscreenSurface, SavedFrameDecodesWithItsSizeAndColour) {
    auto surface = createOffscreenSurface(smallConfig(40, 24));
    ASSERT_NE(surface, nullptr);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    kitetest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "frame.png";
    ASSERT_TRUE(surface->saveFrame(path));

    kitetest::PngImage decoded;
    ASSERT_TRUE(kitetest::readPng(path, &decoded));
    EXPECT_EQ(decoded.width, 40);
    EXPECT_EQ(decoded.height, 24);
    expectNear(pixelAt(decoded.rgba, 40, 0, 0), {0, 255, 0, 255});
    expectNear(pixelAt(decoded.rgba, 40, 39, 23), {0, 255, 0, 255});
}

// `framesBefore` starts at 99, so reading 0 shows that the hook ran and ran before the
// presented-frame count went up. A non-empty `seen` shows that the frame could still be read at
// that point.
TEST(OffscreenSurface, BeforePresentHookSeesTheFinishedFrame) {
    auto surface = createOffscreenSurface(smallConfig());
    ASSERT_NE(surface, nullptr);
    std::vector<uint8_t> seen;
    uint64_t framesBefore = 99;
    surface->setBeforePresent([&](Surface& s) {
        seen = s.readPixels();
        framesBefore = s.presentedFrames();
    });
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    surface->present();
    ASSERT_FALSE(seen.empty());
    expectNear(pixelAt(seen, 64, 5, 5), {255, 255, 0, 255});
    EXPECT_EQ(framesBefore, 0u);
}

// Each surface keeps its own contents across `makeCurrent` switches, and destroying one leaves the
// other able to draw.
TEST(OffscreenSurface, TwoSurfacesKeepTheirOwnContents) {
    auto first = createOffscreenSurface(smallConfig());
    auto second = createOffscreenSurface(smallConfig(16, 16));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(first->makeCurrent());
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(second->makeCurrent());
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    expectNear(pixelAt(first->readPixels(), 64, 1, 1), {255, 0, 0, 255});
    expectNear(pixelAt(second->readPixels(), 16, 1, 1), {0, 0, 255, 255});
    second.reset(); // the first one still works after the other is gone
    ASSERT_TRUE(first->makeCurrent());
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    expectNear(pixelAt(first->readPixels(), 64, 1, 1), {0, 255, 0, 255});
}

// A zero width and a negative height both return null. A fresh `LogCapture` on each pass means
// each check sees only the lines its own call logged.
TEST(OffscreenSurface, ImpossibleSizesGiveNullAndALogLine) {
    for (auto size : {std::pair<int, int>{0, 32}, {64, -1}}) {
        kitetest::LogCapture log;
        EXPECT_EQ(createOffscreenSurface(smallConfig(size.first, size.second)), nullptr);
        EXPECT_TRUE(log.contains("not possible"));
    }
}

// Releasing the display while a surface lives would pull the context from
// under it; once the last surface is gone it ends the display, and the
// driver's worker threads are joined before it returns (none is left running
// into the exit); a new surface opens the display again and draws.
TEST(OffscreenSurface, ReleasingTheDisplayEndsTheDriverThreadsAndASurfaceOpensItAgain) {
    // From no display: an earlier test may have left it open.
    ASSERT_TRUE(releaseOffscreenDisplay());
    // The baseline thread count, taken with no display open, for the comparison after the display
    // is released.
    const int threadsWithoutDisplay = kitetest::processThreadCount();
    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    {
        auto surface = createOffscreenSurface(smallConfig());
        ASSERT_NE(surface, nullptr);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(surface->present());
        // While a surface lives the release is refused. The `makeCurrent` and the red read
        // afterwards show that the context still works.
        EXPECT_FALSE(releaseOffscreenDisplay());
        ASSERT_TRUE(surface->makeCurrent());
        expectNear(pixelAt(surface->readPixels(), 64, 10, 10), red);
    }
    // The surface was destroyed at the end of the block, so the release now succeeds, and the
    // thread count is back at the baseline.
    EXPECT_TRUE(releaseOffscreenDisplay());
    EXPECT_EQ(kitetest::processThreadCount(), threadsWithoutDisplay);
    EXPECT_TRUE(releaseOffscreenDisplay()); // nothing left to end

    auto again = createOffscreenSurface(smallConfig());
    ASSERT_NE(again, nullptr);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixels = again->readPixels();
    ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
    expectNear(pixelAt(pixels, 64, 10, 10), green);
}

// The 64 bytes hold 4x4 RGBA pixels, so 5x4, which needs 80 bytes, is too few. 0x0 with no data is
// logged as empty. The final check shows that none of the three failures left a file behind.
TEST(PngFile, UnwritablePathsAndShortPixelDataFailWithALogLine) {
    kitetest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    {
        kitetest::LogCapture log;
        EXPECT_FALSE(writePng("/nonexistent-dir/sub/frame.png", pixels, 4, 4));
        EXPECT_TRUE(log.contains("/nonexistent-dir/sub/frame.png"));
    }
    {
        kitetest::LogCapture log;
        EXPECT_FALSE(writePng(dir / "short.png", pixels, 5, 4));
        EXPECT_TRUE(log.contains("too few"));
    }
    {
        kitetest::LogCapture log;
        EXPECT_FALSE(writePng(dir / "empty.png", {}, 0, 0));
        EXPECT_TRUE(log.contains("empty"));
    }
    EXPECT_TRUE(dir.list("").empty()); // no partial file is left
}
