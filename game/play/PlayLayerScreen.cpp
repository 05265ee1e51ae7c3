// PlayLayer's screen: the HUD on the layer, the overlays (pause menu, hints,
// game-over statistics and buttons, respawn countdown) on the interface
// layer, showing and hiding, the play state, pages, the big centred message
// and the score popups.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "play/GameRandom.h"
#include "play/PlayLayer.h"
#include "play/PlayLayerAccess.h"
#include "play/PlayScreenText.h"
#include "play/Player.h"
#include "services/AdManager.h"
#include "shell/AppConfig.h"
#include "shell/GameManager.h"
#include "shell/InGameUILayer.h"

namespace {

const kite::Color3B kYellow(255, 230, 8);
const kite::Color3B kCyan(13, 255, 255);

// The HUD's z values order it within this layer, with text above icons. The overlay values order
// nodes inside the overlay container.
constexpr int kHudZ = 87;
constexpr int kHudTextZ = 88;
constexpr int kOverlayZ = 90;
// The dim background sits below the pause and statistics texts at 90. It sits above the countdown
// at 87, which therefore draws under the dim background when both are visible.
constexpr int kDimZ = 89;
constexpr int kCountdownZ = 87;
constexpr int kPopupZ = 86;

// The overlays' container sits on the interface layer just above the score
// popups (z 86), so the popups stay under the dim background as their own z
// says.
constexpr int kOverlayContainerZ = 87;

// The order must match the values array in SetPlayState, row for row.
const char* const kStatisticNames[PlayLayer::kStatisticRows] = {
    "score  :",        "waves survived  :", "total kills  :",   "headshot kills  :", "legshot kills  :",
    "bodyshot kills  :", "throwing kills  :", "falling kills  :", "bombie kills  :",   "critical kills  :",
};

// A sprite of the loaded sheets; an empty sprite (logged) when the frame is
// missing, so the layout never holds a null node.
kite::Sprite* FrameSprite(const char* name) {
    kite::Sprite* sprite = kite::Sprite::createWithSpriteFrameName(name);
    if (sprite == nullptr) {
        kite::log("PlayLayer: no sprite frame \"%s\"", name);
        sprite = kite::Sprite::create();
    }
    return sprite;
}

// The same fallback as FrameSprite: a missing font gives an empty label, so callers never get
// null.
kite::Label* FontLabel(const char* text) {
    kite::Label* label = kite::Label::createWithBMFont("font.fnt", text);
    if (label == nullptr) {
        kite::log("PlayLayer: the font \"font.fnt\" could not be loaded");
        label = kite::Label::create();
    }
    return label;
}

kite::Size SizeOf(kite::Node* node) { return node->getContentSize(); }

} // namespace

// ---------------------------------------------------------------------------
// Set-up

bool PlayLayer::init() {
    if (!GameLayer::init()) return false;
    // The container is retained because onEnter may move it under the interface layer. The retain
    // keeps it alive whatever its parent, and the destructor releases it.
    m_overlays = kite::Node::create();
    m_overlays->retain();
    // The HUD is built first, because BuildOverlays places the hints from HUD icon positions.
    BuildHud();
    BuildOverlays();
    // SetPlayer retains the new player.
    SetPlayer(Player::create());
    return true;
}

