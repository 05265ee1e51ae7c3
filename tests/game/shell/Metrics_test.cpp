// Device metrics: the device class, resource scale, design size, scale and
// margins over the phone and tablet screens the game meets, the rows of the
// other platforms and design modes, and the node hit test.
#include <gtest/gtest.h>

#include <memory>

#include "2d/Node.h"
#include "ShellTestSupport.h"

using shelltest::PlatformApplication;
using shelltest::TestManager;

namespace {

// The platform number is the test's: the fixture's own application object
// reports it.
class Metrics : public shelltest::ShellTest {
protected:
    Metrics() : ShellTest(shelltest::withoutApplication()) {}

    void SetUp() override {
        platformApp.reset(new PlatformApplication());
        ShellTest::SetUp();
    }
    void TearDown() override {
        ShellTest::TearDown();
        platformApp.reset();
    }

    // A manager made afresh (device flags are never cleared) on this frame.
    TestManager* freshManager(int platform, float w, float h, int orientation = 0, int mode = 3) {
        GameManager::DestroyInstance();
        manager = TestManager::Create();
        platformApp->platform = platform;
        setFrame(w, h);
        manager->SetOrientation(orientation);
        manager->SetDesignMode(mode);
        manager->Init();
        EXPECT_TRUE(manager->LoadSettings());
        return manager;
    }

