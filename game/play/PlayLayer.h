// PlayLayer: the play screen's layer, the game scene's child with tag 0.
// Until the gameplay joins it, it holds only what the menus ask of it: the
// stage chosen for the next game, and a game that is never in progress.
//
// Ownership: create() returns an autoreleased layer; the game scene holds it
// for the life of the game manager. Main thread only.
#pragma once

#include "shell/GameLayer.h"

class PlayLayer : public GameLayer {
public:
    // The game scene's tag for this layer.
    static constexpr int kTag = 0;

    // Autoreleased; null when init fails.
    static PlayLayer* create();
    bool init() override;

    // The stage of the next new game: 0 to 2 for stages 1 to 3.
    void SetStage(int stage) { m_stage = stage; }
    int GetStage() const { return m_stage; }
    // A game left through the pause page that the title menu can resume.
    virtual bool IsGameInProgress() { return false; }
    // No game to start, resume or continue yet.
    virtual void StartNewGame() {}
    virtual void ResumeGame() {}
    virtual void ContinueSavedGame() {}
    virtual bool IsGamePaused() { return false; }

protected:
    PlayLayer() = default;

    int m_stage = 0;
};
