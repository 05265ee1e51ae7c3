// kite_snapshot: draws a few frames of a scene of layers off-screen and writes
// the last one as a PNG file, so that people can look at what the colour and
// gradient layers draw.
//
//   kite_snapshot [--output=FILE] [--size=WxH] [--frames=N]
//
// Defaults: snapshot.png, 1136x640 pixels, 3 frames (the first frame only
// measures time; the scene is entered and drawn from the second on). Exit
// status 0 when the file was written, 1 otherwise (with a message).
//
// The scene, in fractions of the window (W x H), origin at the lower left:
// - a window-sized gradient from (20, 40, 90) at the top to (200, 120, 40) at
//   the bottom;
// - an opaque orange (255, 140, 0) layer at (0.10 W, 0.15 H), 0.30 W x 0.40 H;
// - a half-transparent (alpha 128) blue (0, 80, 255) layer at (0.30 W, 0.35 H),
//   0.30 W x 0.40 H, over part of the orange one;
// - a diagonal gradient panel from opaque white to transparent white at
//   (0.65 W, 0.10 H), 0.25 W x 0.80 H;
// - a green (0, 200, 0) layer at (0.05 W, 0.70 H), 0.15 W x 0.20 H, inside a
//   parent layer of opacity 128 that cascades, so it is drawn half-transparent.
// The pixel tests check these colours in the written file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/Application.h"
#include "platform/GLViewImpl.h"
#include "platform/KTDirectorCaller.h"
#include "platform/KTEAGLView.h"
#include "platform/device/Clock.h"
#include "platform/device/PngFile.h"
#include "platform/device/RunLoop.h"
#include "platform/device/Surface.h"

namespace {

struct Settings {
    std::string output = "snapshot.png";
    int width = 1136;
    int height = 640;
    int frames = 3;
};

// The application object the director expects; the scene is built by main().
class SnapshotApplication : public kite::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

bool parseInt(const char* text, int* value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed <= 0 || parsed > 16384) return false;
    *value = static_cast<int>(parsed);
    return true;
}

bool parseArguments(int argc, char** argv, Settings* settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--output=", 0) == 0) {
            settings->output = arg.substr(9);
            if (settings->output.empty()) return false;
        } else if (arg.rfind("--size=", 0) == 0) {
            const std::string size = arg.substr(7);
            const size_t x = size.find('x');
            if (x == std::string::npos || !parseInt(size.substr(0, x).c_str(), &settings->width) ||
                !parseInt(size.substr(x + 1).c_str(), &settings->height)) {
                return false;
            }
        } else if (arg.rfind("--frames=", 0) == 0) {
            if (!parseInt(arg.c_str() + 9, &settings->frames) || settings->frames < 2) return false;
        } else {
            return false;
        }
    }
    return true;
}

kite::LayerColor* colourLayer(const kite::Color4B& color, const kite::Size& win, float x, float y, float w, float h) {
    kite::LayerColor* layer = kite::LayerColor::create(color, w * win.width, h * win.height);
    if (layer != nullptr) layer->setPosition(kite::Vec2(x * win.width, y * win.height));
    return layer;
}

kite::Scene* buildScene(const kite::Size& win) {
    kite::Scene* scene = kite::Scene::create();
    if (scene == nullptr) return nullptr;

    scene->addChild(kite::LayerGradient::create(kite::Color4B(20, 40, 90, 255), kite::Color4B(200, 120, 40, 255)), 0);
    scene->addChild(colourLayer(kite::Color4B(255, 140, 0, 255), win, 0.10f, 0.15f, 0.30f, 0.40f), 1);
    scene->addChild(colourLayer(kite::Color4B(0, 80, 255, 128), win, 0.30f, 0.35f, 0.30f, 0.40f), 2);

    kite::LayerGradient* panel = kite::LayerGradient::create(kite::Color4B(255, 255, 255, 255),
                                                             kite::Color4B(255, 255, 255, 0), kite::Vec2(1.0f, 1.0f));
    panel->changeWidthAndHeight(0.25f * win.width, 0.80f * win.height);
    panel->setPosition(kite::Vec2(0.65f * win.width, 0.10f * win.height));
    scene->addChild(panel, 3);

    kite::Layer* faded = kite::Layer::create();
    faded->setCascadeOpacityEnabled(true);
    faded->addChild(colourLayer(kite::Color4B(0, 200, 0, 255), win, 0.05f, 0.70f, 0.15f, 0.20f));
    faded->setOpacity(128);
    scene->addChild(faded, 4);
    return scene;
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parseArguments(argc, argv, &settings)) {
        std::fprintf(stderr, "usage: kite_snapshot [--output=FILE] [--size=WxH] [--frames=N (at least 2)]\n");
        return 1;
    }

    // Off-screen frames on a virtual clock, as the engine's off-screen runs have them.
    kite::device::VirtualClock clock;
    kite::device::ScopedClock scopedClock(clock);
    kite::device::SurfaceConfig config;
    config.pixelWidth = settings.width;
    config.pixelHeight = settings.height;
    config.pointScale = 2.0f;
    config.title = "kite snapshot";
    std::unique_ptr<kite::device::Surface> surface = kite::device::createOffscreenSurface(config);
    if (!surface) {
        std::fprintf(stderr, "kite_snapshot: no off-screen GL surface\n");
        return 1;
    }
    kite::device::RunLoop& loop = kite::device::RunLoop::main();
    loop.reset();
    loop.setSurface(surface.get());
    SnapshotApplication application;

    kite::GLViewImpl::convertAttrs();
    kite::KTEAGLView* view =
        kite::KTEAGLView::viewWithFrame(surface.get(), kite::KTEAGLView::surfaceFrame(*surface),
                                        kite::GLViewImpl::_pixelFormat, kite::GLViewImpl::_depthFormat);
    kite::GLViewImpl* glview = view ? kite::GLViewImpl::createWithEAGLView(view) : nullptr;
    bool ok = glview != nullptr;
    std::vector<uint8_t> pixels;
    if (ok) {
        view->addToRunLoop(loop);
        kite::Director* director = kite::Director::getInstance();
        director->setOpenGLView(glview);
        view->layoutSubviews();

        kite::Scene* scene = buildScene(director->getWinSize());
        ok = scene != nullptr;
        if (ok) {
            director->runWithScene(scene);
            surface->setBeforePresent([&pixels](kite::device::Surface& s) { pixels = s.readPixels(); });
            for (int frame = 0; frame < settings.frames; ++frame) {
                clock.waitForNextRefresh();
                view->makeCurrent();
                view->layoutIfNeeded();
                director->mainLoop();
            }
            surface->setBeforePresent(nullptr);
        }
    }

    const bool written = ok && !pixels.empty() &&
                         kite::device::writePng(settings.output, pixels, surface->pixelWidth(), surface->pixelHeight());

    // Teardown while the context is current, in the order the engine expects.
    surface->makeCurrent();
    kite::PoolManager::getInstance()->getCurrentPool()->clear();
    kite::Director::destroyInstance();
    kite::PoolManager::getInstance()->getCurrentPool()->clear();
    kite::KTDirectorCaller::destroy();
    loop.reset();
    surface.reset();

    if (!written) {
        std::fprintf(stderr, "kite_snapshot: no frame written to %s\n", settings.output.c_str());
        return 1;
    }
    std::printf("kite_snapshot: wrote %s (%d x %d)\n", settings.output.c_str(), settings.width, settings.height);
    return 0;
}
