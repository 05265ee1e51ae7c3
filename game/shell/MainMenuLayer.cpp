/*
 * Builds and drives the main menu: a play item and an options item in a menu, plus pages of text
 * buttons and labels (options, credits, continue question) created hidden and shown over a tinted
 * veil. One page is current at a time, kept in m_page; ShowPage and HidePage switch by hiding the
 * old page's nodes and showing the new one's. While the main page is current, update makes the
 * play item jitter and the options item pulse and spin. Touches are routed by page to the buttons,
 * and the play item opens the continue question when a saved or running game exists.
 */
#include "shell/MainMenuLayer.h"

#include <cstdlib>
#include <new>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/RefCreate.h"
#include "base/Touch.h"
#include "play/PlayLayer.h"
#include "services/SocialGamingManager.h"
#include "services/URLHelper.h"
#include "shell/GameManager.h"
#include "shell/MenuLayout.h"
#include "shell/MenuScene.h"
#include "shell/MyMenuItem.h"
#include "shell/TextButton.h"

namespace {

using menu_layout::fraction;
using menu_layout::half;
using menu_layout::sign;
using menu_layout::whole;

// The bitmap font of every label this layer creates.
const char* const kFont = "font.fnt";
const kite::Color3B kButtonColour(13, 255, 255);
const kite::Color3B kLabelColour(255, 230, 8);
// Seconds between two jitter steps of the play item, which are also the only moments the options
// item's scale changes.
constexpr float kWobbleInterval = 0.075f;
// The height passed to every text button's Setup.
constexpr float kButtonHeight = 81.0f;

const char* const kContinueQuestion =
    "Some zombies are complaining that you haven't finished with them in your last session. "
    "Do you want to continue?";
// Top to bottom; the two names are this game's own credits.
const char* const kCreditsTexts[MainMenuLayer::kCreditsLines] = {
    "DEVELOPED BY", "QUILLBECK", "ART AND DESIGN", "MIRA HOLLANDT", "PROGRAMMING", "TOBIAS VARNE"};

// The game scene's play layer, found by its tag; null when there is no game scene or that child is
// not a PlayLayer.
PlayLayer* playLayer() {
    CommonScene* game = GameManager::GetInstance()->GetGameScene();
    return game != nullptr ? dynamic_cast<PlayLayer*>(game->getChildByTag(PlayLayer::kTag)) : nullptr;
}

// True only when a play layer exists and reports a game in progress.
bool gameInProgress() {
    PlayLayer* play = playLayer();
    return play != nullptr && play->IsGameInProgress();
}

// Switches the menu scene to the layer with this tag; nothing happens when the menu scene is
// absent or not a MenuScene.
void showMenuLayer(int tag) {
    if (auto* menu = dynamic_cast<MenuScene*>(GameManager::GetInstance()->GetMenuScene())) menu->SetLayer(tag);
}

// Every tap in this menu plays the same sound through the game manager.
void tap() { GameManager::GetInstance()->PlaySoundEffect("ui_btn_tap"); }

void show(kite::Node* node, bool visible) {
    if (node != nullptr) node->setVisible(visible);
}

// Chosen over the Node overload for TextButton pointers, so a button is shown or hidden by its
// text rather than by setVisible.
void show(TextButton* button, bool visible) {
    if (button != nullptr) button->SetTextVisible(visible);
}

bool touched(TextButton* button, const kite::Vec2& p) { return button != nullptr && button->IsTouched(p); }

// A missing sprite frame is logged and yields null; every caller checks the item before using it.
MyMenuItem* makeItem(const char* frame, const kite::ktMenuCallback& callback) {
    kite::Sprite* image = kite::Sprite::createWithSpriteFrameName(frame);
    if (image == nullptr) {
        kite::log("MainMenuLayer: no sprite frame \"%s\"", frame);
        return nullptr;
    }
    return MyMenuItem::create(image, nullptr, nullptr, callback);
}

} // namespace

MainMenuLayer* MainMenuLayer::create() { return kite::finishCreate(new (std::nothrow) MainMenuLayer()); }

