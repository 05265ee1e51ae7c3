// Shared pieces of the play-field tests: a game manager whose pause answer a
// test controls (and which hands probes back itself), a probe kind of game
// object with a plain node as its sprite that records its steps, a play
// layer that records the blasts and multikill awards it is asked for, and a
// fixture with a headless engine, the generated small sprite sheet loaded
// (the big ones on request), a
// running game scene holding that play layer (tag 0), sounds recorded and a
// seeded rand(). Steps are driven on the director's scheduler with fixed
// deltas.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <vector>

#include <string>

#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/shell/ShellTestSupport.h"
#include "play/GameObject.h"
#include "play/PlayLayer.h"

namespace playtest {

class Probe;

// Objects go back to the play layer, except probes, which are deactivated
// here as the pools would. Every hand-back is counted.
class PlayManager : public shelltest::TestManager {
public:
    static PlayManager* Create() { return new PlayManager(); }

    bool paused = false;
    std::vector<GameObject*> recycled;

    bool IsGamePaused() override { return paused || GameManager::IsGamePaused(); }
    void RecycleObject(GameObject* object) override;
    // The sound effects played, by file name, in order.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> names;
        for (const std::string& call : audio.calls) {
            if (call.rfind("playEffect ", 0) == 0) names.push_back(call.substr(11, call.find(' ', 11) - 11));
        }
        return names;
    }

private:
    PlayManager() = default;
};

// A game object whose sprite is a plain node of the given size and anchor,
// recording every step it is given. `keep` is its UpdateObject's answer;
// `onUpdate` runs inside each step.
class Probe : public GameObject {
public:
    static Probe* create(float width = 0.0f, float height = 0.0f, kite::Vec2 anchor = kite::Vec2(0.5f, 0.5f)) {
        auto* probe = new Probe();
        if (!probe->init()) {
            delete probe;
            return nullptr;
        }
        if (width > 0.0f || height > 0.0f) {
            kite::Node* sprite = kite::Node::create();
            sprite->setContentSize(kite::Size(width, height));
            sprite->setAnchorPoint(anchor);
            probe->SetSprite(sprite);
        }
        probe->autorelease();
        return probe;
    }

    bool UpdateObject(float dt) override {
        steps.push_back(dt);
        if (onUpdate) onUpdate();
        return GameObject::UpdateObject(dt) && keep;
    }

    // Shape slots, written directly as the kinds do.
    void SetCircle(int slot, float radius, kite::Vec2 offset = kite::Vec2::ZERO) {
        m_shapeType[slot] = kShapeCircle;
        m_shapeRadius[slot] = radius;
        m_shapeOffset[slot] = offset;
    }
    void SetBox(int slot, float width, float height, kite::Vec2 offset = kite::Vec2::ZERO) {
        m_shapeType[slot] = kShapeBox;
        m_shapeWidth[slot] = width;
        m_shapeHeight[slot] = height;
        m_shapeOffset[slot] = offset;
    }
    void SetPolygon(int slot, const std::vector<kite::Vec2>& corners, kite::Vec2 offset = kite::Vec2::ZERO) {
        m_shapeType[slot] = kShapePolygon;
        m_localPolygon[slot] = corners;
        m_shapeOffset[slot] = offset;
    }
    void SetSlotType(int slot, int type) { m_shapeType[slot] = type; }

    std::vector<float> steps;
    bool keep = true;
    std::function<void()> onUpdate;

private:
    Probe() = default;
};

// A play layer whose scoring calls are recorded.
class RecordingPlayLayer : public PlayLayer {
public:
    struct Blast {
        int points;
        float x, y, radius, baseDamage, extraDamage;
    };
    static RecordingPlayLayer* create() { return kite::finishCreate(new RecordingPlayLayer()); }

