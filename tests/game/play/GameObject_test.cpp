// The game-object base: the paused world, the capped step, turning with wrap
// at 360, sprite placement on whole pixels, leaving on the left, handing
// back once, objects on the field without updates, and an object handed
// back and spawned again within one scheduler pass.
#include <gtest/gtest.h>

#include "PlayTestSupport.h"
#include "base/Vector.h"

using playtest::Probe;

namespace {

class GameObjectBase : public playtest::PlayTest {
protected:
    // A probe on the field at update priority -2.
    Probe* spawn(float width = 0.0f, float height = 0.0f, int priority = -2) {
        Probe* probe = Probe::create(width, height);
        probes.pushBack(probe);
        probe->Activate(field, priority);
        if (probe->GetSprite() != nullptr) field->addChild(probe->GetSprite());
        return probe;
    }

    void TearDown() override {
        for (Probe* probe : probes) {
            if (!probe->IsInactive()) probe->Deactivate();
        }
        probes.clear();
        PlayTest::TearDown();
    }

    kite::Vector<Probe*> probes;
};

TEST_F(GameObjectBase, PausedWorldChangesNothingEvenForAKilledObject) {
    Probe* probe = spawn(10, 10);
    probe->SetPosition(100, 100);
    probe->SetAngularSpeed(90);
    probe->SetKilled(true);
    manager->paused = true;
    steps(10);
    EXPECT_TRUE(probe->steps.empty());
    EXPECT_TRUE(manager->recycled.empty());
    EXPECT_FALSE(probe->IsInactive());
    EXPECT_EQ(probe->GetRotation(), 0.0f);

    // Unpaused, the killed object goes back without being stepped.
    manager->paused = false;
    step();
    EXPECT_TRUE(probe->steps.empty());
    ASSERT_EQ(manager->recycled.size(), 1u);
    EXPECT_TRUE(probe->IsInactive());
}

TEST_F(GameObjectBase, StepsAreCappedAtOneTwentieth) {
    Probe* probe = spawn();
    step(0.2f);
    step(1.0f / 60.0f);
    ASSERT_EQ(probe->steps.size(), 2u);
    EXPECT_FLOAT_EQ(probe->steps[0], 0.05f);
    EXPECT_FLOAT_EQ(probe->steps[1], 1.0f / 60.0f);
}

TEST_F(GameObjectBase, TurningWrapsIntoZeroTo360) {
    struct Case {
        float start;
        float expected;
    };
    for (const Case& c : {Case{350.0f, 12.5f}, Case{337.5f, 0.0f}}) {
        SCOPED_TRACE(c.start);
        Probe* probe = spawn();
        probe->SetRotation(c.start);
        probe->SetAngularSpeed(90);
        steps(5, 0.05f);  // 0.25 s
        EXPECT_FLOAT_EQ(probe->GetRotation(), c.expected);

        // One step of 0.25 s straight into UpdateObject gives the same.
        probe->SetRotation(c.start);
        probe->UpdateObject(0.25f);
        EXPECT_FLOAT_EQ(probe->GetRotation(), c.expected);
    }
    // Turning backwards past 0.
    Probe* back = spawn();
    back->SetRotation(10.0f);
    back->SetAngularSpeed(-90);
    back->UpdateObject(0.25f);
    EXPECT_FLOAT_EQ(back->GetRotation(), 347.5f);
}

TEST_F(GameObjectBase, SpriteStandsOnWholePixelsPlusItsOffset) {
    Probe* probe = spawn(20, 20);
    probe->SetPosition(4.0f, 5.0f);
    probe->SetSpriteOffset(kite::Vec2(1.5f, 2.0f));
    probe->SetPosition(10.7f, -3.7f);
    EXPECT_EQ(probe->GetPosition(), kite::Vec2(10.7f, -3.7f));
    EXPECT_EQ(probe->GetSprite()->getPosition(), kite::Vec2(11.5f, -1.0f));  // (10, -3) + offset
    EXPECT_EQ(probe->GetPreviousPosition(), kite::Vec2(4.0f, 5.0f));

    // A single coordinate leaves the other's previous value alone.
    probe->SetPositionX(20.9f);
    EXPECT_EQ(probe->GetPreviousPosition(), kite::Vec2(10.7f, 5.0f));
    EXPECT_EQ(probe->GetSprite()->getPosition(), kite::Vec2(21.5f, -1.0f));
}

TEST_F(GameObjectBase, LeavesOnTheLeftOnlyOncePastItsRightEdge) {
    Probe* probe = spawn(100, 10);  // anchor x 0.5
    kite::Node* sprite = probe->GetSprite();
    probe->SetPosition(-49.9f, 50);
    step();
    EXPECT_TRUE(manager->recycled.empty());
    EXPECT_EQ(sprite->getParent(), field);

    probe->SetPosition(-50.1f, 50);
    step();
    ASSERT_EQ(manager->recycled.size(), 1u);
    EXPECT_TRUE(probe->IsInactive());
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(probe->GetParentLayer(), nullptr);
    // Unscheduled: no more steps.
    const size_t stepped = probe->steps.size();
    steps(3);
    EXPECT_EQ(probe->steps.size(), stepped);

    // With the flag cleared it stays however far left it is.
    Probe* stays = spawn(100, 10);
    stays->SetRemoveWhenOffLeft(false);
    stays->SetPosition(-5000, 50);
    steps(2);
    EXPECT_FALSE(stays->IsInactive());
}

TEST_F(GameObjectBase, HandedBackOncePerActivation) {
    Probe* probe = spawn(10, 10);
    probe->Recycle();
    probe->Recycle();
    EXPECT_EQ(manager->recycled.size(), 1u);

    // Answering false from UpdateObject hands it back at that step.
    Probe* finished = spawn(10, 10);
    finished->keep = false;
    step();
    step();
    EXPECT_EQ(manager->recycled.size(), 2u);
    EXPECT_EQ(finished->steps.size(), 1u);
}

TEST_F(GameObjectBase, LowestPriorityPutsItOnTheFieldWithoutUpdates) {
    Probe* still = spawn(20, 20, GameObject::kNoUpdatePriority);
    still->SetCircle(0, 10);
    still->SetPosition(0, 0);
    Probe* other = spawn(20, 20);
    other->SetCircle(0, 10);
    other->SetPosition(15, 0);
    still->SetKilled(true);
    steps(5);
    EXPECT_TRUE(still->steps.empty());
    EXPECT_FALSE(still->IsInactive());  // killed, but never updated to notice
    still->SetKilled(false);
    EXPECT_TRUE(still->CollidesWith(other));
}

TEST_F(GameObjectBase, HandedBackAndSpawnedAgainInOnePassKeepsUpdating) {
    Probe* first = spawn(10, 10);
    first->keep = false;  // goes back at its next step
    Probe* second = spawn(10, 10);
    // Runs after `first` in the same pass and spawns it again.
    second->onUpdate = [&]() {
        if (first->IsInactive()) {
            first->keep = true;
            first->Activate(field, -2);
        }
    };
    step();
    ASSERT_EQ(manager->recycled.size(), 1u);
    EXPECT_FALSE(first->IsInactive());
    steps(3);
    EXPECT_EQ(first->steps.size(), 4u);
}

TEST_F(GameObjectBase, EnteredScreenLatchesUntilTheNextActivation) {
    Probe* probe = spawn(10, 10);
    probe->SetPosition(-20, 100);
    EXPECT_FALSE(probe->HasEnteredScreen());
    probe->SetPosition(30, 100);
    EXPECT_TRUE(probe->HasEnteredScreen());
    probe->SetPosition(-20, 100);
    EXPECT_TRUE(probe->HasEnteredScreen());
    probe->Deactivate();
    probe->Activate(field, -2);
    EXPECT_FALSE(probe->HasEnteredScreen());
}

TEST_F(GameObjectBase, SizesFollowTheSpriteScaleAndAnchor) {
    Probe* probe = spawn(30, 40);
    probe->GetSprite()->setScale(2.0f);
    probe->GetSprite()->setAnchorPoint(kite::Vec2(0.0f, 0.25f));
    probe->SetPosition(100, 200);
    EXPECT_FLOAT_EQ(probe->GetScaledWidth(), 60);
    EXPECT_FLOAT_EQ(probe->GetScaledHeight(), 80);
    EXPECT_EQ(probe->GetCenter(), kite::Vec2(130, 220));
    EXPECT_FLOAT_EQ(probe->GetBottom(), 180);
    EXPECT_FLOAT_EQ(probe->GetBoundingRadius(), 50);
    EXPECT_FLOAT_EQ(probe->GetMaxHalfExtent(), 40);

    Probe* bare = spawn();
    bare->SetPosition(7, 8);
    EXPECT_EQ(bare->GetCenter(), kite::Vec2(7, 8));
    EXPECT_EQ(bare->GetScaledWidth(), 0.0f);
    EXPECT_EQ(bare->GetBottom(), 8.0f);
}

TEST_F(GameObjectBase, DestroyedWithItsSpriteReleasesIt) {
    Probe* probe = Probe::create(10, 10);
    probe->retain();
    kite::Node* sprite = probe->GetSprite();
    sprite->retain();
    field->addChild(sprite);
    kitetest::drainPool();
    EXPECT_EQ(sprite->getReferenceCount(), 3u);  // probe, field, test
    probe->release();
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(sprite->getReferenceCount(), 1u);
    sprite->release();
}

} // namespace