MainMenuLayer::~MainMenuLayer() {
    // Each button's update is registered with the scheduler: stop it before
    // the button may go.
    for (TextButton* button : m_buttons) {
        button->Remove();
        // Balances the retain taken in AddTextButton.
        button->release();
    }
}

// The button is retained and kept in m_buttons for the destructor, set up on this layer at z 94
// with jitter and the shared colour, and its text starts hidden so it appears only when
// SetPageVisible shows its page.
TextButton* MainMenuLayer::AddTextButton(const char* text, float x, float y, float width) {
    TextButton* button = TextButton::create();
    if (button == nullptr) {
        kite::log("MainMenuLayer: no button \"%s\"", text);
        return nullptr;
    }
    button->retain();
    m_buttons.push_back(button);
    button->Setup(this, 94, 0, x, y, width, kButtonHeight);
    button->SetPositionJitter(0.1f, 0.2f, 1.0f, 1.0f);
    button->SetRotationJitter(0.1f, 0.2f, 0.0f, 1.0f);
    button->SetText(text);
    button->SetColor(kButtonColour);
    button->SetTextScale(1.3f);
    button->SetTextVisible(false);
    return button;
}

kite::Label* MainMenuLayer::AddLabel(const char* text, float x, float y, float scale) {
    GameManager* manager = GameManager::GetInstance();
    // The wrap width is the design width less both margins and 180 more; e.g. a width of 1024 with
    // margins of 0 gives 844.
    const int width = static_cast<int>(manager->GetDesignWidth() - 2 * manager->GetLeftMargin() - 180);
    kite::Label* label =
        kite::Label::createWithBMFont(kFont, text, kite::TextHAlignment::CENTER, width, kite::Vec2::ZERO);
    if (label == nullptr) {
        kite::log("MainMenuLayer: no label for \"%s\"", text);
        return nullptr;
    }
    label->setPosition(kite::Vec2(x, y));
    label->setScale(scale);
    label->setColor(kLabelColour);
    label->setVisible(false);
    // Labels sit at z 94 like the buttons, above the veil at 93, so a page's text shows over the
    // tint.
    addChild(label, 94);
    return label;
}

