// Sounds and music through the audio interface: the extension per platform,
// the two switches (what they stop, what they write, when they save), and
// the music restarted or resumed only while music is on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/UserDefault.h"
#include "ShellTestSupport.h"

using shelltest::Journal;
using shelltest::PlatformApplication;

namespace {

// Builds the headless engine without its own application object and supplies a PlatformApplication
// instead, so each test can choose the platform number the manager sees.
class Sounds : public shelltest::ShellTest {
protected:
    Sounds() : ShellTest(shelltest::withoutApplication()) {}
    void SetUp() override {
        // The application object is made before the base set-up, which creates the first manager.
        platformApp.reset(new PlatformApplication());
        ShellTest::SetUp();
    }
    void TearDown() override {
        // Teardown runs in reverse: the base destroys the manager and the engine state first, and
        // only then is the application object dropped.
        ShellTest::TearDown();
        platformApp.reset();
    }
    // A manager made afresh, on the given platform (the effect platform is
    // read once per manager).
    void onPlatform(int platform) {
        // The old manager is destroyed so the new one has not yet read an effect platform.
        GameManager::DestroyInstance();
        manager = shelltest::TestManager::Create();
        // The platform is set after Create, and the expectations still follow it, so the effect
        // platform is read on first use rather than at construction.
        platformApp->platform = platform;
    }

