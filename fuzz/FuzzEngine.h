// The running engine of the fuzz targets that need GL (textures, frames):
// the tests' headless application on a small off-screen surface, made once
// and kept for the whole run. Only targets added with
// kite_add_engine_fuzzer (fuzz/CMakeLists.txt) build HeadlessApp.cpp.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "support/HeadlessApp.h"

namespace kitefuzz {

// A new headless engine of that size in pixels (one pixel a point), with or
// without an application object. Aborts when no GL context can be made:
// the target would test nothing. The caller keeps it for the whole run.
inline kitetest::HeadlessApp* startEngine(int pixelWidth, int pixelHeight, bool withApplication) {
    kitetest::HeadlessOptions options;
    options.pixelWidth = pixelWidth;
    options.pixelHeight = pixelHeight;
    options.pointScale = 1.0f;
    options.withApplication = withApplication;
    auto* app = new kitetest::HeadlessApp(options);
    if (!app->ok()) {
        std::fprintf(stderr, "fuzz: no off-screen GL context: %s\n", app->error().c_str());
        std::abort();
    }
    return app;
}

} // namespace kitefuzz
