// Shared pieces of the figures' tests: a play layer that records every
// scoring hook, blast and score the player, zombies and heads call (the
// blast still runs, so its damage can be observed), and a fixture with a
// headless engine (an 1136 x 640 phone), the generated sheets, a running
// game scene holding that layer, sounds recorded and a seeded rand().
// Frames are stepped on the director's scheduler with fixed deltas of
// 1/60 s, which also runs the action manager.
// Each test decodes the sheets anew, which takes seconds under the
// sanitizers; the tests are therefore split over four executables (player,
// zombies, damage, heads) that run side by side.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/play/PlayTestSupport.h"
#include "play/PlayLayer.h"
#include "play/Player.h"
#include "play/Zombie.h"
#include "play/ZombieHead.h"

namespace figurestest {

// A play layer that records each hook call as "<hook>" (and the object it
// names), the blasts asked for (and runs them), the multikill awards, the
// points and popups.
class FigureLayer : public PlayLayer {
public:
    struct Call {
        std::string hook;
        void* object;
    };
    struct Blast {
        int points;
        Zombie* excluded;
        float x, y, radius, baseDamage, extraDamage;
    };
    static FigureLayer* create() { return kite::finishCreate(new (std::nothrow) FigureLayer()); }

    void ApplyBlast(int points, Zombie* excluded, float x, float y, float radius, float baseDamage,
                    float extraDamage) override {
        blasts.push_back(Blast{points, excluded, x, y, radius, baseDamage, extraDamage});
        PlayLayer::ApplyBlast(points, excluded, x, y, radius, baseDamage, extraDamage);
    }
    void AwardMultiKill(int kills) override { multiKills.push_back(kills); }
    void OnZombieKilled(Zombie* z) override { record("OnZombieKilled", z); }
    void OnPlainKill(Zombie* z) override { record("OnPlainKill", z); }
    void OnHeadshotKill(Zombie* z) override { record("OnHeadshotKill", z); }
    void OnBodyshotKill(Zombie* z) override { record("OnBodyshotKill", z); }
    void OnLegshotKill(Zombie* z) override { record("OnLegshotKill", z); }
    void OnFallingKill(Zombie* z) override { record("OnFallingKill", z); }
    void OnFallingBombieKill(Zombie* z) override { record("OnFallingBombieKill", z); }
    void OnRisingHeadKill(Zombie* z) override { record("OnRisingHeadKill", z); }
    void OnBackKill(Zombie* z) override { record("OnBackKill", z); }
    void CheckStageUnlocks(Zombie* z) override { record("CheckStageUnlocks", z); }
    void OnHeadKill(ZombieHead* h) override { record("OnHeadKill", h); }
    void OnHeadExploded(ZombieHead* h) override { record("OnHeadExploded", h); }
    void OnHeadBowlingKill() override { record("OnHeadBowlingKill", nullptr); }
    void ResetFallingChain() override { record("ResetFallingChain", nullptr); }
    void AddScore(int points) override { scores.push_back(points); }
    void ShowScorePopup(const std::string& text, float, float) override { popups.push_back(text); }
    bool IsTutorialOpening() override { return tutorialOpening; }

    // The hooks called, in order.
    std::vector<std::string> Hooks() const {
        std::vector<std::string> names;
        for (const Call& c : calls) names.push_back(c.hook);
        return names;
    }
    int Count(const std::string& hook) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.hook == hook; }));
    }
    int ActiveCount(int kind) const {
        int n = 0;
        for (auto* node = GetActiveObjects(kind).front; node != nullptr; node = node->next) ++n;
        return n;
    }
    template <class T>
    std::vector<T*> Active(int kind) const {
        std::vector<T*> objects;
        for (auto* node = GetActiveObjects(kind).front; node != nullptr; node = node->next) {
            objects.push_back(static_cast<T*>(node->value));
        }
        return objects;
    }
    void Forget() {
        calls.clear();
        blasts.clear();
        multiKills.clear();
        scores.clear();
        popups.clear();
    }

    std::vector<Call> calls;
    std::vector<Blast> blasts;
    std::vector<int> multiKills;
    std::vector<int> scores;
    std::vector<std::string> popups;
    bool tutorialOpening = false;

private:
    void record(const char* hook, void* object) { calls.push_back(Call{hook, object}); }
};

class FigureTest : public ::testing::Test {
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
        manager = playtest::PlayManager::Create();
        for (const char* sheet : {"game_sprites.plist", "misc.plist"}) {
            kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        ASSERT_NE(kite::SpriteFrameCache::getInstance()->getSpriteFrameByName("zombie1_head.psd"), nullptr)
            << "the generated sheets are missing from " << GAME_RESOURCE_DIR;

        scene = shelltest::RecordingScene::Create(GameManagerBase::kSceneGame);
        ASSERT_NE(scene, nullptr);
        field = FigureLayer::create();
        ASSERT_NE(field, nullptr);
        scene->addChild(field, 0, PlayLayer::kTag);
        manager->SetGameScene(scene);
        app.director()->runWithScene(scene);
        app.tick(2);
        ASSERT_TRUE(field->isRunning());
        // The play screen's own nodes (HUD, overlays) stay out of the
        // pictures.
        for (kite::Node* child : field->getChildren()) child->setVisible(false);
        W = manager->GetDesignWidth();
        H = manager->GetDesignHeight();
        s = W / 1024.0f;
        std::srand(1234);
    }

    void TearDown() override {
        if (scene != nullptr) scene->removeAllChildren();
        field = nullptr;
        scene = nullptr;
        player = nullptr;
        GameManager::DestroyInstance();
        manager = nullptr;
        kitetest::drainPool();
        kite::UserDefault::destroyInstance();
        kite::FileUtils::destroyInstance();
        kite::PlatformFolders::reset();
    }

    // The player, spawned as a new game and placed as the play screen places
    // it: at the left edge, the legs' canvas bottom 10 x s above the floor.
    Player* SpawnPlayer(bool keep = false) {
        if (player == nullptr) {
            player = Player::create();
            field->SetPlayer(player);
        }
        player->Spawn(field, -1, keep);
        player->SetPosition(player->GetScaledWidth() / 2.0f, 10.0f * s + player->GetScaledHeight() / 2.0f);
        return player;
    }

    void step(float dt = 1.0f / 60.0f) { app.director()->getScheduler()->update(dt); }
    void steps(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) step(dt);
    }
    // Steps until `done` holds, at most `limit` frames; the frames taken.
    template <class F>
    int StepUntil(F done, int limit = 600) {
        int frames = 0;
        while (!done() && frames < limit) {
            step();
            ++frames;
        }
        return frames;
    }

    // The sound effects played since the last call, without extensions.
    std::vector<std::string> TakeSounds() {
        std::vector<std::string> all = manager->Sounds();
        std::vector<std::string> fresh;
        for (size_t i = soundsSeen; i < all.size(); ++i) {
            const std::string& name = all[i];
            fresh.push_back(name.substr(0, name.rfind('.')));
        }
        soundsSeen = all.size();
        return fresh;
    }

    kitetest::HeadlessApp app;
    kitetest::TempDir folder;
    playtest::PlayManager* manager = nullptr;
    CommonScene* scene = nullptr;
    FigureLayer* field = nullptr;
    Player* player = nullptr;
    size_t soundsSeen = 0;
    float W = 0.0f;
    float H = 0.0f;
    float s = 1.0f;
};

inline int CountOf(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

} // namespace figurestest