    std::unique_ptr<PlatformApplication> platformApp;
};

// Single-precision results compared with a tolerance of a few float steps at
// the magnitude of the numbers involved.
constexpr float kTol = 1e-3f;

TEST_F(Metrics, LandscapePhonesAndTabletsInTheGamesDesignMode) {
    struct Case {
        int platform;
        float w, h;
        float designWidth, scale, leftMargin, resourceScale;
        bool highRes, tall, large;
    };
    const Case cases[] = {
        {4, 480, 320, 1152.0f, 0.4166667f, 64.0f, 1.0f, false, false, false},
        {4, 960, 640, 1152.0f, 0.8333333f, 64.0f, 2.0f, true, false, false},
        {4, 1136, 640, 1363.2f, 0.8333333f, 169.6f, 2.0f, true, true, false},
        // 750 is neither 640 nor at least 1242: no device flag.
        {4, 1334, 750, 1366.016f, 0.9765625f, 171.008f, 2.0f, false, false, false},
        {4, 2208, 1242, 1365.3334f, 1.6171875f, 170.6667f, 2.0f, true, false, true},
        {5, 1024, 768, 1024.0f, 1.0f, 0.0f, 1.0f, false, false, false},
        {5, 2048, 1536, 1024.0f, 2.0f, 0.0f, 2.0f, true, false, false},
        {5, 2732, 2048, 1024.5f, 2.6666667f, 0.25f, 2.0f, true, false, false},
        // The same frames on the other device: the flags follow the platform.
        {5, 1136, 640, 1363.2f, 0.8333333f, 169.6f, 1.0f, false, false, false},
        {4, 2048, 1536, 1024.0f, 2.0f, 0.0f, 2.0f, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "platform " << c.platform << ", " << c.w << " x " << c.h);
        TestManager* m = freshManager(c.platform, c.w, c.h);
        EXPECT_NEAR(m->GetDesignWidth(), c.designWidth, kTol);
        EXPECT_FLOAT_EQ(m->GetDesignHeight(), 768.0f);
        EXPECT_NEAR(m->GetScale(), c.scale, 1e-6f);
        EXPECT_NEAR(m->GetLeftMargin(), c.leftMargin, kTol);
        EXPECT_NEAR(m->GetRightEdge(), c.designWidth - c.leftMargin, kTol);
        EXPECT_FLOAT_EQ(m->GetBottomMargin(), 0.0f);
        EXPECT_FLOAT_EQ(m->GetResourceScale(), c.resourceScale);
        EXPECT_EQ(m->IsHighResolutionDevice(), c.highRes);
        EXPECT_EQ(m->IsTallPhone(), c.tall);
        EXPECT_EQ(m->IsLargePhone(), c.large);
        EXPECT_FALSE(m->IsDesktopPlatform());
        // Gameplay lengths follow the frame height on phones and tablets.
        EXPECT_NEAR(m->GetDesignScaleFactor(), c.h / 768.0f, 1e-6f);
        // The design size always maps onto the frame.
        EXPECT_NEAR(m->GetDesignWidth() * m->GetScale(), c.w, 0.01f);
    }
}

TEST_F(Metrics, ResourceScaleThresholdsByPlatformAndOrientation) {
    struct Case {
        int platform, orientation;
        float w, h, resourceScale;
    };
    const Case cases[] = {
        {4, 0, 480, 320, 1.0f}, {4, 0, 481, 321, 2.0f},   {4, 1, 320, 480, 1.0f},
        {4, 1, 320, 481, 2.0f}, {5, 0, 1024, 768, 1.0f},  {5, 0, 1030, 769, 2.0f},
        {5, 1, 768, 1024, 1.0f}, {5, 1, 768, 1025, 2.0f}, {1, 0, 4000, 3000, 1.0f},
        {3, 0, 1920, 1080, 1.0f}, {4, 2, 2000, 2000, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "platform " << c.platform << ", orientation " << c.orientation
                                          << ", " << c.w << " x " << c.h);
        EXPECT_FLOAT_EQ(freshManager(c.platform, c.w, c.h, c.orientation)->GetResourceScale(), c.resourceScale);
    }
}

TEST_F(Metrics, PortraitDeviceClassTestsExchangeWidthAndHeight) {
    TestManager* m = freshManager(4, 640, 1136, 1);
    EXPECT_TRUE(m->IsTallPhone());
    EXPECT_TRUE(m->IsHighResolutionDevice());
    EXPECT_FALSE(m->IsLargePhone());
    m = freshManager(4, 1242, 2208, 1);
    EXPECT_TRUE(m->IsLargePhone());
    EXPECT_TRUE(m->IsHighResolutionDevice());
    m = freshManager(5, 1536, 2048, 1);
    EXPECT_TRUE(m->IsHighResolutionDevice());
    // Desktop and Android screens have no device class.
    m = freshManager(1, 1136, 640);
    EXPECT_FALSE(m->IsTallPhone() || m->IsHighResolutionDevice() || m->IsLargePhone());
}

TEST_F(Metrics, OtherPlatformsOrientationsAndDesignModes) {
    struct Case {
        int platform, orientation, mode;
        float w, h;
        float designWidth, designHeight, scale, bottomMargin;
    };
    const Case cases[] = {
        // Design mode 3.
        {1, 0, 3, 1024, 768, 1024.0f, 768.0f, 1.0f, 0.0f},
        // Desktop portrait is a fixed-aspect window: 4:3 design, margin below.
        {1, 1, 3, 1000, 900, 768.0f, 1024.0001f, 0.87890625f, 162.5f},
        {3, 1, 3, 720, 1280, 768.0f, 1365.3334f, 0.9375f, 0.0f},
        // Design mode 4: B is 768 unless the screen is big.
        {4, 0, 4, 1136, 640, 1363.2f, 768.0f, 0.8333333f, 0.0f},
        {4, 0, 4, 2208, 1242, 2730.6667f, 1536.0f, 0.80859375f, 0.0f},
        {5, 1, 4, 1536, 2048, 1536.0f, 2048.0f, 1.0f, 0.0f},
        {0, 1, 4, 1000, 900, 1536.0f, 2048.0002f, 0.43945312f, 162.5f},
        {2, 0, 4, 1600, 1200, 2048.0f, 1536.0f, 0.78125f, 0.0f},
        // Any other design mode.
        {2, 0, 7, 1600, 1200, 2048.0f, 1536.0f, 0.78125f, 0.0f},
        {3, 0, 0, 1280, 720, 1365.3334f, 768.0f, 0.9375f, 0.0f},
        {4, 0, 5, 1136, 640, 1136.0f, 640.0f, 1.0f, 0.0f},
        {1, 1, 9, 900, 1000, 1536.0f, 1706.6667f, 0.5859375f, 75.0f},
        {3, 1, 2, 720, 1280, 768.0f, 1365.3334f, 0.9375f, 0.0f},
        {5, 1, 1, 768, 1024, 768.0f, 1024.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "platform " << c.platform << ", orientation " << c.orientation
                                          << ", mode " << c.mode << ", " << c.w << " x " << c.h);
        TestManager* m = freshManager(c.platform, c.w, c.h, c.orientation, c.mode);
        EXPECT_NEAR(m->GetDesignWidth(), c.designWidth, kTol);
        EXPECT_NEAR(m->GetDesignHeight(), c.designHeight, kTol);
        EXPECT_NEAR(m->GetScale(), c.scale, 1e-6f);
        EXPECT_NEAR(m->GetBottomMargin(), c.bottomMargin, kTol);
        EXPECT_EQ(m->IsDesktopPlatform(), c.platform <= 2);
        // The long side less a centred 4:3 area of the short side, halved.
        const float longSide = c.orientation == 1 ? c.designHeight : c.designWidth;
        const float shortSide = c.orientation == 1 ? c.designWidth : c.designHeight;
        EXPECT_NEAR(m->GetLeftMargin(), (longSide - shortSide * 4.0f / 3.0f) / 2.0f, 0.01f);
        EXPECT_NEAR(m->GetRightEdge(), longSide - m->GetLeftMargin(), kTol);
        EXPECT_FLOAT_EQ(m->GetDesignScaleFactor(), c.platform <= 3 ? 1.0f : c.h / 768.0f);
    }
}

TEST_F(Metrics, EachModesRowIsReachableWhateverTheCurrentMode) {
    TestManager* m = freshManager(5, 2048, 1536, 0, 3);
    EXPECT_FLOAT_EQ(m->GetMode3DesignWidth(), 1024.0f);
    EXPECT_FLOAT_EQ(m->GetMode3Scale(), 2.0f);
    // A high-resolution tablet is big: B = 1536.
    EXPECT_FLOAT_EQ(m->GetMode4DesignWidth(), 2048.0f);
    EXPECT_FLOAT_EQ(m->GetMode4DesignHeight(), 1536.0f);
    EXPECT_FLOAT_EQ(m->GetMode4Scale(), 1.0f);
    EXPECT_FLOAT_EQ(m->GetModeOtherDesignWidth(), 2048.0f);
    EXPECT_FLOAT_EQ(m->GetModeOtherDesignHeight(), 1536.0f);
    EXPECT_FLOAT_EQ(m->GetModeOtherScale(), 1.0f);
    // Nothing is cached: a new frame gives new numbers at once.
    setFrame(1024, 768);
    EXPECT_FLOAT_EQ(m->GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(m->GetMode4Scale(), 0.5f);
}

// A 100 x 50 node, anchor in the middle, at (200, 100), on a 2048 x 1536
// tablet (layer scale 2): the box runs from (300, 150) to (500, 250).
class HitTest : public Metrics {
protected:
    void SetUp() override {
        Metrics::SetUp();
        freshManager(5, 2048, 1536);
        node = kite::Node::create();
        node->setContentSize(kite::Size(100, 50));
        node->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
        node->setPosition(kite::Vec2(200, 100));
    }
    bool hit(float x, float y, int mode = 1, bool visibleOnly = true, bool relative = false) {
        return manager->HitTestPoint(kite::Vec2(x, y), node, mode, visibleOnly, relative);
    }
    kite::Node* node = nullptr;
};

TEST_F(HitTest, EdgesAreInsideAndJustOutsideIsNot) {
    struct Case {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {300, 150, true},   {500, 250, true},   {300, 250, true},    {500, 150, true},  {400, 200, true},
        {299.9f, 200, false}, {500.1f, 200, false}, {400, 149.9f, false}, {400, 250.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(hit(c.x, c.y), c.inside);
        // HitTest is the same test on a copy of the point.
        EXPECT_EQ(manager->HitTest(kite::Vec2(c.x, c.y), node, 1, true, false), c.inside);
    }
}

TEST_F(HitTest, InvisibleNodesMissOnlyWhenVisibilityCounts) {
    node->setVisible(false);
    EXPECT_FALSE(hit(400, 200, 1, true));
    EXPECT_TRUE(hit(400, 200, 1, false));
    EXPECT_TRUE(hit(300, 150, 1, false));
}

TEST_F(HitTest, ScaleModesNodeScaleAndParentOffset) {
    // Modes 2 (other) and 4 (B = 1536 on this big tablet) scale by 1:
    // the box is (150, 75) to (250, 125). Unknown modes also use 1.
    for (int mode : {2, 4, 0, 7}) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(hit(150, 75, mode));
        EXPECT_TRUE(hit(250, 125, mode));
        EXPECT_FALSE(hit(300, 150, mode));
    }
    // Mode 3 is the layer scale here.
    EXPECT_TRUE(hit(300, 150, 3));
    EXPECT_FALSE(hit(150, 75, 3));

    // The node's own scale widens the box around its anchor.
    node->setScaleX(2.0f);
    EXPECT_TRUE(hit(200, 200));
    EXPECT_FALSE(hit(199, 200));
    node->setScaleX(1.0f);

    // The parent's position counts only when asked for.
    kite::Node* parent = kite::Node::create();
    parent->setPosition(kite::Vec2(10, 20));
    parent->addChild(node);
    EXPECT_TRUE(hit(320, 190, 1, true, true));
    EXPECT_FALSE(hit(300, 150, 1, true, true));
    EXPECT_TRUE(hit(300, 150, 1, true, false));
}

TEST_F(HitTest, PortraitDesktopBoxesShiftByTheBottomMargin) {
    // Portrait desktop window of 1000 x 900: scale 900/1024, margin 162.5.
    freshManager(1, 1000, 900, 1);
    const float s = 900.0f / 1024.0f;
    const float x0 = s * 200 - 100 * s * 0.5f + 162.5f;
    EXPECT_TRUE(hit(x0 + 0.01f, s * 100));
    EXPECT_FALSE(hit(x0 - 0.5f, s * 100));
}

TEST(AppConfigDefaults, BeforeTheLaunchHook) {
    AppConfig::ResetForTesting();
    AppConfig* config = AppConfig::GetInstance();
    EXPECT_EQ(AppConfig::GetInstance(), config);
    EXPECT_EQ(config->GetOwnTitleNumber(), -1);
    EXPECT_FALSE(config->IsInterstitialEnabled());
    EXPECT_EQ(config->GetInterstitialOrder(), "");
    EXPECT_FALSE(config->IsBannerEnabled());
    EXPECT_EQ(config->GetBannerOrder(), "");
    EXPECT_FALSE(config->IsCrossPromotionEnabled());
    EXPECT_FALSE(config->IsRewardedVideoEnabled());
    EXPECT_FALSE(config->IsRatingPromptEnabled());
    EXPECT_TRUE(config->IsGameCenterEnabled());
    EXPECT_EQ(config->GetBannerRefreshInterval(), 60);
    EXPECT_EQ(config->GetFirstBannerDelay(), 0);
    EXPECT_TRUE(config->GetSpareSwitch2());
    EXPECT_FALSE(config->GetSpareSwitch1());
    EXPECT_EQ(config->GetSpareValue(), 0);
    EXPECT_EQ(config->GetAdHelperClassPath(), "com/quillbeck/extensions/AdHelper");
    EXPECT_EQ(config->GetReplayHelperClassPath(), "com/quillbeck/extensions/KinograbHelper");
    EXPECT_EQ(config->GetNativeExtensionsClassPath(), "com/quillbeck/extensions/NativeExtensions");

    // Strings are copies both ways.
    std::string order = "Banrix,Pactwave,Sesmark";
    config->SetInterstitialOrder(order);
    order[0] = 'X';
    std::string out = config->GetInterstitialOrder();
    out[1] = 'Y';
    EXPECT_EQ(config->GetInterstitialOrder(), "Banrix,Pactwave,Sesmark");
    AppConfig::ResetForTesting();
    EXPECT_EQ(config->GetInterstitialOrder(), "");
}

class SecondConfig : public AppConfig {};

TEST(AppConfigDeathTest, ASecondInstanceStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AppConfig::GetInstance();
    EXPECT_DEATH({ SecondConfig second; }, "AppConfig::AppConfig: assertion failed: 0 == Singleton");
}

} // namespace
