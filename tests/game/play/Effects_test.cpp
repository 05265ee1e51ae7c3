// Blood and body parts: launch directions, a streak's quarter second, a
// drop's landing, rest and fade, burst parts' bounces, a collapse, the
// player's parts, falling bounce speeds and a burst container ending the
// update after its last part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "PlayTestSupport.h"
#include "play/Blood.h"
#include "play/BodyExplode.h"

namespace {

class Effects : public playtest::PlayTest {
protected:
    // Steps until the part lies still (or `limit` frames), recording the
    // speed it leaves the ground with at each bounce.
    std::vector<float> flyOut(BodyExplodePart* part, int limit = 600) {
        // A speed is recorded only when the bounce count rose and the part is still flying. The
        // landing that stops it is therefore left out, and a part that never bounces gives an
        // empty list.
        std::vector<float> bounceSpeeds;
        for (int frame = 0; frame < limit && part->IsFlying(); ++frame) {
            const int before = part->GetBounceCount();
            step();
            if (part->GetBounceCount() > before && part->IsFlying()) {
                bounceSpeeds.push_back(part->GetVelocity().length());
            }
        }
        return bounceSpeeds;
    }
};

// At angle 0 a drop has no sideways speed and rises in its first step, while the second streak
// kind moves only along x. At 90 the drop's whole base speed is vertical.
TEST_F(Effects, DropsAndStreaksLeaveAlongTheirAngles) {
    BloodDrop* drop = field->SpawnBloodDrop(300, 300, 0, 100);
    EXPECT_EQ(drop->GetVelocity().x, 0.0f);
    EXPECT_GT(drop->GetVelocity().y, 0.0f);
    step();
    EXPECT_EQ(drop->GetPositionX(), 300.0f);
    EXPECT_GT(drop->GetPositionY(), 300.0f);

    BloodStreak2* streak2 = field->SpawnBloodStreak2(300, 300, 0, 100);
    EXPECT_GT(streak2->GetVelocity().x, 0.0f);
    EXPECT_EQ(streak2->GetVelocity().y, 0.0f);
    EXPECT_EQ(streak2->GetSprite()->getLocalZOrder(), 76);

    BloodDrop* angled = field->SpawnBloodDrop(300, 300, 90, 100);
    EXPECT_NEAR(angled->GetVelocity().x, 0.0f, 1e-3f);
    EXPECT_NEAR(angled->GetVelocity().y, angled->GetBaseSpeed(), 1e-2f);
}

TEST_F(Effects, AStreakLivesAQuarterSecond) {
    // The streak starts at between half and all of its base speed, with its rotation the negative
    // of the launch angle. It goes inactive after about 15 frames, a quarter second at 60 steps
    // per second.
    BloodStreak* streak = field->SpawnBloodStreak(200, 300, 30, 1.0f);
    EXPECT_EQ(streak->GetSprite()->getLocalZOrder(), 77);
    EXPECT_GE(streak->GetSpeed(), 0.5f * streak->GetBaseSpeed());
    EXPECT_LT(streak->GetSpeed(), streak->GetBaseSpeed());
    EXPECT_NEAR(streak->GetRotation(), -30.0f, 1e-3f);
    int frames = 0;
    while (!streak->IsInactive() && frames < 60) {
        step();
        ++frames;
    }
    EXPECT_NEAR(frames, 15, 1);  // 0.25 s
    // It flew along 30 degrees.
    const kite::Vec2 travelled = streak->GetPosition() - kite::Vec2(200, 300);
    EXPECT_NEAR(std::atan2(travelled.y, travelled.x) * 180 / 3.14159265f, 30.0f, 0.1f);
}

// While falling, the drop never goes below the ground line of 100. It lands exactly on that line
// and its sprite drops to z 2.
TEST_F(Effects, ADropLandsRestsAndFades) {
    const float ground = 100;
    BloodDrop* drop = field->SpawnBloodDrop(300, 300, 60, ground);
    int frame = 0;
    while (!drop->IsLanded() && frame < 300) {
        step();
        ++frame;
        EXPECT_GE(drop->GetPositionY(), ground);
    }
    ASSERT_TRUE(drop->IsLanded());
    EXPECT_EQ(drop->GetPositionY(), ground);
    EXPECT_EQ(drop->GetSprite()->getLocalZOrder(), 2);
    // The rest time is the time left after landing plus one frame. It lies between 1.5 and 3
    // seconds and must match the counted full-opacity frames to within two frames.
    const float rest = drop->GetTimeLeft() + 1.0f / 60.0f;
    EXPECT_GE(rest, 1.5f);
    EXPECT_LT(rest, 3.0f);

    const kite::Vec2 lyingAt = drop->GetPosition();
    int restFrames = 0;
    while (drop->GetOpacityLevel() == 1.0f && !drop->IsInactive()) {
        step();
        ++restFrames;
        EXPECT_EQ(drop->GetPosition(), lyingAt);
    }
    EXPECT_NEAR(restFrames / 60.0f, rest, 2.0f / 60.0f);
    // Fading at 0.75 of full opacity per second: gone 4/3 s later.
    int fadeFrames = 1;
    // Counting starts at 1 because the frame that first lowered the opacity ended the previous
    // loop. At 0.75 per second the fade lasts 4/3 s, which is 80 frames. At frame 40 the opacity
    // is 255 × (1 − 0.5) = 127.5.
    while (!drop->IsInactive() && fadeFrames < 200) {
        step();
        ++fadeFrames;
        if (fadeFrames == 40) {
            EXPECT_NEAR(drop->GetSprite()->getOpacity(), 255 * (1 - 0.75f * 40 / 60), 2);
        }
    }
    EXPECT_NEAR(fadeFrames, 80, 1);
}

// Twelve seeds vary the random launches. With the second spawn argument 2, each part ends at (5 ×
// 2 + 65) × s = 75 × s. Slots 6 to 8 stop at their first landing; slots 0 to 5 bounce one to three
// times after it.
TEST_F(Effects, BurstDropsStopAtFirstLandingAndBodyPartsBounceOneToThreeTimes) {
    LoadAllSheets();
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::srand(seed);
        ZombieExplode* burst = field->SpawnZombieExplode(static_cast<int>(seed % 3), 2, 500, 300, 1);
        ASSERT_EQ(burst->GetPartCount(), 9);
        for (int i = 0; i < 9; ++i) flyOut(burst->GetPart(i));
        for (int i = 0; i < 9; ++i) {
            BodyExplodePart* part = burst->GetPart(i);
            ASSERT_FALSE(part->IsFlying());
            EXPECT_EQ(part->GetPositionY(), (5 * 2 + 65) * s);
            if (i >= 6) {
                EXPECT_EQ(part->GetBounceCount(), 1) << "drop " << i;  // landed once, never bounced
            } else {
                EXPECT_GE(part->GetBounceCount() - 1, 1) << "part " << i;
                EXPECT_LE(part->GetBounceCount() - 1, 3) << "part " << i;
            }
        }
        // Recycling between seeds leaves the field empty for the next burst.
        field->RecycleAllObjects();
    }
}

