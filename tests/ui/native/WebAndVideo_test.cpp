// The web view and video view wrappers over their recording device views:
// script-scheme requests call back without navigating, loading callbacks,
// the calls that make the view first, and the movie player's states mapped
// to the video player's events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/KTEAGLView.h"
#include "platform/UIVideoViewWrapperIos.h"
#include "platform/UIWebViewWrapper.h"
#include "support/DrainPool.h"
#include "support/HeadlessApp.h"

using kite::UIVideoViewWrapperIos;
using kite::UIWebViewWrapper;
using kite::device::MoviePlaybackState;
using Calls = std::vector<std::string>;

namespace {

// Each test stops in SetUp when the headless app did not start, printing its error; TearDown
// drains the pool so that objects a test left there are released before the next test.
class NativeViewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.ok()) << app.error(); }
    void TearDown() override { kitetest::drainPool(); }
    kitetest::HeadlessApp app;
};

} // namespace

// With the interface scheme set to "kite", a request in that scheme is expected to be refused and
// passed to onJsCallback. Other requests go to shouldStartLoading when it is set, and load when it
// is not.
TEST_F(NativeViewTest, ScriptSchemeRequestsCallBackWithoutNavigating) {
    UIWebViewWrapper* web = UIWebViewWrapper::webViewWrapper();
    std::vector<std::string> js, finished, failed;
    web->onJsCallback = [&](const std::string& url) { js.push_back(url); };
    web->didFinishLoading = [&](const std::string& url) { finished.push_back(url); };
    web->didFailLoading = [&](const std::string& url) { failed.push_back(url); };
    web->setJavascriptInterfaceScheme("kite");

    // loadUrl is expected to create the device view, add it as the only subview of the app's
    // surface view and record one loadRequest.
    web->loadUrl("http://example.org/");
    kite::device::WebView* view = web->uiWebView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(app.eaglView()->subviews().size(), 1u);
    EXPECT_EQ(app.eaglView()->subviews()[0], view);
    EXPECT_EQ(view->calls(), (Calls{"loadRequest http://example.org/"}));

    // driveRequest returns the wrapper's answer to whether the view may load, so false here means
    // refused, and the call list staying at one entry shows no navigation.
    EXPECT_FALSE(view->driveRequest("kite://buy?item=3"));
    EXPECT_EQ(js, (std::vector<std::string>{"kite://buy?item=3"}));
    EXPECT_EQ(view->calls().size(), 1u);  // nothing was navigated to

    // Other schemes load, unless the node says no.
    EXPECT_TRUE(view->driveRequest("https://example.org/next"));
    std::vector<std::string> asked;
    web->shouldStartLoading = [&](const std::string& url) {
        asked.push_back(url);
        return false;
    };
    // Once shouldStartLoading is set, its false answer refuses the load. "kitex" is not the
    // configured scheme, so it is refused through the same callback, and js keeps its single
    // entry.
    EXPECT_FALSE(view->driveRequest("https://example.org/next"));
    EXPECT_EQ(asked, (std::vector<std::string>{"https://example.org/next"}));
    EXPECT_FALSE(view->driveRequest("kitex://not-the-scheme"));  // another scheme: asked, refused
    EXPECT_EQ(js.size(), 1u);

    view->driveFinishLoad("http://example.org/");
    view->driveFailLoad("http://example.org/missing");
    // A failure with an empty URL is expected not to reach didFailLoading, which leaves failed
    // with one entry.
    view->driveFailLoad("");  // an error without a URL reports nothing
    EXPECT_EQ(finished, (std::vector<std::string>{"http://example.org/"}));
    EXPECT_EQ(failed, (std::vector<std::string>{"http://example.org/missing"}));
}

// reload, setVisible and canGoBack are expected to leave the view uncreated. The calls that follow
// create it and must each be recorded once, in order.
TEST_F(NativeViewTest, WebCallsForwardOnlyOnceTheViewExists) {
    UIWebViewWrapper* web = UIWebViewWrapper::webViewWrapper();
    web->reload();
    web->setVisible(false);
    EXPECT_FALSE(web->canGoBack());
    EXPECT_EQ(web->uiWebView(), nullptr);  // these never make the view

    // The expected call list starts here: nothing was recorded for the calls above, and the second
    // identical frame adds no entry.
    web->setFrameWithX(1, 2, 300, 200);
    web->setFrameWithX(1, 2, 300, 200);  // unchanged: not applied again
    web->evaluateJS("go()");
    web->loadFile("/data/page.html");
    web->loadHTMLString("<p>hi</p>", "http://base/");
    // "abcd" is four bytes, so the recorded loadData entry ends in "4 bytes".
    web->loadData("abcd", "text/plain", "utf-8", "http://base/");
    web->setScalesPageToFit(true);
    web->goBack();
    // Now that the view exists, hiding is recorded as setHidden 1.
    web->setVisible(false);
    EXPECT_EQ(web->uiWebView()->calls(),
              (Calls{"setFrame 1 2 300 200", "evaluateJavaScript go()", "loadRequest file:///data/page.html",
                     "loadHTMLString http://base/ <p>hi</p>", "loadData text/plain utf-8 http://base/ 4 bytes",
                     "setScalesPageToFit 1", "goBack", "setHidden 1"}));

    kitetest::drainPool();  // the wrapper goes: its view leaves the surface view
    EXPECT_TRUE(app.eaglView()->subviews().empty());
}

