// kite_snapshot: draws a few frames of a scene of layers off-screen and writes
// the last one as a PNG file, so that people can look at what the colour and
// gradient layers draw.
//
//   kite_snapshot [--output=FILE] [--size=WxH] [--frames=N]
//   kite_snapshot --help
//
// Defaults: snapshot.png, 1136x640 pixels, 2 frames shown (the last one is
// written). Exit status 0 when the file was written or --help was asked
// for, 1 otherwise (with a message; a command line it cannot use included).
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
#include <memory>
#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "platform/Application.h"
#include "platform/ApplicationHost.h"

namespace {

struct Settings {
    std::string output = "snapshot.png";
    int width = 1136;
    int height = 640;
    int frames = 2;
};

bool parseInt(const char* text, int* value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed <= 0 || parsed > 16384) return false;
    *value = static_cast<int>(parsed);
    return true;
}

void printHelp(const char* program) {
    std::printf("Usage: %s [options]\n"
                "Options:\n"
                "  --output=FILE   the PNG file to write the last frame to (default snapshot.png)\n"
                "  --size=WxH      the frame's size in pixels, 1 to 16384 each (default 1136x640)\n"
                "  --frames=N      frames to show before the last one is written, at least 1 (default 2)\n"
                "  --help, -h      show this list and exit\n",
                program);
}

bool refuse(const char* what, const std::string& arg) {
    std::fprintf(stderr, "kite_snapshot: %s \"%s\" (see --help for the options)\n", what, arg.c_str());
    return false;
}

enum class Request { Run, Help, Refused };

Request parseArguments(int argc, char** argv, Settings* settings) {
    // Asked for, the list is shown whatever else the line holds.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return Request::Help;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool ok = true;
        if (arg.rfind("--output=", 0) == 0) {
            settings->output = arg.substr(9);
            if (settings->output.empty()) ok = refuse("no file named in", arg);
        } else if (arg.rfind("--size=", 0) == 0) {
            const std::string size = arg.substr(7);
            const size_t x = size.find('x');
            if (x == std::string::npos || !parseInt(size.substr(0, x).c_str(), &settings->width) ||
                !parseInt(size.substr(x + 1).c_str(), &settings->height)) {
                ok = refuse("bad value in", arg);
            }
        } else if (arg.rfind("--frames=", 0) == 0) {
            if (!parseInt(arg.c_str() + 9, &settings->frames)) ok = refuse("bad value in", arg);
        } else {
            ok = refuse("unknown argument", arg);
        }
        if (!ok) return Request::Refused;
    }
    return Request::Run;
}

kite::LayerColor* colourLayer(const kite::Color4B& color, const kite::Size& win, float x, float y, float w, float h) {
    kite::LayerColor* layer = kite::LayerColor::create(color, w * win.width, h * win.height);
    if (layer != nullptr) layer->setPosition(kite::Vec2(x * win.width, y * win.height));
    return layer;
}

// The scene, or null when a node cannot be made (out of memory). Every
// node is autoreleased; the scene holds the layers.
kite::Scene* buildScene(const kite::Size& win) {
    kite::Scene* scene = kite::Scene::create();
    kite::LayerGradient* background =
        kite::LayerGradient::create(kite::Color4B(20, 40, 90, 255), kite::Color4B(200, 120, 40, 255));
    kite::LayerColor* orange = colourLayer(kite::Color4B(255, 140, 0, 255), win, 0.10f, 0.15f, 0.30f, 0.40f);
    kite::LayerColor* blue = colourLayer(kite::Color4B(0, 80, 255, 128), win, 0.30f, 0.35f, 0.30f, 0.40f);
    kite::LayerGradient* panel = kite::LayerGradient::create(kite::Color4B(255, 255, 255, 255),
                                                             kite::Color4B(255, 255, 255, 0), kite::Vec2(1.0f, 1.0f));
    kite::Layer* faded = kite::Layer::create();
    kite::LayerColor* green = colourLayer(kite::Color4B(0, 200, 0, 255), win, 0.05f, 0.70f, 0.15f, 0.20f);
    if (!scene || !background || !orange || !blue || !panel || !faded || !green) return nullptr;

    scene->addChild(background, 0);
    scene->addChild(orange, 1);
    scene->addChild(blue, 2);

    panel->changeWidthAndHeight(0.25f * win.width, 0.80f * win.height);
    panel->setPosition(kite::Vec2(0.65f * win.width, 0.10f * win.height));
    scene->addChild(panel, 3);

    faded->setCascadeOpacityEnabled(true);
    faded->addChild(green);
    faded->setOpacity(128);
    scene->addChild(faded, 4);
    return scene;
}

// Builds the scene of layers when launched, as a game's delegate builds its
// first scene.
class SnapshotApplication : public kite::Application {
public:
    bool applicationDidFinishLaunching() override {
        kite::Director* director = kite::Director::getInstance();
        kite::Scene* scene = buildScene(director->getWinSize());
        if (scene == nullptr) return false;
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    switch (parseArguments(argc, argv, &settings)) {
    case Request::Help:
        printHelp(argc > 0 && argv[0] ? argv[0] : "kite_snapshot");
        return 0;
    case Request::Refused:
        return 1;
    case Request::Run:
        break;
    }

    // Made before the host and destroyed after it, as the host expects.
    SnapshotApplication application;

    // Off-screen frames on a virtual clock; one point per pixel, so that any
    // size is drawn and written exactly.
    kite::ApplicationHost::Options options;
    options.name = "kite_snapshot";
    options.surface = kite::ApplicationHost::Options::Surface::Offscreen;
    options.pixelWidth = settings.width;
    options.pixelHeight = settings.height;
    options.scale = 1.0f;
    options.frames = settings.frames;
    std::unique_ptr<kite::ApplicationHost> host = kite::ApplicationHost::create(options);
    if (!host) {
        std::fprintf(stderr, "kite_snapshot: the engine cannot be started off-screen\n");
        return 1;
    }

    kite::ApplicationHost::Frame last;
    host->setFrameCallback([&last](const kite::ApplicationHost::Frame& frame) { last = frame; });
    const bool ran = host->run(application) == 0;
    const bool written = ran && kite::ApplicationHost::writePng(settings.output, last);
    host.reset();

    if (!written) {
        std::fprintf(stderr, "kite_snapshot: no frame written to %s\n", settings.output.c_str());
        return 1;
    }
    std::printf("kite_snapshot: wrote %s (%d x %d)\n", settings.output.c_str(), last.width, last.height);
    return 0;
}
