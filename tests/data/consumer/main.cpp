// counter: a small program of its own on the engine, built the way the
// README tells a newcomer to. A scene of layers; a layer that claims taps
// one at a time and announces each through a custom event; a per-frame
// update; a repeating timer; the number of taps of every run kept in the
// settings store. Each touch leaves a square where it came down. At the end it prints what it saw on one line, which the
// consumer test reads.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <new> // std::nothrow

#include "kite/kite.h"

namespace {

const char* const TAPPED = "counter.tapped";

struct Counts {
    int touchesBegan = 0;
    int taps = 0;
    int updates = 0;
    int ticks = 0;
    int total = 0; // taps of every run so far, from the settings store
};
Counts counts;

// Claims every touch that reaches it and tells the program of each tap.
class TapLayer : public kite::Layer {
public:
    static TapLayer* create() {
        TapLayer* layer = new (std::nothrow) TapLayer();
        if (layer && layer->init()) {
            layer->autorelease();
            return layer;
        }
        delete layer;
        return nullptr;
    }

    bool onTouchBegan(kite::Touch* touch, kite::Event*) override {
        // GL coordinates: pixels from the bottom left.
        const kite::Vec2 at = touch->getLocation();
        std::printf("counter: touch at %.1f,%.1f\n", static_cast<double>(at.x), static_cast<double>(at.y));
        ++counts.touchesBegan;
        // A square where the finger came down, for whoever looks at the screenshots.
        if (kite::LayerColor* mark = kite::LayerColor::create(kite::Color4B(255, 140, 0, 255), 20.0f, 20.0f)) {
            mark->setPosition(at - kite::Vec2(10.0f, 10.0f));
            addChild(mark);
        }
        return true;
    }
    void onTouchEnded(kite::Touch*, kite::Event*) override { getEventDispatcher()->dispatchCustomEvent(TAPPED); }
    void update(float) override { ++counts.updates; }
};

class CounterApp : public kite::Application {
public:
    bool applicationDidFinishLaunching() override {
        kite::Director* director = kite::Director::getInstance();
        kite::Scene* scene = kite::Scene::create();
        kite::LayerColor* background = kite::LayerColor::create(kite::Color4B(30, 60, 90, 255));
        TapLayer* taps = TapLayer::create();
        if (!scene || !background || !taps) {
            return false;
        }
        scene->addChild(background, 0);
        scene->addChild(taps, 1);
        taps->setTouchMode(kite::Layer::ONE_BY_ONE); // onTouchBegan and friends, not onTouchesBegan
        taps->setTouchEnabled(true);
        taps->scheduleUpdate();

        director->getEventDispatcher()->addCustomEventListener(TAPPED, [](kite::EventCustom*) {
            ++counts.taps;
            kite::UserDefault* settings = kite::UserDefault::getInstance();
            counts.total = settings->getIntegerForKey("taps", 0) + 1;
            settings->setIntegerForKey("taps", counts.total);
            settings->flush();
        });
        // Every half second of device time, until the director goes.
        director->getScheduler()->schedule([](float) { ++counts.ticks; }, this, 0.5f, false, "tick");
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

} // namespace

int main(int argc, char** argv) {
    CounterApp app; // made first, destroyed last
    kite::ApplicationHost::Options options;
    options.name = "counter"; // data in $XDG_DATA_HOME/counter/
    options.windowTitle = "Counter";
    int status = 0;
    std::unique_ptr<kite::ApplicationHost> host = kite::ApplicationHost::create(argc, argv, options, status);
    if (!host) {
        return status; // 0 after --help; otherwise the reason is logged
    }
    status = host->run(app);
    const int64_t frames = host->framesRun();
    host.reset(); // ends the engine and writes the settings
    std::printf("counter: frames=%" PRId64 " touches=%d taps=%d total=%d ticks=%d updates=%d\n", frames,
                counts.touchesBegan, counts.taps, counts.total, counts.ticks, counts.updates);
    return status;
}
