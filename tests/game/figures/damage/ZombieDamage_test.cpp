// What hurts a zombie: pellets by zone and distance, shots in the back,
// fallers brought down, the kinds of kill and their hooks, the corpse's
// last seconds, severed heads, the riser's bursting head, the bombie's end
// and the blast.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "game/figures/FiguresTestSupport.h"
#include "2d/Sprite.h"
#include "play/Blood.h"
#include "play/BodyExplode.h"
#include "play/ZombieRules.h"

namespace {

using figurestest::CountOf;

// Builds every scene from the shared figure field: WalkerAt places walkers, Shoot fires a 5-point
// pellet at a height relative to the zombie, and HooksFor reads back the hooks the field recorded.
class ZombieDamageTest : public figurestest::FigureTest {
protected:
    // A look-0 walker on lane 0 standing at x.
    Zombie* WalkerAt(float x, int look = 0) {
        Zombie* z = field->SpawnWalkingZombie(look, 0);
        // Setting x after the spawn overrides where the spawn put the zombie; only x changes.
        z->SetPositionX(x);
        return z;
    }
    // A pellet of 5 at the zombie's x, `dy` above its position.
    void Shoot(Zombie* z, float dy) { z->TakeDamage(kite::Vec2(z->GetPositionX(), z->GetPositionY() + dy), 0, 5.0f); }
    // The hooks called for zombie `z`, in order.
    std::vector<std::string> HooksFor(void* z) const {
        std::vector<std::string> names;
        // field->calls keeps every hook since the last Forget. Matching the object pointer keeps
        // only this zombie's hooks, in the order they were called.
        for (const auto& c : field->calls) {
            if (c.object == z) names.push_back(c.hook);
        }
        return names;
    }
};

TEST_F(ZombieDamageTest, APelletHurtsByZoneAndMoreNearThePlayer) {
    Player* p = SpawnPlayer();
    struct Case {
        const char* where;
        float x;  // 0: the right edge, 1: beside the player
        float dy; // times s, from the zombie's position
        float taken;
        int head, body, legs;
    };
    const float edge = W;
    const float near = p->GetPositionX();
    // At the edge a body pellet takes its 5, a head 1.25 times that (6.25) and legs 0.75 times
    // (3.75). Beside the player the base grows to 5 + 4 = 9, so the head takes 11.25 and the legs
    // 6.75. The head zone starts at 50 s and the body at -22 s, as the just-below cases show.
    const Case cases[] = {
        {"head at the edge", edge, 50, 6.25f, 1, 0, 0},   {"body at the edge", edge, -22, 5.0f, 0, 1, 0},
        {"legs at the edge", edge, -60, 3.75f, 0, 0, 1},  {"top of the head", edge, 105, 6.25f, 1, 0, 0},
        {"head beside", near, 80, 11.25f, 1, 0, 0},       {"body beside", near, 0, 9.0f, 0, 1, 0},
        {"legs beside", near, -100, 6.75f, 0, 0, 1},      {"just below the head", edge, 49.9f, 5.0f, 0, 1, 0},
        {"just below the body", edge, -22.1f, 3.75f, 0, 0, 1},
    };
    // Each case gets a fresh walker and recycles it afterwards, so hit counters and hit points
    // never carry over between cases.
    for (const Case& c : cases) {
        Zombie* z = WalkerAt(c.x);
        Shoot(z, c.dy * s);
        // Damage is read as max minus current hit points, since the test never sets the starting
        // value.
        EXPECT_NEAR(z->GetMaxHitPoints() - z->GetHitPoints(), c.taken, 1e-4) << c.where;
        EXPECT_EQ(z->GetHeadHits(), c.head) << c.where;
        EXPECT_EQ(z->GetBodyHits(), c.body) << c.where;
        EXPECT_EQ(z->GetLegHits(), c.legs) << c.where;
        // A survivor flinches.
        EXPECT_EQ(z->GetState(), Zombie::kStateHit) << c.where;
        z->Recycle();
    }
    // Hits that leave the zombie alive record no hooks at all.
    EXPECT_TRUE(field->calls.empty());
}

TEST_F(ZombieDamageTest, AFlinchEndsBackInTheWalk) {
    SpawnPlayer();
    Zombie* z = WalkerAt(W - 100.0f);
    Shoot(z, 0.0f);
    // A body pellet from the front at full health leaves the walker alive and flinching.
    ASSERT_EQ(z->GetState(), Zombie::kStateHit);
    EXPECT_TRUE(z->GetLegs()->isVisible());
    // Blood: five streaks, five of the second kind, four drops.
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodStreak), 5);
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodStreak2), 5);
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodDrop), 4);
    const float x = z->GetPositionX();
    // The hit animation lasts 0.4 s at speed level 0; the zombie walks on.
    const int frames = StepUntil([&] { return z->GetState() != Zombie::kStateHit; });
    EXPECT_EQ(z->GetState(), Zombie::kStateWalking);
    EXPECT_NEAR(frames, 24, 2);
    // Walking resumes toward -x, so x falls after the flinch.
    EXPECT_LT(z->GetPositionX(), x);
}

