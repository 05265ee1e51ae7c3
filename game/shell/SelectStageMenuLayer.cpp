/*
 * Builds and runs the stage-select screen. init creates every node once, OnShow rereads the unlock
 * state from the game manager, and the touch handlers route each touch to back, a stage field or
 * the music page. The music page is a veil plus five reusable rows. RefreshMusicRows fills those
 * rows for page 0 (tracks 1 to 5) or page 1 (tracks 6 to 10), and TurnMusicPage moves from the
 * first page to the second and then closes. While the page is closed, update wobbles the
 * unlockable-musics button around its saved base position.
 */
#include "shell/SelectStageMenuLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/RefCreate.h"
#include "base/Touch.h"
#include "play/PlayLayer.h"
#include "shell/GameManager.h"
#include "shell/MenuLayout.h"
#include "shell/MenuScene.h"
#include "shell/MyMenuItem.h"

namespace {

using menu_layout::fraction;
using menu_layout::half;
using menu_layout::sign;
using menu_layout::whole;

const char* const kFont = "font.fnt";
const kite::Color3B kGreen(0, 255, 26);
constexpr float kWobbleInterval = 0.075f;
// Where a locked track's number spot sits: right of the screen's middle and
// below the row's middle.
constexpr float kSpotRight = 436.0f;
constexpr float kSpotDrop = 19.0f;

// snprintf truncates anything past 63 characters, so the returned string is always terminated.
std::string format(const char* pattern, int a) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

std::string format(const char* pattern, int a, int b) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// A left-aligned label of the menu font, added to the layer (null, logged,
// when the font cannot be read).
kite::Label* addLabel(kite::Node* layer, const std::string& text, const kite::Vec2& position, float scale, int z) {
    kite::Label* label = kite::Label::createWithBMFont(kFont, text, kite::TextHAlignment::LEFT, 0, kite::Vec2::ZERO);
    if (label == nullptr) {
        kite::log("SelectStageMenuLayer: no label for \"%s\"", text.c_str());
        return nullptr;
    }
    label->setPosition(position);
    label->setScale(scale);
    layer->addChild(label, z);
    return label;
}

kite::Sprite* addFrameSprite(kite::Node* layer, const char* frame, const kite::Vec2& position, int z) {
    kite::Sprite* sprite = kite::Sprite::createWithSpriteFrameName(frame);
    if (sprite == nullptr) {
        kite::log("SelectStageMenuLayer: no sprite frame \"%s\"", frame);
        return nullptr;
    }
    sprite->setPosition(position);
    layer->addChild(sprite, z);
    return sprite;
}

void show(kite::Node* node, bool visible) {
    if (node != nullptr) node->setVisible(visible);
}

void setText(kite::Label* label, const std::string& text) {
    if (label != nullptr) label->setString(text);
}

// Null when there is no game scene, or when its child with PlayLayer::kTag is not a PlayLayer;
// callers must check.
PlayLayer* playLayer() {
    CommonScene* game = GameManager::GetInstance()->GetGameScene();
    return game != nullptr ? dynamic_cast<PlayLayer*>(game->getChildByTag(PlayLayer::kTag)) : nullptr;
}

void showMenuLayer(int tag) {
    if (auto* menu = dynamic_cast<MenuScene*>(GameManager::GetInstance()->GetMenuScene())) menu->SetLayer(tag);
}

void tap() { GameManager::GetInstance()->PlaySoundEffect("ui_btn_tap"); }

// The thresholds of track t (1 to 10): headshot and legshot kills for
// tracks 1 to 5, bombie and falling kills for 6 to 10.
void trackThresholds(int track, int* first, int* second) {
    // i is the track's place within its page. Track 3 gives i = 2, so 100 headshots and 50
    // legshots. Track 8 gives i = 2, so 300 bombie and 225 falling kills.
    const int i = (track - 1) % SelectStageMenuLayer::kMusicRows;
    if (track <= SelectStageMenuLayer::kMusicRows) {
        *first = 50 * i;
        *second = 25 * i;
    } else {
        *first = 100 * (i + 1);
        *second = 75 * (i + 1);
    }
}

} // namespace

SelectStageMenuLayer* SelectStageMenuLayer::create() { return kite::finishCreate(new (std::nothrow) SelectStageMenuLayer()); }

