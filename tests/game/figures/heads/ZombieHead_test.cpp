// Severed heads: the flight and its bounces, rolling and fading, pellets
// and the fuse, bursting, and leaving the field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/figures/FiguresTestSupport.h"
#include "2d/Sprite.h"
#include "play/Blood.h"

namespace {

using figurestest::CountOf;

// Wraps head spawning so tests can choose the bounce count, which each spawn draws at random.
class ZombieHeadTest : public figurestest::FigureTest {
protected:
    // A head launched along `direction` from (x, y) on lane 3 whose flight
    // bounces `bounces` times (spawned again until the draw gives it).
    ZombieHead* HeadWithBounces(int bounces, kite::Vec2 direction = kite::Vec2(0.0f, 1.0f), float x = 0.0f,
                                float y = 300.0f) {
        // An x of 0 means 0.75 W, so a head can never be requested at x 0.
        if (x == 0.0f) x = 0.75f * W;
        // Up to 100 spawns are tried, and each miss is recycled. nullptr comes back if none
        // matched, and the callers assert against that.
        for (int attempt = 0; attempt < 100; ++attempt) {
            ZombieHead* head = field->SpawnZombieHead(direction, 1, 3, x, y, 0.0f);
            if (head->GetMaxTouches() == bounces) return head;
            head->Recycle();
        }
        return nullptr;
    }
};

TEST_F(ZombieHeadTest, ASpawnedHeadStartsOnItsLaneWithItsLook) {
    // Look 2, lane 4, at (500, 300), rotated 30 degrees, launched toward +x.
    ZombieHead* head = field->SpawnZombieHead(kite::Vec2(1.0f, 0.0f), 2, 4, 500.0f, 300.0f, 30.0f);
    EXPECT_EQ(head->GetLook(), 2);
    // Lane 4's ground line is at 85 s.
    EXPECT_FLOAT_EQ(head->GetGroundY(), 85.0f * s);
    EXPECT_GE(head->GetHitPoints(), 100.0f);
    EXPECT_LT(head->GetHitPoints(), 150.0f);
    // The launch speed along +x lies between 300 s and 500 s.
    EXPECT_GE(head->GetVelocity().x, 300.0f * s);
    EXPECT_LE(head->GetVelocity().x, 500.0f * s);
    EXPECT_GT(head->GetAngularSpeed(), 0.0f);
    // The sprite draws at 48 and the eye one above it at 49. The eye stays hidden until a fuse
    // lights.
    EXPECT_EQ(head->GetSprite()->getLocalZOrder(), 45 + 3);
    EXPECT_EQ(head->GetEye()->getLocalZOrder(), 45 + 4);
    EXPECT_FALSE(head->GetEye()->isVisible());
    EXPECT_FLOAT_EQ(head->GetRotation(), 30.0f);
    // Each spawn draws 1 to 4 bounces.
    EXPECT_GE(head->GetMaxTouches(), 1);
    EXPECT_LE(head->GetMaxTouches(), 4);

    // Looks outside 0..2 are held to them.
    EXPECT_EQ(field->SpawnZombieHead(kite::Vec2(-1.0f, 0.0f), 7, 4, 500.0f, 300.0f, 0.0f)->GetLook(), 2);
    // Look -3 is held to 0, as 7 is held to 2. Launched toward -x, the head gets sign -1 and spins
    // the other way.
    ZombieHead* low = field->SpawnZombieHead(kite::Vec2(-1.0f, 0.0f), -3, 4, 500.0f, 300.0f, 0.0f);
    EXPECT_EQ(low->GetLook(), 0);
    EXPECT_EQ(low->GetDirectionSign(), -1.0f);
    EXPECT_LT(low->GetAngularSpeed(), 0.0f);
}

TEST_F(ZombieHeadTest, WithOneBounceTheSecondContactEndsTheFlight) {
    ZombieHead* head = HeadWithBounces(1);
    ASSERT_NE(head, nullptr);
    // At the first contact the head is placed exactly on the ground line and relaunched at its
    // bounce speed.
    StepUntil([&] { return head->GetGroundTouches() == 1; });
    EXPECT_FLOAT_EQ(head->GetPositionY(), head->GetGroundY());
    const float bounce = head->GetBounceSpeed();
    EXPECT_GE(bounce, 300.0f * s);
    EXPECT_LE(bounce, 500.0f * s);
    EXPECT_NEAR(head->GetVelocity().length(), bounce, 1e-2);
    // Steeply up, 0.2 to 0.4 sideways against the way it was launched.
    const kite::Vec2 v = head->GetVelocity();
    EXPECT_GT(v.y, 0.0f);
    // The relaunch leans toward -x by 0.2 to 0.4 per unit up, for example v = (-0.3, 1) × k.
    EXPECT_GE(-v.x / v.y, 0.2f - 1e-4);
    EXPECT_LE(-v.x / v.y, 0.4f + 1e-4);
    EXPECT_TRUE(head->IsInFlight());

    // With one bounce allowed, the second contact ends the flight.
    StepUntil([&] { return head->GetGroundTouches() == 2; });
    EXPECT_FALSE(head->IsInFlight());
    // It came down nearly straight: it rolls on slowly.
    const float roll = head->GetRollingSpeed();
    // The rolling speed lies between 25 s and 25 s + 80 s.
    EXPECT_GT(roll, 25.0f * s);
    EXPECT_LT(roll, 25.0f * s + 200.0f * 0.4f * s);
    const float x = head->GetPositionX();
    step();
    // Each 1/60 s frame moves the head left by roll / 60 and slows it by 25 s / 60. A roll of 60
    // s, for example, moves 1 s and drops to about 59.58 s.
    EXPECT_NEAR(head->GetPositionX(), x - roll / 60.0f, 1e-3);
    EXPECT_NEAR(head->GetRollingSpeed(), roll - 25.0f * s / 60.0f, 1e-3);
}

TEST_F(ZombieHeadTest, WithFourBouncesEachLaterBounceIsSlower) {
    ZombieHead* head = HeadWithBounces(4);
    ASSERT_NE(head, nullptr);
    float speeds[5] = {};
    for (int n = 1; n <= 4; ++n) {
        StepUntil([&] { return head->GetGroundTouches() == n; });
        ASSERT_EQ(head->GetGroundTouches(), n);
        speeds[n] = head->GetVelocity().length();
    }
    // The bounce speeds fall to 0.8, 0.7 and 0.6 of the first. With a first of 400 s, that is 320,
    // 280 and 240 s.
    EXPECT_NEAR(speeds[1], head->GetBounceSpeed(), 1e-2);
    EXPECT_NEAR(speeds[2], 0.8f * speeds[1], 1e-2);
    EXPECT_NEAR(speeds[3], 0.7f * speeds[1], 1e-2);
    EXPECT_NEAR(speeds[4], 0.6f * speeds[1], 1e-2);
    EXPECT_TRUE(head->IsInFlight());
    // The flight ends at the fifth contact, one past the four bounces.
    StepUntil([&] { return head->GetGroundTouches() == 5; });
    EXPECT_FALSE(head->IsInFlight());
}

TEST_F(ZombieHeadTest, AHeadRollsToAStopRestsAndFadesAway) {
    ZombieHead* head = HeadWithBounces(1);
    ASSERT_NE(head, nullptr);
    StepUntil([&] { return !head->IsInFlight(); });
    // Up to 900 frames are allowed for the roll to stop, and the spin stops with it.
    StepUntil([&] { return head->GetRollingSpeed() == 0.0f; }, 900);
    EXPECT_FLOAT_EQ(head->GetAngularSpeed(), 0.0f);
    const float rest = head->GetRestTime();
    EXPECT_GT(rest, 0.0f);
    EXPECT_LE(rest, 3.0f);
    EXPECT_FALSE(head->IsFading());
    // The rest lasts the drawn rest time within two frames. The sprite is still fully opaque when
    // fading starts.
    const int resting = StepUntil([&] { return head->IsFading(); }, 400);
    EXPECT_NEAR(resting / 60.0f, rest, 2.0f / 60.0f);
    EXPECT_EQ(head->GetSprite()->getOpacity(), 255);
    // About a second (each frame's opacity is cut to a whole byte, which
    // shortens it a little).
    const int fading = StepUntil([&] { return field->ActiveCount(PlayLayer::kPoolZombieHead) == 0; });
    // A full second would be 60 frames. Rounding opacity down each frame can end the fade as early
    // as 48.
    EXPECT_GE(fading, 48);
    EXPECT_LE(fading, 61);
    // Both the sprite and the eye are detached when the head returns to its pool, and fading away
    // calls no hooks.
    EXPECT_EQ(head->GetSprite()->getParent(), nullptr);
    EXPECT_EQ(head->GetEye()->getParent(), nullptr);
    EXPECT_TRUE(field->calls.empty());
}

TEST_F(ZombieHeadTest, APelletPushesARollingHeadTowardPlusX) {
    ZombieHead* head = HeadWithBounces(1);
    ASSERT_NE(head, nullptr);
    StepUntil([&] { return !head->IsInFlight(); });
    StepUntil([&] { return head->GetRollingSpeed() == 0.0f; }, 900);
    // Lying still, a hit from the right sets it rolling right at 50.
    head->Hit(head->GetPosition() + kite::Vec2(20.0f * s, 0.0f));
    EXPECT_EQ(head->GetDirectionSign(), 1.0f);
    EXPECT_NEAR(head->GetRollingSpeed(), 50.0f * s, 1e-3);
    // Each pellet spills five blood drops.
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodDrop), 5);
    // Rolling fast, the speed stops at 225.
    for (int i = 0; i < 6; ++i) head->Hit(head->GetPosition() + kite::Vec2(-20.0f * s, 0.0f));
    EXPECT_NEAR(head->GetRollingSpeed(), 225.0f * s, 1e-3);
    // Spin follows speed at 2.5 per unit: 2.5 × 225 s = 562.5 s.
    EXPECT_NEAR(head->GetAngularSpeed(), 2.5f * 225.0f * s, 1e-2);
}