TEST_F(ZombieDamageTest, AShotInTheBackHurtsLessAndDoesNotStopTheWalk) {
    SpawnPlayer();
    Zombie* z = WalkerAt(W);
    // Facing right turns the zombie's back to the pellet, as the test name puts it.
    z->SetFacingRight(true);
    Shoot(z, 0.0f);
    // A back shot at the edge takes 0.75 of the body's 5, which is 3.75, and the zombie keeps
    // walking.
    EXPECT_NEAR(z->GetMaxHitPoints() - z->GetHitPoints(), 3.75f, 1e-4);
    EXPECT_EQ(z->GetState(), Zombie::kStateWalking);

    // Killed walking away: the back kill comes first, and it never falls
    // backwards (death 3).
    std::set<int> deaths;
    // Forty seeds vary the random death pick. srand makes each run repeat, and Forget clears the
    // hooks left by the previous round.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::srand(seed);
        field->Forget();
        Zombie* away = WalkerAt(W - 50.0f);
        away->SetFacingRight(true);
        // One hit point makes any pellet a kill.
        away->SetHitPoints(1.0f);
        Shoot(away, 0.0f);
        const std::vector<std::string> hooks = HooksFor(away);
        // Exactly two hooks are expected: the back kill before the body kill.
        ASSERT_EQ(hooks.size(), 2u) << seed;
        EXPECT_EQ(hooks[0], "OnBackKill");
        EXPECT_EQ(hooks[1], "OnBodyshotKill");
        deaths.insert(away->GetState());
        field->RecycleAllObjects();
    }
    // kStateDeath1 + 2 is death 3, the backward fall. At least four different deaths must appear
    // over the 40 seeds.
    EXPECT_EQ(deaths.count(Zombie::kStateDeath1 + 2), 0u);
    EXPECT_GE(deaths.size(), 4u);
}

TEST_F(ZombieDamageTest, OnePelletBringsDownAFallerInTheAirAndALandedOneTakesDouble) {
    SpawnPlayer();
    Zombie* z = field->SpawnFallingZombie(0, 3, 800.0f);
    // Waiting for kStateFalling skips the faller's earlier states, so the pellet hits it mid-air.
    StepUntil([&] { return z->GetState() == Zombie::kStateFalling; });
    ASSERT_FALSE(z->HasLanded());
    Shoot(z, 0.0f);
    // In the air one pellet is fatal with the hit points untouched. The faller bursts, reports
    // only OnFallingKill and spawns one explode effect.
    EXPECT_EQ(z->GetState(), Zombie::kStateBurst);
    EXPECT_EQ(HooksFor(z), std::vector<std::string>{"OnFallingKill"});
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombieExplode), 1);
    // One frame later the burst zombie has gone back to its pool.
    step();
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombie), 0);

    Zombie* landed = field->SpawnFallingZombie(0, 3, 800.0f);
    StepUntil([&] { return landed->HasLanded(); });
    ASSERT_EQ(landed->GetState(), Zombie::kStateFalling);
    // The landed faller takes double the usual 5 + 4 × distance factor. With a factor of 0.5, d is
    // 7 and the faller loses 14.
    const float d = 5.0f + 4.0f * landed->GetDistanceFactor();
    Shoot(landed, 0.0f);
    EXPECT_NEAR(landed->GetMaxHitPoints() - landed->GetHitPoints(), 2.0f * d, 1e-3);
    EXPECT_EQ(landed->GetBodyHits(), 1);
    // It lands on: no flinch while falling.
    EXPECT_EQ(landed->GetState(), Zombie::kStateFalling);
}