bool SelectStageMenuLayer::init() {
    if (!MenuLayer::init()) return false;
    GameManager* manager = GameManager::GetInstance();
    const float w = manager->GetDesignWidth();
    const float h = manager->GetDesignHeight();
    const float l = manager->GetLeftMargin();

    // The picture is chosen on every show.
    m_background = kite::Sprite::create();
    // Tag 0 marks that no stage picture is loaded yet, so the first OnShow with any unlocked stage
    // always sets a texture.
    if (m_background != nullptr) {
        m_background->setPosition(kite::Vec2(half(w), half(h)));
        m_background->setTag(0);
        addChild(m_background, 89);
    }

    if (kite::Sprite* image = kite::Sprite::createWithSpriteFrameName("ui_selectstage_unlockablemusics.psd")) {
        m_musicItem = MyMenuItem::create(image, nullptr, nullptr,
                                         [this](kite::Ref* sender) { OnMenuItemPressed(sender); });
    } else {
        kite::log("SelectStageMenuLayer: no sprite frame \"ui_selectstage_unlockablemusics.psd\"");
    }
    m_menu = kite::Menu::create();
    if (m_menu != nullptr) {
        m_menu->setPosition(kite::Vec2::ZERO);
        if (m_musicItem != nullptr) {
            // The button's left edge sits on the left margin. The position is saved as the fixed
            // base the wobble offsets from, so repeated jitters never drift.
            m_musicItem->setPosition(kite::Vec2(l + m_musicItem->getContentSize().width / 2, 230.0f));
            m_musicItemBase = m_musicItem->getPosition();
            m_musicItem->setTag(kMusicItemTag);
            m_menu->addChild(m_musicItem);
        }
        addChild(m_menu, 90);
    }

    // Two sets of three lines, 40 apart going down. The third line of each set is the green to-go
    // count that OnShow rewrites, and index set * 3 + line matches GetStageLabel. The kill numbers
    // in the first lines are fixed text kept in step with kStage2Kills and kStage3Kills.
    const char* const stageLines[3] = {"ZOMBIES TO UNLOCK", "TO GO!", nullptr};
    const float stageX[2] = {l + 760.0f, l + 785.0f};
    const float stageY[2] = {548.0f, 193.0f};
    for (int set = 0; set < 2; ++set) {
        const char* first = set == 0 ? "KILL 250 THROWING" : "KILL 500 THROWING";
        for (int line = 0; line < 3; ++line) {
            const char* text = line == 0 ? first : stageLines[line - 1];
            kite::Label* label =
                addLabel(this, text, kite::Vec2(stageX[set], stageY[set] - 40.0f * line), 0.6f, 90);
            if (label != nullptr && line == 2) label->setColor(kGreen);
            m_stageLabels[set * 3 + line] = label;
        }
    }

    // A black, mostly opaque sheet (178 of 255) stretched to the design size. At z 93 it sits
    // above the menu (90) and below the rows (94, 95), so it dims the stage screen behind the
    // music page.
    m_veil = kite::Sprite::create("empty_texture.png");
    if (m_veil != nullptr) {
        m_veil->setColor(kite::Color3B(0, 0, 0));
        m_veil->setOpacity(178);
        m_veil->setAnchorPoint(kite::Vec2::ZERO);
        m_veil->setTextureRect(kite::Rect(0, 0, w, h));
        m_veil->setPosition(kite::Vec2::ZERO);
        m_veil->setVisible(false);
        addChild(m_veil, 93);
    } else {
        kite::log("SelectStageMenuLayer: no veil picture \"empty_texture.png\"");
    }

    for (int i = 0; i < kMusicRows; ++i) {
        MusicRow& row = m_rows[i];
        // Five strips of height h/5, each row centred in its own. With h = 768, row 0 sits at
        // 691.2 and row 4 at 76.8, before whole().
        const float y = whole(h - h / 10 - i * h / 5);
        row.unlockedIcon = addFrameSprite(this, "ui_unlockablemusics_unlockedicon.psd",
                                          kite::Vec2(whole(w / 2 - 429), y), 94);
        // Without the icon, the track label falls back to the icon's x position.
        const float iconWidth = row.unlockedIcon != nullptr ? row.unlockedIcon->getContentSize().width : 0.0f;
        const float trackX = whole(w / 2 - 429 + 0.75f * iconWidth);
        row.trackLabel = addLabel(this, "MUSIC No.X", kite::Vec2(trackX, y), 1.0f, 94);
        row.unlockedLabel = addLabel(this, " - UNLOCKED", kite::Vec2(trackX + 300, y), 1.0f, 94);
        if (row.unlockedLabel != nullptr) row.unlockedLabel->setColor(kGreen);
        for (kite::Label* label : {row.trackLabel, row.unlockedLabel}) {
            if (label != nullptr) label->setAnchorPoint(kite::Vec2(0.0f, 0.5f));
        }
        row.lockedIcon = addFrameSprite(this, "ui_unlockablemusics_locked.psd", kite::Vec2(whole(w / 2), y), 94);
        // Inside the row's strip, below the condition and right of the
        // to-go line: further right or lower, the spot's badge would reach
        // the tablet's right edge and the bottom row the screen's bottom.
        const kite::Vec2 spot(whole(w / 2) + kSpotRight, y - kSpotDrop);
        row.numberSpot = addFrameSprite(this, "ui_unlockablemusics_numberspot.psd", spot, 95);
        row.numberLabel = addLabel(this, "0", kite::Vec2(whole(spot.x + 4), whole(spot.y - 10)), 0.8f, 95);
        if (row.numberLabel != nullptr) row.numberLabel->setColor(kite::Color3B(0, 0, 0));
        row.conditionLabel = addLabel(this, "MAKE XY HEADSHOT AND XY LEGSHOT KILLS TO UNLOCK.",
                                      kite::Vec2(whole(l + 550), y + 20), 0.6f, 95);
        row.toGoLabel = addLabel(this, "XY AND XY TO GO!", kite::Vec2(whole(l + 550), y - 20), 0.6f, 95);
        if (row.toGoLabel != nullptr) row.toGoLabel->setColor(kGreen);
        // Both variants are built for every row but start hidden; RefreshMusicRows chooses which
        // one shows.
        SetRowVisible(row, false, false);
    }
    return true;
}

