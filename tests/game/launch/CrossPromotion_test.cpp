// The cross-promotion screen: the rotation drawn, stored and flushed on the
// first launch and read back later, shows advancing and wrapping, stored
// values that do not fit, the candidates, the layout, the one-second touch
// lock, and the poster and close touches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "2d/Sprite.h"
#include "game/shell/ShellTestSupport.h"
#include "platform/device/UrlOpener.h"
#include "services/URLHelper.h"
#include "shell/MenuScene.h"
#include "shell/QBKAdLayer.h"
#include "support/LogCapture.h"

using shelltest::Journal;

namespace {

// Replays the draw the layer must make: seed rand, then repeatedly take the entry at rand() %
// remaining and remove it; the tests compare the layer's rotation with this, so it must draw in
// the same way after the same srand.
std::vector<int> replayShuffle(unsigned seed, std::vector<int> left) {
    std::srand(seed);
    std::vector<int> out;
    while (!left.empty()) {
        const size_t i = static_cast<size_t>(std::rand()) % left.size();
        out.push_back(left[i]);
        // Erasing keeps the rest in order, so each draw indexes the list as it has shrunk so far.
        left.erase(left.begin() + static_cast<long>(i));
    }
    return out;
}

// With title 6 as the game's own, the candidates are 1 to 12 without 6 and 11, ten titles in all.
const std::vector<int> kCandidates{1, 2, 3, 4, 5, 7, 8, 9, 10, 12};

class CrossPromotion : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The bundle path lets the posters load, and resetting the opener clears URLs requested by
        // earlier tests.
        kite::PlatformFolders::setBundlePath(GAME_RESOURCE_DIR);
        AppConfig::GetInstance()->SetOwnTitleNumber(6);
        kite::device::UrlOpener::instance().reset();
    }
    void TearDown() override {
        kite::device::UrlOpener::instance().reset();
        ShellTest::TearDown();
    }

    kite::UserDefault* store() { return kite::UserDefault::getInstance(); }

    // Reads the store's file back from disk, so a test can tell a flush from a value held only in
    // memory.
    std::string storedFile() {
        std::ifstream in(store()->getFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A tap at a point of the screen in GL coordinates (pixels from the
    // bottom left).
    void tapAt(float x, float y) {
        // Touches count y from the top, so the bottom-left point is flipped: on a frame 640 high,
        // y 2 becomes 638.
        const float top = app.glview()->getFrameSize().height - y;
        intptr_t id = 1;
        // A begin and an end with the same id make one tap.
        app.glview()->handleTouchesBegin(1, &id, &x, &top);
        app.glview()->handleTouchesEnd(1, &id, &x, &top);
    }
    // The screen point at the centre of one of the layer's children.
    kite::Vec2 screenCentre(kite::Node* node) {
        const kite::Rect box = node->getBoundingBox();
        const float s = manager->GetMode3Scale();
        // The child's box is in the layer's design units, and the layer is scaled by the mode-3
        // scale, so the box is scaled into screen points.
        return kite::Vec2((box.getMidX()) * s, (box.getMidY()) * s);
    }
};

TEST_F(CrossPromotion, TheFirstLaunchDrawsStoresAndFlushesARotationOfTenTitles) {
    const std::vector<int> expected = replayShuffle(31, kCandidates);
    std::srand(31);
    QBKAdLayer* layer = QBKAdLayer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetCandidates(), kCandidates);
    EXPECT_EQ(layer->GetRotation(), expected);
    // Before any show, the next index is 0 and no title is current (-1).
    EXPECT_EQ(layer->GetNextIndex(), 0);
    EXPECT_EQ(layer->GetCurrentTitle(), -1);
    // The count, the next index and all ten items are stored under their keys.
    EXPECT_EQ(store()->getIntegerForKey("QBKAdCount", -1), 10);
    EXPECT_EQ(store()->getIntegerForKey("QBKAdNext", -1), 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(store()->getIntegerForKey(("QBKAdListItem" + std::to_string(i)).c_str(), -1), expected[i]);
    }
    EXPECT_NE(storedFile().find("QBKAdListItem9"), std::string::npos) << "flushed to disk";
}

TEST_F(CrossPromotion, ShowsAdvanceAndWrapAndALaterLaunchReadsTheStoredOrder) {
    std::srand(8);
    QBKAdLayer* layer = QBKAdLayer::create();
    ASSERT_NE(layer, nullptr);
    const std::vector<int> rotation = layer->GetRotation();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        layer->OnShow();
        EXPECT_EQ(layer->GetCurrentTitle(), rotation[i]);
        // Each show takes rotation[i] and stores the next index, (i + 1) % 10, at once.
        EXPECT_EQ(store()->getIntegerForKey("QBKAdNext", -1), (i + 1) % 10);
        const kite::Size poster = layer->GetPoster()->getContentSize();
        EXPECT_GT(poster.width, 0.0f) << QBKAdLayer::PosterFileName(rotation[i]);
        EXPECT_GT(poster.height, 0.0f);
    }
    layer->OnShow();
    EXPECT_EQ(layer->GetCurrentTitle(), rotation[0]) << "wraps to the start, same order";

    // The next launch reads the order back and goes on where it stopped.
    layer->OnShow();
    std::srand(999);
    QBKAdLayer* later = QBKAdLayer::create();
    EXPECT_EQ(later->GetRotation(), rotation);
    later->OnShow();
    // Ten shows bring the next index back to 0, the eleventh shows rotation[0] and the one before
    // the new launch shows rotation[1], so the later layer, despite its other seed, shows
    // rotation[2].
    EXPECT_EQ(later->GetCurrentTitle(), rotation[2]);
}