void PlayLayer::BuildHud() {
    GameManager* m = Manager();
    const float W = m->GetDesignWidth();
    const float H = m->GetDesignHeight();

    // The stage's picture comes with the first game (ResetField).
    m_background = kite::Sprite::create();
    m_background->setAnchorPoint(kite::Vec2(0.0f, 0.5f));
    // The background's left edge sits at x 0, centred on half the truncated height.
    m_background->setPosition(0.0f, std::trunc(H) / 2.0f);
    addChild(m_background, 0);

    m_pauseButton = FrameSprite("hud_pause.psd");
    kite::Size size = SizeOf(m_pauseButton);
    m_pauseButton->setPosition(W - 0.75f * size.width, H - 1.75f * size.height);
    addChild(m_pauseButton, kHudZ);

    for (int i = 0; i < kShellIcons; ++i) {
        m_shellEmpty[i] = FrameSprite("hud_bullets_d.psd");
        m_shellFull[i] = FrameSprite("hud_bullets.psd");
        size = SizeOf(m_shellFull[i]);
        // Icons overlap, spaced 0.6 widths apart from a start at 0.7 widths. With a 40-wide icon,
        // they sit at x 28, 52, 76 and so on.
        const kite::Vec2 at(0.7f * size.width + i * 0.6f * size.width, H - 0.5f * size.height);
        m_shellEmpty[i]->setPosition(at);
        // An empty icon sits at the same spot as its full icon, at 178 of 255 opacity. RefreshHud
        // shows at most one of the pair.
        m_shellEmpty[i]->setOpacity(178);
        m_shellFull[i]->setPosition(at);
        addChild(m_shellEmpty[i], kHudZ);
        addChild(m_shellFull[i], kHudZ);
    }
    for (int i = 0; i < kLifeIcons; ++i) {
        m_lifeEmpty[i] = FrameSprite("hud_lives_d.psd");
        m_lifeFull[i] = FrameSprite("hud_lives.psd");
        size = SizeOf(m_lifeFull[i]);
        // Lives fill from the right edge leftwards: icon 0 sits one width in from the right side.
        const kite::Vec2 at(W - (i + 1) * size.width, H - 0.5f * size.height);
        m_lifeEmpty[i]->setPosition(at);
        m_lifeEmpty[i]->setOpacity(178);
        m_lifeFull[i]->setPosition(at);
        addChild(m_lifeEmpty[i], kHudZ);
        addChild(m_lifeFull[i], kHudZ);
    }

    m_scoreIcon = FrameSprite("hud_score.psd");
    size = SizeOf(m_scoreIcon);
    m_scoreIcon->setPosition(m->GetLeftMargin() + 540.0f, H - 0.5f * size.height);
    addChild(m_scoreIcon, kHudZ);
    m_scoreLabel = FontLabel("0");
    m_scoreLabel->setColor(kYellow);
    m_scoreLabel->setPosition(m_scoreIcon->getPositionX(), m_scoreIcon->getPositionY() + 10.0f);
    addChild(m_scoreLabel, kHudTextZ);
    m_bestLabel = FontLabel("BEST:0");
    m_bestLabel->setColor(kCyan);
    m_bestLabel->setScale(0.6f);
    m_bestLabel->setPosition(m_scoreIcon->getPositionX(), m_scoreIcon->getPositionY() - 30.0f);
    addChild(m_bestLabel, kHudTextZ);

    m_grenadeIcon = FrameSprite("hud_grenades.psd");
    size = SizeOf(m_grenadeIcon);
    m_grenadeIcon->setPosition(size.width, H - 1.5f * size.height);
    addChild(m_grenadeIcon, kHudZ);
    m_grenadeLabel = FontLabel("x0");
    m_grenadeLabel->setScale(1.1f);
    m_grenadeLabel->setAnchorPoint(kite::Vec2(0.0f, 0.5f));
    m_grenadeLabel->setPosition(m_grenadeIcon->getPositionX() + 0.6f * size.width, m_grenadeIcon->getPositionY());
    addChild(m_grenadeLabel, kHudZ);

    m_bigMessageLabel = FontLabel("MESSAGE");
    m_bigMessageLabel->setColor(kCyan);
    m_bigMessageLabel->setPosition(W / 2.0f, H / 2.0f);
    m_bigMessageLabel->setVisible(false);
    addChild(m_bigMessageLabel, kHudZ);
}