TEST_F(ZombieDamageTest, TwoHeadHitsAndABodyHitMakeAHeadKill) {
    SpawnPlayer();
    // Eight seeds cover the random pick among the head kill's three outcomes.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::srand(seed);
        field->Forget();
        Zombie* z = WalkerAt(W);
        Shoot(z, 70.0f * s);
        Shoot(z, 70.0f * s);
        // Four hit points make the third pellet, a body shot, fatal. The kill type then comes from
        // two head hits against one body hit.
        z->SetHitPoints(4.0f);
        Shoot(z, 0.0f);
        EXPECT_EQ(HooksFor(z), std::vector<std::string>{"OnHeadshotKill"}) << seed;
        const int state = z->GetState();
        EXPECT_TRUE(state == Zombie::kStateDeath1 || state == Zombie::kStateDeath1 + 1 ||
                    state == Zombie::kStateCollapsed)
            << state;
        field->RecycleAllObjects();
    }
    // Legs outnumbering the body make a leg kill, which throws the body back.
    field->Forget();
    Zombie* z = WalkerAt(W - 300.0f);
    // Two leg hits, one body hit, then a fatal fourth to the legs: legs 3 against body 1.
    Shoot(z, -80.0f * s);
    Shoot(z, -80.0f * s);
    Shoot(z, 0.0f);
    z->SetHitPoints(1.0f);
    Shoot(z, -80.0f * s);
    EXPECT_EQ(HooksFor(z), std::vector<std::string>{"OnLegshotKill"});
    // Deaths 4 and 5 are the leg kill's outcomes, and both throw the body back with positive
    // knockback.
    EXPECT_TRUE(z->GetState() == Zombie::kStateDeath1 + 3 || z->GetState() == Zombie::kStateDeath1 + 4);
    EXPECT_GT(z->GetKnockBack(), 0.0f);
}

TEST_F(ZombieDamageTest, ADeathOneCorpseLiesFadesAndIsHandedBackAfterThreePointEightSeconds) {
    SpawnPlayer();
    Zombie* z = nullptr;
    // Tries seeds until a head pellet on a 1-hit-point walker picks death 1. Misses are recycled
    // so no stray zombie stays in the pool.
    for (unsigned seed = 1; seed <= 50 && z == nullptr; ++seed) {
        std::srand(seed);
        Zombie* candidate = WalkerAt(W - 200.0f);
        candidate->SetHitPoints(1.0f);
        Shoot(candidate, 70.0f * s);
        if (candidate->GetState() == Zombie::kStateDeath1) {
            z = candidate;
        } else {
            field->RecycleAllObjects();
        }
    }
    ASSERT_NE(z, nullptr);
    const float x = z->GetPositionX();
    // Steps until no zombie is active, capped at 400 frames.
    const int frames = StepUntil([&] { return field->ActiveCount(PlayLayer::kPoolZombie) == 0; }, 400);
    // 0.8 s of animation, 2 s lying, 1 s fading; each of the three ends is
    // seen at the next frame at the latest.
    EXPECT_GE(frames, 228);
    EXPECT_LE(frames, 232);
    EXPECT_FLOAT_EQ(z->GetPositionX(), x);
    // Handed back means the body sprite is detached from the scene.
    EXPECT_EQ(z->GetBody()->getParent(), nullptr);
}