TEST_F(CrossPromotion, StoredValuesThatDoNotFitAreRedrawnOrRestarted) {
    // A count of 9 with ten candidates: a new rotation.
    store()->setIntegerForKey("QBKAdCount", 9);
    store()->setIntegerForKey("QBKAdNext", 4);
    const std::vector<int> expected = replayShuffle(3, kCandidates);
    std::srand(3);
    QBKAdLayer* layer = QBKAdLayer::create();
    // The redraw follows the same shuffle as a first launch after srand(3), and the count and next
    // index are rewritten to 10 and 0.
    EXPECT_EQ(layer->GetRotation(), expected);
    EXPECT_EQ(store()->getIntegerForKey("QBKAdCount", -1), 10);
    EXPECT_EQ(store()->getIntegerForKey("QBKAdNext", -1), 0);

    // A next index beyond the rotation starts it at its first title.
    for (int next : {10, 42, -3}) {
        SCOPED_TRACE(next);
        store()->setIntegerForKey("QBKAdNext", next);
        QBKAdLayer* again = QBKAdLayer::create();
        EXPECT_EQ(again->GetNextIndex(), 0);
        again->OnShow();
        EXPECT_EQ(again->GetCurrentTitle(), expected[0]);
        // Showing the first title stores 1 as the next index.
        EXPECT_EQ(store()->getIntegerForKey("QBKAdNext", -1), 1);
    }

    // A stored title without a poster keeps the previous picture.
    store()->setIntegerForKey("QBKAdListItem0", 11);
    store()->setIntegerForKey("QBKAdNext", 0);
    QBKAdLayer* odd = QBKAdLayer::create();
    kitetest::LogCapture log;
    odd->OnShow();
    EXPECT_EQ(odd->GetCurrentTitle(), 11);
    EXPECT_TRUE(log.contains("no poster for title 11"));
    // The fresh layer had no picture before, so the poster's width stays 0.
    EXPECT_EQ(odd->GetPoster()->getContentSize().width, 0.0f);
}