// Passing false and false hides the whole row. The two flags are independent, so passing true for
// both would show both variants at once.
void SelectStageMenuLayer::SetRowVisible(const MusicRow& row, bool unlockedVariant, bool lockedVariant) {
    show(row.unlockedIcon, unlockedVariant);
    show(row.trackLabel, unlockedVariant);
    show(row.unlockedLabel, unlockedVariant);
    show(row.lockedIcon, lockedVariant);
    show(row.numberSpot, lockedVariant);
    show(row.numberLabel, lockedVariant);
    show(row.conditionLabel, lockedVariant);
    show(row.toGoLabel, lockedVariant);
}

void SelectStageMenuLayer::OnShow() {
    MenuLayer::OnShow();
    EnableTouch();
    EnableMouse();
    scheduleUpdate();

    // Every show starts with the music page closed on its first page, and the first wobble comes
    // one interval later.
    m_musicPageOpen = false;
    m_musicPageIndex = 0;
    m_wobbleTimer = kWobbleInterval;

    GameManager* manager = GameManager::GetInstance();
    int highest = 0;
    // Counts down from 3 and stops at the first unlocked stage. With stages 1 and 2 unlocked,
    // highest is 2 and the texture becomes "ui_selectstage2.pvr". With none unlocked, the picture
    // is left as it is.
    for (int stage = 3; stage >= 1 && highest == 0; --stage) {
        if (manager->IsStageUnlocked(stage)) highest = stage;
    }
    // Comparing against the tag skips reloading a texture that is already shown.
    if (highest != 0 && m_background != nullptr && m_background->getTag() != highest) {
        m_background->setTexture(format("ui_selectstage%i.pvr", highest));
        m_background->setTag(highest);
    }

    const int throwingKills = manager->GetTotalThrowingKills();
    const int stageKills[2] = {kStage2Kills, kStage3Kills};
    for (int set = 0; set < 2; ++set) {
        const bool unlocked = manager->IsStageUnlocked(set + 2);
        for (int line = 0; line < 3; ++line) show(m_stageLabels[set * 3 + line], !unlocked);
        // Never a negative count: more kills than needed with the stage
        // still locked read as none to go.
        if (!unlocked) {
            // For example, with 120 throwing kills the lines read "130 TO GO!" for stage 2 and
            // "380 TO GO!" for stage 3.
            setText(m_stageLabels[set * 3 + 2], format("%i TO GO!", std::max(0, stageKills[set] - throwingKills)));
        }
    }

    // Rows and veil are hidden directly, without SetMusicPageVisible, because the page flags were
    // just reset above.
    for (const MusicRow& row : m_rows) SetRowVisible(row, false, false);
    if (m_veil != nullptr) m_veil->setVisible(false);
}