TEST_F(ZombieHeadTest, AHeadAtAHundredLightsItsFuseAtTheThirdPelletAndBurstsThreeSecondsLater) {
    ZombieHead* head = HeadWithBounces(4, kite::Vec2(0.0f, 1.0f), 0.6f * W, 500.0f);
    ASSERT_NE(head, nullptr);
    // At 100 hit points, the first two pellets from below leave the fuse unlit and the third
    // lights it.
    head->SetHitPoints(100.0f);
    const kite::Vec2 below(0.0f, -10.0f * s);
    head->Hit(head->GetPosition() + below);
    head->Hit(head->GetPosition() + below);
    EXPECT_FALSE(head->IsFuseLit());
    head->Hit(head->GetPosition() + below);
    EXPECT_TRUE(head->IsFuseLit());
    EXPECT_FLOAT_EQ(head->GetPulseSpeed(), 2.0f);
    EXPECT_TRUE(head->GetEye()->isVisible());
    EXPECT_EQ(head->GetEye()->getOpacity(), 0);
    // A hit from below pushes it up.
    EXPECT_GT(head->GetVelocity().y, 0.0f);
    // Clears the sounds so the burst's sound is checked on its own.
    TakeSounds();

    // Three pulses of a second; the eye's opacity is a whole byte, which
    // stretches each a frame or so.
    const int frames = StepUntil([&] { return head->HasExploded(); });
    // About 180 frames, within 6.
    EXPECT_NEAR(frames / 60.0f, 3.0f, 0.1f);
    EXPECT_EQ(field->Hooks(), (std::vector<std::string>{"OnHeadKill", "OnHeadExploded"}));
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"explode_head"});
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombieHead), 0);
    // The head is gone from its pool after spilling 12 streaks.
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodStreak), 12);
}