void PlayLayer::BuildOverlays() {
    GameManager* m = Manager();
    const float W = m->GetDesignWidth();
    const float H = m->GetDesignHeight();
    kite::Node* parent = m_overlays;

    m_shareButton = FrameSprite("ui_share_icon.psd");
    m_shareButton->setAnchorPoint(kite::Vec2(0.0f, 1.0f));
    m_shareButton->setVisible(false);
    parent->addChild(m_shareButton, kOverlayZ);

    m_earnLifeButton = FrameSprite("ui_earn_life.psd");
    m_earnLifeButton->setPosition(W - 225.0f, 0.75f * H);
    m_earnLifeButton->setVisible(false);
    parent->addChild(m_earnLifeButton, kOverlayZ);

    m_countdownLabel = FontLabel("0");
    m_countdownLabel->setColor(kCyan);
    m_countdownLabel->setPosition(W / 2.0f, 0.4f * H);
    m_countdownLabel->setVisible(false);
    parent->addChild(m_countdownLabel, kCountdownZ);

    m_dimBackground = kite::Sprite::create("empty_texture.png");
    if (m_dimBackground == nullptr) {
        kite::log("PlayLayer: no image \"empty_texture.png\"");
        m_dimBackground = kite::Sprite::create();
    }
    m_dimBackground->setTextureRect(kite::Rect(0.0f, 0.0f, W, H));
    m_dimBackground->setColor(kite::Color3B(76, 0, 0));
    m_dimBackground->setOpacity(127);
    m_dimBackground->setAnchorPoint(kite::Vec2(0.0f, 0.0f));
    m_dimBackground->setPosition(0.0f, 0.0f);
    m_dimBackground->setVisible(false);
    parent->addChild(m_dimBackground, kDimZ);

    const float y0 = (H - 180.0f) / 2.0f + 45.0f;
    m_pauseTitle = FontLabel("PAUSED");
    m_pauseTitle->setColor(kYellow);
    m_pauseTitle->setScale(1.7f);
    m_pauseTitle->setPosition(W / 2.0f, y0 + 180.0f);
    m_pauseTitle->setVisible(false);
    parent->addChild(m_pauseTitle, kOverlayZ);
    const char* const texts[3] = {"RESUME", "RESTART", "QUIT"};
    for (int i = 0; i < 3; ++i) m_pauseButtons[i] = play_text::MakeButton(parent, kOverlayZ, texts[i], W / 2.0f, y0 - 90.0f * i, W, kCyan, 1.3f);

    // The hints are placed by HUD nodes cut to whole pixels.
    auto whole = [](const kite::Vec2& v) { return kite::Vec2(std::trunc(v.x), std::trunc(v.y)); };
    // The hint placement below reads m_shellFull[2] and m_lifeFull[2], so kShellIcons and
    // kLifeIcons must each be at least 3.
    const char* const hintFrames[kHintSprites] = {"hud_tutorial_ammo.psd",       "hud_tutorial_score.psd",
                                                  "hud_tutorial_lives.psd",      "hud_tutorial_shoot_tap.psd",
                                                  "hud_tutorial_reload_tap.psd", "hud_tutorial_grenade.psd"};
    for (int i = 0; i < kHintSprites; ++i) {
        m_hints[i] = FrameSprite(hintFrames[i]);
        m_hints[i]->setVisible(false);
        parent->addChild(m_hints[i], kOverlayZ);
    }
    {
        const kite::Vec2 at = whole(m_shellFull[2]->getPosition());
        const kite::Size icon = SizeOf(m_shellFull[2]);
        m_hints[0]->setAnchorPoint(kite::Vec2(0.0f, 0.5f));
        m_hints[0]->setPosition(at.x + icon.width / 2.0f,
                                at.y + icon.height / 2.0f - SizeOf(m_hints[0]).height / 2.0f);
    }
    {
        const kite::Vec2 at = whole(m_scoreIcon->getPosition());
        const kite::Size icon = SizeOf(m_scoreIcon);
        m_hints[1]->setPosition(at.x, at.y - icon.height / 2.0f - SizeOf(m_hints[1]).height / 2.0f);
    }
    {
        const kite::Vec2 at = whole(m_lifeFull[2]->getPosition());
        const kite::Size icon = SizeOf(m_lifeFull[2]);
        m_hints[2]->setPosition(at.x + icon.width / 2.0f,
                                at.y - icon.height / 2.0f - SizeOf(m_hints[2]).height / 2.0f);
    }
    m_hints[3]->setPosition(W / 2.0f, H / 2.0f);
    // This method sets only hint 4's anchor and leaves its position at the default.
    m_hints[4]->setAnchorPoint(kite::Vec2(0.0f, 0.5f));
    {
        const kite::Vec2 at = whole(m_grenadeIcon->getPosition());
        m_hints[5]->setAnchorPoint(kite::Vec2(0.0f, 1.0f));
        // Hint 5's top-left corner sits one icon width left of the grenade icon's centre.
        m_hints[5]->setPosition(at.x - SizeOf(m_grenadeIcon).width, at.y);
    }

    // This first column depends only on rewarded-video support. ShowStatistics later moves the
    // column by whether the earn-life button is shown.
    const float column = AdManager::GetInstance()->IsRewardedVideoSupported() ? 0.4f * W : 0.6f * W;
    for (int i = 0; i < kStatisticRows; ++i) {
        // Rows step 55 units down from 0.8 of the height, so with 10 rows the last sits at 0.8H -
        // 495.
        const float y = 0.8f * H - 55.0f * i;
        m_statValues[i] = FontLabel("0");
        m_statNames[i] = FontLabel(kStatisticNames[i]);
        for (kite::Label* label : {m_statValues[i], m_statNames[i]}) {
            label->setColor(kYellow);
            label->setScale(0.85f);
            label->setVisible(false);
            parent->addChild(label, kOverlayZ);
        }
        m_statValues[i]->setAnchorPoint(kite::Vec2(0.0f, 0.5f));
        m_statValues[i]->setPosition(column, y);
        // Names are anchored right and values left at the same x, so each name ends where its
        // value begins.
        m_statNames[i]->setAnchorPoint(kite::Vec2(1.0f, 0.5f));
        m_statNames[i]->setPosition(column, y);
    }
    m_menuButton = play_text::MakeButton(parent, kOverlayZ, "MENU", 100.0f, 45.0f, 200.0f, kCyan, 1.3f);
}

