// GameProgress: the player's saved progress as the game manager keeps it in
// memory (unlocked stages and music tracks, tutorial flags, best results,
// lifetime statistics, the interrupted game and a few advertising values),
// and its exchange with the settings store under the game's keys, guarded by
// the save digest (SaveDigest.h).
//
// GameManager inherits it, so every game class reaches these values through
// GameManager::GetInstance(). Setters change memory only; the manager's
// SaveSettings stores them. Plain values, no ownership. Main thread only.
#pragma once

namespace kite {
class UserDefault;
} // namespace kite

class GameProgress {
public:
    static constexpr int kStageCount = 3;
    static constexpr int kMusicTrackCount = 10;
    // The highest wave: the wave count stops here instead of overflowing,
    // and a stored wave above it reads as this.
    static constexpr int kMostWave = 999999;

    // The lifetime statistics, in the order the store and the digest use.
    enum Statistic {
        kTotalKills,
        kTotalHeadshotKills,
        kTotalBodyshotKills,
        kTotalLegshotKills,
        kTotalThrowingKills,
        kTotalFallingKills,
        kTotalBombieKills,
        kTotalRisingHeadKills,
        kTotalHeadKills,
        kTotalMultiKills,
        kTotalChainKills,
        kTotalCriticalKills,
        kTotalHeadJuggleKills,
        kTotalHeadBowlingKills,
        kTotalBackKills,
        kUnlockMusicFallingKills,
        kUnlockMusicBombieKills,
        kStatisticCount
    };
    // The interrupted game's values, in store order.
    enum SavegameValue {
        kSavegameWave,
        kSavegameScore,
        kSavegameStage,
        kSavegameLives,
        kSavegameMaxLives,
        kSavegameBullets,
        kSavegameMaxBullets,
        kSavegameGrenades,
        kSavegameMaxGrenades,
        kSavegameKills,
        kSavegameHeadshotKills,
        kSavegameBodyshotKills,
        kSavegameLegshotKills,
        kSavegameThrowingKills,
        kSavegameFallingKills,
        kSavegameBombieKills,
        kSavegameCriticalKills,
        kSavegameHeadJuggleKills,
        kSavegameHeadBowlingKills,
        kSavegameFallingKillsInRow,
        kSavegameValueCount
    };
    // What the load finds when it compares the stored digest.
    enum DigestCheck { kDigestMatches, kDigestDiffers, kDigestUnavailable };

    GameProgress() = default;
    GameProgress(const GameProgress&) = default;
    GameProgress& operator=(const GameProgress&) = default;
    virtual ~GameProgress() = default;

    // ---- unlocks: stages 1 to 3, tracks 1 to 10; other numbers are ignored
    // (and answer false) ----
    void UnlockStage(int stage);
    bool IsStageUnlocked(int stage) const;
    void UnlockMusicTrack(int track);
    bool IsMusicTrackUnlocked(int track) const;
    // How many tracks are unlocked, and the k-th of them (1-based) or 0.
    int GetUnlockedMusicTrackCount() const;
    int GetUnlockedMusicTrack(int k) const;

    // 1 to 10, or 0 before any game music played.
    int GetLastPlayedMusicTrack() const { return m_lastPlayedMusicTrack; }

    // The game-music track to play next, among the unlocked tracks only: the
    // requested next track when it is unlocked (any other request is dropped
    // and the request cleared); otherwise a draw k = rand() % N + 1 over the
    // N unlocked tracks picks the k-th of them, drawn again while it is the
    // last played track (when N >= 2). 0 when no track is unlocked. Does not
    // change the last played or the next track.
    int DrawGameMusicTrack();