TEST_F(ZombieHeadTest, EachPelletOnALitFuseQuickensIt) {
    ZombieHead* head = HeadWithBounces(4, kite::Vec2(0.0f, 1.0f), 0.6f * W, 500.0f);
    ASSERT_NE(head, nullptr);
    // At 90 hit points the first pellet already lights the fuse.
    head->SetHitPoints(90.0f);
    const kite::Vec2 below(0.0f, -10.0f * s);
    head->Hit(head->GetPosition() + below);
    ASSERT_TRUE(head->IsFuseLit());
    head->Hit(head->GetPosition() + below);
    head->Hit(head->GetPosition() + below);
    // Two more pellets take the pulse speed to 3, so the burst comes after about 2 s instead of 3.
    EXPECT_FLOAT_EQ(head->GetPulseSpeed(), 3.0f);
    const int frames = StepUntil([&] { return head->HasExploded(); });
    EXPECT_NEAR(frames / 60.0f, 2.0f, 0.15f);
}

TEST_F(ZombieHeadTest, ABurstSpillsTwelveDropsAndTwelveStreaksOnce) {
    ZombieHead* head = field->SpawnZombieHead(kite::Vec2(0.0f, 1.0f), 0, 2, 500.0f, 300.0f, 0.0f);
    TakeSounds();
    // Explode runs the burst directly, without any pellets.
    head->Explode();
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodDrop), 12);
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodStreak), 12);
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"explode_head"});
    EXPECT_EQ(field->Hooks(), (std::vector<std::string>{"OnHeadKill", "OnHeadExploded"}));
    // Once per spawn.
    head->Explode();
    // A second call adds no hooks, sounds or blood.
    EXPECT_EQ(field->calls.size(), 2u);
    EXPECT_TRUE(TakeSounds().empty());
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodDrop), 12);
}