PlayLayer::~PlayLayer() {
    // Nothing may outlive the layer it draws on.
    DestroyAllObjects(false);
    for (TextButton* button : m_pauseButtons) play_text::RemoveButton(button);
    play_text::RemoveButton(m_menuButton);
    if (m_overlays != nullptr) {
        // The container may sit under the interface layer, so it is detached before its retained
        // reference is released.
        m_overlays->removeFromParent();
        m_overlays->release();
    }
}

void PlayLayer::onEnter() {
    GameLayer::onEnter();
    // Only the first entry attaches the container. Every later entry finds it already parented and
    // returns.
    if (m_overlays->getParent() != nullptr) return;
    kite::Node* scene = getParent();
    m_interfaceLayer = scene != nullptr ? scene->getChildByTag(InGameUILayer::kTag) : nullptr;
    // If the tag lookup returns this layer itself, it is treated as having no interface layer, and
    // the overlays go on this layer instead.
    if (m_interfaceLayer == this) m_interfaceLayer = nullptr;
    if (m_interfaceLayer != nullptr) {
        m_interfaceLayer->addChild(m_overlays, kOverlayContainerZ);
        // The first show comes before the first entry (the scene change
        // shows the layer, the scene enters at the next frame): the
        // interface layer, hidden when the scene took it, is shown now.
        if (isVisible()) m_interfaceLayer->setVisible(true);
    } else {
        addChild(m_overlays, kOverlayContainerZ);
    }
}

// ---------------------------------------------------------------------------
// Showing and hiding

