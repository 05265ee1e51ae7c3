// Command-line options: accepted forms, refused arguments (each named, with
// a pointer to --help, and counted so that the run is refused), the values a
// program sets in code kept under the command line, the sizes a program's
// screen can take, and what the options make of the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Folders.h"
#include "platform/device/Options.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace kite::device;

namespace {

// The run logged `line` and nothing else, or nothing when it is empty.
void expectLoggedAlone(const kitetest::LogCapture& log, const std::string& line) {
    if (line.empty()) {
        EXPECT_TRUE(log.lines().empty());
        return;
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].substr(0, log.lines()[0].find_last_not_of('\n') + 1), line);
}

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

// A scale without a size keeps the model's points, as many as make whole
// pixels, and is judged as a size is: those points must make a screen the
// program can lay out on (for a landscape one, 4:3 to 19:8 wide), or the
// scale is refused with one line naming the nearest scale that works. That
// scale is taken when given in its place.
TEST(Options, AScaleAloneMustKeepAScreenTheProgramCanLayOutOn) {
    const ScreenShape any = ScreenShape::Any;
    const ScreenShape landscape = ScreenShape::LandscapeFrom4To3To19To8;
    const std::string needs = "this program needs a landscape screen from 4:3 to 19:8 wide";
    // Each said for two orders of the options, or two shapes.
    const std::string tabletNarrower =
        "Options: --scale=1.025 is refused: at this scale the tablet keeps 1000x760 of its 1024x768 points, as many "
        "as make whole pixels (1025x779); the screen is narrower than 4:3, and " + needs +
        "; the nearest scale that works is 1.024 (see --help)";
    const std::string noWholePoint =
        "Options: --scale=1.001 is refused: at this scale a side of whole points makes whole pixels only as a "
        "multiple of 1000 points, and the phone has 568x320 points; the nearest scale that works is 1 (see --help)";
    struct Case {
        std::vector<std::string> args;
        ScreenShape shape;
        float scaleInCode;     // 0: none
        int width, height;     // the pixels played; 0x0 when refused
        float wide, high;      // the points played
        std::string line;      // the one line logged; empty for none
    };
    const Case cases[] = {
        // Whole scales, and the default, keep every point of either model.
        {{"--scale=1"}, landscape, 0.0f, 568, 320, 568.0f, 320.0f, ""},
        {{"--scale=2"}, landscape, 0.0f, 1136, 640, 568.0f, 320.0f, ""},
        {{"--scale=3"}, landscape, 0.0f, 1704, 960, 568.0f, 320.0f, ""},
        {{"--scale=4"}, landscape, 0.0f, 2272, 1280, 568.0f, 320.0f, ""},
        {{"--device=tablet", "--scale=4"}, landscape, 0.0f, 4096, 3072, 1024.0f, 768.0f, ""},
        {{"--scale=1.5"}, landscape, 0.0f, 852, 480, 568.0f, 320.0f, ""},
        {{"--device=tablet", "--scale=1.5"}, landscape, 0.0f, 1536, 1152, 1024.0f, 768.0f, ""},
        // Fewer points where the model's do not all make whole pixels: at
        // 1.2, six pixels to five points, a side is a multiple of 5 points.
        {{"--scale=1.2"}, landscape, 0.0f, 678, 384, 565.0f, 320.0f, ""},
        {{"--scale=1.025"}, landscape, 0.0f, 574, 328, 560.0f, 320.0f, ""},
        // 128/125: the tablet keeps 1000x750 points, 4:3 still.
        {{"--scale=1.024", "--device=tablet"}, landscape, 0.0f, 1024, 768, 1000.0f, 750.0f, ""},
        // At 41/40 the tablet keeps 1000x760 points, narrower than 4:3:
        // whole points, which is all a program of any shape needs.
        {{"--device=tablet", "--scale=1.025"}, any, 0.0f, 1025, 779, 1000.0f, 760.0f, ""},
        {{"--device=tablet", "--scale=1.025"}, landscape, 0.0f, 0, 0, 0.0f, 0.0f, tabletNarrower},
        // The model comes after the scale; the scale is judged on it.
        {{"--scale=1.025", "--device=tablet"}, landscape, 0.0f, 0, 0, 0.0f, 0.0f, tabletNarrower},
        // No side of the model keeps a whole point at 1001/1000, whatever
        // the shape.
        {{"--scale=1.001"}, landscape, 0.0f, 0, 0, 0.0f, 0.0f, noWholePoint},
        {{"--scale=1.001"}, any, 0.0f, 0, 0, 0.0f, 0.0f, noWholePoint},
        // 501/500: a side of 500 points fits the phone's width, not its
        // height. 1 and 1.004 (251/250) are as near; the lower is named.
        {{"--scale=1.002"}, any, 0.0f, 0, 0, 0.0f, 0.0f,
         "Options: --scale=1.002 is refused: at this scale a side of whole points makes whole pixels only as a "
         "multiple of 500 points, and the phone has 568x320 points; the nearest scale that works is 1 (see --help)"},
        {{"--scale=1.333333"}, landscape, 0.0f, 0, 0, 0.0f, 0.0f,
         "Options: --scale=1.333333 is refused: at this scale a side of whole points makes whole pixels only as a "
         "multiple of 1000000 points, and the phone has 568x320 points; the nearest scale that works is 1.332 "
         "(see --help)"},
        // 321/320: the phone keeps 320x320 points.
        {{"--scale=1.003125"}, landscape, 0.0f, 0, 0, 0.0f, 0.0f,
         "Options: --scale=1.003125 is refused: at this scale the phone keeps 320x320 of its 568x320 points, as "
         "many as make whole pixels (321x321); the screen is square, and " + needs +
             "; the nearest scale that works is 1.004 (see --help)"},
        {{"--scale=1.003125"}, any, 0.0f, 321, 321, 320.0f, 320.0f, ""},
        // Seven decimals, finer than a float holds: 2.0015625 (1281/640,
        // the tablet keeping 640x640 points) is the nearest that keeps
        // points, but it reads back as 2.0015626, which keeps none; the next
        // one out, 2.0016 (1251/625, 625x625 points), is named.
        {{"--device=tablet", "--scale=2.0015626"}, any, 0.0f, 0, 0, 0.0f, 0.0f,
         "Options: --scale=2.0015626 is refused: at this scale a side of whole points makes whole pixels only as a "
         "multiple of 5000000 points, and the tablet has 1024x768 points; the nearest scale that works is 2.0016 "
         "(see --help)"},
        // A scale set in code is judged when the line names the model.
        {{"--device=tablet"}, landscape, 1.025f, 0, 0, 0.0f, 0.0f,
         "Options: the program's scale 1.025 is refused: at this scale the tablet keeps 1000x760 of its 1024x768 "
         "points, as many as make whole pixels (1025x779); the screen is narrower than 4:3, and " + needs +
             "; the nearest scale that works is 1.024 (see --help)"},
        {{"--device=phone"}, landscape, 1.025f, 574, 328, 560.0f, 320.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "") +
                     (c.shape == any ? " (any shape)" : "") +
                     (c.scaleInCode > 0.0f ? " at " + std::to_string(c.scaleInCode) + " in code" : ""));
        Options defaults;
        defaults.screenShape = c.shape;
        defaults.scale = c.scaleInCode;
        kitetest::LogCapture log;
        const Options o = parse(c.args, defaults);
        EXPECT_EQ(o.rejectedArguments, c.width == 0 ? 1 : 0);
        expectLoggedAlone(log, c.line);
        if (HasFatalFailure()) return;
        if (c.width != 0) {
            const DeviceFacts facts = o.deviceFacts();
            EXPECT_EQ(facts.pixelWidth(), c.width);
            EXPECT_EQ(facts.pixelHeight(), c.height);
            EXPECT_EQ(facts.screenWidth, c.wide);
            EXPECT_EQ(facts.screenHeight, c.high);
        } else {
            // Refused, it goes back to the scale set in code.
            EXPECT_EQ(o.scale, c.scaleInCode);
        }
        // The scale a refusal names is taken in its place: the model keeps
        // whole points of the program's shape.
        const std::string named = "the nearest scale that works is ";
        const size_t at = c.line.find(named);
        if (at != std::string::npos) {
            const std::string scale = c.line.substr(at + named.size(), c.line.find(' ', at + named.size()) -
                                                                           (at + named.size()));
            std::vector<std::string> args;
            for (const std::string& arg : c.args) {
                if (arg.rfind("--scale=", 0) != 0) args.push_back(arg);
            }
            args.push_back("--scale=" + scale);
            SCOPED_TRACE(args.back());
            kitetest::LogCapture again;
            const Options taken = parse(args, defaults);
            EXPECT_EQ(taken.rejectedArguments, 0);
            EXPECT_TRUE(again.lines().empty());
            const DeviceFacts facts = taken.deviceFacts();
            EXPECT_EQ(facts.screenWidth, static_cast<float>(static_cast<int>(facts.screenWidth)));
            EXPECT_EQ(facts.screenHeight, static_cast<float>(static_cast<int>(facts.screenHeight)));
            EXPECT_GT(facts.screenHeight, 0.0f);
            if (c.shape == landscape) {
                EXPECT_GE(facts.screenWidth * 3, facts.screenHeight * 4);
                EXPECT_LE(facts.screenWidth * 8, facts.screenHeight * 19);
            }
        }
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
        // A size out of range is told the largest there is.
        {{"--size=20000x10000"},
         "Options: bad value \"20000x10000\" for --size: a size is WxH pixels, each side 1 to 16384 (see --help)"},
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

// A size is judged at the scale the whole line leaves: every program's
// screen is whole points, at least one each way; a landscape program's is
// wider than tall by 4:3 to 19:8, a portrait size being the device turned.
// The nearest size below that a refusal names is itself taken.
TEST(Options, ASizeMustMakeAScreenTheProgramCanLayOutOn) {
    const ScreenShape any = ScreenShape::Any;
    const ScreenShape landscape = ScreenShape::LandscapeFrom4To3To19To8;
    const std::string needs = "this program needs a landscape screen from 4:3 to 19:8 wide (see --help)";
    struct Case {
        std::vector<std::string> args;
        ScreenShape shape;
        int width, height; // the size kept; 0x0 when refused
        std::string line;  // the one line logged; empty for none
    };
    const Case cases[] = {
        {{"--size=1000x1"}, any, 0, 0,
         "Options: --size=1000x1 is refused: at scale 2 it is less than one point high (see --help)"},
        {{"--size=1x1"}, any, 0, 0,
         "Options: --size=1x1 is refused: at scale 2 it is less than one point wide and high (see --help)"},
        {{"--size=1x1", "--scale=1"}, any, 1, 1, ""},
        {{"--size=1137x641"}, any, 0, 0,
         "Options: --size=1137x641 is refused: at scale 2 it is 568.5x320.5 points, not whole points; the nearest "
         "size below is 1136x640 (see --help)"},
        // A scale given after the size counts.
        {{"--size=1137x641", "--scale=1"}, any, 1137, 641, ""},
        {{"--size=1136x640", "--scale=3"}, any, 0, 0,
         "Options: --size=1136x640 is refused: at scale 3 it is 378.667x213.333 points, not whole points; the "
         "nearest size below is 1134x639 (see --help)"},
        {{"--scale=3", "--size=1920x1080"}, any, 1920, 1080, ""},
        {{"--size=852x480", "--scale=1.5"}, any, 852, 480, ""},
        // A decimal scale is the very fraction written: 1.2 is 6/5, so a side
        // is whole points when it is a multiple of 6 pixels.
        {{"--size=1200x720", "--scale=1.2"}, any, 1200, 720, ""},
        {{"--size=1300x910", "--scale=1.3"}, any, 1300, 910, ""},
        {{"--size=1299x910", "--scale=1.3"}, any, 0, 0,
         "Options: --size=1299x910 is refused: at scale 1.3 it is 999.231x700 points, not whole points; the "
         "nearest size below is 1287x910 (see --help)"},
        {{"--size=1136x640", "--scale=1.5"}, any, 0, 0,
         "Options: --size=1136x640 is refused: at scale 1.5 it is 757.333x426.667 points, not whole points; the "
         "nearest size below is 1134x639 (see --help)"},
        // No side up to the largest is whole points at this scale; the
        // points are shown with the digits that tell them from whole ones.
        {{"--size=400x300", "--scale=1.234567"}, any, 0, 0,
         "Options: --size=400x300 is refused: at scale 1.234567 it is 324.0002x243.0002 points, not whole points, "
         "nor is any size below: at this scale a side of whole points is a multiple of 1234567 pixels (see --help)"},
        // Without a shape, square and portrait sizes are taken as given.
        {{"--size=64x64"}, any, 64, 64, ""},
        {{"--size=640x1136"}, any, 640, 1136, ""},
        {{"--size=1136x640"}, landscape, 1136, 640, ""},
        {{"--size=2048x1536"}, landscape, 2048, 1536, ""}, // exactly 4:3
        {{"--size=2732x2048"}, landscape, 2732, 2048, ""},
        // As wide as the program's pictures, 19:8, and less.
        {{"--size=1824x768"}, landscape, 1824, 768, ""},
        {{"--size=2560x1080"}, landscape, 2560, 1080, ""},
        {{"--size=2436x1124"}, landscape, 2436, 1124, ""},
        {{"--size=1920x1080"}, landscape, 1920, 1080, ""},
        {{"--size=1826x768"}, landscape, 0, 0,
         "Options: --size=1826x768 is refused: the screen is wider than 19:8, and " + needs},
        {{"--size=4000x1000"}, landscape, 0, 0,
         "Options: --size=4000x1000 is refused: the screen is wider than 19:8, and " + needs},
        {{"--size=1000x4000"}, landscape, 0, 0,
         "Options: --size=1000x4000 is refused: turned to landscape (4000x1000) the screen is wider than 19:8, and " +
             needs},
        {{"--size=640x1136"}, landscape, 1136, 640,
         "Options: --size=640x1136 is portrait; this program is landscape, so it runs on the same device turned: "
         "1136x640"},
        {{"--size", "1536x2048", "--device=tablet"}, landscape, 2048, 1536,
         "Options: --size=1536x2048 is portrait; this program is landscape, so it runs on the same device turned: "
         "2048x1536"},
        {{"--size=1024x1024"}, landscape, 0, 0,
         "Options: --size=1024x1024 is refused: the screen is square, and " + needs},
        {{"--size=1280x1024"}, landscape, 0, 0,
         "Options: --size=1280x1024 is refused: the screen is narrower than 4:3, and " + needs},
        {{"--size=2046x1536"}, landscape, 0, 0,
         "Options: --size=2046x1536 is refused: the screen is narrower than 4:3, and " + needs},
        {{"--size=1024x1280"}, landscape, 0, 0,
         "Options: --size=1024x1280 is refused: turned to landscape (1280x1024) the screen is narrower than 4:3, "
         "and " + needs},
        // Whole points are judged first; the size named is one the program
        // can lay out on.
        {{"--size=1137x1137"}, landscape, 0, 0,
         "Options: --size=1137x1137 is refused: at scale 2 it is 568.5x568.5 points, not whole points; the "
         "nearest size below is 1136x852 (see --help)"},
        {{"--size=4001x1001"}, landscape, 0, 0,
         "Options: --size=4001x1001 is refused: at scale 2 it is 2000.5x500.5 points, not whole points; the "
         "nearest size below is 2374x1000 (see --help)"},
        {{"--size=1001x4001"}, landscape, 0, 0,
         "Options: --size=1001x4001 is refused: at scale 2 it is 500.5x2000.5 points, not whole points; the "
         "nearest size below is 1000x2374 (see --help)"},
        {{"--size=1136x640", "--scale=1.5"}, landscape, 0, 0,
         "Options: --size=1136x640 is refused: at scale 1.5 it is 757.333x426.667 points, not whole points; the "
         "nearest size below is 1134x639 (see --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        Options defaults;
        defaults.screenShape = c.shape;
        kitetest::LogCapture log;
        const Options o = parse(c.args, defaults);
        EXPECT_EQ(o.rejectedArguments, c.width == 0 ? 1 : 0);
        EXPECT_EQ(o.pixelWidth, c.width);
        EXPECT_EQ(o.pixelHeight, c.height);
        expectLoggedAlone(log, c.line);
        if (HasFatalFailure()) return;
        if (c.width != 0) {
            // The device gets the very size kept.
            const DeviceFacts facts = o.deviceFacts();
            EXPECT_EQ(facts.pixelWidth(), c.width);
            EXPECT_EQ(facts.pixelHeight(), c.height);
        }
        // The size a refusal names is taken in its place, at the same scale.
        const std::string named = "the nearest size below is ";
        const size_t at = c.line.find(named);
        if (at != std::string::npos) {
            std::vector<std::string> args = c.args;
            args[0] = "--size=" + c.line.substr(at + named.size(), c.line.find(' ', at + named.size()) -
                                                                       (at + named.size()));
            SCOPED_TRACE(args[0]);
            kitetest::LogCapture again;
            const Options taken = parse(args, defaults);
            EXPECT_EQ(taken.rejectedArguments, 0);
            EXPECT_FALSE(again.contains("refused"));
            EXPECT_NE(taken.pixelWidth, 0);
        }
    }
}

// The device a fractional scale makes holds the exact whole points: 1200
// pixels at 1.2 are 1000 points, not 999.99994 cut to 999, and they make
// the 1200 pixels again. A scale set in code is the decimal it is written
// as, though a float holds 1.2 only nearly. Without a size the phone keeps
// whole points that make whole pixels.
TEST(Options, AFractionalScaleMakesExactWholePoints) {
    struct Case {
        std::vector<std::string> args;
        float scaleInCode; // 0: none
        int width, height;
        float pointsWide, pointsHigh;
    };
    const Case cases[] = {
        {{"--size=1200x720", "--scale=1.2"}, 0.0f, 1200, 720, 1000.0f, 600.0f},
        {{"--size=1300x910", "--scale=1.3"}, 0.0f, 1300, 910, 1000.0f, 700.0f},
        {{"--size=1134x639", "--scale=1.5"}, 0.0f, 1134, 639, 756.0f, 426.0f},
        {{"--size=1300x910"}, 1.3f, 1300, 910, 1000.0f, 700.0f},
        // A scale alone keeps the phone's points, as many as make whole
        // pixels: 568 points at 1.2 would be 681.6 pixels.
        {{"--scale=1.2"}, 0.0f, 678, 384, 565.0f, 320.0f},
        {{"--scale=1.5"}, 0.0f, 852, 480, 568.0f, 320.0f},
        {{"--scale=3"}, 0.0f, 1704, 960, 568.0f, 320.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        Options defaults;
        defaults.scale = c.scaleInCode;
        kitetest::LogCapture log;
        const Options o = parse(c.args, defaults);
        EXPECT_EQ(o.rejectedArguments, 0);
        EXPECT_TRUE(log.lines().empty());
        const DeviceFacts facts = o.deviceFacts();
        EXPECT_EQ(facts.screenWidth, c.pointsWide);
        EXPECT_EQ(facts.screenHeight, c.pointsHigh);
        EXPECT_EQ(facts.pixelWidth(), c.width);
        EXPECT_EQ(facts.pixelHeight(), c.height);
    }
}

// A size set in code meets a scale from the line: named as the program's,
// it is refused when the two make no screen, and kept as it was.
TEST(Options, ASizeSetInCodeIsJudgedAtTheScaleTheLineGives) {
    Options defaults;
    defaults.pixelWidth = 1136;
    defaults.pixelHeight = 640;
    kitetest::LogCapture log;
    const Options o = parse({"--scale=3"}, defaults);
    EXPECT_EQ(o.rejectedArguments, 1);
    EXPECT_TRUE(log.contains("Options: the program's size 1136x640 is refused: at scale 3 it is "));
    EXPECT_EQ(o.pixelWidth, 1136);
    EXPECT_EQ(o.pixelHeight, 640);
    // Lines without --size or --scale leave it to the program.
    log.clear();
    defaults.pixelWidth = 1137;
    EXPECT_EQ(parse({"--frames=3"}, defaults).rejectedArguments, 0);
    EXPECT_TRUE(log.lines().empty());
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
    // What a size must be, and what a landscape program makes of others.
    EXPECT_NE(help.find("whole number of points at the scale"), std::string::npos);
    EXPECT_NE(help.find("portrait size as the device turned"), std::string::npos);
    EXPECT_NE(help.find("narrower than 4:3"), std::string::npos);
    EXPECT_NE(help.find("wider than 19:8"), std::string::npos);
    EXPECT_NE(help.find("each side 1 to 16384"), std::string::npos);
    // What a scale without a size keeps, and when it is refused.
    EXPECT_NE(help.find("without --size the device keeps as many of its points as make"), std::string::npos);
    EXPECT_NE(help.find("a scale is refused where they make no screen"), std::string::npos);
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

