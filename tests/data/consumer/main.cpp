// counter: a small program of its own on the engine, built the way
// docs/engine.md tells a newcomer to. A scene of layers with a picture of its own
// (resources/picture.png, copied beside the program by the build) and a
// label in one of the device's fonts; a layer that claims taps one at a
// time and announces each through a custom event; a per-frame update; a
// repeating timer; the number of taps of every run kept in the settings
// store. Each touch leaves a square where it came down, and a square slides
// along the bottom with a timed action of the program's own. It prints where
// it put the picture and the label, and at the end what it saw, on lines the
// consumer test reads.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <new> // std::nothrow

#include "kite/kite.h"
#include "base/RefCreate.h" // kite::finishCreate

namespace {

const char* const TAPPED = "counter.tapped";

struct Counts {
    int touchesBegan = 0;
    int taps = 0;
    int updates = 0;
    int ticks = 0;
    int total = 0; // taps of every run so far, from the settings store
    kite::Vec2 slid{-1.0f, -1.0f}; // where the sliding square was last put
};
Counts counts;

// A timed action of the program's own: it moves its node in a straight line
// from where it stands to `to` over `seconds`. ActionInterval turns the time
// into a progress from 0 to 1 and calls update with it, every frame.
class SlideTo : public kite::ActionInterval {
public:
    // Autoreleased: runAction keeps it while it runs.
    static SlideTo* create(float seconds, const kite::Vec2& to) {
        return kite::finishCreate(new (std::nothrow) SlideTo(), [&](SlideTo* action) {
            action->_to = to;
            return action->initWithDuration(seconds);
        });
    }
    void startWithTarget(kite::Node* target) override {
        kite::ActionInterval::startWithTarget(target);
        _from = target->getPosition();
    }
    void update(float progress) override {
        _target->setPosition(_from + (_to - _from) * progress);
        counts.slid = _target->getPosition();
    }

private:
    kite::Vec2 _from;
    kite::Vec2 _to;
};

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

        // A picture from the program's resource folder, and a label drawn in
        // one of the fonts the device knows, both in GL coordinates (pixels
        // from the bottom left; the default sprite and label anchor is their
        // centre).
        const kite::Size screen = director->getWinSize();
        kite::Sprite* picture = kite::Sprite::create("picture.png");
        kite::Label* label = kite::Label::createWithSystemFont("HELLO KITE", "DejaVuSans-Bold", 48.0f);
        if (!picture || !label) {
            return false;
        }
        picture->setPosition(screen.width * 0.8f, screen.height * 0.75f);
        label->setPosition(screen.width * 0.5f, screen.height * 0.2f);
        label->setTextColor(kite::Color4B::WHITE);
        scene->addChild(picture, 2);
        scene->addChild(label, 2);
        for (kite::Node* node : {static_cast<kite::Node*>(picture), static_cast<kite::Node*>(label)}) {
            const kite::Rect box = node->getBoundingBox();
            std::printf("counter: %s from %.0f,%.0f to %.0f,%.0f\n", node == picture ? "picture" : "label",
                        static_cast<double>(box.getMinX()), static_cast<double>(box.getMinY()),
                        static_cast<double>(box.getMaxX()), static_cast<double>(box.getMaxY()));
        }
        // A square that slides along the bottom in half a second.
        kite::LayerColor* slider = kite::LayerColor::create(kite::Color4B(255, 140, 0, 255), 20.0f, 20.0f);
        SlideTo* slide = SlideTo::create(0.5f, kite::Vec2(240.0f, 40.0f));
        if (!slider || !slide) {
            return false;
        }
        slider->setPosition(40.0f, 40.0f);
        scene->addChild(slider, 2);
        slider->runAction(slide);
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
    // Looked for in the resource folder (Resources/ beside the program, or
    // --resources): without it the start stops with a line naming the folder.
    options.requiredResources = {"picture.png"};
    int status = 0;
    std::unique_ptr<kite::ApplicationHost> host = kite::ApplicationHost::create(argc, argv, options, status);
    if (!host) {
        return status; // 0 after --help; otherwise the reason is logged
    }
    status = host->run(app);
    const int64_t frames = host->framesRun();
    host.reset(); // ends the engine and writes the settings
    std::printf("counter: frames=%" PRId64 " touches=%d taps=%d total=%d ticks=%d updates=%d slid=%.0f,%.0f\n",
                frames, counts.touchesBegan, counts.taps, counts.total, counts.ticks, counts.updates,
                static_cast<double>(counts.slid.x), static_cast<double>(counts.slid.y));
    return status;
}
