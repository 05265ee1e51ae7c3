// The menu and game music the manager plays after its load: the file, the
// looping and the volume of each track, unlocked tracks only.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "SavesTestSupport.h"

using shelltest::Journal;

namespace {

// The recording audio interface, with the music volume written out.
class VolumeAudio : public shelltest::RecordingAudio {
public:
    void setBackgroundMusicVolume(float volume) override {
        char line[64];
        std::snprintf(line, sizeof line, "setBackgroundMusicVolume %g", volume);
        calls.push_back(line);
    }
};

// The recording manager with the game's own music choice.
class MusicManager : public shelltest::TestManager {
public:
    static MusicManager* Create() { return new MusicManager(); }
    void PlayMenuMusic() override { GameManager::PlayMenuMusic(); }
    void PlayGameMusic() override { GameManager::PlayGameMusic(); }
    VolumeAudio music;

protected:
    KiteSound::SimpleAudioEngine* GetAudioEngine() override { return &music; }
};

class MusicPlay : public savestest::SavesTest {
protected:
    void SetUp() override {
        SavesTest::SetUp();
        GameManager::DestroyInstance();
        player = MusicManager::Create();
        manager = player;
        ASSERT_TRUE(player->LoadSettings());
        player->music.calls.clear();
    }

    // Plays the game music once; the track it played (0: none) and whether
    // the calls were those of that track.
    int playGameMusic() {
        player->music.calls.clear();
        player->PlayGameMusic();
        const int track = player->GetLastPlayedMusicTrack();
        const Journal expected = {"stopBackgroundMusic 0",
                                  "playBackgroundMusic music_game" + std::to_string(track) + ".m4a loop 1",
                                  track == 1 ? "setBackgroundMusicVolume 0.9" : "setBackgroundMusicVolume 1"};
        EXPECT_EQ(player->music.calls, expected);
        EXPECT_EQ(player->GetNextMusicTrack(), 0);
        return track;
    }

    // 200 draws: each one of the tracks, never the one before, all of them
    // in the end.
    void expectDrawsAmong(const std::set<int>& tracks) {
        std::srand(17);
        std::set<int> seen;
        int last = player->GetLastPlayedMusicTrack();
        for (int i = 0; i < 200; ++i) {
            const int track = playGameMusic();
            ASSERT_TRUE(tracks.count(track)) << track;
            ASSERT_NE(track, last);
            seen.insert(track);
            last = track;
        }
        EXPECT_EQ(seen, tracks);
    }

    MusicManager* player = nullptr;
};

TEST_F(MusicPlay, TheMenuMusicLoopsAtFullVolume) {
    player->PlayMenuMusic();
    EXPECT_EQ(player->music.calls, (Journal{"stopBackgroundMusic 0", "playBackgroundMusic music_menu.m4a loop 1",
                                            "setBackgroundMusicVolume 1"}));
}

TEST_F(MusicPlay, OnlyTrackOneUnlockedPlaysTrackOneSofterEveryTime) {
    std::srand(5);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(playGameMusic(), 1);
}

TEST_F(MusicPlay, ThreeTracksNeverRepeatTheLast) {
    player->UnlockMusicTrack(2);
    player->UnlockMusicTrack(3);
    expectDrawsAmong({1, 2, 3});
}

TEST_F(MusicPlay, ALockedTrackBetweenUnlockedOnesNeverPlays) {
    player->UnlockMusicTrack(2);
    player->UnlockMusicTrack(5);
    expectDrawsAmong({1, 2, 5});
}

TEST_F(MusicPlay, ARequestedTrackPlaysWhenUnlockedAndIsDroppedWhenLocked) {
    player->UnlockMusicTrack(2);
    player->UnlockMusicTrack(3);
    player->SetNextMusicTrack(3);
    EXPECT_EQ(playGameMusic(), 3);
    std::srand(23);
    for (int i = 0; i < 20; ++i) {
        player->SetNextMusicTrack(4);
        const int track = playGameMusic();
        EXPECT_TRUE(track >= 1 && track <= 3) << track;
    }
}

TEST_F(MusicPlay, MusicSwitchedOffDrawsButPlaysNothing) {
    player->SetMusicOn(false);
    player->UnlockMusicTrack(2);
    player->SetNextMusicTrack(2);
    player->music.calls.clear();
    player->PlayGameMusic();
    EXPECT_EQ(player->GetLastPlayedMusicTrack(), 2);
    EXPECT_EQ(player->music.calls, Journal{"setBackgroundMusicVolume 1"});
}

} // namespace
