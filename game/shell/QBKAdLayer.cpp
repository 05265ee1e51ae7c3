/*
 * Shows a poster for another of the maker's titles over a dark veil, with a close image and a
 * play-now badge. init lists the candidate titles and either reloads the rotation order stored in
 * UserDefault or draws and saves a new one. Each OnShow takes the next title and stores the
 * advanced index, so successive showings walk the rotation. After kTouchLockSeconds, the close
 * image reports closing to the game manager and the poster opens the title's page.
 */
#include "shell/QBKAdLayer.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/RefCreate.h"
#include "base/Touch.h"
#include "platform/UserDefault.h"
#include "shell/AppConfig.h"
#include "shell/GameManagerBase.h"
#include "shell/MenuLayout.h"

namespace {

using menu_layout::whole;

// Short names of the maker's titles; 6 (this game) and 11 have no poster.
const char* const kTitleNames[13] = {"",         "pogopanic", "cloudclimb", "reefrescue", "brickbrawl",
                                     "snowsled", "",          "tankturn",   "gemgully",   "rocketrun",
                                     "pirateplunk", "",       "farmfrenzy"};

const char* const kCountKey = "QBKAdCount";
const char* const kNextKey = "QBKAdNext";

std::string itemKey(size_t i) { return "QBKAdListItem" + std::to_string(i); }

} // namespace

std::string QBKAdLayer::PosterFileName(int title) {
    // Titles outside 1 to 12, or with an empty name, give an empty string; 3 gives
    // "ad_reefrescue.pvr".
    if (title < 1 || title > 12 || kTitleNames[title][0] == '\0') return std::string();
    return std::string("ad_") + kTitleNames[title] + ".pvr";
}

QBKAdLayer* QBKAdLayer::create() { return kite::finishCreate(new (std::nothrow) QBKAdLayer()); }

bool QBKAdLayer::init() {
    if (!GameLayer::init()) return false;
    GameManagerBase* manager = GameManagerBase::GetInstance();
    AppConfig* config = AppConfig::GetInstance();
    // The layer takes the game manager's mode-3 design size and scale, the same scale its touch
    // hit tests use.
    const float w = manager->GetMode3DesignWidth();
    const float h = manager->GetMode3DesignHeight();
    setContentSize(kite::Size(w, h));
    setAnchorPoint(kite::Vec2(0.0f, 0.0f));
    setScale(manager->GetMode3Scale());

    if (kite::Sprite* veil = kite::Sprite::create("empty_texture.png")) {
        veil->setColor(kite::Color3B(0, 0, 0));
        veil->setPosition(kite::Vec2(0.0f, 0.0f));
        veil->setAnchorPoint(kite::Vec2(0.0f, 0.0f));
        // Black at 178 of 255 opacity, stretched over the whole design size.
        veil->setOpacity(178);
        veil->setTextureRect(kite::Rect(0.0f, 0.0f, w, h));
        addChild(veil, 0);
    }

    m_poster = kite::Sprite::create();
    if (m_poster == nullptr) return false;
    float lift = 0.0f;
    // With a banner, the poster moves 60 points away from it: up for a bottom banner, down for a
    // top one.
    if (config->IsBannerEnabled()) lift = config->IsBannerOnBottom() ? 60.0f : -60.0f;
    m_poster->setScale(0.8f);
    m_poster->setPosition(kite::Vec2(whole(w) * 0.5f, whole(h) * 0.5f + lift));
    addChild(m_poster, 1);

    m_closeImage = kite::Sprite::create("ad_close.png");
    if (m_closeImage != nullptr) addChild(m_closeImage, 3);
    m_playNowImage = kite::Sprite::create("qbkad_playnow.png");
    if (m_playNowImage != nullptr) addChild(m_playNowImage, 2);
    m_currentTitle = -1;

    m_candidates.clear();
    const int own = config->GetOwnTitleNumber();
    for (int title = 1; title <= 12; ++title) {
        // Title 11 and this game's own number are left out; with own number 6, the candidates are
        // the ten titles 1 to 5, 7 to 10 and 12.
        if (title == 11 || title == own) continue;
        m_candidates.push_back(title);
    }
    if (!LoadRotation()) DrawRotation();
    return true;
}