bool MainMenuLayer::init() {
    if (!MenuLayer::init()) return false;
    GameManager* manager = GameManager::GetInstance();
    const float w = manager->GetDesignWidth();
    const float h = manager->GetDesignHeight();
    const float right = manager->GetRightEdge();

    // Both items share this one callback, which tells them apart by tag.
    auto pressed = [this](kite::Ref* sender) { OnMenuItemPressed(sender); };
    m_playItem = makeItem("ui_main_play.psd", pressed);
    m_optionsItem = makeItem("ui_main_options.psd", pressed);
    if (m_playItem != nullptr) {
        // The play item's right edge meets the manager's right edge at two thirds of the height;
        // its base position is kept so the jitter in update offsets from it instead of drifting.
        m_playItem->setPosition(kite::Vec2(right - m_playItem->getContentSize().width / 2, h * 0.66f));
        m_playItemBase = m_playItem->getPosition();
        m_playItem->setTag(kItemPlay);
    }
    if (m_optionsItem != nullptr) {
        const kite::Size size = m_optionsItem->getContentSize();
        // The options item's top-right corner meets the top-right corner of the design area.
        m_optionsItem->setPosition(kite::Vec2(w - size.width / 2, h - size.height / 2));
        m_optionsItem->setTag(kItemOptions);
    }
    m_menu = kite::Menu::create();
    if (m_menu != nullptr) {
        m_menu->setPosition(kite::Vec2::ZERO);
        for (MyMenuItem* item : {m_playItem, m_optionsItem}) {
            if (item != nullptr) m_menu->addChild(item);
        }
        m_menu->setVisible(false);
        // At z 90 the items lie above the title (89) and below the veil (93).
        addChild(m_menu, 90);
    }

    // BACK belongs to both the options and the credits pages, so SetPageVisible shows it with
    // either.
    m_backButton = AddTextButton("BACK", 100.0f, 45.0f, 200.0f);

    // The options column starts higher when the two Game Center buttons
    // head it.
    const bool gameCenter = SocialGamingManager::GetInstance()->IsGameCenterAvailable();
    // E.g. with a height of 1024: with the service, bottom 450 gives y0 737, its two buttons at
    // 737 and 647 and the other four from 557 down in steps of 90; without it, y0 and y1 are both
    // 270 + 754 / 2 = 647.
    const float bottom = gameCenter ? 450.0f : 270.0f;
    const float y0 = bottom + (h - bottom) / 2;
    const float y1 = gameCenter ? y0 - 180.0f : y0;
    if (gameCenter) {
        // Created only with the service, so these two stay null otherwise; every use of them goes
        // through the null-checking helpers.
        m_highScoresButton = AddTextButton("HIGHSCORES", w / 2, y0, w);
        m_achievementsButton = AddTextButton("ACHIEVEMENTS", w / 2, y0 - 90.0f, w);
    }
    m_soundsButton = AddTextButton("SOUNDS", w / 2, y1, w);
    m_musicButton = AddTextButton("MUSIC", w / 2, y1 - 90.0f, w);
    m_moreGamesButton = AddTextButton("MORE GAMES", w / 2, y1 - 180.0f, w);
    m_creditsButton = AddTextButton("CREDITS", w / 2, y1 - 270.0f, w);

    // The question sits in the band above y 270, with the two answers below it, 135 apart.
    m_continueLabel = AddLabel(kContinueQuestion, whole(w) / 2, whole((h - 270.0f) / 2) + 270.0f, 0.9f);
    m_yesButton = AddTextButton("YES, READY MY SHOTGUN", w / 2, (h - 270.0f) / 2, w);
    m_noButton = AddTextButton("NO, START A NEW GAME", w / 2, (h - 270.0f) / 2 - 135.0f, w);

    // Three pairs of heading and name from 85% of the height down: 90 apart within a pair, 225
    // between the pairs' headings.
    const float c = h * 0.85f;
    const float creditsY[kCreditsLines] = {whole(c),         whole(c) - 90.0f,         whole(c - 225.0f),
                                           whole(c - 225.0f) - 90.0f, whole(c - 450.0f), whole(c - 450.0f) - 90.0f};
    for (int i = 0; i < kCreditsLines; ++i) {
        m_creditsLabels[i] = AddLabel(kCreditsTexts[i], whole(w) / 2, creditsY[i], 1.2f);
    }

    // The title at z 89 is the lowest of the children added here, so every item, button and label
    // draws over it.
    m_title = kite::Sprite::create("ui_main.pvr");
    if (m_title != nullptr) {
        m_title->setPosition(kite::Vec2(half(w), half(h)));
        addChild(m_title, 89);
    } else {
        kite::log("MainMenuLayer: no title picture \"ui_main.pvr\"");
    }

    // The veil is a plain texture stretched over the design area, tinted dark red at opacity 178
    // of 255, and shown behind every page but the main one.
    m_veil = kite::Sprite::create("empty_texture.png");
    if (m_veil != nullptr) {
        m_veil->setColor(kite::Color3B(76, 0, 0));
        m_veil->setOpacity(178);
        m_veil->setAnchorPoint(kite::Vec2::ZERO);
        m_veil->setTextureRect(kite::Rect(0, 0, w, h));
        m_veil->setPosition(kite::Vec2::ZERO);
        m_veil->setVisible(false);
        addChild(m_veil, 93);
    } else {
        kite::log("MainMenuLayer: no veil picture \"empty_texture.png\"");
    }
    return true;
}

// Each showing resets the layer to the main page: touch, mouse and its update on, any other page
// hidden, the animation restarted and the toggle texts refreshed from the manager.
void MainMenuLayer::OnShow() {
    MenuLayer::OnShow();
    EnableTouch();
    EnableMouse();
    scheduleUpdate();

    // HidePage runs with the old m_page, so a page left open when the layer was last hidden is
    // closed before the menu shows.
    HidePage();
    show(m_menu, true);
    m_page = kPageMain;

    m_wobbleTimer = kWobbleInterval;
    m_optionsScale = 1.0f;
    m_optionsScaleDirection = -1.0f;
    show(m_veil, false);
    RefreshToggleTexts();
}

