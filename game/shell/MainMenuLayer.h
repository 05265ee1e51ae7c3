// MainMenuLayer: the title screen, the menu scene's main layer with tag 0.
// The title picture with a tilted play button and an options gear (page 0),
// and three pages drawn over a dark red veil: options (1: high scores and
// achievements when Game Center was there at set-up, sound and music
// toggles, more games, credits), credits (2) and the question whether to
// continue the last game (3). Play opens the stage menu, or the continue
// page when a game can be continued.
//
// Ownership: create() returns an autoreleased layer, which the menu scene
// holds. The picture, the menu with its items, the veil and the labels are
// children of the layer; the text buttons are retained by the layer (their
// labels are its children) and released with it. Pointers stay valid as
// long as the layer. Main thread only.
#pragma once

#include <vector>

#include "base/math/Vec2.h"
#include "shell/MenuLayer.h"

namespace kite {
class Label;
class Menu;
class Sprite;
} // namespace kite

class MyMenuItem;
class TextButton;

class MainMenuLayer : public MenuLayer {
public:
    static constexpr int kTag = 0;
    enum Page { kPageMain = 0, kPageOptions = 1, kPageCredits = 2, kPageContinue = 3 };
    enum ItemTag { kItemPlay = 0, kItemOptions = 1 };
    static constexpr int kCreditsLines = 6;

    // Autoreleased; null when init fails.
    static MainMenuLayer* create();
    ~MainMenuLayer() override;
    // Builds every element, all pages hidden.
    bool init() override;

    // Back to the main page, the veil hidden, toggle texts from the settings.
    void OnShow() override;
    // The play button wobbles and the gear turns, on the main page only.
    void update(float dt) override;
    // The buttons of the shown page; the options page swallows every touch.
    bool OnTouchBegan(kite::Touch* touch, kite::Event* event) override;
    // Play (tag 0) and options (tag 1).
    void OnMenuItemPressed(kite::Ref* sender) override;
    // Options and continue pages close, credits go back to options.
    void OnBack() override;

    // Hides the current page, then shows page p (0: the menu; 1 to 3 over
    // the veil).
    void ShowPage(int page);
    // Hides the veil and the current page's elements; page 0.
    void HidePage();

    // ---- for tests and the demo run ----
    int GetPage() const { return m_page; }
    kite::Menu* GetMenu() const { return m_menu; }
    MyMenuItem* GetPlayItem() const { return m_playItem; }
    MyMenuItem* GetOptionsItem() const { return m_optionsItem; }
    kite::Sprite* GetVeil() const { return m_veil; }
    // Null without Game Center at set-up.
    TextButton* GetHighScoresButton() const { return m_highScoresButton; }
    TextButton* GetAchievementsButton() const { return m_achievementsButton; }
    TextButton* GetSoundsButton() const { return m_soundsButton; }
    TextButton* GetMusicButton() const { return m_musicButton; }
    TextButton* GetMoreGamesButton() const { return m_moreGamesButton; }
    TextButton* GetCreditsButton() const { return m_creditsButton; }
    TextButton* GetBackButton() const { return m_backButton; }
    TextButton* GetYesButton() const { return m_yesButton; }
    TextButton* GetNoButton() const { return m_noButton; }
    kite::Label* GetContinueLabel() const { return m_continueLabel; }
    kite::Label* GetCreditsLabel(int index) const { return m_creditsLabels[index]; }

protected:
    MainMenuLayer() = default;

    // A text button on this layer (z 94, shivering, cyan, hidden); null
    // (logged) when it cannot be made.
    TextButton* AddTextButton(const char* text, float x, float y, float width);
    // A centred label of the menu font in yellow at z 94.
    kite::Label* AddLabel(const char* text, float x, float y, float scale);
    // The page's elements shown or hidden (page 0: the menu).
    void SetPageVisible(int page, bool visible);
    void ReturnToMainPage();
    void RefreshToggleTexts();

    kite::Menu* m_menu = nullptr;
    MyMenuItem* m_playItem = nullptr;
    MyMenuItem* m_optionsItem = nullptr;
    kite::Sprite* m_title = nullptr;
    kite::Sprite* m_veil = nullptr;
    TextButton* m_highScoresButton = nullptr;
    TextButton* m_achievementsButton = nullptr;
    TextButton* m_soundsButton = nullptr;
    TextButton* m_musicButton = nullptr;
    TextButton* m_moreGamesButton = nullptr;
    TextButton* m_creditsButton = nullptr;
    TextButton* m_backButton = nullptr;
    TextButton* m_yesButton = nullptr;
    TextButton* m_noButton = nullptr;
    // Every button made, for release.
    std::vector<TextButton*> m_buttons;
    kite::Label* m_continueLabel = nullptr;
    kite::Label* m_creditsLabels[kCreditsLines] = {};
    int m_page = kPageMain;
    float m_wobbleTimer = 0.0f;
    float m_optionsScale = 1.0f;
    float m_optionsScaleDirection = -1.0f;
    kite::Vec2 m_playItemBase;
};