    virtual bool GetTutorialDone() const { return m_tutorialDone; }
    virtual void SetTutorialDone(bool value) { m_tutorialDone = value; }
    virtual bool GetTutorialGrenadeDone() const { return m_tutorialGrenadeDone; }
    virtual void SetTutorialGrenadeDone(bool value) { m_tutorialGrenadeDone = value; }
    // A track the stage menu asks for (0 = none); never saved.
    virtual int GetNextMusicTrack() const { return m_nextMusicTrack; }
    virtual void SetNextMusicTrack(int value) { m_nextMusicTrack = value; }
    virtual bool GetEarnLifeAlreadyUsed() const { return m_earnLifeAlreadyUsed; }
    virtual void SetEarnLifeAlreadyUsed(bool value) { m_earnLifeAlreadyUsed = value; }
    virtual bool GetExtrelInterstitialTurn() const { return m_extrelInterstitialTurn; }
    virtual void SetExtrelInterstitialTurn(bool value) { m_extrelInterstitialTurn = value; }
    virtual int GetBestScore() const { return m_bestScore; }
    virtual void SetBestScore(int value) { m_bestScore = value; }
    virtual int GetBestWavesSurvived() const { return m_bestWavesSurvived; }
    virtual void SetBestWavesSurvived(int value) { m_bestWavesSurvived = value; }

    // Lifetime statistics have no setters: each counted event adds 1.
    virtual int GetTotalKills() const { return m_statistics[kTotalKills]; }
    virtual int GetTotalHeadshotKills() const { return m_statistics[kTotalHeadshotKills]; }
    virtual int GetTotalBodyshotKills() const { return m_statistics[kTotalBodyshotKills]; }
    virtual int GetTotalLegshotKills() const { return m_statistics[kTotalLegshotKills]; }
    virtual int GetTotalThrowingKills() const { return m_statistics[kTotalThrowingKills]; }
    virtual int GetTotalFallingKills() const { return m_statistics[kTotalFallingKills]; }
    virtual int GetTotalBombieKills() const { return m_statistics[kTotalBombieKills]; }
    virtual int GetTotalRisingHeadKills() const { return m_statistics[kTotalRisingHeadKills]; }
    virtual int GetTotalHeadKills() const { return m_statistics[kTotalHeadKills]; }
    virtual int GetTotalMultiKills() const { return m_statistics[kTotalMultiKills]; }
    virtual int GetTotalChainKills() const { return m_statistics[kTotalChainKills]; }
    virtual int GetTotalCriticalKills() const { return m_statistics[kTotalCriticalKills]; }
    virtual int GetTotalHeadJuggleKills() const { return m_statistics[kTotalHeadJuggleKills]; }
    virtual int GetTotalHeadBowlingKills() const { return m_statistics[kTotalHeadBowlingKills]; }
    virtual int GetTotalBackKills() const { return m_statistics[kTotalBackKills]; }
    virtual int GetUnlockMusicFallingKills() const { return m_statistics[kUnlockMusicFallingKills]; }
    virtual int GetUnlockMusicBombieKills() const { return m_statistics[kUnlockMusicBombieKills]; }
    int GetStatistic(Statistic which) const;
    // Adds 1, staying at INT_MAX once there.
    void IncrementStatistic(Statistic which);