    void ApplyBlast(int points, Zombie* /*excluded*/, float x, float y, float radius, float baseDamage,
                    float extraDamage) override {
        blasts.push_back(Blast{points, x, y, radius, baseDamage, extraDamage});
    }
    void AwardMultiKill(int kills) override { multiKills.push_back(kills); }

    using PlayLayer::m_wave;
    std::vector<Blast> blasts;
    std::vector<int> multiKills;
};

inline void PlayManager::RecycleObject(GameObject* object) {
    recycled.push_back(object);
    if (dynamic_cast<Probe*>(object) != nullptr) {
        object->Deactivate();
    } else {
        GameManager::RecycleObject(object);
    }
}

// A headless engine (a 1136 x 640 phone), a PlayManager, the small sheet,
// and a running game scene whose play layer is `field`.
class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        ASSERT_TRUE(folder.ok());
        kite::UserDefault::destroyInstance();
        kite::FileUtils::destroyInstance();
        kite::PlatformFolders::setBundlePath(GAME_RESOURCE_DIR);
        kite::PlatformFolders::setDocumentsPath(folder / "docs");
        kite::PlatformFolders::setCachesPath(folder / "caches");
        AppConfig::ResetForTesting();
        manager = PlayManager::Create();
        // The play sheet holds everything the field draws: figures, pellets,
        // grenades, blood, shells, flashes, pickups, molehills, explosions.
        LoadSheets({"game_sprites.plist"});
        ASSERT_NE(kite::SpriteFrameCache::getInstance()->getSpriteFrameByName("bullet.psd"), nullptr)
            << "the generated sheets are missing from " << GAME_RESOURCE_DIR;

        scene = shelltest::RecordingScene::Create(GameManagerBase::kSceneGame);
        ASSERT_NE(scene, nullptr);
        field = RecordingPlayLayer::create();
        ASSERT_NE(field, nullptr);
        scene->addChild(field, 0, PlayLayer::kTag);
        manager->SetGameScene(scene);
        app.director()->runWithScene(scene);
        app.tick(2);
        ASSERT_TRUE(field->isRunning());
        // The play screen's own nodes (HUD, overlays) stay out of the
        // pictures and the counts of children.
        for (kite::Node* child : field->getChildren()) child->setVisible(false);
        ownChildren = field->getChildrenCount();
        designWidth = manager->GetDesignWidth();
        designHeight = manager->GetDesignHeight();
        s = designWidth / 1024.0f;
        std::srand(1234);
    }

    void TearDown() override {
        // The play layer goes (and takes every pooled object with it) while
        // the manager still stands.
        if (scene != nullptr) scene->removeAllChildren();
        field = nullptr;
        scene = nullptr;
        GameManager::DestroyInstance();
        manager = nullptr;
        kitetest::drainPool();
        kite::UserDefault::destroyInstance();
        kite::FileUtils::destroyInstance();
        kite::PlatformFolders::reset();
    }

    static void LoadSheets(std::initializer_list<const char*> sheets) {
        for (const char* sheet : sheets) kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    // Every sheet the game loads (the menus' as well).
    static void LoadAllSheets() {
        LoadSheets({"game_sprites.plist", "misc.plist"});
        ASSERT_NE(kite::SpriteFrameCache::getInstance()->getSpriteFrameByName("player_part1.psd"), nullptr);
    }

    // One scheduler pass of `dt` seconds (the game's frames are 1/60 s).
    void step(float dt = 1.0f / 60.0f) { app.director()->getScheduler()->update(dt); }
    void steps(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) step(dt);
    }

    kitetest::HeadlessApp app;
    kitetest::TempDir folder;
    PlayManager* manager = nullptr;
    CommonScene* scene = nullptr;
    RecordingPlayLayer* field = nullptr;
    // The layer's children of its own, before any object joins it.
    long ownChildren = 0;
    // The design size and the field scale (design width / 1024).
    float designWidth = 0.0f;
    float designHeight = 0.0f;
    float s = 1.0f;
};

} // namespace playtest
