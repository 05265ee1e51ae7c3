// Property modifiers move a gain, pan, pitch or volume along a curve as the
// caller reports progress; interrupt-target groups pass mute and enable on.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/KSAudioInterruptTargetGroup.h"
#include "audio/KSLongAudioSource.h"
#include "audio/KSPropertyModifier.h"
#include "audio/KSSoundEngine.h"
#include "audio/KSSoundSource.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/DrainPool.h"
#include "support/TempDir.h"

using kite::KSFloatInterpolator;

namespace {

// Each row gives a curve type, start, end, progress t and expected value. Linear from 2 to -2 at t
// = 0.5 gives 2 + (-4 × 0.5) = 0. The S-curve value at t = 0.25, 0.15625, equals 3t² − 2t³ =
// 0.1875 − 0.03125, and at 0.5 it meets the midpoint. The exponential rise and fall at t = 0.5 are
// not mirror images: 0.03025 going up, 0.03125 going down.
TEST(InterpolatorTest, CurvesGiveTheirValues) {
    const struct {
        int type;
        float start, end, t, expected;
    } cases[] = {
        {KSFloatInterpolator::kIT_Linear, 0.0f, 1.0f, 0.25f, 0.25f},
        {KSFloatInterpolator::kIT_Linear, 2.0f, -2.0f, 0.5f, 0.0f},
        {KSFloatInterpolator::kIT_SCurve, 0.0f, 1.0f, 0.25f, 0.15625f},
        {KSFloatInterpolator::kIT_SCurve, 0.0f, 1.0f, 0.5f, 0.5f},
        {KSFloatInterpolator::kIT_Exponential, 0.0f, 1.0f, 0.0f, 0.0f},
        {KSFloatInterpolator::kIT_Exponential, 0.0f, 1.0f, 0.5f, 0.03025f},
        {KSFloatInterpolator::kIT_Exponential, 1.0f, 0.0f, 0.5f, 0.03125f},
        {KSFloatInterpolator::kIT_Exponential, 1.0f, 0.0f, 0.0f, 1.0f},
        // From t = 1 on, the end, whatever the curve.
        {KSFloatInterpolator::kIT_Linear, 0.0f, 1.0f, 1.2f, 1.0f},
        {KSFloatInterpolator::kIT_SCurve, 0.3f, 0.7f, 1.0f, 0.7f},
        {KSFloatInterpolator::kIT_Exponential, 0.0f, 1.0f, 1.2f, 1.0f},
        {3, 0.2f, 0.8f, 1.2f, 0.8f},
        // An unknown curve gives 0 before that.
        {3, 0.2f, 0.8f, 0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        KSFloatInterpolator curve(c.type, c.start, c.end);
        // The message names the curve type and t, since all rows run inside one test.
        EXPECT_NEAR(curve.interpolate(c.t), c.expected, 1e-6f) << c.type << " at " << c.t;
    }
}

TEST(InterpolatorTest, TheExponentialRiseNeverLeavesItsRange) {
    // Just after 0 the raw curve is below its start: a negative gain.
    KSFloatInterpolator rise(KSFloatInterpolator::kIT_Exponential, 0.0f, 1.0f);
    KSFloatInterpolator fall(KSFloatInterpolator::kIT_Exponential, 0.5f, 0.1f);
    for (float t : {0.0001f, 0.001f, 0.003f, 0.0034f, 0.01f, 0.5f, 0.99f, 0.9999f}) {
        float up = rise.interpolate(t);
        EXPECT_GE(up, 0.0f) << t;
        EXPECT_LE(up, 1.0f) << t;
        float down = fall.interpolate(t);
        EXPECT_GE(down, 0.1f) << t;
        EXPECT_LE(down, 0.5f) << t;
    }
}

// Each test gets its own engine, with buffer 0 holding 0.2 s of a mono 16-bit tone: 8820 samples,
// or 17640 bytes.
class ModifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = new kite::KSSoundEngine();
        ASSERT_TRUE(engine->functioning());
        tone = kitetest::sineWave(44100, 1, 0.2, 441.0, 0.5);
        ASSERT_TRUE(engine->loadBufferFromData(0, tone.data(), kite::KS_FORMAT_MONO16,
                                               static_cast<int>(tone.size() * 2), 44100));
    }
    void TearDown() override {
        kitetest::drainPool();
        engine->release();
        kitetest::resetAudioLayer();
    }

