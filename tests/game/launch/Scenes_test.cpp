// The loading, menu and game scenes and the switch between them: the menu
// scene's main and overlay layers, the game scene's shown and hidden layers,
// the loading picture's alignment, ChangeScene (never replacing the running
// scene by itself), the forwarders, and the game-layer base's replay
// defaults.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/ShellTestSupport.h"
#include "play/PlayLayer.h"
#include "shell/GameLayer.h"
#include "shell/GameScene.h"
#include "shell/InGameUILayer.h"
#include "shell/LoadingScene.h"
#include "shell/MenuScene.h"
#include "support/LogCapture.h"
#include "2d/Sprite.h"

using shelltest::Journal;

namespace {

// Journals "<name> <hook>" for the show, hide and menu hooks; takes frames
// while shown, as the game's menu layers do.
class TracingMenuLayer : public MenuLayer {
public:
    // Two-step construction as the engine's create functions do it: if init() fails the layer is
    // deleted and null returned, otherwise it is autoreleased so the scene that adds it ends up
    // keeping it.
    static TracingMenuLayer* Create(Journal* journal, const std::string& name) {
        auto* layer = new TracingMenuLayer(journal, name);
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    // Counts update() calls; the switching tests compare it before and after ticks to tell whether
    // the update scheduled on show is still running.
    int updates = 0;
    // Besides journalling, showing registers a touch listener and schedules the update, so tests
    // can check that a hide undoes both and a second show redoes them.
    void OnShow() override {
        note("OnShow");
        MenuLayer::OnShow();
        EnableTouch();
        scheduleUpdate();
    }
    void OnHide() override {
        note("OnHide");
        MenuLayer::OnHide();
    }
    void update(float dt) override {
        ++updates;
        MenuLayer::update(dt);
    }
    // These hooks only journal and do not call MenuLayer, so the journal tells exactly which layer
    // was told, in which order and with which argument.
    void OnOverlayClosed() override { note("OnOverlayClosed"); }
    void OnOverlayReplaced() override { note("OnOverlayReplaced"); }
    void OnFirstMenuNotice(intptr_t v) override { note("OnFirstMenuNotice " + std::to_string(v)); }
    void OnSecondMenuNotice(intptr_t v) override { note("OnSecondMenuNotice " + std::to_string(v)); }
    void OnThirdMenuNotice() override { note("OnThirdMenuNotice"); }
    void OnFourthMenuNotice() override { note("OnFourthMenuNotice"); }
    void OnFirstForwardedNotice(intptr_t v) override { note("OnFirstForwardedNotice " + std::to_string(v)); }
    void OnSecondForwardedNotice(intptr_t v) override { note("OnSecondForwardedNotice " + std::to_string(v)); }
    void OnThirdForwardedNotice(const kite::Vec2& v) override {
        // Only x, truncated to int, goes into the entry: Vec2(9, 1) journals
        // "OnThirdForwardedNotice 9".
        note("OnThirdForwardedNotice " + std::to_string(int(v.x)));
    }
    void IgnoreNextTouch() override {
        note("IgnoreNextTouch");
        MenuLayer::IgnoreNextTouch();
    }
    void OnScreenSizeChanged(float w, float h) override {
        note("OnScreenSizeChanged");
        MenuLayer::OnScreenSizeChanged(w, h);
    }

private:
    // The journal is borrowed, not owned: it belongs to the fixture, which is why TearDown leaves
    // the scenes while the fixture still exists.
    TracingMenuLayer(Journal* journal, const std::string& name) : _journal(journal), _name(name) {}
    // Entries read "<name> <hook>", e.g. "title OnShow", so a single journal orders the calls of
    // every layer.
    void note(const std::string& what) { _journal->push_back(_name + " " + what); }
    Journal* _journal;
    std::string _name;
};

// The game scene's counterpart: it journals show, hide, the first forwarded notice, the ignored
// touch and size changes, each before handing on to GameLayer.
class TracingGameLayer : public GameLayer {
public:
    static TracingGameLayer* Create(Journal* journal, const std::string& name) {
        auto* layer = new TracingGameLayer(journal, name);
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    void OnShow() override {
        note("OnShow");
        GameLayer::OnShow();
    }
    void OnHide() override {
        note("OnHide");
        GameLayer::OnHide();
    }
    void OnFirstForwardedNotice(intptr_t v) override { note("OnFirstForwardedNotice " + std::to_string(v)); }
    void IgnoreNextTouch() override {
        note("IgnoreNextTouch");
        GameLayer::IgnoreNextTouch();
    }
    void OnScreenSizeChanged(float w, float h) override {
        note("OnScreenSizeChanged");
        GameLayer::OnScreenSizeChanged(w, h);
    }

private:
    TracingGameLayer(Journal* journal, const std::string& name) : _journal(journal), _name(name) {}
    void note(const std::string& what) { _journal->push_back(_name + " " + what); }
    Journal* _journal;
    std::string _name;
};

// Built on the shell fixture's headless app and manager, with the bundle pointed at the generated
// resources so the loading picture can be found.
class Scenes : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        kite::PlatformFolders::setBundlePath(GAME_RESOURCE_DIR);
    }

