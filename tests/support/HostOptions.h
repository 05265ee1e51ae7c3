// The options of a small off-screen run for the tests that start the engine
// as a program does (kite::ApplicationHost): 320 x 200 pixels at one pixel
// per point on the virtual clock, `frames` frames at most, the data folder
// and an optional touch script as given.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ApplicationHost.h"

namespace kitetest {

inline kite::ApplicationHost::Options offscreenRun(const std::string& dataDirectory, int64_t frames,
                                                   const std::string& touchScript = std::string()) {
    kite::ApplicationHost::Options options;
    options.surface = kite::ApplicationHost::Options::Surface::Offscreen;
    options.pixelWidth = 320;
    options.pixelHeight = 200;
    options.scale = 1.0f;
    options.frames = frames;
    options.touchScript = touchScript;
    options.dataDirectory = dataDirectory;
    return options;
}

} // namespace kitetest
