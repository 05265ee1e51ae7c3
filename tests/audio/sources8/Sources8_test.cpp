// With OpenAL allowing only 8 sources the engine makes 8, puts them all in
// its one group, and a ninth play finds none free.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <set>
#include <vector>

#include "audio/KSAudioTypes.h"
#include "audio/KSSoundEngine.h"
#include "platform/AudioPlayer.h"
#include "support/AudioFiles.h"
#include "support/AudioTesting.h"
#include "support/TempDir.h"

TEST(Sources8Test, EightSourcesGiveEight) {
    kite::KSSoundEngine* engine = new kite::KSSoundEngine();
    ASSERT_TRUE(engine->functioning());
    EXPECT_EQ(engine->sourceTotal(), 8);
    EXPECT_EQ(engine->sourceGroupSize(0), 8);
    EXPECT_EQ(engine->sourceName(8), 0u);
    EXPECT_TRUE(engine->getGainWorks());

    std::vector<int16_t> tone = kitetest::sineWave(44100, 1, 0.1, 441.0, 0.5);
    ASSERT_TRUE(engine->loadBufferFromData(0, tone.data(), kite::KS_FORMAT_MONO16,
                                           static_cast<int>(tone.size() * 2), 44100));
    std::set<ALuint> playing;
    for (int i = 0; i < 8; ++i) {
        ALuint id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
        ASSERT_LT(id, kite::KS_SOUND_NOT_STARTED);
        playing.insert(id);
    }
    EXPECT_EQ(playing.size(), 8u);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), kite::KS_NO_SOURCE);

    // The pool took every source there is: music has none left, and says so.
    kitetest::TempDir dir;
    std::string error;
    ASSERT_TRUE(kitetest::writeAudioFile(dir / "m.caf", {"caf", "pcm_s16le", 44100, 1}, tone, &error));
    EXPECT_EQ(kite::AudioPlayer::create(dir / "m.caf", error), nullptr);
    EXPECT_NE(error.find("source"), std::string::npos) << error;
    engine->release();
    kitetest::resetAudioLayer();
}