TEST_F(ZombieDamageTest, TheCorpseFadesOverItsLastSecond) {
    SpawnPlayer();
    Zombie* z = WalkerAt(W - 200.0f);
    z->SetHitPoints(1.0f);
    // Forcing death 1 directly starts the dying without any kill hit.
    z->SetState(Zombie::kStateDeath1, true);
    // Dying zombies take no more damage.
    Shoot(z, 0.0f);
    EXPECT_FLOAT_EQ(z->GetHitPoints(), 1.0f);
    // By the time less than half a second of fading is left, the lying time is used up and opacity
    // is near half of 255.
    StepUntil([&] { return z->GetFadeTime() < 0.5f; });
    EXPECT_FLOAT_EQ(z->GetCorpseTime(), 0.0f);
    EXPECT_NEAR(z->GetBody()->getOpacity(), 127, 5);
}

TEST_F(ZombieDamageTest, DeathsSixAndSevenKnockTheHeadOffUpwards) {
    SpawnPlayer();
    int seen[2] = {0, 0};
    // Eighty seeds give deaths 6 and 7 a chance to come up. A body pellet on 1 hit point kills
    // every time.
    for (unsigned seed = 1; seed <= 80; ++seed) {
        std::srand(seed);
        Zombie* z = WalkerAt(W - 200.0f);
        z->SetHitPoints(1.0f);
        Shoot(z, 0.0f);
        const int state = z->GetState();
        const auto heads = field->Active<ZombieHead>(PlayLayer::kPoolZombieHead);
        if (state == Zombie::kStateDeath1 + 5 || state == Zombie::kStateDeath7) {
            ASSERT_EQ(heads.size(), 1u) << seed;
            const kite::Vec2 v = heads[0]->GetVelocity();
            // The head's velocity angle in degrees must be 60 to 85 for death 6 and 95 to 120 for
            // death 7, with 0.1 degree of slack at each end.
            const float angle = std::atan2(v.y, v.x) * 180.0f / 3.14159265f;
            const bool six = state == Zombie::kStateDeath1 + 5;
            EXPECT_GE(angle, six ? 59.9f : 94.9f) << seed;
            EXPECT_LE(angle, six ? 85.1f : 120.1f) << seed;
            // The head starts 64 s above the zombie's position and keeps its look.
            EXPECT_NEAR(heads[0]->GetPositionY(), z->GetPositionY() + 64.0f * s, 1e-3);
            EXPECT_EQ(heads[0]->GetLook(), z->GetLook());
            ++seen[six ? 0 : 1];
        } else {
            // Every other death leaves no head.
            EXPECT_TRUE(heads.empty()) << state;
        }
        field->RecycleAllObjects();
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

TEST_F(ZombieDamageTest, ARiserKilledInItsHoleBurstsItsHeadWithABlast) {
    SpawnPlayer();
    Zombie* z = field->SpawnRisingZombie(1, 4, false, 700.0f);
    // Ten frames in, the riser is still in its hole.
    steps(10);
    Zombie* nearby = field->SpawnWalkingZombie(0, 4);
    nearby->SetPositionX(760.0f);
    // Discards the sounds so far, so only the kill's sounds are counted later.
    TakeSounds();
    z->SetHitPoints(1.0f);
    Shoot(z, 0.0f);
    EXPECT_EQ(z->GetState(), Zombie::kStateGone);
    EXPECT_EQ(HooksFor(z), std::vector<std::string>{"OnRisingHeadKill"});
    // The riser's burst calls one blast worth 25 points, with radius 150 s, base 10 and extra 50,
    // which spares the riser itself.
    ASSERT_EQ(field->blasts.size(), 1u);
    const auto& blast = field->blasts[0];
    EXPECT_EQ(blast.points, 25);
    EXPECT_EQ(blast.excluded, z);
    EXPECT_FLOAT_EQ(blast.radius, 150.0f * s);
    EXPECT_FLOAT_EQ(blast.baseDamage, 10.0f);
    EXPECT_FLOAT_EQ(blast.extraDamage, 50.0f);
    // The walker at 760 is within the blast's reach and loses hit points.
    EXPECT_LT(nearby->GetHitPoints(), nearby->GetMaxHitPoints());
    // The burst's blood, and the neighbour's flinch.
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodDrop), 18 + 4);
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodStreak), 17 + 5);
    const std::vector<std::string> sounds = TakeSounds();
    // Exactly one of the two small explosion sounds plays.
    EXPECT_EQ(CountOf(sounds, "explode_s1") + CountOf(sounds, "explode_s2"), 1);
    step();
    // After a frame, only the neighbour is left in the zombie pool.
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombie), 1);
}

