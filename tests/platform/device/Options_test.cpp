// Command-line options: accepted forms, refused arguments (each named, with
// a pointer to --help, and counted so that the run is refused), the values a
// program sets in code kept under the command line, and what the options
// make of the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Folders.h"
#include "platform/device/Options.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace kite::device;

namespace {

Options parse(std::vector<std::string> args, const Options& defaults = Options()) {
    args.insert(args.begin(), "game");
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    return parseOptions(static_cast<int>(argv.size()), argv.data(), defaults);
}

} // namespace

TEST(Options, DefaultsWithoutArguments) {
    Options o = parse({});
    EXPECT_EQ(o.surface, SurfaceKind::Auto);
    EXPECT_EQ(o.model, DeviceModel::Phone);
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.frameLimit(true), 0);
    EXPECT_EQ(o.frameLimit(false), DEFAULT_OFFSCREEN_FRAMES);
    EXPECT_TRUE(o.touchScript.empty());
    EXPECT_FALSE(o.showHelp);
    DeviceFacts facts = o.deviceFacts();
    EXPECT_EQ(facts.pixelWidth(), 1136);
    EXPECT_EQ(facts.pixelHeight(), 640);
}

TEST(Options, EveryOptionInBothForms) {
    Options o = parse({"--offscreen", "--device=tablet", "--size", "2732x2048", "--scale=2", "--frames", "90",
                       "--touch-script=/tmp/t.txt", "--screenshots", "/tmp/shots", "--screenshot-every=15",
                       "--mark-frame", "2", "--frame-times=40", "--data=/tmp/data", "--resources", "/tmp/res"});
    EXPECT_EQ(o.surface, SurfaceKind::Offscreen);
    EXPECT_EQ(o.model, DeviceModel::Tablet);
    EXPECT_EQ(o.pixelWidth, 2732);
    EXPECT_EQ(o.pixelHeight, 2048);
    EXPECT_EQ(o.scale, 2.0f);
    EXPECT_EQ(o.frames, 90);
    EXPECT_EQ(o.frameLimit(false), 90);
    EXPECT_EQ(o.touchScript, "/tmp/t.txt");
    EXPECT_EQ(o.screenshotDirectory, "/tmp/shots");
    EXPECT_EQ(o.screenshotInterval, 15);
    EXPECT_EQ(o.markFrame, 2);
    EXPECT_EQ(o.frameTimes, 40);
    EXPECT_EQ(o.dataDirectory, "/tmp/data");
    EXPECT_EQ(o.resourceDirectory, "/tmp/res");
    EXPECT_EQ(o.rejectedArguments, 0);

    DeviceFacts facts = o.deviceFacts();
    EXPECT_EQ(facts.targetPlatform(), 5);
    EXPECT_EQ(facts.pixelWidth(), 2732);
    EXPECT_EQ(facts.pixelHeight(), 2048);
    EXPECT_EQ(facts.screenWidth, 1366.0f);

    EXPECT_EQ(parse({"--window"}).surface, SurfaceKind::Window);
    EXPECT_TRUE(parse({"--help"}).showHelp);
    EXPECT_TRUE(parse({"-h"}).showHelp);
}

TEST(Options, AScaleWithoutASizeKeepsTheModelsPoints) {
    struct Case {
        std::vector<std::string> args;
        int width, height;
        float points;
    };
    const Case cases[] = {
        {{"--scale=1"}, 568, 320, 568.0f},
        {{"--scale=3"}, 1704, 960, 568.0f},
        {{"--device=tablet", "--scale=1"}, 1024, 768, 1024.0f},
        {{"--device=tablet"}, 2048, 1536, 1024.0f},
        // A size given wins, the scale dividing it into points.
        {{"--size=800x600", "--scale=1"}, 800, 600, 800.0f},
    };
    for (const Case& c : cases) {
        const DeviceFacts facts = parse(c.args).deviceFacts();
        EXPECT_EQ(facts.pixelWidth(), c.width) << c.args[0];
        EXPECT_EQ(facts.pixelHeight(), c.height) << c.args[0];
        EXPECT_EQ(facts.screenWidth, c.points) << c.args[0];
    }
}

