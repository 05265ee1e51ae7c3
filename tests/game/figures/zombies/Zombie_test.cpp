// Zombies on the move: speed levels, where each kind of entry starts, hit
// points by look, the walk, the charge, the faller's and the bombie's way
// down, the riser's peeking and the thrown zombie's flight at the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "game/figures/FiguresTestSupport.h"
#include "2d/Sprite.h"
#include "play/BodyExplode.h"
#include "play/FigureAnimation.h"
#include "play/ZombieRules.h"

namespace {

// Adds nothing to FigureTest; the tests spawn zombies through the field and step it frame by
// frame.
class ZombieTest : public figurestest::FigureTest {};

TEST_F(ZombieTest, SpeedLevelsAreClampedToZeroToTen) {
    SpawnPlayer();
    Zombie* z = field->SpawnWalkingZombie(0, 4);
    ASSERT_NE(z, nullptr);
    struct Case {
        int level, clamped;
        float speed, cycle;
    };
    // The three cases fit a speed of 40 plus 10 per level and a cycle of 1.8 s minus 0.09 s per
    // level: level 5 gives 90 and 1.35 s.
    const Case cases[] = {{12, 10, 140, 0.9f}, {-3, 0, 40, 1.8f}, {5, 5, 90, 1.35f}};
    for (const Case& c : cases) {
        z->SetSpeedLevel(c.level);
        EXPECT_EQ(z->GetSpeedLevel(), c.clamped) << c.level;
        // The velocity is checked as a positive speed, even though a walker moves to the left.
        EXPECT_NEAR(z->GetVelocityX(), c.speed * s, 1e-3) << c.level;
        EXPECT_NEAR(z->GetWalkCycleSeconds(), c.cycle, 1e-4) << c.level;
    }
}

TEST_F(ZombieTest, AWalkerEntersAtTheRightEdgeOnItsLaneAndWalksLeft) {
    SpawnPlayer();
    Zombie* z = field->SpawnWalkingZombie(0, 4);
    ASSERT_NE(z, nullptr);
    const float w = z->GetScaledWidth();
    EXPECT_GT(w, 0.0f);
    // It starts half its width past the right edge, so its first frame is just off screen.
    EXPECT_FLOAT_EQ(z->GetPositionX(), W + w / 2.0f);
    // Lane 4 sits at 135 s; lanes lie 5 s apart, from 115 s at lane 0 to 165 s at lane 10.
    EXPECT_FLOAT_EQ(z->GetPositionY(), 135.0f * s);
    EXPECT_EQ(z->GetBody()->getLocalZOrder(), 47);
    EXPECT_EQ(z->GetLegs()->getLocalZOrder(), 46);
    EXPECT_EQ(z->GetState(), Zombie::kStateWalking);
    EXPECT_TRUE(z->GetLegs()->isVisible());
    // Its box: a quarter of the walk frame wide, 210 high.
    EXPECT_FLOAT_EQ(z->GetBoxWidth(), 0.25f * z->GetWalkWidth());
    EXPECT_FLOAT_EQ(z->GetBoxHeight(), 210.0f * s);

    steps(60);
    // 60 steps make one second, so the walker has moved 40 s, the level-0 speed in the table
    // above, and its height has not changed.
    EXPECT_NEAR(z->GetPositionX(), W + w / 2.0f - 40.0f * s, 1e-2);
    EXPECT_FLOAT_EQ(z->GetPositionY(), 135.0f * s);
    // Body and legs walk in step.
    EXPECT_EQ(figure_animation::GetAnimationFrame(z->GetBody(), Zombie::kAnimationTag),
              figure_animation::GetAnimationFrame(z->GetLegs(), Zombie::kAnimationTag));

    // Asking for the walk again keeps the animations where they are; forcing
    // it starts them over.
    const float before = figure_animation::GetAnimationElapsed(z->GetBody(), Zombie::kAnimationTag);
    EXPECT_GT(before, 0.0f);
    z->SetState(Zombie::kStateWalking, false);
    EXPECT_FLOAT_EQ(figure_animation::GetAnimationElapsed(z->GetBody(), Zombie::kAnimationTag), before);
    z->GetLegs()->stopAllActions();
    z->SetState(Zombie::kStateWalking, true);
    EXPECT_FLOAT_EQ(figure_animation::GetAnimationElapsed(z->GetBody(), Zombie::kAnimationTag), 0.0f);

    // A walker leaving on the left goes back to its pool.
    z->SetPositionX(-w / 2.0f + 0.1f);
    step();
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombie), 0);
    EXPECT_EQ(z->GetBody()->getParent(), nullptr);
    EXPECT_EQ(z->GetLegs()->getParent(), nullptr);
}

