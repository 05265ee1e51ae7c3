// SelectStageMenuLayer: the screen between the title menu and a new game,
// the menu scene's main layer with tag 1. It shows the three play fields
// (the picture follows the highest unlocked stage) with what is still needed
// to unlock stages 2 and 3, and an unlockable-musics button that opens two
// pages listing the ten music tracks. Touching an unlocked field starts a
// new game on it through the play layer; a locked one plays "disabled".
// It only shows the unlock progress the game manager keeps.
//
// Ownership: create() returns an autoreleased layer, which the menu scene
// holds. Every node below is a child of the layer, which owns it; the layer
// keeps plain pointers, valid as long as the layer. Main thread only.
#pragma once

#include "base/math/Vec2.h"
#include "shell/MenuLayer.h"

namespace kite {
class Label;
class Menu;
class Sprite;
} // namespace kite

class MyMenuItem;

class SelectStageMenuLayer : public MenuLayer {
public:
    static constexpr int kTag = 1;
    static constexpr int kMusicItemTag = 13;
    static constexpr int kMusicRows = 5;
    // Throwing kills that unlock stages 2 and 3.
    static constexpr int kStage2Kills = 250;
    static constexpr int kStage3Kills = 500;

    // Autoreleased; null when init fails.
    static SelectStageMenuLayer* create();
    // Builds every element; the music rows and the veil start hidden.
    bool init() override;

    // Closes the music page, rereads the unlock state (picture, stage
    // labels) and starts the button's wobble.
    void OnShow() override;
    // The unlockable-musics button wobbles while the music page is closed.
    void update(float dt) override;
    // Back, stage regions, or paging the music lists; see the .cpp.
    bool OnTouchBegan(kite::Touch* touch, kite::Event* event) override;
    // The unlockable-musics button opens the music page (tracks 1 to 5).
    void OnMenuItemPressed(kite::Ref* sender) override;
    // Pages or closes the music lists, else back to the title menu.
    void OnBack() override;

    // Open: veil shown, first page, rows filled. Closed: veil and rows hidden.
    void SetMusicPageVisible(bool visible);
    // Fills the five rows of the current page from the unlock state.
    void RefreshMusicRows();

    // Touch regions in screen coordinates, open intervals.
    bool IsBackTouched(const kite::Vec2& point);
    bool IsStage1Touched(const kite::Vec2& point);
    bool IsStage2Touched(const kite::Vec2& point);
    bool IsStage3Touched(const kite::Vec2& point);

    // ---- for tests and the demo run ----
    bool IsMusicPageOpen() const { return m_musicPageOpen; }
    int GetMusicPageIndex() const { return m_musicPageIndex; }
    kite::Sprite* GetBackground() const { return m_background; }
    MyMenuItem* GetMusicItem() const { return m_musicItem; }
    kite::Sprite* GetVeil() const { return m_veil; }
    // Index 0 to 2: stage 2's lines, 3 to 5: stage 3's; the third of each
    // set is its to-go count.
    kite::Label* GetStageLabel(int index) const { return m_stageLabels[index]; }

    // One music row: the unlocked variant (icon, track, " - UNLOCKED") or
    // the locked one (icon, number in a spot, condition, to-go count).
    struct MusicRow {
        kite::Sprite* unlockedIcon = nullptr;
        kite::Label* trackLabel = nullptr;
        kite::Label* unlockedLabel = nullptr;
        kite::Sprite* lockedIcon = nullptr;
        kite::Sprite* numberSpot = nullptr;
        kite::Label* numberLabel = nullptr;
        kite::Label* conditionLabel = nullptr;
        kite::Label* toGoLabel = nullptr;
    };
    const MusicRow& GetMusicRow(int row) const { return m_rows[row]; }

protected:
    SelectStageMenuLayer() = default;

    // The page turns to tracks 6 to 10, or the page closes; tap sound.
    void TurnMusicPage();
    // The stage (0 to 2) set on the play layer, then the new game, the game
    // scene and a game track.
    void StartNewGame(int stage);
    void SetRowVisible(const MusicRow& row, bool unlockedVariant, bool lockedVariant);

    kite::Sprite* m_background = nullptr;
    kite::Menu* m_menu = nullptr;
    MyMenuItem* m_musicItem = nullptr;
    kite::Sprite* m_veil = nullptr;
    kite::Label* m_stageLabels[6] = {};
    MusicRow m_rows[kMusicRows];
    bool m_musicPageOpen = false;
    int m_musicPageIndex = 0;
    float m_wobbleTimer = 0.0f;
    kite::Vec2 m_musicItemBase;
};