    virtual int GetSavegameWave() const { return m_savegame[kSavegameWave]; }
    virtual void SetSavegameWave(int value) { m_savegame[kSavegameWave] = value; }
    virtual int GetSavegameScore() const { return m_savegame[kSavegameScore]; }
    virtual void SetSavegameScore(int value) { m_savegame[kSavegameScore] = value; }
    virtual int GetSavegameStage() const { return m_savegame[kSavegameStage]; }
    virtual void SetSavegameStage(int value) { m_savegame[kSavegameStage] = value; }
    virtual int GetSavegameLives() const { return m_savegame[kSavegameLives]; }
    virtual void SetSavegameLives(int value) { m_savegame[kSavegameLives] = value; }
    virtual int GetSavegameMaxLives() const { return m_savegame[kSavegameMaxLives]; }
    virtual void SetSavegameMaxLives(int value) { m_savegame[kSavegameMaxLives] = value; }
    virtual int GetSavegameBullets() const { return m_savegame[kSavegameBullets]; }
    virtual void SetSavegameBullets(int value) { m_savegame[kSavegameBullets] = value; }
    virtual int GetSavegameMaxBullets() const { return m_savegame[kSavegameMaxBullets]; }
    virtual void SetSavegameMaxBullets(int value) { m_savegame[kSavegameMaxBullets] = value; }
    virtual int GetSavegameGrenades() const { return m_savegame[kSavegameGrenades]; }
    virtual void SetSavegameGrenades(int value) { m_savegame[kSavegameGrenades] = value; }
    virtual int GetSavegameMaxGrenades() const { return m_savegame[kSavegameMaxGrenades]; }
    virtual void SetSavegameMaxGrenades(int value) { m_savegame[kSavegameMaxGrenades] = value; }
    virtual int GetSavegameKills() const { return m_savegame[kSavegameKills]; }
    virtual void SetSavegameKills(int value) { m_savegame[kSavegameKills] = value; }
    virtual int GetSavegameHeadshotKills() const { return m_savegame[kSavegameHeadshotKills]; }
    virtual void SetSavegameHeadshotKills(int value) { m_savegame[kSavegameHeadshotKills] = value; }
    virtual int GetSavegameBodyshotKills() const { return m_savegame[kSavegameBodyshotKills]; }
    virtual void SetSavegameBodyshotKills(int value) { m_savegame[kSavegameBodyshotKills] = value; }
    virtual int GetSavegameLegshotKills() const { return m_savegame[kSavegameLegshotKills]; }
    virtual void SetSavegameLegshotKills(int value) { m_savegame[kSavegameLegshotKills] = value; }
    virtual int GetSavegameThrowingKills() const { return m_savegame[kSavegameThrowingKills]; }
    virtual void SetSavegameThrowingKills(int value) { m_savegame[kSavegameThrowingKills] = value; }
    virtual int GetSavegameFallingKills() const { return m_savegame[kSavegameFallingKills]; }
    virtual void SetSavegameFallingKills(int value) { m_savegame[kSavegameFallingKills] = value; }
    virtual int GetSavegameBombieKills() const { return m_savegame[kSavegameBombieKills]; }
    virtual void SetSavegameBombieKills(int value) { m_savegame[kSavegameBombieKills] = value; }
    virtual int GetSavegameCriticalKills() const { return m_savegame[kSavegameCriticalKills]; }
    virtual void SetSavegameCriticalKills(int value) { m_savegame[kSavegameCriticalKills] = value; }
    virtual int GetSavegameHeadJuggleKills() const { return m_savegame[kSavegameHeadJuggleKills]; }
    virtual void SetSavegameHeadJuggleKills(int value) { m_savegame[kSavegameHeadJuggleKills] = value; }
    virtual int GetSavegameHeadBowlingKills() const { return m_savegame[kSavegameHeadBowlingKills]; }
    virtual void SetSavegameHeadBowlingKills(int value) { m_savegame[kSavegameHeadBowlingKills] = value; }
    virtual int GetSavegameFallingKillsInRow() const { return m_savegame[kSavegameFallingKillsInRow]; }
    virtual void SetSavegameFallingKillsInRow(int value) { m_savegame[kSavegameFallingKillsInRow] = value; }
    int GetSavegameValue(SavegameValue which) const;
    void SetSavegameValue(SavegameValue which, int value);

    virtual bool GetSavegameNewHighscoreMsgDone() const { return m_savegameNewHighscoreMsgDone; }
    virtual void SetSavegameNewHighscoreMsgDone(bool value) { m_savegameNewHighscoreMsgDone = value; }
    virtual int GetInterstitialAdWaves() const { return m_interstitialAdWaves; }
    virtual void SetInterstitialAdWaves(int value) { m_interstitialAdWaves = value; }

    // ---- the digest and the store ----