// The texts follow the manager's current switches, which may have changed while the layer was
// hidden.
void MainMenuLayer::RefreshToggleTexts() {
    GameManager* manager = GameManager::GetInstance();
    if (m_soundsButton != nullptr) m_soundsButton->SetText(manager->IsSoundsOn() ? "SOUNDS ON" : "SOUNDS OFF");
    if (m_musicButton != nullptr) m_musicButton->SetText(manager->IsMusicOn() ? "MUSIC ON" : "MUSIC OFF");
}

void MainMenuLayer::update(float dt) {
    // The animation runs only on the main page; the base update below runs on every page.
    if (m_page == kPageMain) {
        m_wobbleTimer -= dt;
        if (m_wobbleTimer <= 0.0f) {
            // The draws in a fixed order: rotation, x sign and size, y sign
            // and size.
            const float rotation = 17.0f + 6.0f * fraction();
            const float sx = sign();
            const float x = sx * 4.0f * fraction();
            const float sy = sign();
            const float y = sy * 4.0f * fraction();
            if (m_playItem != nullptr) {
                m_playItem->setRotation(rotation);
                m_playItem->setPosition(m_playItemBase + kite::Vec2(x, y));
            }
            m_wobbleTimer = kWobbleInterval;
            // The scale moves by twice the current frame's dt only on jitter steps; e.g. 1.0
            // falling with a dt of 0.016 becomes 0.968.
            m_optionsScale += m_optionsScaleDirection * dt * 2.0f;
            // Clamped at each end and reversed there, so the scale stays within 0.9 to 1.0.
            if (m_optionsScale < 0.9f) {
                m_optionsScale = 0.9f;
                m_optionsScaleDirection = 1.0f;
            } else if (m_optionsScale > 1.0f) {
                m_optionsScale = 1.0f;
                m_optionsScaleDirection = -1.0f;
            }
            if (m_optionsItem != nullptr) m_optionsItem->setScale(m_optionsScale);
        }
        if (m_optionsItem != nullptr) {
            // A spin of 100 degrees per second: the angle is clamped into 0 to 360, then wrapped
            // after the step, e.g. 350 plus 100 × 0.2 gives 370, set as 10.
            float angle = m_optionsItem->getRotation();
            if (angle < 0.0f) angle = 0.0f;
            if (angle > 360.0f) angle = 360.0f;
            angle += 100.0f * dt;
            if (angle > 360.0f) angle -= 360.0f;
            m_optionsItem->setRotation(angle);
        }
    }
    MenuLayer::update(dt);
}

// Shows or hides the nodes of one page; buttons that were never created (null) are passed over by
// show.
void MainMenuLayer::SetPageVisible(int page, bool visible) {
    switch (page) {
    case kPageMain: show(m_menu, visible); break;
    case kPageOptions:
        for (TextButton* button : {m_highScoresButton, m_achievementsButton, m_soundsButton, m_musicButton,
                                   m_moreGamesButton, m_creditsButton, m_backButton}) {
            show(button, visible);
        }
        break;
    case kPageCredits:
        for (kite::Label* label : m_creditsLabels) show(label, visible);
        show(m_backButton, visible);
        break;
    case kPageContinue:
        show(m_continueLabel, visible);
        show(m_yesButton, visible);
        show(m_noButton, visible);
        break;
    default: break;
    }
}

// Every page but the main one gets the veil behind it; the main page shows only the menu.
void MainMenuLayer::ShowPage(int page) {
    HidePage();
    if (page == kPageMain) {
        SetPageVisible(kPageMain, true);
    } else {
        show(m_veil, true);
        SetPageVisible(page, true);
    }
    m_page = page;
}

// Hides the current page and the veil and leaves m_page at the main page without showing the menu;
// callers show what comes next.
void MainMenuLayer::HidePage() {
    show(m_veil, false);
    SetPageVisible(m_page, false);
    m_page = kPageMain;
}

// Does what ShowPage(kPageMain) does, followed by the tap sound.
void MainMenuLayer::ReturnToMainPage() {
    HidePage();
    show(m_menu, true);
    m_page = kPageMain;
    tap();
}