void PlayLayer::OnShow() {
    GameLayer::OnShow();
    EnableTouch();
    EnableKeyboard();
    EnableMouse();
    // Updates run only while the layer is shown, because OnHide unschedules them.
    scheduleUpdateWithPriority(0);
    if (m_interfaceLayer != nullptr) m_interfaceLayer->setVisible(true);
    // Showing the layer clears the pages, the end-screen buttons, the countdown and the quit
    // request, so a new game starts with no overlay state left over.
    m_openPage = kNoPage;
    m_previousPage = kNoPage;
    m_pauseTitle->setVisible(false);
    for (TextButton* button : m_pauseButtons) play_text::SetButtonTextVisible(button, false);
    ShowStatistics(false);
    m_earnLifePending = false;
    m_earnLifeButton->setVisible(false);
    m_shareButton->setVisible(false);
    m_countdownLabel->setVisible(false);
    m_countdownActive = false;
    m_countdownTime = 0.0f;
    m_countdownCount = 0;
    m_quitRequest = false;
}

void PlayLayer::OnHide() {
    GameLayer::OnHide();
    unscheduleUpdate();
    if (m_interfaceLayer != nullptr) m_interfaceLayer->setVisible(false);
    m_dimBackground->setVisible(false);
    m_openPage = kNoPage;
    m_previousPage = kNoPage;
    if (AppConfig::GetInstance()->IsBannerEnabled()) AdManager::GetInstance()->UnloadBanner();
}

bool PlayLayer::IsGamePaused() {
    // The game counts as paused while the layer is hidden, while any page is open, or while either
    // hint flag is set.
    if (!isVisible() || m_openPage != kNoPage || m_movementHint) return true;
    return m_grenadeHint;
}

void PlayLayer::SetPaused(bool paused) {
    GameManager* m = Manager();
    if (paused) {
        m->PauseAllSoundEffects();
    } else {
        m->ResumeAllSoundEffects();
    }
    if (m_pPlayer != nullptr) m_pPlayer->SetPaused(paused);
    // Only the player and the active objects are paused; pooled objects are left as they are.
    for (int kind = 0; kind < kPoolKindCount; ++kind) {
        for (auto* node = m_activeObjects[kind].front; node != nullptr; node = node->next) {
            node->value->SetPaused(paused);
        }
    }
}

// ---------------------------------------------------------------------------
// Pages

void PlayLayer::ShowPage(int page) {
    // The open page is recorded before HidePage clears it, so m_previousPage keeps the page that
    // was open before this one.
    m_previousPage = m_openPage;
    HidePage();
    m_openPage = page;
    // HidePage hid the dim background, so it is shown again for the new page.
    m_dimBackground->setVisible(true);
    if (page == kPausePage) {
        m_pauseTitle->setVisible(true);
        for (TextButton* button : m_pauseButtons) play_text::SetButtonTextVisible(button, true);
        m_pauseTitle->setOpacity(255);
        m_pauseTitleDirection = -1.0f;
    }
}

void PlayLayer::HidePage() {
    m_dimBackground->setVisible(false);
    if (m_openPage == kPausePage) {
        m_pauseTitle->setVisible(false);
        for (TextButton* button : m_pauseButtons) play_text::SetButtonTextVisible(button, false);
    }
    m_openPage = kNoPage;
}

// ---------------------------------------------------------------------------
// Play state and the game-over screen

void PlayLayer::PlaceShareButton() {
    kite::Label* first = m_statValues[0];
    const kite::Vec2 at = first->getPosition();
    const kite::Size size = first->getContentSize();
    const float sc = first->getScale();
    // The button's anchor is its top-left corner, which goes at the scaled right end of the score
    // value, half that value's scaled height above its centre.
    m_shareButton->setPosition(at.x + size.width * sc, at.y + 0.5f * size.height * sc);
}

