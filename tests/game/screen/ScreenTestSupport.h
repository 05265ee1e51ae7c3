// Shared pieces of the play screen's tests: the game launched off-screen on
// an 1136 x 640 phone (generated art, the settings store in a temporary
// folder, every service stand-in in its first state), its game scene's play
// layer replaced by one that also journals the big messages, sounds
// recorded, rand() seeded. Frames are refreshes of the device's run loop
// (1/60 s each); taps go through the device's input queue.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "game/launch/LaunchTestSupport.h"
#include "platform/UserDefault.h"
#include "play/Bullet.h"
#include "play/Item.h"
#include "play/PlayLayer.h"
#include "play/Player.h"
#include "play/Zombie.h"
#include "play/ZombieHead.h"
#include "shell/GameScene.h"
#include "shell/InGameUILayer.h"

namespace screentest {

// The play layer with every big message journalled.
class ScreenLayer : public PlayLayer {
public:
    static ScreenLayer* create() { return kite::finishCreate(new (std::nothrow) ScreenLayer()); }
    void ShowBigMessage(const std::string& text) override {
        messages.push_back(text);
        PlayLayer::ShowBigMessage(text);
    }
    int CountMessage(const std::string& text) const {
        int n = 0;
        for (const std::string& m : messages) n += m == text ? 1 : 0;
        return n;
    }
    std::vector<std::string> messages;
    using PlayLayer::m_activeObjects;
};

class ScreenManager : public launchtest::LaunchManager {
public:
    static ScreenManager* Create() { return new ScreenManager(); }

    // Every floating text asked for (the score popups among them).
    TextMessage* ShowTextMessage(const std::string& text, const kite::Vec2& position, kite::Node* parent, int z,
                                 float lifetime) override {
        textMessages.push_back(text);
        return LaunchManager::ShowTextMessage(text, position, parent, z, lifetime);
    }
    std::vector<std::string> textMessages;

protected:
    ScreenManager() = default;
    void CreateMenuAndGameScenes() override {
        LaunchManager::CreateMenuAndGameScenes();
        auto* game = dynamic_cast<GameScene*>(GetGameScene());
        ASSERT_NE(game, nullptr);
        game->removeChildByTag(PlayLayer::kTag);
        game->AddLayer(ScreenLayer::create(), 0, PlayLayer::kTag);
    }
};

class ScreenTest : public launchtest::GameRun {
public:
    // Launched and on the menu; the tutorials done unless asked otherwise.
    void SetUp() override {
        GameRun::SetUp();
        Start();
        if (HasFatalFailure()) return;
        delete manager;
        manager = ScreenManager::Create();
        LaunchToMenu();
        if (HasFatalFailure()) return;
        play = dynamic_cast<ScreenLayer*>(manager->GetGameScene()->getChildByTag(PlayLayer::kTag));
        ASSERT_NE(play, nullptr);
        W = manager->GetDesignWidth();
        H = manager->GetDesignHeight();
        s = W / 1024.0f;
        std::srand(1234);
    }

    // A new game on the stage, as the stage menu starts it, and its first
    // frame.
    void NewGame(int stage = 0, bool tutorialsDone = true) {
        if (tutorialsDone) {
            manager->SetTutorialDone(true);
            manager->SetTutorialGrenadeDone(true);
        }
        manager->ChangeScene(GameManagerBase::kSceneGame, -1);
        for (int i = 0; i < 10 && Running() != manager->GetGameScene(); ++i) Refresh();
        ASSERT_EQ(Running(), manager->GetGameScene());
        play->SetStage(stage);
        play->StartNewGame();
        Refresh();
    }

    Player* player() const { return play->GetPlayerFigure(); }

    // Every zombie and item off the field, and the wave's channels quiet,
    // so a test places what it needs by hand.
    void QuietField() {
        play->RecycleAllObjects();
        play->ResetField(true);
        WavePlan& plan = play->GetWavePlan();
        plan.walkers.timer = plan.thrown.timer = plan.bombies.timer = plan.risers.timer = 1000.0f;
        plan.supplyItems.timer = plan.pointItems.timer = plan.grenadeItems.timer = 1000.0f;
        plan.walkerBurst.pending = plan.thrownBurst.pending = plan.bombieBurst.pending = 0;
    }

    // A walking zombie standing still at (x, its lane's line).
    Zombie* Walker(int lane, float x, int look = 0) {
        Zombie* z = play->SpawnWalkingZombie(look, lane);
        z->SetSpeedLevel(0);
        z->SetPositionX(x);
        return z;
    }

    // A pellet fired from `from` that has flown to `to`, of a shot opened
    // for it.
    Bullet* Pellet(kite::Vec2 from, kite::Vec2 to, int shot = 0) {
        if (shot == 0) shot = play->GetShots().Open();
        Bullet* b = play->SpawnBullet(to.x, to.y);
        b->SetStartPoint(from);
        b->SetShotId(shot);
        play->GetShots().AddPellet(shot);
        b->HasEnteredScreen();
        return b;
    }

    // The effects played, by base name, in order.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> names;
        for (const std::string& call : manager->audio.calls) {
            if (call.rfind("playEffect ", 0) != 0) continue;
            std::string path = call.substr(11, call.find(' ', 11) - 11);
            const size_t slash = path.find_last_of('/');
            if (slash != std::string::npos) path = path.substr(slash + 1);
            const size_t dot = path.find_last_of('.');
            if (dot != std::string::npos) path = path.substr(0, dot);
            names.push_back(path);
        }
        return names;
    }
    int CountSound(const std::string& name) const {
        int n = 0;
        for (const std::string& s : Sounds()) n += s == name ? 1 : 0;
        return n;
    }

    // The settings as they are on disk now (no flush asked).
    kite::ValueMap StoreOnDisk() const {
        const kite::ValueMap file =
            kite::FileUtils::getInstance()->getValueMapFromFile(kite::UserDefault::getInstance()->getFilePath());
        auto it = file.find("values");
        return it == file.end() ? kite::ValueMap() : it->second.asValueMap();
    }
    static int IntOf(const kite::ValueMap& map, const char* key) {
        auto it = map.find(key);
        return it == map.end() ? -12345 : it->second.asInt();
    }

    ScreenLayer* play = nullptr;
    float W = 0.0f;
    float H = 0.0f;
    float s = 0.0f;
};

} // namespace screentest