TEST_F(CrossPromotion, CandidatesLeaveOutElevenAndTheOwnTitle) {
    AppConfig::GetInstance()->SetOwnTitleNumber(3);
    QBKAdLayer* layer = QBKAdLayer::create();
    // With 3 as its own title, 6 comes back into the list and 3 drops out; 11 is never a
    // candidate, so with 11 as its own title the list has eleven.
    EXPECT_EQ(layer->GetCandidates(), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 12}));
    AppConfig::GetInstance()->SetOwnTitleNumber(11);
    EXPECT_EQ(QBKAdLayer::create()->GetCandidates(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
}

TEST_F(CrossPromotion, LayoutFollowsTheBannerAndThePoster) {
    struct Case {
        bool banner, bottom;
        float lift;
    };
    const float w = manager->GetMode3DesignWidth(), h = manager->GetMode3DesignHeight();
    for (const Case& c : {Case{false, true, 0.0f}, Case{true, true, 60.0f}, Case{true, false, -60.0f}}) {
        SCOPED_TRACE(c.lift);
        AppConfig::GetInstance()->SetBannerEnabled(c.banner);
        AppConfig::GetInstance()->SetBannerOnBottom(c.bottom);
        QBKAdLayer* layer = QBKAdLayer::create();
        EXPECT_EQ(layer->GetPoster()->getPosition(),
                  kite::Vec2(float(int(w)) * 0.5f, float(int(h)) * 0.5f + c.lift));
        EXPECT_FLOAT_EQ(layer->GetPoster()->getScale(), 0.8f);
        EXPECT_FLOAT_EQ(layer->getScale(), manager->GetMode3Scale());
        layer->OnShow();
        const kite::Vec2 p = layer->GetPoster()->getPosition();
        const kite::Size size = layer->GetPoster()->getContentSize();
        const kite::Vec2 close = layer->GetCloseImage()->getPosition();
        // 0.4 of the content size is half of the size at the poster's 0.8 scale, so the close
        // image sits on the poster's top-right corner.
        EXPECT_FLOAT_EQ(close.x, p.x + size.width * 0.4f);
        EXPECT_FLOAT_EQ(close.y, p.y + size.height * 0.4f);
        const kite::Size closeSize = layer->GetCloseImage()->getContentSize();
        const kite::Size badge = layer->GetPlayNowImage()->getContentSize();
        // The badge sits left of the close image by a tenth of the close image's width plus half
        // its own, and above the poster's bottom edge by a tenth of the close image's height plus
        // half its own.
        EXPECT_FLOAT_EQ(layer->GetPlayNowImage()->getPosition().x,
                        close.x - (0.1f * closeSize.width + 0.5f * badge.width));
        EXPECT_FLOAT_EQ(layer->GetPlayNowImage()->getPosition().y,
                        p.y - size.height * 0.4f + 0.1f * closeSize.height + 0.5f * badge.height);
    }
}

TEST_F(CrossPromotion, TouchesAreLockedForASecondThenOpenTheStoreOrClose) {
    AppConfig::GetInstance()->SetCrossPromotionEnabled(true);
    MenuScene* menu = MenuScene::create();
    manager->SetMenuScene(menu);
    app.director()->runWithScene(menu);
    app.tick(2);
    ASSERT_EQ(app.director()->getRunningScene(), menu);
    auto* layer = QBKAdLayer::create();
    manager->SetCrossPromotionLayer(layer);
    // Showing it at 95 adds the layer to the running menu scene at that z order.
    manager->ShowCrossPromotion(95);
    ASSERT_EQ(layer->getParent(), menu);
    EXPECT_EQ(layer->getLocalZOrder(), 95);
    const int title = layer->GetCurrentTitle();
    auto& urls = kite::device::UrlOpener::instance();

    // The first second swallows touches, the poster's included.
    const kite::Vec2 poster = screenCentre(layer->GetPoster());
    // 30 ticks in, the lock still holds; 31 more and it must have run out.
    app.tick(30);
    tapAt(poster.x, poster.y);
    EXPECT_TRUE(urls.requestedUrls().empty());
    app.tick(31);
    ASSERT_LE(layer->GetTouchLock(), 0.0f);

    // Outside the poster and the close image: swallowed, nothing happens.
    tapAt(2.0f, 2.0f);
    EXPECT_TRUE(urls.requestedUrls().empty());
    EXPECT_TRUE(layer->isVisible());

    // The poster opens the title's store page.
    tapAt(poster.x, poster.y);
    char id[16];
    // The store id is built from the title by this format, and the store page URL is built from
    // that id by the same helper the layer uses.
    std::snprintf(id, sizeof id, "9%08d", title);
    ASSERT_EQ(urls.requestedUrls().size(), 1u);
    EXPECT_EQ(urls.requestedUrls()[0], URLHelper::StorePageURL(id, 9.3f));

    // The close image takes the overlay down and the next touch is ignored.
    manager->journal.clear();
    const kite::Vec2 close = screenCentre(layer->GetCloseImage());
    tapAt(close.x, close.y);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_FALSE(layer->isVisible());
    // Closing removes the layer, hides it, drops its touch listener and tells the manager to
    // ignore the next touch, and no further URL is opened.
    EXPECT_EQ(layer->GetTouchListener(), nullptr);
    EXPECT_EQ(manager->journal, Journal{"IgnoreNextTouch"});
    EXPECT_EQ(urls.requestedUrls().size(), 1u);
}

} // namespace