void PlayLayer::SetPlayState(int state) {
    // Every state change restarts the state timer and hides both end-screen buttons. Only the
    // game-over state shows them again.
    m_playState = state;
    m_stateTime = 0.0f;
    m_earnLifeButton->setVisible(false);
    m_shareButton->setVisible(false);
    if (state != kPlayStateGameOver) return;

    GameManager* m = Manager();
    if (m->IsSocialShareSupported()) {
        m_shareButton->setVisible(true);
        m_shareButton->setScale(1.0f);
        PlaceShareButton();
        m_sharePulse = 1.0f;
        m_sharePulseDirection = 1.0f;
    }
    AppConfig* config = AppConfig::GetInstance();
    AdManager* ads = AdManager::GetInstance();
    const bool video =
        config->IsRewardedVideoEnabled() && ads->IsRewardedVideoSupported() && ads->IsRewardedVideoAvailable();
    const bool interstitial =
        config->IsInterstitialEnabled() && ads->IsInterstitialSupported() && ads->IsInterstitialReady();
    // Earn-life is offered only when a rewarded video or an interstitial can be shown right now,
    // and only if it has not been used already.
    if ((video || interstitial) && !m->GetEarnLifeAlreadyUsed()) {
        m_earnLifeButton->setVisible(true);
        m_earnLifeButton->setScale(1.75f);
        m_earnLifePulse = 1.75f;
        m_earnLifePulseDirection = 1.0f;
    }
    m_dimBackground->setVisible(true);

    const int values[kStatisticRows] = {
        m_score,
        m_wave - 1,
        m_counters[kKills],
        m_counters[kHeadshotKills],
        m_counters[kLegshotKills],
        m_counters[kBodyshotKills],
        m_counters[kThrowingKills],
        m_counters[kFallingKills],
        m_counters[kBombieKills],
        m_counters[kCriticalKills],
    };
    char text[32];
    for (int i = 0; i < kStatisticRows; ++i) {
        // The buffer of 32 fits two spaces plus any int.
        std::snprintf(text, sizeof text, "  %i", values[i]);
        m_statValues[i]->setString(text);
    }
    // This call comes after the earn-life visibility is decided, because ShowStatistics places the
    // column by that visibility.
    ShowStatistics(true);
}

void PlayLayer::ShowStatistics(bool visible) {
    for (int i = 0; i < kStatisticRows; ++i) {
        m_statValues[i]->setVisible(visible);
        m_statNames[i]->setVisible(visible);
    }
    play_text::SetButtonTextVisible(m_menuButton, visible);
    if (!visible) return;
    const float W = Manager()->GetDesignWidth();
    // The column sits at 0.4 of the width while the earn-life button is shown, and at 0.6
    // otherwise.
    const float column = m_earnLifeButton->isVisible() ? 0.4f * W : 0.6f * W;
    for (int i = 0; i < kStatisticRows; ++i) {
        m_statValues[i]->setPositionX(column);
        m_statNames[i]->setPositionX(column);
    }
    if (Manager()->IsSocialShareSupported()) PlaceShareButton();
}

void PlayLayer::PulseEndScreenButtons(float dt) {
    if (m_earnLifeButton->isVisible()) {
        // The earn-life button swings between scale 1.75 and 2.0 at 0.5 per second, 0.5 seconds
        // each way. The share button below swings between 1.0 and 1.25 at 1 per second, 0.25
        // seconds each way.
        m_earnLifePulse += m_earnLifePulseDirection * 0.5f * dt;
        if (m_earnLifePulse >= 2.0f) {
            m_earnLifePulse = 2.0f;
            m_earnLifePulseDirection = -1.0f;
        } else if (m_earnLifePulse <= 1.75f) {
            m_earnLifePulse = 1.75f;
            m_earnLifePulseDirection = 1.0f;
        }
        m_earnLifeButton->setScale(m_earnLifePulse);
    }
    if (m_shareButton->isVisible()) {
        m_sharePulse += m_sharePulseDirection * dt;
        if (m_sharePulse >= 1.25f) {
            m_sharePulse = 1.25f;
            m_sharePulseDirection = -1.0f;
        } else if (m_sharePulse <= 1.0f) {
            m_sharePulse = 1.0f;
            m_sharePulseDirection = 1.0f;
        }
        m_shareButton->setScale(m_sharePulse);
    }
}

// ---------------------------------------------------------------------------
// HUD