TEST_F(ZombieDamageTest, ABombieKilledOnTheGroundBurstsStronglyAndBlastsItsNeighbours) {
    SpawnPlayer();
    Zombie* bombie = field->SpawnBombieZombie(2, 5);
    // The bombie must be walking on the ground before the kill.
    StepUntil([&] { return bombie->GetState() == Zombie::kStateWalking; });
    ASSERT_EQ(bombie->GetState(), Zombie::kStateWalking);
    Zombie* neighbour = field->SpawnWalkingZombie(0, 5);
    neighbour->SetPositionX(bombie->GetPositionX() + 30.0f * s);
    field->Forget();
    TakeSounds();

    bombie->SetHitPoints(1.0f);
    Shoot(bombie, 0.0f);
    EXPECT_EQ(bombie->GetState(), Zombie::kStateBurstStrong);
    // The bombie reports OnBackKill then OnZombieKilled, where the riser reported a single named
    // kill.
    EXPECT_EQ(HooksFor(bombie), (std::vector<std::string>{"OnBackKill", "OnZombieKilled"}));
    ASSERT_EQ(field->blasts.size(), 1u);
    const auto& blast = field->blasts[0];
    // This blast scores nothing, and its radius is the bombie's own scaled height.
    EXPECT_EQ(blast.points, 0);
    EXPECT_EQ(blast.excluded, bombie);
    EXPECT_FLOAT_EQ(blast.radius, bombie->GetScaledHeight());
    EXPECT_FLOAT_EQ(blast.baseDamage, 10.0f);
    EXPECT_FLOAT_EQ(blast.extraDamage, 50.0f);
    EXPECT_LT(neighbour->GetHitPoints(), neighbour->GetMaxHitPoints());
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolZombieExplode), 1);
    // Twelve drops come from the burst, plus the neighbour's four from flinching.
    EXPECT_EQ(field->ActiveCount(PlayLayer::kPoolBloodDrop), 12 + 4);
    const std::vector<std::string> sounds = TakeSounds();
    EXPECT_EQ(CountOf(sounds, "explode_b1") + CountOf(sounds, "explode_b2"), 1);
}

