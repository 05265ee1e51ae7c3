// The GL dispatch table: calls go through it, tests can wrap entries and put
// the table back, extensions are resolved against the real driver.
#include <gtest/gtest.h>

#include "platform/GL.h"
#include "platform/device/Surface.h"
#include "support/GLTableOverride.h"
#include "support/LogCapture.h"

using namespace kite::device;

namespace {

// countingClear is installed as a plain function pointer and cannot capture anything, so its
// count, its last mask and the entry it forwards to live in globals.
int g_clears = 0;
GLbitfield g_lastMask = 0;
PFNGLCLEARPROC g_realClear = nullptr;

// Forwards to the saved entry, so the driver still clears and the pixels can be checked.
void GL_APIENTRY countingClear(GLbitfield mask) {
    ++g_clears;
    g_lastMask = mask;
    g_realClear(mask);
}

// An 8 by 8 offscreen surface; each test creates one before making GL calls.
std::unique_ptr<Surface> makeSurface() {
    SurfaceConfig config;
    config.pixelWidth = 8;
    config.pixelHeight = 8;
    return createOffscreenSurface(config);
}

} // namespace

TEST(GLTable, WrappedClearIsCountedAndStillReachesTheDriver) {
    auto surface = makeSurface();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(kite::gl::isDispatchTableLoaded());
    // Saved to show that the override puts back exactly this entry.
    PFNGLCLEARPROC driverClear = kite::gl::table().Clear;
    g_clears = 0;
    {
        kitetest::GLTableOverride guard;
        // Read from original() before Clear is replaced, so countingClear forwards to the driver
        // and not to itself.
        g_realClear = guard.original().Clear;
        guard.table().Clear = &countingClear;
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_EQ(g_clears, 2);
        EXPECT_EQ(g_lastMask, static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        std::vector<uint8_t> pixels = surface->readPixels();
        ASSERT_FALSE(pixels.empty());
        // The third byte of the first pixel is 255 after a clear with blue at 1.0, which the
        // counting wrapper alone could not produce.
        EXPECT_EQ(pixels[2], 255); // the real clear happened
    }
    // Restored: the driver's entry is back and calls are no longer counted.
    EXPECT_EQ(kite::gl::table().Clear, driverClear);
    glClear(GL_COLOR_BUFFER_BIT);
    // The count stays at 2, so the wrapper is no longer called.
    EXPECT_EQ(g_clears, 2);
}

// When the inner guard ends it restores the outer guard's entries, not the driver's.
TEST(GLTable, NestedOverridesRestoreInTurn) {
    auto surface = makeSurface();
    ASSERT_NE(surface, nullptr);
    PFNGLCLEARPROC driverClear = kite::gl::table().Clear;
    {
        kitetest::GLTableOverride outer;
        g_realClear = outer.original().Clear;
        outer.table().Clear = &countingClear;
        {
            kitetest::GLTableOverride inner;
            // Nothing calls GL inside this scope, so the null entries are never used.
            inner.table().Clear = nullptr;
            inner.table().egl.SwapBuffers = nullptr;
        }
        EXPECT_EQ(kite::gl::table().Clear, &countingClear);
        EXPECT_NE(kite::gl::table().egl.SwapBuffers, nullptr);
    }
    EXPECT_EQ(kite::gl::table().Clear, driverClear);
}

TEST(GLTable, ExtensionsFollowTheDriversExtensionString) {
    auto surface = makeSurface();
    ASSERT_NE(surface, nullptr);
    std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Padding both strings with spaces makes find match whole names only, including the first and
    // last names in the list.
    auto named = [&](const std::string& name) { return (" " + extensions + " ").find(" " + name + " ") != std::string::npos; };

    for (const char* name : {"GL_OES_vertex_array_object", "GL_OES_mapbuffer", "GL_EXT_discard_framebuffer",
                             "GL_OES_packed_depth_stencil"}) {
        EXPECT_EQ(kite::gl::hasExtension(name), named(name)) << name;
    }
    EXPECT_FALSE(kite::gl::hasExtension("GL_KITE_no_such_extension"));
    // A prefix of a real extension name does not count.
    EXPECT_FALSE(kite::gl::hasExtension("GL_OES_vertex_array")); // whole names only
    // Each extension entry is loaded exactly when its extension is reported.
    EXPECT_EQ(kite::gl::table().BindVertexArrayOES != nullptr, kite::gl::hasExtension("GL_OES_vertex_array_object"));
    EXPECT_EQ(kite::gl::table().MapBufferOES != nullptr, kite::gl::hasExtension("GL_OES_mapbuffer"));
    EXPECT_EQ(kite::gl::table().DiscardFramebufferEXT != nullptr, kite::gl::hasExtension("GL_EXT_discard_framebuffer"));

    // The vertex-array calls run only where the driver offers them.
    if (kite::gl::hasExtension("GL_OES_vertex_array_object")) {
        GLuint vao = 0;
        glGenVertexArraysOES(1, &vao);
        EXPECT_NE(vao, 0u);
        glBindVertexArrayOES(vao);
        EXPECT_EQ(glIsVertexArrayOES(vao), GL_TRUE);
        glBindVertexArrayOES(0);
        glDeleteVertexArraysOES(1, &vao);
    }
    // False means that the calls above left no GL error pending.
    EXPECT_FALSE(kite::gl::checkError("extension test"));
}

TEST(GLTable, PendingErrorsAreReportedOnce) {
    auto surface = makeSurface();
    ASSERT_NE(surface, nullptr);
    glEnable(0xFFFF); // not a capability: GL_INVALID_ENUM
    kitetest::LogCapture log;
    EXPECT_TRUE(kite::gl::checkError("deliberate"));
    // 0x0500 is GL_INVALID_ENUM, logged in hex together with the given context.
    EXPECT_TRUE(log.contains("OpenGL error 0x0500 in deliberate"));
    // The first check drained the error, so a second check finds none.
    EXPECT_FALSE(kite::gl::checkError("after draining"));
}