float PlayLayer::GetBannerHeight() {
    AdManager* ads = AdManager::GetInstance();
    // Returns zero when banners are disabled or none is showing.
    if (!AppConfig::GetInstance()->IsBannerEnabled() || !ads->IsBannerShowing()) return 0.0f;
    GameManager* m = Manager();
    // The banner's height is divided by the game scale and multiplied by the resource scale to get
    // design units.
    return static_cast<float>(ads->GetBannerHeight()) / m->GetScale() * m->GetResourceScale();
}

void PlayLayer::RefreshHud() {
    GameManager* m = Manager();
    // With banners enabled, each HUD element is placed at the height BuildHud gives it, moved down
    // by the banner height. A height of zero restores BuildHud's positions.
    if (AppConfig::GetInstance()->IsBannerEnabled()) {
        const float H = m->GetDesignHeight();
        const float b = GetBannerHeight();
        m_pauseButton->setPositionY(H - (1.75f * SizeOf(m_pauseButton).height + b));
        for (int i = 0; i < kShellIcons; ++i) {
            const float y = H - (0.5f * SizeOf(m_shellFull[i]).height + b);
            m_shellFull[i]->setPositionY(y);
            m_shellEmpty[i]->setPositionY(y);
        }
        for (int i = 0; i < kLifeIcons; ++i) {
            const float y = H - (0.5f * SizeOf(m_lifeFull[i]).height + b);
            m_lifeFull[i]->setPositionY(y);
            m_lifeEmpty[i]->setPositionY(y);
        }
        m_scoreIcon->setPositionY(H - (0.5f * SizeOf(m_scoreIcon).height + b));
        m_scoreLabel->setPositionY(m_scoreIcon->getPositionY() + 10.0f);
        m_bestLabel->setPositionY(m_scoreIcon->getPositionY() - 30.0f);
        m_grenadeIcon->setPositionY(H - (1.5f * SizeOf(m_grenadeIcon).height + b));
        m_grenadeLabel->setPositionY(m_grenadeIcon->getPositionY());
    }

    m_scoreShown.Show(m_scoreLabel, m_score);
    // The best label shows the current score once it passes the stored best.
    m_bestShown.Show(m_bestLabel, m_score > m->GetBestScore() ? m_score : m->GetBestScore());

    Player* player = GetPlayerFigure();
    const int shells = player != nullptr ? player->GetShells() : 0;
    const int maxShells = player != nullptr ? player->GetMaxShells() : 0;
    const int lives = player != nullptr ? player->GetLives() : 0;
    const int maxLives = player != nullptr ? player->GetMaxLives() : 0;
    // Icons below the count are full, icons from the count up to the maximum are empty, and icons
    // beyond the maximum are hidden. For example, 2 shells of 4 across 6 icons gives full, full,
    // empty, empty, hidden, hidden.
    for (int i = 0; i < kShellIcons; ++i) {
        m_shellFull[i]->setVisible(i < shells);
        m_shellEmpty[i]->setVisible(i >= shells && i < maxShells);
    }
    for (int i = 0; i < kLifeIcons; ++i) {
        m_lifeFull[i]->setVisible(i < lives);
        m_lifeEmpty[i]->setVisible(i >= lives && i < maxLives);
    }
    m_grenadesShown.Show(m_grenadeLabel, player != nullptr ? player->GetGrenades() : 0);
}

// ---------------------------------------------------------------------------
// The big message and the score popups

void PlayLayer::ShowBigMessage(const std::string& text) {
    // The texts are short; the buffer of the screen holds 31 characters.
    m_bigMessageText = text.substr(0, 31);
    // Resets the animation to state 0. The states run in the order 0, grow to 1.5 at 5 per second
    // (0.3 s); 2, shake for 1.5 s; 1, fade at 2 per second (0.5 s) while still growing; 3, done
    // and hidden. A new message restarts at state 0 from wherever the old one was.
    m_bigMessageState = 0;
    m_bigMessageShowTime = 2.0f;
    m_bigMessageJoltTimer = 0.1f;
    m_bigMessageOpacity = 1.0f;
    m_bigMessageRotation = 0.0f;
    m_bigMessageScale = 0.0f;
    GameManager* m = Manager();
    m_bigMessageLabel->setVisible(true);
    m_bigMessageLabel->setString(m_bigMessageText);
    m_bigMessageLabel->setScale(0.0f);
    m_bigMessageLabel->setPosition(m->GetDesignWidth() / 2.0f, m->GetDesignHeight() / 2.0f);
    m_bigMessageLabel->setRotation(0.0f);
    m_bigMessageLabel->setOpacity(255);
}