void SelectStageMenuLayer::update(float dt) {
    // No wobble while the music page covers the button. The base layer's update still runs every
    // frame.
    if (!m_musicPageOpen) {
        m_wobbleTimer -= dt;
        if (m_wobbleTimer <= 0.0f) {
            // The draws in a fixed order: rotation, x sign and size, y sign
            // and size.
            const float rotation = -(3.0f + 3.0f * fraction());
            const float sx = sign();
            const float x = sx * 2.0f * fraction();
            const float sy = sign();
            const float y = sy * 2.0f * fraction();
            if (m_musicItem != nullptr) {
                m_musicItem->setRotation(rotation);
                m_musicItem->setPosition(m_musicItemBase + kite::Vec2(x, y));
            }
            // The timer restarts at the full interval instead of carrying over any overshoot, so
            // at most one jitter happens per frame.
            m_wobbleTimer = kWobbleInterval;
        }
    }
    MenuLayer::update(dt);
}

void SelectStageMenuLayer::OnMenuItemPressed(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::MenuItem*>(sender);
    // Ignores presses while the page is open and presses from any item other than the music
    // button.
    if (item == nullptr || m_musicPageOpen || item->getTag() != kMusicItemTag) return;
    SetMusicPageVisible(true);
    tap();
}

void SelectStageMenuLayer::SetMusicPageVisible(bool visible) {
    if (m_veil != nullptr) m_veil->setVisible(visible);
    m_musicPageOpen = visible;
    if (visible) {
        // Opening always starts at tracks 1 to 5.
        m_musicPageIndex = 0;
        RefreshMusicRows();
    } else {
        for (const MusicRow& row : m_rows) SetRowVisible(row, false, false);
    }
}

void SelectStageMenuLayer::RefreshMusicRows() {
    GameManager* manager = GameManager::GetInstance();
    // The second page is gated only on track 5 being unlocked.
    const bool firstFiveDone = manager->IsMusicTrackUnlocked(5);
    for (int i = 0; i < kMusicRows; ++i) {
        const MusicRow& row = m_rows[i];
        // Page 0 covers tracks 1 to 5 and page 1 covers tracks 6 to 10.
        const int track = m_musicPageIndex * kMusicRows + i + 1;
        if (manager->IsMusicTrackUnlocked(track)) {
            setText(row.trackLabel, format("MUSIC No.%i", track));
            SetRowVisible(row, true, false);
            continue;
        }
        int first = 0;
        int second = 0;
        trackThresholds(track, &first, &second);
        const bool secondPage = track > kMusicRows;
        const int progressFirst =
            secondPage ? manager->GetUnlockMusicBombieKills() : manager->GetTotalHeadshotKills();
        const int progressSecond =
            secondPage ? manager->GetUnlockMusicFallingKills() : manager->GetTotalLegshotKills();
        setText(row.numberLabel, format("%i", track));
        setText(row.conditionLabel, format(secondPage ? "KILL %i BOMBIE AND %i FALLING ZOMBIES TO UNLOCK."
                                                      : "MAKE %i HEADSHOT AND %i LEGSHOT KILLS TO UNLOCK.",
                                           first, second));
        // Locked tracks on page 2 show the gate message in place of counts until track 5 is
        // unlocked. The number and condition still show.
        if (m_musicPageIndex == 1 && !firstFiveDone) {
            setText(row.toGoLabel, "UNLOCK MUSIC 1-5 FIRST!");
        } else {
            // min() keeps each count at 0 or more. Track 8 with 120 bombie and 300 falling kills
            // reads "180 AND 0 TO GO!".
            setText(row.toGoLabel, format("%i AND %i TO GO!", first - std::min(first, progressFirst),
                                          second - std::min(second, progressSecond)));
        }
        SetRowVisible(row, false, true);
    }
}