    void TearDown() override {
        // The layers journal into this fixture: leave the game's scenes
        // while it still exists.
        if (app.director()->getRunningScene() != nullptr) {
            // The replacement only takes effect on the next tick, so the tick is needed for the
            // old scene's exit, and its layers' OnHide entries, to happen before the fixture is
            // gone.
            app.director()->replaceScene(kite::Scene::create());
            app.tick();
        }
        ShellTest::TearDown();
    }

    // A menu scene with main layers 0 and 1 and an overlay layer 5, kept by
    // the manager with default tag 0.
    MenuScene* MakeMenuScene() {
        // Main layers are added with false and overlays with true; overlay2 at tag 6 lets the
        // overlay tests replace one overlay with another. No default tag is set here, so it stays
        // -1 until a test sets one.
        MenuScene* scene = MenuScene::create();
        scene->AddLayer(title = TracingMenuLayer::Create(&journal, "title"), 0, false);
        scene->AddLayer(stage = TracingMenuLayer::Create(&journal, "stage"), 1, false);
        scene->AddLayer(overlay = TracingMenuLayer::Create(&journal, "overlay"), 5, true);
        scene->AddLayer(overlay2 = TracingMenuLayer::Create(&journal, "overlay2"), 6, true);
        // The journal is cleared after the manager takes the scene, so nothing fired while
        // building it counts in a test.
        manager->SetMenuScene(scene);
        journal.clear();
        return scene;
    }
    GameScene* MakeGameScene() {
        GameScene* scene = GameScene::create();
        // ui is added before play; the exit test below shows the hide order follows z order rather
        // than this order.
        scene->AddLayer(ui = TracingGameLayer::Create(&journal, "ui"), 1, 1);
        scene->AddLayer(play = TracingGameLayer::Create(&journal, "play"), 0, 0);
        manager->SetGameScene(scene);
        journal.clear();
        return scene;
    }
    // Returns the entries so far and leaves the journal empty, so each check sees only the calls
    // since the previous take().
    Journal take() {
        Journal taken;
        taken.swap(journal);
        return taken;
    }