// A collapse fills 6 of the 9 slots and launches each part at between a quarter of its minimum and
// a quarter of its maximum speed. The factor 0.999 is slack for rounding. No part bounces after
// landing.
TEST_F(Effects, ACollapseLaunchesSixPartsAtAQuarterSpeedNoneBouncing) {
    LoadAllSheets();
    ZombieExplode* collapse = field->SpawnZombieCollapse(0, 0, 500, 300, 1);
    EXPECT_EQ(collapse->GetPartCount(), 6);
    for (int i = 6; i < 9; ++i) EXPECT_TRUE(collapse->GetPart(i)->IsInactive());
    for (int i = 0; i < 6; ++i) {
        BodyExplodePart* part = collapse->GetPart(i);
        const float speed = part->GetVelocity().length();
        EXPECT_GE(speed, part->GetMinSpeed() / 4 * 0.999f);
        EXPECT_LT(speed, part->GetMaxSpeed() / 4);
    }
    for (int i = 0; i < 6; ++i) {
        BodyExplodePart* part = collapse->GetPart(i);
        EXPECT_TRUE(flyOut(part).empty());
        EXPECT_EQ(part->GetBounceCount(), 1);
    }
    // The strong burst flies twice as fast as a normal one can.
    ZombieExplode* strong = field->SpawnZombieBurstStrong(0, 0, 500, 300, 1);
    for (int i = 0; i < 9; ++i) {
        const BodyExplodePart* part = strong->GetPart(i);
        EXPECT_GE(part->GetVelocity().length(), 2 * part->GetMinSpeed() * 0.999f);
        EXPECT_LT(part->GetVelocity().length(), 2 * part->GetMaxSpeed());
    }
}

// Part 0 of the player's 10 parts sits at lane 5's z order and bounces two to four times. Its
// first bounce speed, between 300 × s and 500 × s, matches GetBounceSpeed, and later ones are 0.8,
// 0.7 and then 0.6 of it.
TEST_F(Effects, ThePlayersFirstPartBouncesTwiceOrMoreWithFallingSpeeds) {
    LoadAllSheets();
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::srand(seed);
        PlayerExplode* burst = field->SpawnPlayerExplode(300, 300, -1);
        ASSERT_EQ(burst->GetPartCount(), 10);
        EXPECT_EQ(burst->GetPart(0)->GetSprite()->getLocalZOrder(), PlayLayer::GetLaneZOrder(5));
        const std::vector<float> speeds = flyOut(burst->GetPart(0));
        ASSERT_GE(speeds.size(), 2u);
        ASSERT_LE(speeds.size(), 4u);
        const float first = burst->GetPart(0)->GetBounceSpeed();
        EXPECT_NEAR(speeds[0], first, first * 1e-4f);
        const float factors[] = {1.0f, 0.8f, 0.7f, 0.6f};
        for (size_t k = 1; k < speeds.size(); ++k) EXPECT_NEAR(speeds[k], first * factors[k], first * 1e-4f);
        EXPECT_GE(first, 300 * s);
        EXPECT_LT(first, 500 * s);
        field->RecycleAllObjects();
    }
}

TEST_F(Effects, ABurstEndsTheUpdateAfterItsLastPartFinished) {
    LoadAllSheets();
    ZombieExplode* burst = field->SpawnZombieExplode(2, 1, 400, 200, 1);
    int frame = 0;
    int lastFinished = -1;
    // The burst must go inactive exactly one frame after all its parts first report finished,
    // within a limit of 600 frames. The field's child count then returns to ownChildren.
    while (!burst->IsInactive() && frame < 60 * 10) {
        step();
        ++frame;
        bool all = true;
        for (int i = 0; i < burst->GetPartCount(); ++i) all = all && burst->GetPart(i)->IsFinished();
        if (all && lastFinished < 0) lastFinished = frame;
    }
    ASSERT_GT(lastFinished, 0);
    EXPECT_EQ(frame, lastFinished + 1);
    // Every part went with it.
    for (int i = 0; i < burst->GetPartCount(); ++i) EXPECT_TRUE(burst->GetPart(i)->IsInactive());
    EXPECT_EQ(field->getChildrenCount(), ownChildren);
}

} // namespace