void SelectStageMenuLayer::TurnMusicPage() {
    // From page 0 the index becomes 1 and the rows are refilled with tracks 6 to 10. From page 1
    // the page closes and the index returns to 0.
    const int was = m_musicPageIndex++;
    if (was == 0) {
        RefreshMusicRows();
    } else {
        m_musicPageIndex = 0;
        SetMusicPageVisible(false);
    }
    tap();
}

// stage is zero-based: the touch handler passes 0 for field 1 and stage - 1 for fields 2 and 3.
// The log prints it one-based.
void SelectStageMenuLayer::StartNewGame(int stage) {
    GameManager* manager = GameManager::GetInstance();
    PlayLayer* play = playLayer();
    if (play != nullptr) {
        play->SetStage(stage);
    } else {
        kite::log("SelectStageMenuLayer: no play layer for stage %d", stage + 1);
    }
    tap();
    // Without a play layer the scene still changes and the game music still starts; only the stage
    // and the new game are skipped.
    if (play != nullptr) play->StartNewGame();
    manager->ChangeScene(GameManagerBase::kSceneGame, -1);
    manager->PlayGameMusic();
}

bool SelectStageMenuLayer::OnTouchBegan(kite::Touch* touch, kite::Event* /*event*/) {
    // While hidden, the layer only passes the touch to its menu items.
    if (!isVisible()) return TouchMenuItems(touch);
    if (m_musicPageOpen) {
        // Any touch anywhere turns the page, then closes it.
        TurnMusicPage();
        return true;
    }
    const kite::Vec2 p = touch->getLocation();
    GameManager* manager = GameManager::GetInstance();
    if (IsBackTouched(p)) {
        showMenuLayer(0);
        tap();
        return true;
    }
    // Stage 1 needs no unlock check. Regions are tested in order: back, field 1, field 2, field 3.
    if (IsStage1Touched(p)) {
        StartNewGame(0);
        return true;
    }
    for (int stage = 2; stage <= 3; ++stage) {
        const bool touched = stage == 2 ? IsStage2Touched(p) : IsStage3Touched(p);
        if (!touched) continue;
        // A locked field swallows the touch and plays "disabled" without starting anything.
        if (!manager->IsStageUnlocked(stage)) {
            manager->PlaySoundEffect("disabled");
            return true;
        }
        StartNewGame(stage - 1);
        return true;
    }
    // Returns false when nothing was hit, so the touch is not claimed.
    return false;
}

// The back key mirrors a touch on the open page: it turns to the second page first and closes only
// from there.
void SelectStageMenuLayer::OnBack() {
    if (m_musicPageOpen) {
        TurnMusicPage();
        return;
    }
    showMenuLayer(0);
    tap();
}

namespace {

// Open intervals on the design rectangle scaled to the screen.
bool inside(const kite::Vec2& p, float x0, float x1, float y0, float y1) {
    const float s = GameManager::GetInstance()->GetScale();
    // The left margin is scaled along with the rest. With scale 0.5 and margin 0, back covers x in
    // (40, 110) and y in (7.5, 52.5); points on the edges miss.
    return p.x > s * x0 && p.x < s * x1 && p.y > s * y0 && p.y < s * y1;
}

float leftMargin() { return GameManager::GetInstance()->GetLeftMargin(); }

} // namespace

bool SelectStageMenuLayer::IsBackTouched(const kite::Vec2& point) {
    return inside(point, leftMargin() + 80, leftMargin() + 220, 15, 105);
}

bool SelectStageMenuLayer::IsStage1Touched(const kite::Vec2& point) {
    return inside(point, leftMargin() + 25, leftMargin() + 500, 315, 670);
}

bool SelectStageMenuLayer::IsStage2Touched(const kite::Vec2& point) {
    return inside(point, leftMargin() + 530, leftMargin() + 990, 400, 740);
}

bool SelectStageMenuLayer::IsStage3Touched(const kite::Vec2& point) {
    // Fields 2 and 3 share an x range of about 555 to 990 but split on y: 400 to 740 for field 2
    // and 20 to 365 for field 3.
    return inside(point, leftMargin() + 555, leftMargin() + 1005, 20, 365);
}