    // The digest (SaveDigest.h) of the first stageCount stage flags, the
    // first trackCount track flags and the nineteen ints from best score to
    // the music-unlock bombie kills, each in decimal without separators.
    // Counts must lie in 0..3 and 0..10. The pointer is the shared digest
    // buffer (valid until the next digest); null when no digest could be made.
    const char* ComputeSaveDigest(int stageCount, int trackCount) const;

    // Reads every saved value from the store (defaults for missing keys). A
    // stored stage of the interrupted game outside 0..2 reads as 0; the
    // other values are read as stored, for the digest check.
    void ReadFromStore(kite::UserDefault* store);
    // Brings the values no play can produce (only an edited or damaged
    // store holds them) into their ranges: counts, scores and statistics to
    // 0..INT_MAX, waves to 0..kMostWave, lives, shells and grenades to their
    // maxima (a saved game that can be continued keeps at least one life),
    // the last played track to 0..10. The load calls it after the digest
    // check, which compares the values as they were stored.
    void ClampStoredValues();
    // Whether ReadFromStore has run: until then these values are not the
    // player's and must not be written over the stored ones.
    bool IsReadFromStore() const { return m_readFromStore; }
    // Compares the stored digest "ImpSC" with the digest of the values in
    // memory, over the counts stored in "ImpSCS" and "ImpSCM". Counts beyond
    // the flag lists, or negative, are a mismatch.
    DigestCheck CheckStoredDigest(kite::UserDefault* store) const;
    // The load's reading of the progress: ReadFromStore, stage 1 and track 1
    // opened, the digest checked (a store with neither a digest nor any
    // progress it covers, a first launch, counts as a match). Where it does
    // not match (and nothing was just imported, which has no digest yet),
    // the last honest progress
    // wins: the store's previous copy when its digest matches (the store
    // then takes that copy and keeps the file aside as damaged), otherwise
    // the covered progress starts over (ResetCoveredProgress, logged).
    // Then ClampStoredValues. Returns the check of the progress kept: a
    // match when the previous copy was taken.
    DigestCheck LoadCheckedProgress(kite::UserDefault* store, bool imported);
    // After a digest mismatch: when the store's previous copy of the settings
    // file holds progress whose digest matches, that progress is read and
    // the store takes the copy (the file is kept aside as damaged, logged by
    // the store); true. Otherwise the values stay as loaded; false.
    bool TakeHonestPreviousCopy(kite::UserDefault* store);
    // Sets every saved key, then the digest with counts 3 and 10, in memory;
    // the caller flushes, so one write carries the whole set. False (logged)
    // and nothing set when no digest could be made.
    bool WriteToStore(kite::UserDefault* store) const;

    // Whether any value the digest covers differs from a new player's (the
    // unlocks past stage 1 and track 1, the best results, the statistics).
    bool CoversAnyProgress() const;

    // Stage 1 and track 1 are open whatever was stored.
    void UnlockFirstStageAndTrack();
    // After a digest mismatch: every unlock but stage 1 and track 1 and the
    // nineteen digest-covered ints go back to their start values. The
    // tutorial flags, the interrupted game and the advertising values stay.
    void ResetCoveredProgress();

protected:
    bool m_stageUnlocked[kStageCount] = {};
    bool m_musicTrackUnlocked[kMusicTrackCount] = {};
    int m_lastPlayedMusicTrack = 0;
    bool m_tutorialDone = false;
    bool m_tutorialGrenadeDone = false;
    int m_nextMusicTrack = 0;
    bool m_earnLifeAlreadyUsed = false;
    bool m_extrelInterstitialTurn = true;
    int m_bestScore = 0;
    int m_bestWavesSurvived = 0;
    int m_statistics[kStatisticCount] = {};
    int m_savegame[kSavegameValueCount] = {};
    bool m_savegameNewHighscoreMsgDone = false;
    int m_interstitialAdWaves = 0;
    bool m_readFromStore = false;
};
