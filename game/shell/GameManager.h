// GameManager: the game's manager, the process-wide singleton behind
// GameManagerBase::GetInstance. It fills in what the base leaves to the game:
// the gameplay scale factor, the music restarted on return from the
// background, the cross-promotion shown over the first title menu; and, with
// GameProgress, the player's saved progress: the load behind the loading
// screen and the save.
//
// Ownership: made by the first GetInstance() (or by constructing a subclass,
// as tests do) and kept until DestroyInstance(). A second construction while
// one exists stops the program. Main thread only.
#pragma once

#include "shell/GameManagerBase.h"
#include "shell/GameProgress.h"

class GameManager : public GameManagerBase, public GameProgress {
public:
    // The manager, made on first use.
    static GameManager* GetInstance();
    // Deletes the manager (its scenes are released); the next GetInstance()
    // makes a new one. For the program's end and for tests.
    static void DestroyInstance();

    ~GameManager() override;

    // The base steps, then the loading scene made, kept and run
    // (ChangeScene(0, -1)).
    void Init() override;
    // The load behind the loading screen, once (later calls return at once):
    // the base settings, the older save's import while "ImportDone" is not
    // set, the saved progress and its digest check (a mismatch resets the
    // covered progress in memory; a match, or an import that took something
    // from the older save, saves at once), then
    // the resources the screens use. Returns true.
    bool LoadSettings() override;
    // Sets every progress key and the digest, then flushes the store when
    // asked, so one atomic write carries the whole set. Before the load has
    // read the progress nothing of it is written (it is not the player's yet).
    void SaveSettings(bool flush) override;

    // "music_menu", looping, at full volume.
    void PlayMenuMusic() override;
    // The next game track among the unlocked ones (DrawGameMusicTrack),
    // looping; it becomes the last played track and the request is cleared.
    // Track 1 plays at volume 0.9, the others at 1.0.
    void PlayGameMusic() override;

    // Restarts the running scene's music, then the base steps.
    void OnApplicationEnterForeground() override;
    // The first entry of the menu scene shows the cross-promotion (z 95).
    void OnSceneEntered(CommonScene* scene) override;
    // The play layer's answer (the game scene's child with tag 0); false
    // without one.
    bool IsGamePaused() override;
    // The object goes back to the play layer's pools; nothing without one.
    void RecycleObject(GameObject* object) override;
    // Adds the node to the play layer (the game scene's child with tag 0) at
    // z-order 85; nothing without one.
    void AddObjectNode(kite::Node* node) override;
    // 1.0 on desktop and Android, the frame height / 768 on phones and tablets.
    float GetDesignScaleFactor() override;

protected:
    GameManager();

    // The load's step for the menu scene (title menu tag 0, stage menu
    // tag 1) and the game scene (play layer tag 0 at z-order 0, in-game
    // interface tag 1 at z-order 1), each kept with default layer tag 0;
    // between the sprite sheets and the sound effects.
    virtual void CreateMenuAndGameScenes();

private:
    static GameManager* s_instance;
};
