// The program's move to and from the background, as the device reports it:
// the delegate's hooks run, and settings changed without a flush reach the
// file when the program goes to the background.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/PlatformFolders.h"
#include "platform/UserDefault.h"
#include "platform/device/EventQueue.h"
#include "platform/device/RunLoop.h"
#include "support/HeadlessApp.h"
#include "support/TempDir.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        kite::PlatformFolders::setDocumentsPath(dir / "docs");
        kite::PlatformFolders::setCachesPath(dir / "caches");
    }
    void TearDown() override {
        kite::UserDefault::destroyInstance();
        kite::PlatformFolders::reset();
    }
    kitetest::TempDir dir;
};

} // namespace

TEST_F(LifecycleTest, BackgroundRunsTheHookAndWritesPendingSettings) {
    kitetest::HeadlessApp app;
    ASSERT_TRUE(app.ok()) << app.error();
    app.application()->run();

    kite::UserDefault* settings = kite::UserDefault::getInstance();
    settings->setIntegerForKey("best_wave", 17); // no flush, as the game does
    const std::string path = settings->getFilePath();
    EXPECT_EQ(readFile(path).find("best_wave"), std::string::npos);

    kite::device::EventQueue& events = kite::device::RunLoop::main().events();
    events.pushLifecycle(true, app.clock().now());
    app.runFrames(1);
    EXPECT_EQ(app.application()->backgrounds, 1);
    EXPECT_EQ(app.application()->foregrounds, 0);
    EXPECT_NE(readFile(path).find("best_wave"), std::string::npos);

    events.pushLifecycle(false, app.clock().now());
    app.runFrames(1);
    EXPECT_EQ(app.application()->foregrounds, 1);
}

TEST_F(LifecycleTest, DirectorPurgeWritesPendingSettings) {
    std::string path;
    {
        kitetest::HeadlessApp app;
        ASSERT_TRUE(app.ok()) << app.error();
        kite::UserDefault* settings = kite::UserDefault::getInstance();
        settings->setStringForKey("player", "ash");
        path = settings->getFilePath();
    } // the director's purge destroys the store
    EXPECT_NE(readFile(path).find("ash"), std::string::npos);
}