void PlayLayer::UpdateBigMessage(float step) {
    GameManager* m = Manager();
    const kite::Vec2 centre(m->GetDesignWidth() / 2.0f, m->GetDesignHeight() / 2.0f);
    switch (m_bigMessageState) {
    case 0:
        m_bigMessageScale += 5.0f * step;
        if (m_bigMessageScale > 1.5f) {
            m_bigMessageScale = 1.5f;
            m_bigMessageState = 2;
            m_bigMessageShowTime = 1.5f;
            m_bigMessageJoltTimer = 0.1f;
        }
        break;
    case 2: {
        m_bigMessageJoltTimer -= step;
        m_bigMessageShowTime -= step;
        // Each frame starts from the centre, so a jolt's offset shows only on the frame where the
        // timer runs out. The random rotation lasts until the next jolt.
        kite::Vec2 at = centre;
        if (m_bigMessageJoltTimer <= 0.0f) {
            m_bigMessageRotation = game_random::Uniform(0.0f, 2.0f);
            if (std::rand() % 100 >= 50) m_bigMessageRotation = -m_bigMessageRotation;
            const float scale = m_bigMessageScale;
            const bool left = std::rand() % 100 + 1 >= 50;
            const float dx = 4.0f * scale * game_random::Uniform(0.0f, 1.0f);
            at.x += left ? -dx : dx;
            const bool down = std::rand() % 100 + 1 >= 50;
            const float dy = 4.0f * scale * game_random::Uniform(0.0f, 1.0f);
            at.y += down ? -dy : dy;
            // The first jolt comes after 0.1 s and each one after it every 0.15 s.
            m_bigMessageJoltTimer = 0.15f;
        }
        if (m_bigMessageShowTime < 0.0f) {
            m_bigMessageState = 1;
            m_bigMessageRotation = 0.0f;
            at = centre;
        }
        m_bigMessageLabel->setPosition(at);
        break;
    }
    case 1:
        m_bigMessageOpacity -= 2.0f * step;
        m_bigMessageScale += 7.0f * step;
        if (m_bigMessageOpacity <= 0.0f) {
            m_bigMessageState = 3;
            m_bigMessageLabel->setVisible(false);
            // A wave announcement pays its milestone only when it finishes fading. One that is
            // replaced before then never reaches this point.
            if (m_bigMessageText.find("WAVE") != std::string::npos) PayWaveMilestone();
        }
        break;
    default:
        return;
    }
    // The step that ends the fade returns here, so the opacity conversion below never sees a
    // negative value.
    if (m_bigMessageState == 3) return;
    m_bigMessageLabel->setScale(m_bigMessageScale);
    m_bigMessageLabel->setOpacity(static_cast<uint8_t>(std::trunc(m_bigMessageOpacity * 255.0f)));
    m_bigMessageLabel->setRotation(m_bigMessageRotation);
}

void PlayLayer::ShowBonusMessage(const std::string& text) {
    if (PaysPoints()) ShowBigMessage(text);
}

void PlayLayer::ShowScorePopup(const std::string& text, float x, float y) {
    // A popup tells of points paid; a dead player is paid none.
    if (!PaysPoints()) return;
    // Popups go on the interface layer when there is one, otherwise on this layer, at z 86. That
    // puts them under the overlay container at 87.
    play_text::ShowPopup(text, kite::Vec2(x, y), m_interfaceLayer != nullptr ? m_interfaceLayer : this, kPopupZ);
}