TEST(Options, RefusedArgumentsAreNamedAndCounted) {
    struct Case {
        std::vector<std::string> args;
        const char* logged;
    };
    const Case cases[] = {
        {{"--device=watch"}, "--device"},
        {{"--size=1136"}, "--size"},
        {{"--size=0x640"}, "--size"},
        {{"--size=-1136x640"}, "--size"},
        {{"--size=99999x640"}, "--size"},
        {{"--size=1136x640px"}, "--size"},
        {{"--scale=0.5"}, "--scale"},
        {{"--scale=two"}, "--scale"},
        {{"--scale=nan"}, "--scale"},
        {{"--frames=-5"}, "--frames"},
        {{"--frames=12abc"}, "--frames"},
        {{"--frames=99999999999999999999999"}, "--frames"},
        {{"--screenshot-every=0"}, "--screenshot-every"},
        {{"--mark-frame=0"}, "--mark-frame"},
        {{"--mark-frame=first"}, "--mark-frame"},
        {{"--frame-times=0"}, "--frame-times"},
        {{"--frame-times=-3"}, "--frame-times"},
        {{"--frame-times=all"}, "--frame-times"},
        {{"--data="}, "--data"},
        {{"--frames"}, "--frames needs a value"},
        {{"--fullscreen"}, "unknown argument \"--fullscreen\""},
        {{"extra"}, "unknown argument \"extra\""},
        {{"--window=yes"}, "--window takes no value"},
    };
    for (const Case& c : cases) {
        kitetest::LogCapture log;
        Options o = parse(c.args);
        EXPECT_TRUE(log.contains(c.logged)) << c.args[0];
        // One thing said: the argument is refused, not "ignored" while the
        // run is refused after all.
        EXPECT_TRUE(log.contains("see --help")) << c.args[0];
        EXPECT_FALSE(log.contains("ignor")) << c.args[0];
        EXPECT_FALSE(log.contains("keeping")) << c.args[0];
        EXPECT_EQ(o.surface, SurfaceKind::Auto) << c.args[0];
        EXPECT_EQ(o.model, DeviceModel::Phone) << c.args[0];
        EXPECT_EQ(o.pixelWidth, 0) << c.args[0];
        EXPECT_EQ(o.pixelHeight, 0) << c.args[0];
        EXPECT_EQ(o.scale, 0.0f) << c.args[0];
        EXPECT_EQ(o.frames, 0) << c.args[0];
        EXPECT_EQ(o.screenshotInterval, 60) << c.args[0];
        EXPECT_TRUE(o.dataDirectory.empty()) << c.args[0];
        EXPECT_EQ(o.rejectedArguments, 1) << c.args[0];
    }
}

TEST(Options, ZeroFramesIsTheDefault) {
    kitetest::LogCapture log;
    Options o = parse({"--frames=5", "--frames=0"});
    EXPECT_EQ(o.rejectedArguments, 0);
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.frameLimit(true), 0);
    EXPECT_EQ(o.frameLimit(false), DEFAULT_OFFSCREEN_FRAMES);
    EXPECT_TRUE(log.lines().empty());
}

TEST(Options, TheCommandLineGoesOverTheValuesSetInCode) {
    Options defaults;
    defaults.surface = SurfaceKind::Offscreen;
    defaults.frames = 30;
    defaults.gameName = "counter";
    defaults.windowTitle = "Counter!";
    Options o = parse({"--frames=7"}, defaults);
    EXPECT_EQ(o.surface, SurfaceKind::Offscreen);
    EXPECT_EQ(o.frames, 7);
    EXPECT_EQ(o.gameName, "counter");
    EXPECT_EQ(o.windowTitle, "Counter!");
    // Refusals are counted for this command line only.
    defaults.rejectedArguments = 3;
    EXPECT_EQ(parse({}, defaults).rejectedArguments, 0);
}

TEST(Options, TheHelpNamesEveryOptionAndWhatIsCounted) {
    const std::string help = optionsHelp();
    for (const char* option : {"--window", "--offscreen", "--device=", "--size=", "--scale=", "--frames=",
                               "--touch-script=", "--screenshots=", "--screenshot-every=", "--mark-frame=", "--frame-times=", "--data=",
                               "--resources=", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    EXPECT_NE(help.find("frames shown"), std::string::npos);
    EXPECT_NE(help.find("points"), std::string::npos);
    EXPECT_EQ(help.back(), '\n');
}

TEST(Options, ABadValueDoesNotSwallowTheNextOption) {
    kitetest::LogCapture log;
    Options o = parse({"--scale=9", "--frames=5"});
    EXPECT_EQ(o.scale, 0.0f);
    EXPECT_EQ(o.frames, 5);
    EXPECT_EQ(o.rejectedArguments, 1);
}

TEST(Options, ApplyingInstallsDeviceAndFolders) {
    kitetest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    Options o = parse({"--device=tablet", "--data=" + dir / "data", "--resources=" + dir / "res"});
    o.gameName = "counter";
    EXPECT_TRUE(applyOptions(o));
    EXPECT_EQ(deviceFacts().targetPlatform(), 5);
    EXPECT_EQ(gameName(), "counter");
    EXPECT_EQ(bundleDirectory(), dir / "res/");
    EXPECT_EQ(dataDirectory(), dir / "data/");
    resetDeviceFacts();
    resetFolders();
}

TEST(Options, ANameThatCannotNameAFolderInstallsNothing) {
    for (const char* name : {"", "..", "a/b"}) {
        Options o = parse({"--device=tablet"});
        o.gameName = name;
        kitetest::LogCapture log;
        EXPECT_FALSE(applyOptions(o)) << name;
        EXPECT_TRUE(log.contains("cannot be a folder name")) << name;
        EXPECT_EQ(gameName(), "kite") << name;
        EXPECT_EQ(deviceFacts().targetPlatform(), 4) << name;
    }
    resetDeviceFacts();
    resetFolders();
}