    Journal journal;
    TracingMenuLayer* title = nullptr;
    TracingMenuLayer* stage = nullptr;
    TracingMenuLayer* overlay = nullptr;
    TracingMenuLayer* overlay2 = nullptr;
    TracingGameLayer* ui = nullptr;
    TracingGameLayer* play = nullptr;
};

TEST_F(Scenes, MenuSceneAddsLayersHiddenAtTheirZOrder) {
    MenuScene* scene = MakeMenuScene();
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(title->getLocalZOrder(), 0);
    // overlay, tag 5, sits at z order 1, above title at 0.
    EXPECT_EQ(overlay->getLocalZOrder(), 1);
    // Nothing is shown yet, so both tags start at -1.
    EXPECT_EQ(scene->GetMainLayerTag(), -1);
    EXPECT_EQ(scene->GetOverlayLayerTag(), -1);
}

TEST_F(Scenes, ShowLayerBeforeTheDefaultTagIsSetShowsNothing) {
    MenuScene* scene = MakeMenuScene();
    // Showing tag 1 first gives the call with -1 a main layer to hide.
    scene->ShowLayer(1);
    take();
    scene->ShowLayer(-1);  // the default tag is still -1
    // The call still hides the shown layer and leaves the main tag at -1.
    EXPECT_EQ(take(), Journal{"stage OnHide"});
    EXPECT_EQ(scene->GetMainLayerTag(), -1);

    // With the default set to 0, a tag of -1 resolves to layer 0.
    scene->SetDefaultLayerTag(0);
    scene->ShowLayer(-1);
    EXPECT_EQ(take(), Journal{"title OnShow"});
    EXPECT_EQ(scene->GetMainLayerTag(), 0);
}

TEST_F(Scenes, ShowingTheShownLayerHidesAndShowsItAgain) {
    MenuScene* scene = MakeMenuScene();
    scene->ShowLayer(0);
    ASSERT_NE(title->GetTouchListener(), nullptr);
    take();
    // Showing the shown layer again is not skipped: it is hidden and shown, so the listener the
    // hide removed is registered anew.
    scene->ShowLayer(0);
    EXPECT_EQ(take(), (Journal{"title OnHide", "title OnShow"}));
    EXPECT_TRUE(title->isVisible());
    EXPECT_NE(title->GetTouchListener(), nullptr) << "its listener registered again";
}

TEST_F(Scenes, AMissingTagHidesTheMainLayerAndIsRecorded) {
    MenuScene* scene = MakeMenuScene();
    scene->ShowLayer(0);
    take();
    // Tag 9 has no layer: the title is hidden, the tag is still recorded as 9 and GetMainLayer()
    // gives null.
    scene->ShowLayer(9);
    EXPECT_EQ(take(), Journal{"title OnHide"});
    EXPECT_EQ(scene->GetMainLayerTag(), 9);
    EXPECT_EQ(scene->GetMainLayer(), nullptr);
}

TEST_F(Scenes, OverlaysStandOverTheMainLayerAndReplaceEachOther) {
    MenuScene* scene = MakeMenuScene();
    scene->ShowLayer(0);
    take();

    // With no overlay open, closing tells no layer anything.
    scene->CloseOverlay();
    EXPECT_TRUE(take().empty()) << "no overlay: the main layer hears nothing";

    // An overlay tag opens that layer over the main one, which stays visible and keeps tag 0.
    scene->SetLayer(5);
    EXPECT_EQ(take(), Journal{"overlay OnShow"});
    EXPECT_EQ(scene->GetMainLayerTag(), 0);
    EXPECT_EQ(scene->GetOverlayLayerTag(), 5);
    EXPECT_TRUE(title->isVisible());

    // One overlay replacing another: the old one is hidden, it and the main layer hear
    // OnOverlayReplaced, then the new one is shown; nobody hears OnOverlayClosed.
    scene->SetLayer(6);
    EXPECT_EQ(take(), (Journal{"overlay OnHide", "overlay OnOverlayReplaced", "title OnOverlayReplaced",
                               "overlay2 OnShow"}));

    // Notices: the menu ones to the main layer, then the overlay; the
    // forwarded ones and the ignored touch to the main layer only.
    scene->SendFirstMenuNotice(3);
    scene->SendSecondMenuNotice(4);
    scene->SendThirdMenuNotice();
    scene->SendFourthMenuNotice();
    scene->SendFirstForwardedNotice(7);
    scene->SendSecondForwardedNotice(8);
    scene->SendThirdForwardedNotice(kite::Vec2(9.0f, 1.0f));
    scene->IgnoreNextTouch();
    // Each menu notice reaches title before overlay2; the forwarded notices and IgnoreNextTouch
    // reach title only.
    EXPECT_EQ(take(), (Journal{"title OnFirstMenuNotice 3", "overlay2 OnFirstMenuNotice 3",
                               "title OnSecondMenuNotice 4", "overlay2 OnSecondMenuNotice 4",
                               "title OnThirdMenuNotice", "overlay2 OnThirdMenuNotice", "title OnFourthMenuNotice",
                               "overlay2 OnFourthMenuNotice", "title OnFirstForwardedNotice 7",
                               "title OnSecondForwardedNotice 8", "title OnThirdForwardedNotice 9",
                               "title IgnoreNextTouch"}));

    // Closing hides overlay2, tells the main layer OnOverlayClosed and returns the overlay tag to
    // -1.
    scene->CloseOverlay();
    EXPECT_EQ(take(), (Journal{"overlay2 OnHide", "title OnOverlayClosed"}));
    EXPECT_EQ(scene->GetOverlayLayerTag(), -1);

    scene->SetLayer(5);
    take();
    // Hides the main layer first, then the overlay, and resets both tags to -1.
    scene->HideActiveLayer();
    EXPECT_EQ(take(), (Journal{"title OnHide", "overlay OnHide"}));
    EXPECT_EQ(scene->GetMainLayerTag(), -1);
    EXPECT_EQ(scene->GetOverlayLayerTag(), -1);
}

TEST_F(Scenes, OnlyMenuLayersHearASizeChange) {
    MenuScene* scene = MakeMenuScene();
    // A GameLayer added straight at z 95 is a child too, yet only the four MenuLayer children hear
    // of the size change.
    scene->addChild(TracingGameLayer::Create(&journal, "promotion"), 95);
    scene->OnScreenSizeChanged();
    EXPECT_EQ(take(), (Journal{"title OnScreenSizeChanged", "stage OnScreenSizeChanged",
                               "overlay OnScreenSizeChanged", "overlay2 OnScreenSizeChanged"}));
}

TEST_F(Scenes, GameSceneShowsThePlayLayerAndItsExitHidesTheVisibleOnes) {
    GameScene* scene = MakeGameScene();
    EXPECT_FALSE(play->isVisible());
    EXPECT_FALSE(ui->isVisible());
    EXPECT_EQ(ui->getLocalZOrder(), 1);
    // Only play is shown; ui stays hidden.
    scene->ShowActiveLayer();
    EXPECT_EQ(take(), Journal{"play OnShow"});

    scene->SendFirstForwardedNotice(5);
    scene->IgnoreNextTouch();
    EXPECT_EQ(take(), (Journal{"play OnFirstForwardedNotice 5", "play IgnoreNextTouch"}));

    // Entered and left: the interface layer is hidden, so only the play
    // layer is hidden on the way out.
    app.director()->runWithScene(scene);
    app.tick(2);
    ASSERT_EQ(app.director()->getRunningScene(), scene);
    take();
    // Leaving the scene hides only its visible layers, here play alone.
    app.director()->replaceScene(kite::Scene::create());
    app.tick();
    EXPECT_EQ(take(), Journal{"play OnHide"});

    // Both layers shown by hand, the scene entered and left again: both are hidden, play (z 0)
    // before ui (z 1), though ui was added first.
    scene->ShowActiveLayer();
    ui->OnShow();
    take();
    app.director()->replaceScene(scene);
    app.tick();
    app.director()->replaceScene(kite::Scene::create());
    app.tick();
    EXPECT_EQ(take(), (Journal{"play OnHide", "ui OnHide"})) << "children order, sorted by z at drawing";
}

TEST_F(Scenes, LoadingPictureAlignment) {
    LoadingLayer* layer = LoadingLayer::create();
    ASSERT_NE(layer, nullptr);
    kite::Sprite* image = layer->GetImage();
    ASSERT_NE(image, nullptr) << "loading.pvr is generated by the build";
    EXPECT_EQ(layer->GetAlignment(), 0);
    // 1136 x 640: the design area is 1363.2 x 768.
    const float halfW = 681.0f, halfH = 384.0f, wholeW = 1363.0f, wholeH = 768.0f;
    // The default mode 0 centres the picture.
    EXPECT_EQ(image->getPosition(), kite::Vec2(halfW, halfH));

    struct Case {
        int mode;
        kite::Vec2 anchor, position;
    };
    // Mode 2 pins the left edge, 3 the right, 4 the top, 5 the bottom; 1 and 0 both centre. They
    // come last, so centring is checked after the picture has been moved away.
    const Case cases[] = {
        {2, {0.0f, 0.5f}, {0.0f, halfH}},     {3, {1.0f, 0.5f}, {wholeW, halfH}},
        {4, {0.5f, 1.0f}, {halfW, wholeH}},   {5, {0.5f, 0.0f}, {halfW, 0.0f}},
        {1, {0.5f, 0.5f}, {halfW, halfH}},    {0, {0.5f, 0.5f}, {halfW, halfH}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        layer->SetAlignment(c.mode);
        EXPECT_EQ(layer->GetAlignment(), c.mode);
        EXPECT_EQ(image->getAnchorPoint(), c.anchor);
        EXPECT_EQ(image->getPosition(), c.position);
    }
    // The current mode again, or mode 6, leaves the picture where it is.
    layer->SetAlignment(2);
    // Moved by hand so that any re-layout would show.
    image->setPosition(kite::Vec2(5.0f, 6.0f));
    layer->SetAlignment(2);
    EXPECT_EQ(image->getPosition(), kite::Vec2(5.0f, 6.0f));
    // Mode 6 is recorded but moves nothing.
    layer->SetAlignment(6);
    EXPECT_EQ(layer->GetAlignment(), 6);
    EXPECT_EQ(image->getPosition(), kite::Vec2(5.0f, 6.0f));
}

TEST_F(Scenes, AMissingLoadingPictureLeavesTheLayerEmpty) {
    // FileUtils is destroyed after the bundle path changes, so the next use builds it with the
    // empty folder's path.
    kite::PlatformFolders::setBundlePath((folder / "empty").c_str());
    kite::FileUtils::destroyInstance();
    kitetest::LogCapture log;
    LoadingLayer* layer = LoadingLayer::create();
    ASSERT_NE(layer, nullptr);
    // No picture found: no image and no child, yet the alignment is still recorded.
    EXPECT_EQ(layer->GetImage(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    layer->SetAlignment(3);
    EXPECT_EQ(layer->GetAlignment(), 3);
}

// ---- switching ----

class Switching : public Scenes {
protected:
    // Both scenes default to tag 0, so -1 means title on the menu scene and play on the game
    // scene.
    void SetUp() override {
        Scenes::SetUp();
        menu = MakeMenuScene();
        menu->SetDefaultLayerTag(0);
        game = MakeGameScene();
        game->SetDefaultLayerTag(0);
    }
    MenuScene* menu = nullptr;
    GameScene* game = nullptr;
};

TEST_F(Switching, TheFirstSwitchRunsTheSceneAndShowsTheDefaultLayer) {
    manager->journal.clear();
    manager->ChangeScene(GameManagerBase::kSceneMenu, -1);
    // The first audio call is stopBackgroundMusic with 1, before PlayMenuMusic starts.
    EXPECT_EQ(manager->audio.calls.front(), "stopBackgroundMusic 1");
    EXPECT_EQ(manager->journal, Journal{"PlayMenuMusic"});
    // title is shown during ChangeScene itself; the scene becomes the running one only after the
    // ticks.
    EXPECT_EQ(take(), Journal{"title OnShow"});
    app.tick(2);
    EXPECT_EQ(app.director()->getRunningScene(), menu);
}

TEST_F(Switching, TheRunningSceneIsNeverReplacedByItself) {
    manager->ChangeScene(GameManagerBase::kSceneMenu, -1);
    app.tick(2);
    ASSERT_EQ(app.director()->getRunningScene(), menu);
    take();

    // The same scene type again only swaps layers: title hidden, stage shown, with no exit or
    // entry of the scene.
    manager->ChangeScene(GameManagerBase::kSceneMenu, 1);
    EXPECT_EQ(take(), (Journal{"title OnHide", "stage OnShow"}));
    const int before = stage->updates;
    app.tick(3);
    EXPECT_EQ(app.director()->getRunningScene(), menu);
    // stage's update keeps running: three ticks, three more calls.
    EXPECT_EQ(stage->updates, before + 3) << "the shown layer keeps the update it scheduled";
    EXPECT_TRUE(take().empty()) << "no exit and entry of the scene";
}

TEST_F(Switching, ToTheGameSceneAndBack) {
    manager->ChangeScene(GameManagerBase::kSceneMenu, 1);
    app.tick(2);
    take();
    manager->journal.clear();

    // stage is hidden and play shown at once, and no music is asked for.
    manager->ChangeScene(GameManagerBase::kSceneGame, -1);
    EXPECT_EQ(take(), (Journal{"stage OnHide", "play OnShow"}));
    EXPECT_TRUE(manager->journal.empty()) << "the game music is the menus' to start";
    app.tick();
    EXPECT_EQ(app.director()->getRunningScene(), game);
    // Leaving the menu scene resets its main tag to -1, so coming back with -1 picks the default.
    EXPECT_EQ(menu->GetMainLayerTag(), -1);

    // Back to the menu: the title menu (the default), the play layer hidden
    // by the game scene's exit.
    manager->ChangeScene(GameManagerBase::kSceneMenu, -1);
    // title is shown at once, but play is hidden only at the tick that runs the game scene's exit.
    EXPECT_EQ(take(), Journal{"title OnShow"});
    app.tick();
    EXPECT_EQ(app.director()->getRunningScene(), menu);
    EXPECT_EQ(take(), Journal{"play OnHide"});
    const int before = title->updates;
    app.tick(2);
    // title's update runs again after the return.
    EXPECT_EQ(title->updates, before + 2);
}

TEST_F(Switching, UnknownTypesAndScenesNotBuiltChangeNothing) {
    manager->ChangeScene(GameManagerBase::kSceneMenu, -1);
    app.tick(2);
    take();
    kitetest::LogCapture log;
    manager->audio.calls.clear();
    // Type 3 is logged and ignored; the loading type 0 is logged as not built, since this fixture
    // never sets a loading scene. Neither journals, calls audio or touches the menu's tag.
    manager->ChangeScene(3, -1);
    EXPECT_TRUE(log.contains("no scene of type 3"));
    manager->ChangeScene(GameManagerBase::kSceneLoading, -1);
    EXPECT_TRUE(log.contains("scene 0 is not built yet"));
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(manager->audio.calls.empty());
    EXPECT_EQ(menu->GetMainLayerTag(), 0);
}

TEST_F(Switching, ForwardersReachTheRunningMenuOrGameScene) {
    // The qualified call runs GameManagerBase's own IgnoreNextTouch; with no scene running,
    // neither it nor the forwarder reaches a layer.
    manager->GameManagerBase::IgnoreNextTouch();
    manager->ForwardFirstNotice(1);
    EXPECT_TRUE(take().empty()) << "no scene running";

    manager->ChangeScene(GameManagerBase::kSceneMenu, -1);
    app.tick(2);
    take();
    manager->GameManagerBase::IgnoreNextTouch();
    manager->ForwardFirstNotice(1);
    manager->ForwardSecondNotice(2);
    manager->ForwardThirdNotice(kite::Vec2(3.0f, 0.0f));
    manager->ForwardSecondMenuNotice(4);
    manager->ForwardFourthMenuNotice();
    // On the menu scene each forwarder reaches title, the main layer.
    EXPECT_EQ(take(), (Journal{"title IgnoreNextTouch", "title OnFirstForwardedNotice 1",
                               "title OnSecondForwardedNotice 2", "title OnThirdForwardedNotice 3",
                               "title OnSecondMenuNotice 4", "title OnFourthMenuNotice"}));
    // title is now flagged to ignore its next touch.
    EXPECT_TRUE(title->IsIgnoringNextTouch());

    manager->ChangeScene(GameManagerBase::kSceneGame, -1);
    app.tick();
    take();
    manager->GameManagerBase::IgnoreNextTouch();
    manager->ForwardFirstNotice(6);
    manager->ForwardFourthMenuNotice();
    // On the game scene only play hears, and ForwardFourthMenuNotice reaches no layer.
    EXPECT_EQ(take(), (Journal{"play IgnoreNextTouch", "play OnFirstForwardedNotice 6"}));
}

// ---- game layers ----

TEST_F(Scenes, GameLayerReplayHooksAnswerTheirDefaults) {
    // An empty running scene gives the layer a parent to be added to.
    kite::Scene* scene = app.runEmptyScene();
    PlayLayer* layer = PlayLayer::create();
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer);
    EXPECT_TRUE(layer->CanRecordReplay());
    EXPECT_FALSE(layer->IsShowingReplayFrames());
    EXPECT_FALSE(layer->IsReplayCaptureOn());
    // 1024 × 640 / 768 ≈ 853.33.
    EXPECT_FLOAT_EQ(layer->GetCaptureWidth(), 1024.0f * 640.0f / 768.0f);
    for (const kite::Vec2& p : {kite::Vec2(0, 0), kite::Vec2(500, 300), kite::Vec2(-1, -1)}) {
        EXPECT_FALSE(layer->IsReplayPanelTouched(p));
    }
    layer->InitReplayCapture(300.0f, 2.0f);
    layer->StartReplayRecording(30, kite::Color3B(1, 2, 3));
    layer->OnReplayFrameCaptured(17);
    // The capture calls before this change nothing here: capture stays off and the count stays 0.
    EXPECT_FALSE(layer->IsReplayCaptureOn()) << "no replay service here";
    EXPECT_EQ(layer->GetCapturedFrameCount(), 0);
    layer->ShowReplayFrames(layer, 3, kite::Vec2(1, 2), 0.5f);
    EXPECT_EQ(layer->GetShownFrameIndex(), 0);
    // After ShowReplayFrames the shown index stays 0 and the display timer reads 1.0.
    EXPECT_FLOAT_EQ(layer->GetFrameDisplayTimer(), 1.0f);
    layer->SetReplayPanelVisible(true);
    layer->SetReplayFrameVisible(2, true);
    // An out-of-range frame index, 9, is accepted like 2 without failing the test.
    layer->SetReplayFrameVisible(9, true);

    // Hiding is a common layer's hide.
    layer->OnShow();
    // Touch and the update are turned on by hand after OnShow; OnHide must undo both.
    layer->EnableTouch();
    layer->scheduleUpdate();
    layer->OnHide();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->GetTouchListener(), nullptr);
    const float before = layer->GetRunningTime();
    app.tick(2);
    // The running time stands still over two ticks, so the update was unscheduled too.
    EXPECT_EQ(layer->GetRunningTime(), before);
}

TEST_F(Scenes, InGameInterfaceCoversTheDesignAreaAtTheManagersScale) {
    InGameUILayer* layer = InGameUILayer::create();
    ASSERT_NE(layer, nullptr);
    // The interface is the design area's size: its width the manager's design width, its height
    // 768, drawn from the bottom-left origin at the manager's scale.
    EXPECT_FLOAT_EQ(layer->getContentSize().width, manager->GetDesignWidth());
    EXPECT_FLOAT_EQ(layer->getContentSize().height, 768.0f);
    EXPECT_EQ(layer->getAnchorPoint(), kite::Vec2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(layer->getScale(), manager->GetScale());
    EXPECT_EQ(layer->getPosition(), kite::Vec2(0.0f, 0.0f));
}

} // namespace