// Pages are checked by the touch's location; the options page claims every touch, and the other
// pages fall through to TouchMenuItems so the menu items may still take it.
bool MainMenuLayer::OnTouchBegan(kite::Touch* touch, kite::Event* /*event*/) {
    if (m_ignoreNextTouch) {
        // The tap that closed the cross-promotion screen.
        m_ignoreNextTouch = false;
        return false;
    }
    if (isVisible() && touch != nullptr) {
        const kite::Vec2 p = touch->getLocation();
        switch (m_page) {
        case kPageOptions: {
            SocialGamingManager* gameCenter = SocialGamingManager::GetInstance();
            GameManager* manager = GameManager::GetInstance();
            if (touched(m_backButton, p)) {
                ReturnToMainPage();
            } else if (touched(m_highScoresButton, p) && gameCenter->IsGameCenterAvailable()) {
                gameCenter->ShowLeaderboard(nullptr);
                tap();
            } else if (touched(m_achievementsButton, p) && gameCenter->IsGameCenterAvailable()) {
                gameCenter->ShowAchievements();
                tap();
            } else if (touched(m_soundsButton, p)) {
                const bool on = !manager->IsSoundsOn();
                manager->SetSoundsOn(on);
                m_soundsButton->SetText(on ? "SOUNDS ON" : "SOUNDS OFF");
                // Asked after the switch: silent when sounds just went off.
                tap();
            } else if (touched(m_musicButton, p)) {
                const bool on = !manager->IsMusicOn();
                manager->SetMusicOn(on);
                m_musicButton->SetText(on ? "MUSIC ON" : "MUSIC OFF");
                tap();
            } else if (touched(m_moreGamesButton, p)) {
                URLHelper::GetInstance()->OpenMakerPage();
                tap();
            } else if (touched(m_creditsButton, p)) {
                ShowPage(kPageCredits);
                tap();
            }
            // The options page swallows every touch.
            return true;
        }
        case kPageCredits:
            if (touched(m_backButton, p)) {
                ShowPage(kPageOptions);
                tap();
            }
            break;
        case kPageContinue:
            // YES resumes a running game or continues the saved one, then switches to the game
            // scene with its default layer and starts the game music.
            if (touched(m_yesButton, p)) {
                HidePage();
                if (PlayLayer* play = playLayer()) {
                    if (play->IsGameInProgress()) {
                        play->ResumeGame();
                    } else {
                        play->ContinueSavedGame();
                    }
                }
                GameManager* manager = GameManager::GetInstance();
                manager->ChangeScene(GameManagerBase::kSceneGame, -1);
                manager->PlayGameMusic();
                tap();
            } else if (touched(m_noButton, p)) {
                // NO hides the question and shows layer 1 of the menu scene, the same switch the
                // play item makes when there is nothing to continue.
                HidePage();
                showMenuLayer(1);
                tap();
            }
            break;
        default: break;
        }
    }
    // Reached on every page but the options page, the main page included.
    return TouchMenuItems(touch);
}

void MainMenuLayer::OnMenuItemPressed(kite::Ref* sender) {
    // A pending ignore flag swallows this press too, whichever of the two handlers sees it first.
    if (m_ignoreNextTouch) {
        m_ignoreNextTouch = false;
        return;
    }
    auto* item = dynamic_cast<kite::MenuItem*>(sender);
    if (item == nullptr) return;
    if (item->getTag() == kItemPlay) {
        // A saved wave above 1 or a running game asks whether to continue; e.g. a saved wave of 1
        // with no game in progress goes straight to layer 1.
        if (GameManager::GetInstance()->GetSavegameWave() > 1 || gameInProgress()) {
            ShowPage(kPageContinue);
        } else {
            showMenuLayer(1);
        }
        tap();
    } else if (item->getTag() == kItemOptions) {
        ShowPage(kPageOptions);
        tap();
    }
}

// Steps one page back: options or continue to the main page, credits to options; on the main page
// it does nothing.
void MainMenuLayer::OnBack() {
    switch (m_page) {
    case kPageOptions:
    case kPageContinue: ReturnToMainPage(); break;
    case kPageCredits:
        ShowPage(kPageOptions);
        tap();
        break;
    default: break;
    }
}
