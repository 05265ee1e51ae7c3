// Shared pieces of the play-field tests: a game manager whose pause answer
// and recycling a test controls, a probe kind of game object with a plain
// node as its sprite that records its steps, and a fixture with a headless
// engine, that manager and a layer to put sprites on. Steps are driven on
// the director's scheduler with fixed deltas.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/shell/ShellTestSupport.h"
#include "play/GameObject.h"

namespace playtest {

// Hands recycled objects back by deactivating them, as the pools do, and
// counts them.
class PlayManager : public shelltest::TestManager {
public:
    static PlayManager* Create() { return new PlayManager(); }

    bool paused = false;
    std::vector<GameObject*> recycled;

    bool IsGamePaused() override { return paused; }
    void RecycleObject(GameObject* object) override {
        recycled.push_back(object);
        object->Deactivate();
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

// A headless engine, a PlayManager, and a layer (held by the fixture) that
// stands in for the play field.
class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        ASSERT_TRUE(folder.ok());
        kite::UserDefault::destroyInstance();
        kite::PlatformFolders::setDocumentsPath(folder / "docs");
        kite::PlatformFolders::setCachesPath(folder / "caches");
        AppConfig::ResetForTesting();
        manager = PlayManager::Create();
        field = kite::Node::create();
        field->retain();
        std::srand(1234);
    }

    void TearDown() override {
        if (field != nullptr) field->release();
        field = nullptr;
        GameManager::DestroyInstance();
        manager = nullptr;
        kitetest::drainPool();
        kite::UserDefault::destroyInstance();
        kite::FileUtils::destroyInstance();
        kite::PlatformFolders::reset();
    }

    // One scheduler pass of `dt` seconds (the game's frames are 1/60 s).
    void step(float dt = 1.0f / 60.0f) { app.director()->getScheduler()->update(dt); }
    void steps(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) step(dt);
    }

    kitetest::HeadlessApp app;
    kitetest::TempDir folder;
    PlayManager* manager = nullptr;
    kite::Node* field = nullptr;
};

} // namespace playtest