TEST_F(ZombieTest, HitPointsFollowTheLookAndTheKind) {
    SpawnPlayer();
    const float walker[] = {100, 125, 175};
    const float bombie[] = {150, 175, 225};
    for (int look = 0; look < 3; ++look) {
        Zombie* z = field->SpawnWalkingZombie(look, 2);
        // A walker's hit points are 100, 125 or 175 by look, a bombie has 50 more, and a thrown
        // zombie has 5 whatever its look and starts in the air.
        EXPECT_FLOAT_EQ(z->GetHitPoints(), walker[look]) << look;
        EXPECT_FLOAT_EQ(z->GetMaxHitPoints(), walker[look]) << look;
        Zombie* b = field->SpawnBombieZombie(look, 2);
        EXPECT_FLOAT_EQ(b->GetHitPoints(), bombie[look]) << look;
        Zombie* t = field->SpawnThrownZombie(look, false);
        EXPECT_FLOAT_EQ(t->GetHitPoints(), 5.0f) << look;
        EXPECT_FALSE(t->IsOnGround());
    }
    // A pooled zombie spawned again as a walker is no bombie any more.
    field->RecycleAllObjects();
    Zombie* again = field->SpawnWalkingZombie(2, 2);
    EXPECT_FALSE(again->IsBombie());
    // A look-2 walker must get the walker's 175, not the 225 of the bombie it last was.
    EXPECT_FLOAT_EQ(again->GetHitPoints(), 175.0f);
}

TEST_F(ZombieTest, ALaneChangeMovesAWalkerButNotAFaller) {
    SpawnPlayer();
    Zombie* walker = field->SpawnWalkingZombie(0, 0);
    walker->SetLane(4);
    EXPECT_FLOAT_EQ(walker->GetPositionY(), 135.0f * s);
    // Lane 15 is clamped to 10, which puts the walker at 115 + 5 × 10 = 165 s.
    walker->SetLane(15);
    EXPECT_EQ(walker->GetLane(), 10);
    EXPECT_FLOAT_EQ(walker->GetPositionY(), 165.0f * s);

    Zombie* faller = field->SpawnFallingZombie(0, 2, 600.0f);
    StepUntil([&] { return faller->GetState() == Zombie::kStateFalling; });
    ASSERT_EQ(faller->GetState(), Zombie::kStateFalling);
    const float y = faller->GetPositionY();
    // A faller takes the new lane number but keeps its height until it lands.
    faller->SetLane(4);
    EXPECT_EQ(faller->GetLane(), 4);
    EXPECT_FLOAT_EQ(faller->GetPositionY(), y);
}

TEST_F(ZombieTest, AChargeSpeedsAWalkerUpOnceItPassesItsMark) {
    SpawnPlayer();
    struct Case {
        int look, levels;
    };
    // The levels gained depend on the look and not only on the 2 passed: look 0 gains 2, look 1
    // gains 3 and look 2 gains 1.
    for (const Case c : {Case{0, 2}, Case{1, 3}, Case{2, 1}}) {
        Zombie* z = field->SpawnWalkingZombie(c.look, 3);
        z->SetSpeedLevel(1);
        z->SetCharge(2, 500.0f);
        // Starting at 520, just right of the mark at 500, the walker keeps its speed for the first
        // few frames.
        z->SetPositionX(520.0f);
        StepUntil([&] {
            if (z->GetPositionX() >= 500.0f) {
                EXPECT_EQ(z->GetSpeedLevel(), 1) << "before the mark, look " << c.look;
            }
            return z->GetPositionX() < 500.0f;
        });
        // Once it is past the mark the levels are added and the charge is used up, so 30 more
        // steps add nothing more.
        EXPECT_EQ(z->GetSpeedLevel(), 1 + c.levels) << "past the mark, look " << c.look;
        EXPECT_EQ(z->GetChargeLevels(), 0);
        steps(30);
        EXPECT_EQ(z->GetSpeedLevel(), 1 + c.levels) << "once only, look " << c.look;
        z->Recycle();
    }
}