TEST_F(ZombieHeadTest, AHeadPastEitherEdgeIsHandedBackWithoutBursting) {
    struct Case {
        const char* side;
        float x;
        kite::Vec2 direction;
    };
    const Case cases[] = {{"right", W + 44.0f * s, kite::Vec2(1.0f, 0.0f)},
                          {"left", -44.0f * s, kite::Vec2(-1.0f, 0.0f)}};
    for (const Case& c : cases) {
        // Spawned 44 s past an edge and moving outward, the head is handed back after a single
        // frame.
        ZombieHead* head = field->SpawnZombieHead(c.direction, 0, 2, c.x, 400.0f, 0.0f);
        step();
        EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombieHead), 0) << c.side;
        EXPECT_FALSE(head->HasExploded()) << c.side;
    }
    // Leaving the field calls no hooks and plays no sound.
    EXPECT_TRUE(field->calls.empty());
    EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(ZombieHeadTest, BowlingCountsOnlyForHeadsNotShotInLateFlight) {
    // Burst by pellets within its first second of flight: a bowling kill.
    ZombieHead* early = HeadWithBounces(4, kite::Vec2(0.0f, 1.0f), 0.5f * W, 500.0f);
    ASSERT_NE(early, nullptr);
    // Five hit points and an immediate pellet burst the head inside its first second, so it counts
    // as bowling.
    early->SetHitPoints(5.0f);
    early->Hit(early->GetPosition() + kite::Vec2(0.0f, -10.0f * s));
    EXPECT_EQ(field->Count("OnHeadBowlingKill"), 1);

    // Shot in flight after its first second: none.
    field->Forget();
    ZombieHead* late = HeadWithBounces(4, kite::Vec2(0.0f, 1.0f), 0.5f * W, 500.0f);
    ASSERT_NE(late, nullptr);
    // 61 frames is just past one second at 60 a second, and the head is still in flight.
    steps(61);
    ASSERT_TRUE(late->IsInFlight());
    late->SetHitPoints(10.0f);
    late->Hit(late->GetPosition() + kite::Vec2(0.0f, -10.0f * s));
    // A hit after the first second does not start bowling, so the second, fatal pellet gives a
    // plain OnHeadKill.
    EXPECT_FALSE(late->IsBowling());
    late->Hit(late->GetPosition() + kite::Vec2(0.0f, -10.0f * s));
    EXPECT_EQ(field->Count("OnHeadKill"), 1);
    EXPECT_EQ(field->Count("OnHeadBowlingKill"), 0);
}

} // namespace
