// QBKAdLayer: the cross-promotion screen, a full-screen overlay that
// advertises one of the maker's other games: a poster over a darkened
// screen, a close button at the poster's top-right corner and a play-now
// badge at its bottom-right. Touching the poster opens that game's store
// page; touching the close button takes the overlay down. Each show presents
// the next title of a shuffled rotation kept in the settings store
// ("QBKAdCount", "QBKAdListItem%i", "QBKAdNext"), so that successive
// launches show different games.
//
// Titles are numbered 1 to 12; 11 and the configuration's own title number
// are never candidates. The layer is laid out in design mode 3 (the game's
// own), whatever the current mode.
//
// Ownership: create() returns an autoreleased layer; the game manager keeps
// it (GameManagerBase::CreateCrossPromotionLayer) and adds it to the running
// menu or game scene to show it. The veil, poster, close and play-now
// images are its children. Main thread only.
#pragma once

#include <vector>

#include "shell/GameLayer.h"

namespace kite {
class Sprite;
} // namespace kite

class QBKAdLayer : public GameLayer {
public:
    // Seconds after a show during which touches are swallowed unread.
    static constexpr float kTouchLockSeconds = 1.0f;

    // Autoreleased; null when init fails.
    static QBKAdLayer* create();
    // The layout, the candidates and the rotation: the stored one when its
    // count matches the candidates, else a new shuffle, stored and flushed.
    bool init() override;
    // Shown, touches on, update on, the 1 s lock; the rotation's next title
    // is presented and "QBKAdNext" advances (stored, not flushed).
    void OnShow() override;
    // Counts the touch lock down (the common layer's update does not run).
    void update(float dt) override;
    // While shown every touch is swallowed: during the lock it does nothing;
    // on the close image it closes the overlay; on the poster it opens the
    // title's store page.
    bool OnTouchBegan(kite::Touch* touch, kite::Event* event) override;

    // The poster image file of a title ("ad_<name>.pvr"); empty for a
    // number that has no poster.
    static std::string PosterFileName(int title);

    int GetCurrentTitle() const { return m_currentTitle; }
    float GetTouchLock() const { return m_touchLock; }
    const std::vector<int>& GetCandidates() const { return m_candidates; }
    const std::vector<int>& GetRotation() const { return m_rotation; }
    int GetNextIndex() const { return m_nextIndex; }
    kite::Sprite* GetPoster() const { return m_poster; }
    kite::Sprite* GetCloseImage() const { return m_closeImage; }
    kite::Sprite* GetPlayNowImage() const { return m_playNowImage; }

protected:
    QBKAdLayer() = default;

    // Reads the stored rotation; false when there is none of the right size.
    bool LoadRotation();
    // A new shuffle of the candidates, stored and flushed.
    void DrawRotation();

    int m_currentTitle = -1;
    float m_touchLock = 0.0f;
    std::vector<int> m_candidates;
    std::vector<int> m_rotation;
    int m_nextIndex = 0;
    kite::Sprite* m_poster = nullptr;
    kite::Sprite* m_closeImage = nullptr;
    kite::Sprite* m_playNowImage = nullptr;
};