TEST_F(ZombieDamageTest, ABlastHurtsByDistanceAndOnlyTheBaseAtTheEdgeOfItsReach) {
    SpawnPlayer();
    // All at the right edge, where nearness to the player adds nothing.
    const float y = 300.0f * s;
    // The blast centre sits 30 s above y, so the walker at y is 0.3 of the way out on a radius of
    // 100 s.
    const float radius = 100.0f * s;
    Zombie* inReach = WalkerAt(W);
    inReach->SetPositionY(y);
    Zombie* boxOnly = WalkerAt(W);
    boxOnly->SetPositionY(y + 180.0f * s);   // its box reaches down to y + 75 s
    Zombie* outOfReach = WalkerAt(W);
    outOfReach->SetPositionY(y + 240.0f * s); // its box starts at y + 135 s
    Zombie* excluded = WalkerAt(W);
    excluded->SetPositionY(y);
    Zombie* dying = WalkerAt(W);
    dying->SetPositionY(y);
    dying->SetHitPoints(1.0f);
    Shoot(dying, 0.0f);
    ASSERT_TRUE(dying->IsDying());
    const float dyingHitPoints = dying->GetHitPoints();
    field->Forget();

    // ApplyBlast takes points, an excluded zombie, the centre, the radius, base damage and extra
    // damage.
    field->ApplyBlast(0, excluded, W, y + 30.0f * s, radius, 10.0f, 50.0f);
    // The extra scales by 1 - distance / radius. At 30 s out that gives 0.7, so the walker takes
    // 10 + 35 = 45.
    EXPECT_NEAR(inReach->GetMaxHitPoints() - inReach->GetHitPoints(), 10.0f + 50.0f * 0.7f, 1e-3);
    // boxOnly's centre is 150 s away, past the radius, so it gets no extra. Its box bottom is only
    // 45 s from the blast centre, so it still takes the base 10.
    EXPECT_NEAR(boxOnly->GetMaxHitPoints() - boxOnly->GetHitPoints(), 10.0f, 1e-3);
    // outOfReach's box is 105 s off, beyond 100 s, so it is untouched. The excluded zombie and the
    // dying one are skipped as well.
    EXPECT_FLOAT_EQ(outOfReach->GetHitPoints(), outOfReach->GetMaxHitPoints());
    EXPECT_FLOAT_EQ(excluded->GetHitPoints(), excluded->GetMaxHitPoints());
    EXPECT_FLOAT_EQ(dying->GetHitPoints(), dyingHitPoints);
    // A blast counts as a body hit and makes the survivors flinch.
    EXPECT_EQ(inReach->GetBodyHits(), 1);
    EXPECT_EQ(inReach->GetState(), Zombie::kStateHit);
    EXPECT_TRUE(field->scores.empty());
    // multiKills gets one entry per blast; here the entry is 0 kills.
    EXPECT_EQ(field->multiKills, std::vector<int>{0});

    // With points, each kill scores them and the kills make one award.
    field->ApplyBlast(25, nullptr, W, y + 30.0f * s, radius, 200.0f, 0.0f);
    EXPECT_TRUE(inReach->IsDying());
    EXPECT_TRUE(boxOnly->IsDying());
    EXPECT_TRUE(excluded->IsDying());
    EXPECT_FALSE(outOfReach->IsDying());
    EXPECT_EQ(field->scores, (std::vector<int>{25, 25, 25}));
    EXPECT_EQ(field->popups, (std::vector<std::string>{"+25", "+25", "+25"}));
    // The three kills are reported together as a single entry of 3.
    EXPECT_EQ(field->multiKills, (std::vector<int>{0, 3}));
    // Blast kills are body kills.
    EXPECT_EQ(field->Count("OnBodyshotKill"), 3);
}

TEST_F(ZombieDamageTest, ABlastFromTheRightSpraysBloodLeftAndLeavesTheCorpseInPlace) {
    SpawnPlayer();
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        Zombie* z = WalkerAt(W - 300.0f);
        // The blast centre is 40 s to the right of the zombie, and 500 damage kills it outright.
        field->ApplyBlast(0, nullptr, z->GetPositionX() + 40.0f * s, z->GetPositionY(), 100.0f * s, 500.0f, 0.0f);
        ASSERT_TRUE(z->IsDying());
        // Knockback stays at or below zero, never toward +x.
        EXPECT_LE(z->GetKnockBack(), 0.0f) << seed;
        // Deaths 1 to 5 leave a lying corpse, which must not move over ten frames.
        if (z->GetState() >= Zombie::kStateDeath1 && z->GetState() <= Zombie::kStateDeath1 + 4) {
            const float x = z->GetPositionX();
            steps(10);
            EXPECT_FLOAT_EQ(z->GetPositionX(), x) << seed;
            // The second-kind streaks fly off at about 180 degrees.
            for (BloodStreak2* streak : field->Active<BloodStreak2>(PlayLayer::kPoolBloodStreak2)) {
                EXPECT_LT(streak->GetPositionX(), x) << seed;
            }
        }
        field->RecycleAllObjects();
    }
}

} // namespace