namespace {

// Records every event code the wrapper reports, in order, so the test can compare them as a list.
class VideoOwner : public kite::UIVideoPlayerOwner {
public:
    std::vector<int> events;
    void onPlayEvent(int event) override { events.push_back(event); }
};

} // namespace

TEST_F(NativeViewTest, VideoStatesMapToThePlayerEvents) {
    VideoOwner owner;
    UIVideoViewWrapperIos* video = UIVideoViewWrapperIos::create(&owner);
    video->setFrame(10, 20, 320, 180);
    video->setURL(UIVideoViewWrapperIos::SOURCE_URL, "http://example.org/clip.mp4");
    kite::device::MoviePlayer* player = video->moviePlayer();
    ASSERT_NE(player, nullptr);
    // A SOURCE_URL address is expected to give a streaming player with AirPlay off, FILL scaling
    // and clear backgrounds, and its view added to the surface view.
    EXPECT_EQ(player->sourceType(), kite::device::MovieSourceType::STREAMING);
    EXPECT_FALSE(player->allowsAirPlay());
    EXPECT_EQ(player->scalingMode(), kite::device::MovieScalingMode::FILL);
    EXPECT_TRUE(player->hasClearBackgrounds());
    EXPECT_EQ(app.eaglView()->subviews().size(), 1u);

    // Clearing drops the setup calls, so only play's calls are compared: the frame is applied
    // again, then play.
    player->clearCalls();
    video->play();
    EXPECT_EQ(player->calls(), (Calls{"setFrame 10 20 320 180", "play"}));
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::STOPPED);  // nothing plays by itself
    EXPECT_TRUE(owner.events.empty());

    // The expected list maps PLAYING to 0, PAUSED to 1 and STOPPED to 2. INTERRUPTED adds nothing.
    player->driveState(MoviePlaybackState::PLAYING);
    player->driveState(MoviePlaybackState::PAUSED);
    player->driveState(MoviePlaybackState::INTERRUPTED);  // no event
    player->driveState(MoviePlaybackState::STOPPED);
    EXPECT_EQ(owner.events, (std::vector<int>{0, 1, 2}));

    // Finishing reports completion unless the player was stopped.
    player->driveFinish();
    // The first finish came while STOPPED and added nothing. After PLAYING adds 0, the second
    // finish adds 3.
    player->driveState(MoviePlaybackState::PLAYING);
    player->driveFinish();
    EXPECT_EQ(owner.events, (std::vector<int>{0, 1, 2, 0, 3}));

    // Resume plays only a paused player.
    player->clearCalls();
    // This first resume is expected to record nothing. After PAUSED is driven, the second resume
    // records a single play.
    video->resume();
    player->driveState(MoviePlaybackState::PAUSED);
    video->resume();
    EXPECT_EQ(player->calls(), (Calls{"play"}));

    // Keeping the ratio switches scaling to ASPECT_FIT. seekTo's float seconds are read back as a
    // double playback time.
    video->setKeepRatioEnabled(true);
    EXPECT_EQ(player->scalingMode(), kite::device::MovieScalingMode::ASPECT_FIT);
    video->seekTo(2.5f);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 2.5);

    // A new URL replaces the player; the old one's view leaves.
    video->setURL(UIVideoViewWrapperIos::SOURCE_FILE, "clips/intro.mp4");
    // The replacement player is expected to keep ASPECT_FIT from the earlier setting, and to leave
    // only its own view on the surface.
    EXPECT_NE(video->moviePlayer(), nullptr);
    EXPECT_EQ(video->moviePlayer()->sourceType(), kite::device::MovieSourceType::FILE);
    EXPECT_EQ(video->moviePlayer()->scalingMode(), kite::device::MovieScalingMode::ASPECT_FIT);
    EXPECT_EQ(app.eaglView()->subviews().size(), 1u);
    EXPECT_EQ(app.eaglView()->subviews()[0], &video->moviePlayer()->view());

    // Draining releases the wrapper, and the expected result is that its player view leaves the
    // surface view.
    kitetest::drainPool();
    EXPECT_TRUE(app.eaglView()->subviews().empty());
}