bool QBKAdLayer::LoadRotation() {
    kite::UserDefault* store = kite::UserDefault::getInstance();
    if (store == nullptr) return false;
    const int count = store->getIntegerForKey(kCountKey, 0);
    // A stored count that differs from the candidate count, or no stored count at all, returns
    // false, so init draws a new order.
    if (count == 0 || count != static_cast<int>(m_candidates.size())) return false;
    m_nextIndex = store->getIntegerForKey(kNextKey, 0);
    m_rotation.clear();
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        m_rotation.push_back(store->getIntegerForKey(itemKey(i).c_str(), static_cast<int>(i)));
    }
    // A stored index outside the rotation (an edited or damaged store)
    // starts it again from the top.
    if (m_nextIndex < 0 || m_nextIndex >= count) m_nextIndex = 0;
    return true;
}

void QBKAdLayer::DrawRotation() {
    std::vector<int> left = m_candidates;
    m_rotation.clear();
    while (!left.empty()) {
        // Picks one of the remaining titles at random and removes it, so each candidate appears
        // exactly once.
        const size_t i = static_cast<size_t>(std::rand()) % left.size();
        m_rotation.push_back(left[i]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_nextIndex = 0;
    kite::UserDefault* store = kite::UserDefault::getInstance();
    if (store == nullptr) return;
    store->setIntegerForKey(kNextKey, 0);
    store->setIntegerForKey(kCountKey, static_cast<int>(m_rotation.size()));
    for (size_t i = 0; i < m_rotation.size(); ++i) store->setIntegerForKey(itemKey(i).c_str(), m_rotation[i]);
    store->flush();
}

void QBKAdLayer::OnShow() {
    CommonLayer::OnShow();
    EnableTouch();
    scheduleUpdate();
    m_touchLock = kTouchLockSeconds;

    // A single title is shown every time, and the stored index is left alone.
    if (m_rotation.size() == 1) {
        m_currentTitle = m_rotation[0];
    } else if (!m_rotation.empty()) {
        if (m_nextIndex < 0 || m_nextIndex >= static_cast<int>(m_rotation.size())) m_nextIndex = 0;
        m_currentTitle = m_rotation[static_cast<size_t>(m_nextIndex)];
        // The index wraps, so with ten titles index 9 is followed by 0; the new index is set in
        // the store but not flushed here.
        m_nextIndex = (m_nextIndex + 1) % static_cast<int>(m_rotation.size());
        if (kite::UserDefault* store = kite::UserDefault::getInstance()) store->setIntegerForKey(kNextKey, m_nextIndex);
    }

    const std::string poster = PosterFileName(m_currentTitle);
    if (!poster.empty()) {
        m_poster->setTexture(poster);
    } else {
        kite::log("QBKAdLayer: no poster for title %d; the previous one stays", m_currentTitle);
    }

    const kite::Vec2 p = m_poster->getPosition();
    const kite::Size size = m_poster->getContentSize();
    const float s = m_poster->getScale();
    if (m_closeImage == nullptr) return;
    // The close image sits on the poster's top-right corner: a 400 by 300 poster at scale 0.8
    // centred at (240, 160) puts it at (400, 280).
    const kite::Vec2 close(p.x + size.width * s / 2.0f, p.y + size.height * s / 2.0f);
    m_closeImage->setPosition(close);
    if (m_playNowImage == nullptr) return;
    const kite::Size closeSize = m_closeImage->getContentSize();
    const kite::Size badge = m_playNowImage->getContentSize();
    // The badge goes left of the close image and up from the poster's bottom edge, each by a tenth
    // of the close image's size plus half the badge's own.
    m_playNowImage->setPosition(
        kite::Vec2(close.x - (0.1f * closeSize.width + 0.5f * badge.width),
                   p.y - size.height * s / 2.0f + 0.1f * closeSize.height + 0.5f * badge.height));
}

void QBKAdLayer::update(float dt) { m_touchLock -= dt; }

bool QBKAdLayer::OnTouchBegan(kite::Touch* touch, kite::Event* /*event*/) {
    if (!isVisible()) return false;
    // While locked, the touch is claimed but ignored.
    if (m_touchLock > 0.0f) return true;
    GameManagerBase* manager = GameManagerBase::GetInstance();
    const kite::Vec2 location = touch->getLocation();
    if (m_closeImage != nullptr &&
        manager->HitTest(location, m_closeImage, GameManagerBase::kScaleMode3, true, false)) {
        manager->OnCrossPromotionClosed();
    } else if (manager->HitTest(location, m_poster, GameManagerBase::kScaleMode3, true, false)) {
        manager->OpenPromotedTitlePage(m_currentTitle, false);
    }
    // Every touch on the visible layer is claimed, whether or not it hit anything.
    return true;
}