    std::unique_ptr<PlatformApplication> platformApp;
};

TEST_F(Sounds, ExtensionsFollowThePlatform) {
    struct Case {
        int platform;
        const char* effect;
        const char* music;
    };
    // The effect and music extensions can differ: platform 3 gives ".wav" effects but ".mp3"
    // music, and platforms 6 and -1 get no extension at all.
    const Case cases[] = {
        {0, ".wav", ".wav"}, {1, ".wav", ".wav"}, {2, ".caf", ".m4a"}, {3, ".wav", ".mp3"},
        {4, ".caf", ".m4a"}, {5, ".caf", ".m4a"}, {6, "", ""},         {-1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        onPlatform(c.platform);
        manager->PreloadSoundEffect("shotgun_shot");
        // 77 is RecordingAudio's nextSoundId, which the manager hands back unchanged.
        EXPECT_EQ(manager->PlaySoundEffect("shotgun_shot", true), 77u);
        manager->PlayMusic("music_menu", false);
        // Four calls, because PlayMusic first stops the current music (without release) before
        // starting the new track.
        ASSERT_EQ(manager->audio.calls.size(), 4u);
        EXPECT_EQ(manager->audio.calls[0], std::string("preloadEffect shotgun_shot") + c.effect);
        EXPECT_EQ(manager->audio.calls[1], std::string("playEffect shotgun_shot") + c.effect + " loop 1 pitch 1 pan 0 gain 1");
        EXPECT_EQ(manager->audio.calls[2], "stopBackgroundMusic 0");
        EXPECT_EQ(manager->audio.calls[3], std::string("playBackgroundMusic music_menu") + c.music + " loop 0");
    }
}

TEST_F(Sounds, LongNamesKeepTheirExtension) {
    onPlatform(4);
    // A 200-character name still gets the whole ".caf" appended.
    const std::string name(200, 'z');
    manager->PlaySoundEffect(name, false);
    ASSERT_EQ(manager->audio.calls.size(), 1u);
    EXPECT_EQ(manager->audio.calls[0], "playEffect " + name + ".caf loop 0 pitch 1 pan 0 gain 1");
}

TEST_F(Sounds, TheEffectPlatformIsReadOnceAndTheMusicPlatformEveryTime) {
    onPlatform(4);
    manager->PlaySoundEffect("a", false);
    manager->PreloadSoundEffect("a");
    // After the switch to 3, effects keep ".caf" from the first read while music picks up ".mp3".
    platformApp->platform = 3;
    manager->PlaySoundEffect("b", false);
    manager->PreloadSoundEffect("b");
    manager->PlayMusic("m", true);
    EXPECT_EQ(manager->audio.calls, (Journal{"playEffect a.caf loop 0 pitch 1 pan 0 gain 1", "preloadEffect a.caf",
                                    "playEffect b.caf loop 0 pitch 1 pan 0 gain 1", "preloadEffect b.caf",
                                    "stopBackgroundMusic 0", "playBackgroundMusic m.mp3 loop 1"}));
}

TEST_F(Sounds, SoundsOffPlaysNothingButStillPreloads) {
    onPlatform(5);
    manager->SetSoundsOn(false);
    // Clearing drops the stopAllEffects that switching sounds off recorded.
    manager->audio.calls.clear();
    // With sounds off, the call returns 0xFFFFFFFF and reaches the audio interface not at all,
    // while preloading still goes through.
    EXPECT_EQ(manager->PlaySoundEffect("shotgun_shot", false), 0xFFFFFFFFu);
    EXPECT_EQ(manager->audio.calls, Journal{});
    manager->PreloadSoundEffect("shotgun_shot");
    EXPECT_EQ(manager->audio.calls, Journal{"preloadEffect shotgun_shot.caf"});
}

TEST_F(Sounds, MusicOffPlaysNothingAndResumesNothing) {
    onPlatform(4);
    manager->SetMusicOn(false);
    manager->audio.calls.clear();
    manager->PlayMusic("music_game1", true);
    manager->ResumeMusic();
    EXPECT_EQ(manager->audio.calls, Journal{});
    // Pausing does not look at the switch.
    manager->PauseMusic();
    EXPECT_EQ(manager->audio.calls, Journal{"pauseBackgroundMusic"});
    manager->SetMusicOn(true);
    manager->audio.calls.clear();
    manager->ResumeMusic();
    EXPECT_EQ(manager->audio.calls, Journal{"resumeBackgroundMusic"});
}

TEST_F(Sounds, SwitchesStopWriteTheirKeyOnceAndSaveWithoutFlushing) {
    onPlatform(4);
    kite::UserDefault* store = kite::UserDefault::getInstance();
    struct Step {
        const char* what;
        std::function<void()> run;
        Journal audioCalls;
        Journal managerCalls;
    };
    // Only a real change of state stops audio, notifies, writes the key and saves; repeating a
    // call with the same value does none of these, and switching on stops nothing.
    const Step steps[] = {
        {"music off", [&] { manager->SetMusicOn(false); }, {"stopBackgroundMusic 0"}, {"SaveSettings"}},
        {"music off again", [&] { manager->SetMusicOn(false); }, {}, {}},
        {"sounds off", [&] { manager->SetSoundsOn(false); }, {"stopAllEffects"}, {"OnSoundsSwitched", "SaveSettings"}},
        {"sounds off again", [&] { manager->SetSoundsOn(false); }, {}, {}},
        {"sounds on", [&] { manager->SetSoundsOn(true); }, {}, {"OnSoundsSwitched", "SaveSettings"}},
        {"music on", [&] { manager->SetMusicOn(true); }, {}, {"SaveSettings"}},
        {"music on again", [&] { manager->SetMusicOn(true); }, {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        manager->audio.calls.clear();
        manager->journal.clear();
        // A value planted behind the manager's back shows whether the
        // switch wrote its key.
        store->setStringForKey("MusicOn", "planted");
        store->setStringForKey("SoundsOn", "planted");
        // The state before the step decides the expected key: a changed switch holds "true" or
        // "false", an unchanged one keeps "planted".
        const bool musicBefore = manager->IsMusicOn(), soundsBefore = manager->IsSoundsOn();
        step.run();
        EXPECT_EQ(manager->audio.calls, step.audioCalls);
        EXPECT_EQ(manager->journal, step.managerCalls);
        EXPECT_EQ(store->getStringForKey("MusicOn", ""),
                  manager->IsMusicOn() != musicBefore ? (manager->IsMusicOn() ? "true" : "false") : "planted");
        EXPECT_EQ(store->getStringForKey("SoundsOn", ""),
                  manager->IsSoundsOn() != soundsBefore ? (manager->IsSoundsOn() ? "true" : "false") : "planted");
    }
    // Nothing was flushed to disk.
    EXPECT_FALSE(folder.exists("docs/UserDefault.plist"));
}

} // namespace
