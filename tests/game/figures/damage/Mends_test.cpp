// Chains and repeats that must end well: bombies blasting each other in the
// air, a whole shot crossing a head that its first pellet burst, blasts on
// zombies still swinging in, and pooled zombies sized by their walk.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/figures/FiguresTestSupport.h"
#include "2d/Sprite.h"
#include "play/BodyExplode.h"

namespace {

using figurestest::CountOf;

// Each test here runs on the fixture's fresh headless scene, so pools start empty and rand() is
// seeded the same way.
class MendsTest : public figurestest::FigureTest {};

TEST_F(MendsTest, TwoBombiesInTheAirBlastingEachOtherBurstOnceEach) {
    SpawnPlayer();
    Zombie* first = field->SpawnBombieZombie(0, 5);
    Zombie* second = field->SpawnBombieZombie(1, 6);
    // Waits, at most 600 frames, until both bombies have started falling; the three extra frames
    // put both well into the fall.
    StepUntil([&] { return first->IsBombieFalling() && second->IsBombieFalling(); });
    steps(3);
    ASSERT_TRUE(first->IsBombieFalling() && !first->HasLanded());
    ASSERT_TRUE(second->IsBombieFalling() && !second->HasLanded());
    // Drains the sounds played so far, so the later count holds only the two blasts' sounds.
    TakeSounds();

    first->SetHitPoints(1.0f);
    // With one hit point left, these 5 points kill the first bombie in the air, which starts the
    // chain.
    first->TakeDamage(first->GetPosition(), 0, 5.0f);
    // Each blasts once, shot down in the air, and neither blasts the other
    // back.
    EXPECT_EQ(first->GetState(), Zombie::kStateBurstStrong);
    EXPECT_EQ(second->GetState(), Zombie::kStateBurstStrong);
    EXPECT_EQ(field->Count("OnFallingBombieKill"), 2);
    // The recording layer still runs each blast, so the first bombie's blast reaches the second,
    // and the second's blast must not set off the first again.
    ASSERT_EQ(field->blasts.size(), 2u);
    EXPECT_EQ(field->blasts[0].excluded, first);
    EXPECT_EQ(field->blasts[1].excluded, second);
    for (const auto& blast : field->blasts) {
        EXPECT_FLOAT_EQ(blast.baseDamage, 25.0f);
        EXPECT_FLOAT_EQ(blast.extraDamage, 150.0f);
    }
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombieExplode), 2);
    const std::vector<std::string> sounds = TakeSounds();
    EXPECT_EQ(CountOf(sounds, "explode_b1") + CountOf(sounds, "explode_b2"), 2);
    // One frame lets both burst zombies go back to their pool.
    step();
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombie), 0);
}

TEST_F(MendsTest, AShotThroughAHeadThatItsFirstPelletBurstsCountsOnce) {
    ZombieHead* head = field->SpawnZombieHead(kite::Vec2(0.0f, 1.0f), 0, 3, 600.0f, 300.0f, 0.0f);
    head->SetHitPoints(5.0f);
    TakeSounds();
    const kite::Vec2 at = head->GetPosition() + kite::Vec2(-20.0f * s, 0.0f);
    // Five pellets of one shot land on the same point; with 5 hit points the first pellet bursts
    // the head, and the other four must add no hooks, sounds or blood.
    for (int pellet = 0; pellet < 5; ++pellet) head->Hit(at);
    EXPECT_EQ(field->Count("OnHeadKill"), 1);
    EXPECT_EQ(field->Count("OnHeadExploded"), 1);
    EXPECT_EQ(field->Count("OnHeadBowlingKill"), 1);
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"explode_head"});
    EXPECT_FLOAT_EQ(head->GetHitPoints(), 0.0f);
    // Twelve drops are what the test expects from a single burst; a second burst would add more.
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodDrop), 12);
    step();
    // After one frame the burst head is back in its pool.
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombieHead), 0);

    // Spawned again, it can burst again.
    ZombieHead* again = field->SpawnZombieHead(kite::Vec2(0.0f, 1.0f), 0, 3, 600.0f, 300.0f, 0.0f);
    // The pool hands back the same object, so spawning must clear its exploded flag.
    EXPECT_EQ(again, head);
    EXPECT_FALSE(again->HasExploded());
    again->SetHitPoints(5.0f);
    again->Hit(at);
    EXPECT_EQ(field->Count("OnHeadKill"), 2);
}

TEST_F(MendsTest, ABlastOnAFallerStillSwingingInBurstsIt) {
    SpawnPlayer();
    Zombie* faller = field->SpawnFallingZombie(2, 4, 600.0f);
    steps(5);
    ASSERT_TRUE(faller->IsSwingingIn());
    // A blast of radius 100 x s centred on the faller, which is still swinging in and has not
    // landed.
    field->ApplyBlast(0, nullptr, faller->GetPositionX(), faller->GetPositionY(), 100.0f * s, 10.0f, 50.0f);
    EXPECT_EQ(faller->GetState(), Zombie::kStateBurst);
    EXPECT_EQ(field->Hooks(), std::vector<std::string>{"OnFallingKill"});
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombieExplode), 1);
    step();
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombie), 0);

    // A bombie swinging in bursts strongly with its own blast.
    field->Forget();
    Zombie* bombie = field->SpawnBombieZombie(0, 4);
    steps(5);
    ASSERT_TRUE(bombie->IsBombieSwingingIn());
    field->ApplyBlast(0, nullptr, bombie->GetPositionX(), bombie->GetPositionY(), 100.0f * s, 10.0f, 200.0f);
    EXPECT_EQ(bombie->GetState(), Zombie::kStateBurstStrong);
    EXPECT_EQ(field->Count("OnFallingBombieKill"), 1);
    // Two blasts: the test's own first, then the bombie's, which leaves the bombie itself out.
    ASSERT_EQ(field->blasts.size(), 2u);
    EXPECT_EQ(field->blasts[1].excluded, bombie);
}

TEST_F(MendsTest, APooledZombieTakesItsBoxFromItsWalkNotFromItsLastDeath) {
    SpawnPlayer();
    Zombie* z = field->SpawnWalkingZombie(0, 2);
    const float box = z->GetBoxWidth();
    // The hit box is a quarter of the walking frame's width.
    EXPECT_FLOAT_EQ(box, 0.25f * z->GetWalkWidth());
    // Dying as death 7, which shows wide frames, then handed back.
    z->SetState(Zombie::kStateDeath7, true);
    steps(40);
    // Confirms that death 7's frames really changed the width, so the checks below would catch a
    // box taken from it.
    ASSERT_NE(z->GetScaledWidth(), z->GetWalkWidth());
    z->Recycle();
    ASSERT_EQ(field->ActiveCount(PlayLayer::kPoolZombie), 0);

    Zombie* walker = field->SpawnWalkingZombie(0, 2);
    ASSERT_EQ(walker, z);
    EXPECT_FLOAT_EQ(walker->GetBoxWidth(), box);
    walker->Recycle();
    // The rising spawn path must also size the box from the walk.
    Zombie* riser = field->SpawnRisingZombie(0, 2, false, 500.0f);
    ASSERT_EQ(riser, z);
    EXPECT_FLOAT_EQ(riser->GetBoxWidth(), box);
}

} // namespace
