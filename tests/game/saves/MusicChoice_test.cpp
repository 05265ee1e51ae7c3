// The choice of the game-music track: unlocked tracks only, a locked request
// dropped, the last track never repeated when there is another, and with
// tracks 1 to N unlocked the same tracks from the same rand() draws as the
// original rule (track number k for draw k).
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <set>

#include "shell/GameProgress.h"

namespace {

// The progress with the last played track settable, which in the game only
// the store and the manager's music set.
struct Progress : GameProgress {
    void SetLastPlayed(int track) { m_lastPlayedMusicTrack = track; }
};

Progress withTracks(std::initializer_list<int> tracks) {
    Progress p;
    for (int t : tracks) p.UnlockMusicTrack(t);
    return p;
}

// What the game does around a draw: the track becomes the last played one
// and the request is used up.
int play(Progress& p) {
    const int track = p.DrawGameMusicTrack();
    p.SetNextMusicTrack(0);
    p.SetLastPlayed(track);
    return track;
}

TEST(MusicChoice, OnlyTrackOneAlwaysDrawsTrackOne) {
    std::srand(7);
    Progress p = withTracks({1});
    for (int i = 0; i < 50; ++i) EXPECT_EQ(play(p), 1);
}

TEST(MusicChoice, DrawsOnlyUnlockedTracksAndNeverRepeatsTheLast) {
    struct Case {
        std::initializer_list<int> unlocked;
        std::set<int> expected;
    };
    const Case cases[] = {
        {{1, 2, 5}, {1, 2, 5}},
        {{1, 2, 3}, {1, 2, 3}},
        {{1, 10}, {1, 10}},
    };
    for (const Case& c : cases) {
        std::srand(11);
        Progress p = withTracks(c.unlocked);
        std::set<int> seen;
        int last = 0;
        for (int i = 0; i < 300; ++i) {
            const int track = play(p);
            EXPECT_TRUE(c.expected.count(track)) << track;
            EXPECT_NE(track, last);
            seen.insert(track);
            last = track;
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(MusicChoice, ARequestPlaysWhenUnlockedAndIsDroppedOtherwise) {
    std::srand(3);
    Progress p = withTracks({1, 2, 5});
    p.SetNextMusicTrack(5);
    EXPECT_EQ(p.DrawGameMusicTrack(), 5);
    for (int request : {3, 4, 11, -1}) {
        SCOPED_TRACE(request);
        p.SetNextMusicTrack(request);
        const int track = p.DrawGameMusicTrack();
        EXPECT_TRUE(track == 1 || track == 2 || track == 5) << track;
        EXPECT_EQ(p.GetNextMusicTrack(), 0);
    }
}

TEST(MusicChoice, NoUnlockedTrackDrawsNothing) {
    Progress p;
    EXPECT_EQ(p.DrawGameMusicTrack(), 0);
    p.SetNextMusicTrack(2);
    EXPECT_EQ(p.DrawGameMusicTrack(), 0);
}

// The original rule: draw k plays track k; a request above N is dropped.
int originalDraw(int unlocked, int last, int& next) {
    int r = next;
    if (r > unlocked || r < 0) {
        next = 0;
        r = 0;
    }
    if (r == 0) {
        if (unlocked < 2) {
            r = std::rand() % unlocked + 1;
        } else {
            do {
                r = std::rand() % unlocked + 1;
            } while (r == last);
        }
    }
    return r;
}

TEST(MusicChoice, TracksOneToNGiveTheOriginalTracksFromTheSameDraws) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        Progress p;
        for (int t = 1; t <= n; ++t) p.UnlockMusicTrack(t);
        int last = 0;
        int originalLast = 0;
        for (int i = 0; i < 100; ++i) {
            // Now and then a request, some of them beyond N.
            const int request = i % 7 == 3 ? (i / 7) % 12 : 0;
            std::srand(1000u * n + i);
            int originalNext = request;
            const int expected = originalDraw(n, originalLast, originalNext);
            std::srand(1000u * n + i);
            p.SetLastPlayed(last);
            p.SetNextMusicTrack(request);
            const int got = p.DrawGameMusicTrack();
            ASSERT_EQ(got, expected) << "draw " << i;
            last = got;
            originalLast = expected;
        }
    }
}

} // namespace
