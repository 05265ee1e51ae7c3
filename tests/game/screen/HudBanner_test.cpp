// The HUD under an advertising banner: with banners on, every HUD row moves
// down by the banner's height while a banner shows and comes back when it
// goes; the pause button keeps answering taps where it is drawn.
#include "ScreenTestSupport.h"

#include <functional>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "platform/SystemInfo.h"
#include "services/AdManager.h"
#include "services/networks/Banrix.h"
#include "shell/AppConfig.h"

using screentest::ScreenTest;

namespace {

class HudBanner : public ScreenTest {
public:
    // One HUD node and the height its row rule asks for with banner height b.
    struct Row {
        std::string name;
        kite::Node* node;
        std::function<float(float b)> y;
    };

    std::vector<Row> Rows() {
        std::vector<Row> rows;
        const float h = H;
        auto top = [h](kite::Node* n, float k) {
            const float nh = n->getContentSize().height;
            return [h, nh, k](float b) { return h - (k * nh + b); };
        };
        rows.push_back({"pause button", play->GetPauseButton(), top(play->GetPauseButton(), 1.75f)});
        for (int i = 0; i < PlayLayer::kShellIcons; ++i) {
            // The pair shares the full icon's row.
            auto row = top(play->GetShellIcon(i, false), 0.5f);
            rows.push_back({"shell " + std::to_string(i), play->GetShellIcon(i, false), row});
            rows.push_back({"empty shell " + std::to_string(i), play->GetShellIcon(i, true), row});
        }
        for (int i = 0; i < PlayLayer::kLifeIcons; ++i) {
            auto row = top(play->GetLifeIcon(i, false), 0.5f);
            rows.push_back({"life " + std::to_string(i), play->GetLifeIcon(i, false), row});
            rows.push_back({"empty life " + std::to_string(i), play->GetLifeIcon(i, true), row});
        }
        auto score = top(play->GetScoreIcon(), 0.5f);
        rows.push_back({"score icon", play->GetScoreIcon(), score});
        rows.push_back({"score label", play->GetScoreLabel(), [score](float b) { return score(b) + 10.0f; }});
        rows.push_back({"best label", play->GetBestLabel(), [score](float b) { return score(b) - 30.0f; }});
        auto grenade = top(play->GetGrenadeIcon(), 1.5f);
        rows.push_back({"grenade icon", play->GetGrenadeIcon(), grenade});
        rows.push_back({"grenade label", play->GetGrenadeLabel(), grenade});
        return rows;
    }

    // Every row where its rule puts it for banner height b, x untouched.
    void ExpectRows(const std::vector<Row>& rows, const std::vector<float>& xs, float b) {
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_NEAR(rows[i].node->getPositionY(), rows[i].y(b), 1e-3f) << rows[i].name << " with banner " << b;
            EXPECT_EQ(rows[i].node->getPositionX(), xs[i]) << rows[i].name;
        }
    }
};

TEST_F(HudBanner, RowsMoveDownByTheBannerWhileItShows) {
    AppConfig* config = AppConfig::GetInstance();
    config->SetBannerEnabled(true);
    config->SetBannerOrder("Banrix");
    config->SetAdUnitId("unit-under-test");
    AdManager::ResetForTesting();
    NewGame();
    QuietField();
    // The field's set-up asks for the banner (again, while none shows).
    auto view = adnet::BanrixBannerView::Latest();
    ASSERT_TRUE(view) << "the new game asked for a banner";
    const std::vector<Row> rows = Rows();
    std::vector<float> xs;
    for (const Row& r : rows) xs.push_back(r.node->getPositionX());

    // Banners on, none delivered yet: the rows keep their places.
    Refresh();
    EXPECT_EQ(play->GetBannerHeight(), 0.0f);
    ExpectRows(rows, xs, 0.0f);

    view->deliverReceived();
    Refresh();
    ASSERT_TRUE(AdManager::GetInstance()->IsBannerShowing());
    // The banner covers its share of the screen's height: a 50-point phone
    // banner on a screen this many points high.
    const float screenPoints = kite::SystemInfo::mainScreenBounds().height;
    const float b = 50.0f / screenPoints * H;
    EXPECT_NEAR(play->GetBannerHeight(), b, 1e-3f);
    ExpectRows(rows, xs, b);

    // The pause button answers where it now is.
    const kite::Vec2 at = play->GetPauseButton()->getPosition();
    TapDesign(at.x, at.y, 1);
    EXPECT_EQ(play->GetOpenPage(), PlayLayer::kPausePage);
    play->HidePage();
    play->SetPaused(false);

    // A failed refresh hides the banner: the rows go back up.
    view->deliverFailure(adnet::AdError{"no fill", "no fill"});
    Refresh();
    ASSERT_FALSE(AdManager::GetInstance()->IsBannerShowing());
    ExpectRows(rows, xs, 0.0f);
}

} // namespace
