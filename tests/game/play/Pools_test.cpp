// The play layer's pools: last in, first out; each kind to its own pool;
// what is not pooled is ignored; handing everything back; bursts reusing
// their parts; lanes' z-orders; and the layer taking every object with it.
#include <gtest/gtest.h>

#include <vector>

#include "2d/Sprite.h"
#include "PlayTestSupport.h"
#include "play/Blood.h"
#include "play/BodyExplode.h"
#include "play/Bullet.h"
#include "play/Item.h"
#include "play/Molehill.h"
#include "play/ShotgunFX.h"

using playtest::Probe;

namespace {

class Pools : public playtest::PlayTest {
protected:
    // Active and pooled objects of a kind.
    int active(int kind) const { return count(field->GetActiveObjects(kind)); }
    int pooled(int kind) const { return count(field->GetPooledObjects(kind)); }
    static int count(const List<GameObject*>& list) {
        int n = 0;
        for (auto* node = list.front; node != nullptr; node = node->next) ++n;
        return n;
    }
};

TEST_F(Pools, LastHandedBackIsFirstOut) {
    Bullet* first = field->SpawnBullet(100, 100);
    Bullet* second = field->SpawnBullet(200, 100);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(active(PlayLayer::kPoolBullet), 2);

    first->Recycle();
    EXPECT_EQ(active(PlayLayer::kPoolBullet), 1);
    EXPECT_EQ(pooled(PlayLayer::kPoolBullet), 1);
    EXPECT_EQ(first->GetSprite()->getParent(), nullptr);
    EXPECT_EQ(first->GetTrail()->getParent(), nullptr);

    second->Recycle();
    EXPECT_EQ(field->SpawnBullet(0, 0), second);
    EXPECT_EQ(field->SpawnBullet(0, 0), first);
    EXPECT_EQ(pooled(PlayLayer::kPoolBullet), 0);
    // Spawned again, it is on the layer at its z-orders.
    EXPECT_EQ(first->GetSprite()->getParent(), field);
    EXPECT_EQ(first->GetSprite()->getLocalZOrder(), 75);
    EXPECT_EQ(first->GetTrail()->getLocalZOrder(), 74);
}

TEST_F(Pools, EachKindReturnsToItsOwnPool) {
    BloodStreak2* streak2 = field->SpawnBloodStreak2(100, 100, 0, 50);
    BloodDrop* drop = field->SpawnBloodDrop(100, 100, 0, 50);
    ASSERT_NE(streak2, nullptr);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(PlayLayer::PoolKindOf(streak2), PlayLayer::kPoolBloodStreak2);
    streak2->Recycle();
    drop->Recycle();
    EXPECT_EQ(pooled(PlayLayer::kPoolBloodStreak2), 1);
    EXPECT_EQ(pooled(PlayLayer::kPoolBloodDrop), 1);
    EXPECT_EQ(field->TakeBloodDrop(), drop);
    field->RecycleAllObjects();  // `drop` was only taken: it goes nowhere
    EXPECT_EQ(pooled(PlayLayer::kPoolBloodDrop), 0);
    drop->release();  // the pools' reference, taken out by TakeBloodDrop
}

// Each active object knows its node in the active list: handing back from
// the front, the middle and the back leaves the others in order, and after
// everything went back at once the same objects list and leave again.
TEST_F(Pools, HandingBackFromAnyPlaceKeepsTheOthersInOrder) {
    std::vector<Bullet*> bullets;
    for (int i = 0; i < 5; ++i) bullets.push_back(field->SpawnBullet(100.0f + 10.0f * i, 100));
    auto listed = [this](int kind) {
        std::vector<GameObject*> objects;
        for (auto* node = field->GetActiveObjects(kind).front; node != nullptr; node = node->next) {
            objects.push_back(node->value);
        }
        return objects;
    };
    bullets[2]->Recycle();
    bullets[4]->Recycle();
    bullets[0]->Recycle();
    EXPECT_EQ(listed(PlayLayer::kPoolBullet), (std::vector<GameObject*>{bullets[1], bullets[3]}));
    EXPECT_EQ(field->GetActiveObjects(PlayLayer::kPoolBullet).back->value, bullets[3]);
    EXPECT_EQ(pooled(PlayLayer::kPoolBullet), 3);
    EXPECT_EQ(field->GetPooledObjects(PlayLayer::kPoolBullet).back->value, bullets[0]);

    field->RecycleAllObjects();
    EXPECT_EQ(active(PlayLayer::kPoolBullet), 0);
    Bullet* again = field->SpawnBullet(0, 0);
    Bullet* other = field->SpawnBullet(0, 0);
    again->Recycle();
    EXPECT_EQ(listed(PlayLayer::kPoolBullet), (std::vector<GameObject*>{other}));
    other->Recycle();
    EXPECT_EQ(active(PlayLayer::kPoolBullet), 0);
    EXPECT_EQ(pooled(PlayLayer::kPoolBullet), 5);
}

TEST_F(Pools, NullAndThePlayerAreIgnored) {
    Probe* player = Probe::create(40, 80);
    field->SetPlayer(player);
    player->Activate(field, -1);
    field->RecycleObject(nullptr);
    field->RecycleObject(player);
    EXPECT_FALSE(player->IsInactive());
    for (int kind = 0; kind < PlayLayer::kPoolKindCount; ++kind) EXPECT_EQ(pooled(kind), 0);

    // Handing everything back deactivates the player but pools nothing of it.
    field->RecycleAllObjects();
    EXPECT_TRUE(player->IsInactive());
    EXPECT_EQ(player->GetParentLayer(), nullptr);
}

TEST_F(Pools, HandingEverythingBackTwiceChangesNothing) {
    LoadAllSheets();
    field->SpawnShotgunFX(10, 10, 0);
    field->SpawnShotgunFX(20, 10, 0);
    ShotgunFX* third = field->SpawnShotgunFX(30, 10, 0);
    field->SpawnMolehill(3, 100, 100);
    field->SpawnItem(Item::kLife);
    field->SpawnZombieExplode(0, 2, 300, 200, 1);

    field->RecycleAllObjects();
    for (int kind = 0; kind < PlayLayer::kPoolKindCount; ++kind) EXPECT_EQ(active(kind), 0) << kind;
    EXPECT_EQ(pooled(PlayLayer::kPoolShotgunFX), 3);
    EXPECT_EQ(pooled(PlayLayer::kPoolMolehill), 1);
    EXPECT_EQ(pooled(PlayLayer::kPoolItem), 1);
    EXPECT_EQ(pooled(PlayLayer::kPoolZombieExplode), 1);
    // A kind's objects reach the pool in reverse order of the active list.
    EXPECT_EQ(field->GetPooledObjects(PlayLayer::kPoolShotgunFX).front->value, third);
    // Nothing of theirs is left on the layer (the sheets draw nothing else).
    EXPECT_EQ(field->getChildrenCount(), ownChildren);

    field->RecycleAllObjects();
    EXPECT_EQ(pooled(PlayLayer::kPoolShotgunFX), 3);
    EXPECT_EQ(field->GetPooledObjects(PlayLayer::kPoolShotgunFX).front->value, third);
    steps(3);
    EXPECT_TRUE(manager->recycled.empty());
}

TEST_F(Pools, ASecondIdenticalBurstMakesNoObject) {
    LoadAllSheets();
    ZombieExplode* burst = field->SpawnZombieExplode(1, 4, 500, 300, -1);
    ASSERT_NE(burst, nullptr);
    std::vector<BodyExplodePart*> parts;
    for (int i = 0; i < burst->GetPartCount(); ++i) parts.push_back(burst->GetPart(i));
    ASSERT_EQ(parts.size(), 9u);
    burst->Recycle();
    // Every part left the layer with its container.
    EXPECT_EQ(field->getChildrenCount(), ownChildren);

    ZombieExplode* again = field->SpawnZombieExplode(1, 4, 500, 300, -1);
    EXPECT_EQ(again, burst);
    for (int i = 0; i < again->GetPartCount(); ++i) EXPECT_EQ(again->GetPart(i), parts[i]);
    EXPECT_EQ(active(PlayLayer::kPoolZombieExplode), 1);
    EXPECT_EQ(pooled(PlayLayer::kPoolZombieExplode), 0);
}

TEST_F(Pools, LanesZOrders) {
    EXPECT_EQ(PlayLayer::GetLaneZOrder(0), 73);
    EXPECT_EQ(PlayLayer::GetLaneZOrder(5), 38);
    EXPECT_EQ(PlayLayer::GetLaneZOrder(10), 3);
    Molehill* molehill = field->SpawnMolehill(10, 100, 100);
    EXPECT_EQ(molehill->GetSprite()->getLocalZOrder(), 8);
}

TEST_F(Pools, TheLayerTakesEveryObjectAndThePlayerWithIt) {
    Bullet* active = field->SpawnBullet(10, 10);
    Bullet* pooled = field->SpawnBullet(20, 20);
    pooled->Recycle();
    Probe* player = Probe::create(40, 80);
    field->SetPlayer(player);
    player->Activate(field, -1);
    active->retain();
    pooled->retain();
    player->retain();
    kitetest::drainPool();

    scene->removeAllChildren();  // the last reference to the layer
    field = nullptr;
    // Only the test's references are left, and no sprite is held.
    EXPECT_EQ(active->getReferenceCount(), 1u);
    EXPECT_EQ(pooled->getReferenceCount(), 1u);
    EXPECT_EQ(player->getReferenceCount(), 1u);
    EXPECT_EQ(active->GetSprite(), nullptr);
    EXPECT_EQ(active->GetTrail(), nullptr);
    EXPECT_EQ(player->GetSprite(), nullptr);
    active->release();
    pooled->release();
    player->release();
}

using PoolsDeathTest = Pools;

TEST_F(PoolsDeathTest, HandingBackAnObjectNotOnTheFieldStops) {
    Bullet* bullet = field->TakeBullet();
    bullet->Activate(field, -2);  // active, but never in the active list
    EXPECT_DEATH(field->RecycleObject(bullet), "PlayLayer::RecycleObject");
    bullet->Deactivate();
    bullet->release();
}

// An object on another field is not in this one's lists, however it was
// listed there.
TEST_F(PoolsDeathTest, HandingBackAnObjectOfAnotherFieldStops) {
    playtest::RecordingPlayLayer* other = playtest::RecordingPlayLayer::create();
    ASSERT_NE(other, nullptr);
    other->retain();
    Bullet* bullet = other->SpawnBullet(100, 100);
    ASSERT_NE(bullet, nullptr);
    EXPECT_DEATH(field->RecycleObject(bullet), "PlayLayer::RecycleObject");
    other->RecycleObject(bullet);
    EXPECT_EQ(other->GetPooledObjects(PlayLayer::kPoolBullet).front->value, bullet);
    other->release();
}

} // namespace