TEST_F(ZombieTest, AFallerSwingsInFallsLandsAndWalksResettingTheChainOnce) {
    SpawnPlayer();
    Zombie* z = field->SpawnFallingZombie(1, 3, 700.0f);
    // A faller starts swinging in at -135 degrees.
    EXPECT_EQ(z->GetState(), Zombie::kStateSwingingIn);
    EXPECT_FLOAT_EQ(z->GetRotation(), -135.0f);
    EXPECT_TRUE(z->IsSwingingIn());

    std::vector<int> states{z->GetState()};
    int frames = 0;
    // The cap of 600 frames stops a faller that never starts walking.
    while (z->GetState() != Zombie::kStateWalking && frames < 600) {
        step();
        ++frames;
        if (z->GetState() != states.back()) states.push_back(z->GetState());
        if (z->GetState() == Zombie::kStateFalling && z->HasLanded()) {
            // From the fourth landing frame on it stands on its lane.
            EXPECT_FLOAT_EQ(z->GetLandingBaseY(), z->GetPositionY());
        }
    }
    // The states must come in exactly this order, and the field's chain reset is called once on
    // landing and not again while it walks.
    EXPECT_EQ(states, (std::vector<int>{Zombie::kStateSwingingIn, Zombie::kStateFalling, Zombie::kStateWalking}));
    EXPECT_EQ(field->Count("ResetFallingChain"), 1);
    EXPECT_FLOAT_EQ(z->GetPositionY(), z->GetLaneY());
    EXPECT_FLOAT_EQ(z->GetRotation(), 0.0f);
    // The faller lands where it hung: its x of 700 is kept, its tilt and sprite offset are gone
    // and it stands on its lane.
    EXPECT_FLOAT_EQ(z->GetPositionX(), 700.0f);
    EXPECT_EQ(z->GetSpriteOffset(), kite::Vec2::ZERO);
    steps(60);
    EXPECT_EQ(field->Count("ResetFallingChain"), 1);
}

TEST_F(ZombieTest, ABombieDropsTurningOnceThenWalksAwayBeforeTurningBack) {
    SpawnPlayer();
    Zombie* z = field->SpawnBombieZombie(0, 5);
    EXPECT_EQ(z->GetState(), Zombie::kStateBombieSwingingIn);
    EXPECT_TRUE(z->IsFacingRight());
    // A bombie drops in from the left, three quarters of its width from the edge and facing right,
    // with its body tinted.
    EXPECT_FLOAT_EQ(z->GetPositionX(), 0.75f * z->GetScaledWidth());
    EXPECT_EQ(z->GetBody()->getColor(), kite::Color3B(255, 178, 178));

    StepUntil([&] { return z->GetState() == Zombie::kStateBombieFalling; });
    // Only rotations from before landing count, and the lowest one reached shows how far it turned
    // on the way down.
    float lowest = 0.0f;
    StepUntil([&] {
        if (!z->HasLanded()) lowest = std::min(lowest, z->GetRotation());
        return z->GetState() == Zombie::kStateWalking;
    });
    ASSERT_EQ(z->GetState(), Zombie::kStateWalking);
    // One full turn on the way down.
    EXPECT_LT(lowest, -300.0f);
    EXPECT_GE(lowest, -360.0f);
    EXPECT_FLOAT_EQ(z->GetRotation(), 0.0f);
    EXPECT_FLOAT_EQ(z->GetPositionY(), z->GetLaneY());
    EXPECT_TRUE(z->IsFacingRight());
    const float turnAfter = z->GetTurnTimer();
    // After landing it walks away from the player for a time drawn between 1 and 2 s.
    EXPECT_GE(turnAfter, 1.0f);
    EXPECT_LT(turnAfter, 2.0f);

    const float x = z->GetPositionX();
    const int frames = StepUntil([&] { return !z->IsFacingRight(); });
    // The frames walked until the turn, at 1/60 s each, must match that timer to within two
    // frames.
    EXPECT_NEAR(frames / 60.0f, turnAfter, 2.0f / 60.0f);
    EXPECT_GT(z->GetPositionX(), x);
    steps(30);
    // The bound is how far 40 s per second would carry it over the frames before the turn; 30
    // frames after turning back it must be short of that.
    EXPECT_LT(z->GetPositionX(), x + frames * 40.0f * s / 60.0f);
}

