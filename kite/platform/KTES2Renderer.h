// KTES2Renderer: the surface view's hold on the GL context and framebuffer.
//
// On this device the surface's default framebuffer (0) already carries an
// RGBA8888 colour buffer with depth 24 and stencil 8 (the EGL config), so
// the renderer creates no framebuffer objects of its own: it makes the
// context current, reads the backing size on every layout and checks that
// the framebuffer is complete (an incomplete one is logged). Multisampling is
// recorded but not available (no samples are used).
//
// Ownership: owned by its KTEAGLView (unique_ptr); the surface is not owned
// and must outlive the renderer. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/math/Geometry.h"

namespace kite {

namespace device {
class Surface;
} // namespace device

class KTES2Renderer {
public:
    // Null, with a log line, when there is no surface or its context cannot
    // be made current.
    static KTES2Renderer* create(device::Surface* surface, uint32_t depthFormat, uint32_t pixelFormat,
                                 bool multiSampling, unsigned int numberOfSamples);
    ~KTES2Renderer() = default;
    KTES2Renderer(const KTES2Renderer&) = delete;
    KTES2Renderer& operator=(const KTES2Renderer&) = delete;

    // Reads the backing size from the surface; false (logged) when the
    // framebuffer is not complete.
    bool resizeFromLayer();
    bool makeCurrent();

    Size backingSize() const { return Size(static_cast<float>(_backingWidth), static_cast<float>(_backingHeight)); }
    int backingWidth() const { return _backingWidth; }
    int backingHeight() const { return _backingHeight; }
    uint32_t depthFormat() const { return _depthFormat; }
    uint32_t pixelFormat() const { return _pixelFormat; }
    bool multiSampling() const { return _multiSampling; }
    unsigned int samplesToUse() const { return _samplesToUse; }
    // The surface's own framebuffer and colour buffer are GL name 0.
    uint32_t defaultFrameBuffer() const { return 0; }
    uint32_t colorRenderBuffer() const { return 0; }
    device::Surface* surface() const { return _surface; }
    // "<KTES2Renderer = %08X | size = %ix%i>"
    std::string description() const;

private:
    KTES2Renderer() = default;

    device::Surface* _surface = nullptr;
    int _backingWidth = 0;
    int _backingHeight = 0;
    unsigned int _samplesToUse = 0;
    bool _multiSampling = false;
    uint32_t _depthFormat = 0;
    uint32_t _pixelFormat = 0;
};

} // namespace kite
