/*
 * Makes scale-1 off-screen surfaces for GL tests and tears down the engine's GL singletons between
 * tests.
 */
#include "support/OffscreenGL.h"

#include "base/Director.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "support/DrainPool.h"

namespace kitetest {

std::unique_ptr<kite::device::Surface> makeOffscreenSurface(int width, int height) {
    kite::device::SurfaceConfig config;
    config.pixelWidth = width;
    config.pixelHeight = height;
    config.pointScale = 1.0f;
    return kite::device::createOffscreenSurface(config);
}

void resetEngineGLState() {
    // The pool is drained first so the objects it releases are freed while their context is still
    // current, before the caches and director go.
    drainPool();
    kite::GLProgramStateCache::destroyInstance();
    kite::GLProgramCache::destroyInstance();
    kite::Director::destroyInstance();
    kite::Configuration::destroyInstance();
    kite::GLStateCache::invalidateStateCache();
}

} // namespace kitetest