TEST_F(ZombieTest, ARiserPeeksTwoToFiveTimesThenJumpsOutAndWalks) {
    SpawnPlayer();
    std::set<int> wanted;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Each seed gives the random peek count a different draw; the look cycles through 0, 1 and
        // 2.
        std::srand(seed);
        Zombie* z = field->SpawnRisingZombie(seed % 3, 6, false, 600.0f);
        EXPECT_EQ(z->GetState(), Zombie::kStateRising);
        // While it rises, its box has no height.
        EXPECT_FLOAT_EQ(z->GetBoxHeight(), 0.0f);
        // Up at the top of its hole, it starts counting its peeks.
        StepUntil([&] { return z->GetVelocityY() == 0.0f; });
        ASSERT_EQ(z->GetState(), Zombie::kStateRising) << seed;
        ASSERT_EQ(z->GetPeeksDone(), 0) << seed;
        int peeks = 0;
        StepUntil([&] {
            // The count only grows when the done count is exactly one more, so a skipped or
            // repeated count would leave it short of the count wanted.
            if (z->GetPeeksDone() == peeks + 1) ++peeks;
            return z->GetState() != Zombie::kStateRising;
        });
        ASSERT_EQ(z->GetState(), Zombie::kStateJumpingOut) << seed;
        EXPECT_EQ(z->GetPeeksDone(), z->GetPeeksWanted()) << seed;
        EXPECT_GE(z->GetPeeksWanted(), 2) << seed;
        EXPECT_LE(z->GetPeeksWanted(), 5) << seed;
        EXPECT_EQ(peeks, z->GetPeeksWanted()) << seed;
        wanted.insert(z->GetPeeksWanted());
        EXPECT_FLOAT_EQ(z->GetHitPoints(), z->GetMaxHitPoints());
        // One not rising from behind comes out 24 s to the right of its hole, facing right, with
        // full hit points.
        EXPECT_FLOAT_EQ(z->GetPositionX(), 600.0f + 24.0f * s);
        EXPECT_TRUE(z->IsFacingRight());

        StepUntil([&] { return z->GetState() != Zombie::kStateJumpingOut; });
        EXPECT_EQ(z->GetState(), Zombie::kStateWalking) << seed;
        // Once it walks, it stands on its lane with a full 210 s box.
        EXPECT_FLOAT_EQ(z->GetPositionY(), z->GetLaneY());
        EXPECT_FLOAT_EQ(z->GetBoxHeight(), 210.0f * s);
        // It walks away from the player for 8 s before it turns.
        EXPECT_FLOAT_EQ(z->GetTurnTimer(), 8.0f);
        z->Recycle();
    }
    // The twelve draws reach more than one count.
    EXPECT_GT(wanted.size(), 1u);
}