    kite::KSSoundEngine* engine = nullptr;
    std::vector<int16_t> tone;
};

TEST_F(ModifierTest, AFaderMovesTheGainAndStopsTheSourceWhenAsked) {
    kite::KSSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    // Looping keeps the 0.2 s tone from ending by itself, so only the fader's stop can halt it.
    source->setLooping(true);
    ASSERT_TRUE(source->play());
    auto* fader = new kite::KSSoundSourceFader(source, KSFloatInterpolator::kIT_Linear, 1.0f, 0.0f);
    EXPECT_EQ(source->getReferenceCount(), 2u); // the modifier retains it
    // Linear from 1 to 0 at t = 0.25 gives 1 − 0.25 = 0.75. Past t = 1 the gain holds the end
    // value, 0, and the source keeps playing because stopping was not asked for.
    fader->modify(0.25f);
    EXPECT_FLOAT_EQ(source->gain(), 0.75f);
    fader->modify(1.5f);
    EXPECT_FLOAT_EQ(source->gain(), 0.0f);
    EXPECT_TRUE(source->isPlaying());
    fader->setStopTargetWhenComplete(true);
    // Changing one end value leaves the other alone; with start 0.9 and end 0.1, t = 0.5 gives 0.9
    // − 0.8 × 0.5 = 0.5.
    fader->setEndValue(0.1f);
    EXPECT_FLOAT_EQ(fader->endValue(), 0.1f);
    fader->setStartValue(0.9f);
    EXPECT_FLOAT_EQ(fader->endValue(), 0.1f);
    fader->modify(0.5f);
    EXPECT_NEAR(source->gain(), 0.5f, 1e-6f);
    // Reaching t = 1 with stopping asked for sets the end gain of 0.1 and stops the source.
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.1f);
    EXPECT_FALSE(source->isPlaying());
    fader->release();
    // Releasing the fader gives up its hold on the source.
    EXPECT_EQ(source->getReferenceCount(), 1u);
}

