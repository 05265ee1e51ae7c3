/*
 * Builds the renderer over a device surface and keeps its backing size in step with it, using the
 * surface's own framebuffer 0 instead of framebuffer objects. create checks, in order, that a
 * surface is given, that its context can be made current and that allocation succeeds, logging and
 * returning null at the first failure. resizeFromLayer is then called at each layout to read the
 * pixel size and confirm the framebuffer is complete.
 */
#include "platform/KTES2Renderer.h"

#include <cstdio>
#include <new>

#include "base/Log.h"
#include "platform/GL.h"
#include "platform/device/Surface.h"

namespace kite {

KTES2Renderer* KTES2Renderer::create(device::Surface* surface, uint32_t depthFormat, uint32_t pixelFormat,
                                     bool multiSampling, unsigned int numberOfSamples) {
    if (!surface) {
        log("KTES2Renderer: no surface to draw on");
        return nullptr;
    }
    // The context must be current before any GL call, including the error check at the end of
    // create.
    if (!surface->makeCurrent()) {
        log("KTES2Renderer: the surface's context cannot be made current");
        return nullptr;
    }
    // With nothrow, a failed allocation yields null instead of throwing, so it is reported like
    // the other failures.
    KTES2Renderer* renderer = new (std::nothrow) KTES2Renderer();
    if (!renderer) {
        log("KTES2Renderer: out of memory");
        return nullptr;
    }
    renderer->_surface = surface;
    renderer->_depthFormat = depthFormat;
    renderer->_pixelFormat = pixelFormat;
    renderer->_multiSampling = multiSampling;
    // The sample count is only logged; _samplesToUse stays 0.
    if (multiSampling && numberOfSamples > 0) {
        // The device surfaces have no multisample buffers.
        log("KTES2Renderer: %u samples asked for, but the surface cannot multisample", numberOfSamples);
    }
    KITE_GL_CHECK_ERROR("KTES2Renderer::create");
    return renderer;
}

bool KTES2Renderer::makeCurrent() {
    return _surface->makeCurrent();
}

bool KTES2Renderer::resizeFromLayer() {
    // The new size is stored before the completeness check, so it is kept even when this returns
    // false.
    _backingWidth = _surface->pixelWidth();
    _backingHeight = _surface->pixelHeight();
    KITE_GL_CHECK_ERROR("KTES2Renderer::resizeFromLayer");

    // Framebuffer 0 is bound before its status is queried, because the status check applies to the
    // bound framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFrameBuffer());
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    KITE_GL_CHECK_ERROR("KTES2Renderer::resizeFromLayer");
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("KTES2Renderer: the framebuffer is incomplete (status 0x%04X)", static_cast<unsigned>(status));
        return false;
    }
    return true;
}

std::string KTES2Renderer::description() const {
    char text[96];
    std::snprintf(text, sizeof(text), "<KTES2Renderer = %08X | size = %ix%i>",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), _backingWidth, _backingHeight);
    return text;
}

} // namespace kite
