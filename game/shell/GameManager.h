// GameManager: the game's manager, the process-wide singleton behind
// GameManagerBase::GetInstance. It fills in what the base leaves to the game:
// the gameplay scale factor, the music restarted on return from the
// background, the cross-promotion shown over the first title menu.
//
// Ownership: made by the first GetInstance() (or by constructing a subclass,
// as tests do) and kept until DestroyInstance(). A second construction while
// one exists stops the program. Main thread only.
#pragma once

#include "shell/GameManagerBase.h"

class GameManager : public GameManagerBase {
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
    // Once (later calls return at once): the base settings, then the sprite
    // sheets and the menu and game scenes. Returns true.
    bool LoadSettings() override;

    // Music tracks are chosen with the saved progress; until then none plays.
    void PlayMenuMusic() override {}
    void PlayGameMusic() override {}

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

    // The load's step for the sprite sheets, then the menu scene (title
    // menu tag 0, stage menu tag 1) and the game scene (play layer tag 0 at
    // z-order 0, in-game interface tag 1 at z-order 1), each kept with
    // default layer tag 0.
    virtual void CreateMenuAndGameScenes();

private:
    static GameManager* s_instance;
};