// A linear pan from -1 to 1 at t = 0.75 gives -1 + 2 × 0.75 = 0.5. The S-curve pitch from 1 to 2
// at its midpoint is 1.5, and after switching to linear, t = 0.25 gives 1.25.
TEST_F(ModifierTest, PannerPitchBenderAndEngineFader) {
    kite::KSSoundSource* source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    auto* panner = new kite::KSSoundSourcePanner(source, KSFloatInterpolator::kIT_Linear, -1.0f, 1.0f);
    panner->modify(0.75f);
    EXPECT_FLOAT_EQ(source->pan(), 0.5f);
    auto* bender = new kite::KSSoundSourcePitchBender(source, KSFloatInterpolator::kIT_SCurve, 1.0f, 2.0f);
    bender->modify(0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_EQ(bender->interpolationType(), KSFloatInterpolator::kIT_SCurve);
    bender->setInterpolationType(KSFloatInterpolator::kIT_Linear);
    bender->modify(0.25f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.25f);

    // playSound's result is used as an OpenAL source name, so its state can be read back below.
    ALuint playing = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    // The engine fader drives the master gain: from 1 to 0.2 at t = 0.5 it gives 1 − 0.8 × 0.5 =
    // 0.6. At t = 1, with stopping asked for, the gain is 0.2 and the looping sound has stopped.
    auto* master = new kite::KSSoundEngineFader(engine, KSFloatInterpolator::kIT_Linear, 1.0f, 0.2f);
    master->modify(0.5f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.6f);
    master->setStopTargetWhenComplete(true);
    master->modify(1.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.2f);
    ALint state = 0;
    alGetSourcei(playing, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    panner->release();
    bender->release();
    master->release();
}

// An exponential fall from 1 to 0 at t = 0.5 gives 0.03125, as in the curve table, on both the
// channel and its player. At t = 1 the volume is 0, and the channel ends paused rather than
// playing.
TEST_F(ModifierTest, ALongAudioSourceFaderPausesAtTheEnd) {
    kitetest::TempDir dir;
    std::string error;
    ASSERT_TRUE(kitetest::writeAudioFile(dir / "m.caf", {"caf", "pcm_s16le", 44100, 1},
                                         kitetest::noise(44100, 1, 2.0, 0.3, 1), &error));
    auto* channel = new kite::KSLongAudioSource();
    channel->load(dir / "m.caf");
    kitetest::HeldOutput held; // the track cannot end by itself before the fader ends it
    channel->play();
    ASSERT_TRUE(channel->isPlaying());
    auto* fader = new kite::KSLongAudioSourceFader(channel, KSFloatInterpolator::kIT_Exponential, 1.0f, 0.0f);
    fader->setStopTargetWhenComplete(true);
    fader->modify(0.5f);
    EXPECT_NEAR(channel->volume(), 0.03125f, 1e-6f);
    EXPECT_NEAR(channel->audioSourcePlayer()->volume(), 0.03125f, 1e-6f);
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(channel->volume(), 0.0f);
    EXPECT_FALSE(channel->isPlaying());
    EXPECT_TRUE(channel->paused());
    fader->release();
    channel->release();
}

// A member that records what it is told.
class Member : public kite::Ref, public kite::KSAudioInterruptProtocol {
public:
    bool mute() const override { return _mute; }
    void setMute(bool mute) override {
        _mute = mute;
        told.push_back(mute ? "mute" : "unmute");
    }
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override {
        _enabled = enabled;
        told.push_back(enabled ? "enable" : "disable");
    }
    std::vector<std::string> told;

private:
    bool _mute = false;
    bool _enabled = true;
};

// Adding a member sends it the group's current mute and enable states and retains it, giving a
// count of 2. A repeated setMute(true) sends nothing. A removed member is released back to a count
// of 1 and hears no later change, and releasing the group releases the members it still holds.
TEST(InterruptTargetGroupTest, PassesChangesOnToEveryMemberInOrder) {
    auto* group = new kite::KSAudioInterruptTargetGroup();
    auto* a = new Member();
    auto* b = new Member();
    group->addAudioInterruptTarget(a);
    group->addAudioInterruptTarget(b);
    EXPECT_EQ(a->told, (std::vector<std::string>{"unmute", "enable"}));
    EXPECT_EQ(a->getReferenceCount(), 2u);
    a->told.clear();
    b->told.clear();

    group->setMute(true);
    group->setMute(true); // no change, nothing sent
    group->setMute(false);
    EXPECT_EQ(a->told, (std::vector<std::string>{"mute", "unmute"}));
    EXPECT_EQ(b->told, a->told);
    EXPECT_FALSE(group->mute());

    // A member added to a muted, disabled group is muted and disabled at once.
    group->setMute(true);
    group->setEnabled(false);
    auto* late = new Member();
    group->addAudioInterruptTarget(late);
    EXPECT_EQ(late->told, (std::vector<std::string>{"mute", "disable"}));
    EXPECT_TRUE(group->mute());
    EXPECT_FALSE(group->enabled());

    // Removal takes that very object out.
    group->removeAudioInterruptTarget(a);
    // After a is removed, b and late remain.
    EXPECT_EQ(group->count(), 2u);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->told.clear();
    group->setEnabled(true);
    EXPECT_TRUE(a->told.empty());
    EXPECT_EQ(b->told.back(), "enable");
    group->release();
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    late->release();
}

} // namespace
