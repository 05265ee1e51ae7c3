/*
 * Provides the base Surface behaviour that does not depend on the kind of surface. present() runs
 * the before-present hook and then swaps. readPixels() reads the default framebuffer as top-down
 * RGBA, readScreenPixels() makes that data opaque, and saveFrame() writes it as a PNG.
 * createSurface() picks a window or off-screen surface, with Auto preferring a window when a
 * display exists.
 */
#include "platform/device/Surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "platform/GL.h"
#include "platform/device/PngFile.h"

namespace kite {
namespace device {

void Surface::startTextInput(float, float, float, float) { _textInputActive = true; }

void Surface::stopTextInput() { _textInputActive = false; }

bool Surface::present() {
    if (_beforePresent) {
        // The hook runs before the count rises, so it sees the number of frames already presented.
        _beforePresent(*this);
    }
    bool ok = swap();
    // The count rises even when the swap fails, so frame numbers keep going up.
    ++_presented;
    return ok;
}

std::vector<uint8_t> Surface::readPixels() {
    int width = pixelWidth();
    int height = pixelHeight();
    // Reading needs this surface's GL context to be current.
    if (width <= 0 || height <= 0 || !makeCurrent()) {
        log("Surface: cannot read back a %dx%d surface", width, height);
        return {};
    }
    size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> row;
    // A large surface may need more memory than is available; the failure is reported as an empty
    // result.
    try {
        pixels.resize(rowBytes * static_cast<size_t>(height));
        row.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        log("Surface: out of memory reading back %dx%d pixels", width, height);
        return {};
    }
    // The caller's framebuffer binding and pack alignment are saved here and restored after the
    // read, so the read leaves GL state as it found it.
    GLint boundFramebuffer = 0;
    GLint packAlignment = 4;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Rows are width × 4 bytes, always a multiple of 4, so this alignment adds no padding and the
    // buffer's row size matches.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(boundFramebuffer));
    // On a GL error the partly read buffer is dropped and the result is empty.
    if (gl::checkError("Surface::readPixels")) {
        return {};
    }
    // GL rows run bottom to top; images run top to bottom. Whole rows are
    // swapped with memcpy: a per-byte swap costs tens of milliseconds per
    // frame in an unoptimised build, and callers read every frame.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels.data() + static_cast<size_t>(top) * rowBytes;
        uint8_t* b = pixels.data() + static_cast<size_t>(bottom) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    return pixels;
}

std::vector<uint8_t> Surface::readScreenPixels() {
    std::vector<uint8_t> pixels = readPixels();
    // Byte 3 of every 4 is alpha; it is set to 255 so whatever the drawing left in alpha does not
    // make the saved frame see-through.
    for (size_t alpha = 3; alpha < pixels.size(); alpha += 4) {
        pixels[alpha] = 255;
    }
    return pixels;
}

bool Surface::saveFrame(const std::string& path) {
    std::vector<uint8_t> pixels = readScreenPixels();
    // An empty buffer is how readPixels reports any failure.
    if (pixels.empty()) {
        log("Surface: no frame to save to %s", path.c_str());
        return false;
    }
    return writePng(path, pixels, pixelWidth(), pixelHeight());
}

bool displayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty does not count as a display.
    return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<Surface> createSurface(const SurfaceConfig& config, SurfaceKind kind) {
    switch (kind) {
    case SurfaceKind::Window:
        return createWindowSurface(config);
    case SurfaceKind::Offscreen:
        return createOffscreenSurface(config);
    case SurfaceKind::Auto:
        // Auto falls out of the switch into the display check below.
        break;
    }
    if (displayAvailable()) {
        if (auto window = createWindowSurface(config)) {
            return window;
        }
        // Window creation returned null here, so an off-screen surface is tried instead.
        log("Surface: the display cannot be used; drawing off-screen instead");
    }
    return createOffscreenSurface(config);
}

} // namespace device
} // namespace kite