TEST_F(ZombieTest, ARiserFromBehindShowsOnlyItsEyesAndLeavesTowardThePlayer) {
    SpawnPlayer();
    Zombie* z = field->SpawnRisingZombie(0, 2, true, 600.0f);
    StepUntil([&] { return z->GetState() == Zombie::kStateRising && z->GetVelocityY() == 0.0f; });
    // One step after reaching the top, only the eye sprite shows.
    step();
    EXPECT_TRUE(z->GetHeadEyeSprite()->isVisible());
    EXPECT_FALSE(z->GetBody()->isVisible());
    StepUntil([&] { return z->GetState() != Zombie::kStateRising; });
    EXPECT_EQ(z->GetState(), Zombie::kStateJumpingOut);
    EXPECT_FALSE(z->IsFacingRight());
    EXPECT_FALSE(z->GetHeadEyeSprite()->isVisible());
    EXPECT_TRUE(z->GetBody()->isVisible());
    // One rising from behind leaves 24 s to the left of its hole, facing left, with its body shown
    // again.
    EXPECT_FLOAT_EQ(z->GetPositionX(), 600.0f - 24.0f * s);
}

TEST_F(ZombieTest, AThrownZombieReachingThePlayerCostsALifeAndScoresNothing) {
    Player* p = SpawnPlayer();
    Zombie* z = field->SpawnThrownZombie(1, false);
    ASSERT_NE(z, nullptr);
    // A thrown zombie starts between 500 s and 1000 s past the right edge, a quarter of the
    // player's height above the player's position.
    EXPECT_GE(z->GetPositionX(), W + 500.0f * s);
    EXPECT_LT(z->GetPositionX(), W + 1000.0f * s);
    EXPECT_FLOAT_EQ(z->GetPositionY(), p->GetPositionY() + 0.25f * p->GetScaledHeight());
    EXPECT_GE(z->GetArcHeight(), 250.0f * s);
    EXPECT_LE(z->GetArcHeight(), 350.0f * s);
    EXPECT_GE(z->GetThrowSpeed(), 600.0f * s);
    EXPECT_LE(z->GetThrowSpeed(), 700.0f * s);

    // It flies an arc over the field, above its start height.
    float highest = z->GetPositionY();
    StepUntil([&] {
        highest = std::max(highest, z->GetPositionY());
        return z->GetState() == Zombie::kStateBurst;
    });
    ASSERT_EQ(z->GetState(), Zombie::kStateBurst);
    // The highest point reached must be above 90 percent of the arc over the player's height, so
    // it flew a real arc.
    EXPECT_GT(highest, p->GetPositionY() + z->GetArcHeight() * 0.9f);
    EXPECT_EQ(p->GetLives(), 2);
    // Any hook call would mean a score or some other effect; if one appears, the message names the
    // first.
    EXPECT_TRUE(field->calls.empty()) << field->Hooks().front();
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombieExplode), 1);
    step();
    // The burst is shown at once, and the zombie returns to its pool one step later.
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombie), 0);
}

TEST_F(ZombieTest, AThrownZombieMissingADeadPlayerDiesPastTheEndOfItsArc) {
    Player* p = SpawnPlayer();
    p->SetLives(1);
    p->TakeDamage();
    ASSERT_TRUE(p->IsDead());
    Zombie* z = field->SpawnThrownZombie(0, true);
    // Thrown at a dead player, the arc is at most half the zombie's height.
    EXPECT_LE(z->GetArcHeight(), z->GetScaledHeight() / 2.0f);
    StepUntil([&] { return z->IsDying(); });
    ASSERT_EQ(z->GetState(), Zombie::kStateBurst);
    // Flown on 10 degrees past the end of its arc: 1/18 of its length.
    const float past = p->GetPositionX() - z->GetPositionX();
    // The lower bound allows one frame of flight, the throw speed over 60, because the burst is
    // caught at the first frame past the point.
    EXPECT_GE(past, z->GetThrowLength() / 18.0f - z->GetThrowSpeed() / 60.0f - 1e-2f);
    EXPECT_LE(past, z->GetThrowLength() / 18.0f + 1e-2f);
    EXPECT_EQ(p->GetLives(), 0);
    // A dead player loses no more lives, and no stage unlock check runs.
    EXPECT_EQ(field->Count("CheckStageUnlocks"), 0);
}

} // namespace
