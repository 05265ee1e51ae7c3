// The program's start when what it needs is not there: a resource folder
// that does not exist, lacks the game's files or holds some that cannot be
// read, a display that cannot be opened, and a screen size the game cannot
// show. Each stops at once with a line that says what is wrong, on
// standard error as well as in the log, and an exit status a caller can act
// on; scripts/run-game.sh, given such a display, plays the off-screen demo
// instead and says why. A resource that is no file (a FIFO) past those the
// start needs is named, never waited on, and the game plays on.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExecutableTestSupport.h"
#include "support/NotAFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/UnwritableFolder.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int exitCode(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

using kitetest::ScopedEnv;

// One run to its end: the exit code and both streams.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

Outcome RunProgram(const kitetest::TempDir& folder, const std::string& program, const std::vector<std::string>& args) {
    exetest::Child child;
    Outcome run;
    if (!child.startProgram(program, args, folder / "out.txt", folder / "err.txt")) {
        ADD_FAILURE() << child.error();
        return run;
    }
    const int status = child.wait();
    run.code = exitCode(status);
    EXPECT_GE(run.code, 0) << exetest::describeStatus(status);
    run.out = folder.read("out.txt");
    run.err = folder.read("err.txt");
    return run;
}

TEST(StartUp, AResourceFolderThatCannotServeStopsTheStartWithOneLineNamingIt) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    folder.makeFolders("empty/");
    folder.write("plain_file", "not a folder");
    folder.write("partial/loading.pvr", "a stand-in");
    struct Case {
        std::string resources;
        std::string says;
    };
    const Case cases[] = {
        {folder / "missing", "the resource folder " + folder / "missing/ cannot be used"},
        {folder / "plain_file", "the resource folder " + folder / "plain_file/ cannot be used"},
        {folder / "empty", "the resource folder " + folder / "empty/ lacks the program's files (loading.pvr, "
                                                              "ui_main.pvr, font.fnt and 5 more)"},
        {folder / "partial", "the resource folder " + folder / "partial/ lacks the program's files (ui_main.pvr, "
                                                                "font.fnt, game_sprites.plist and 4 more)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources);
        const Outcome run = RunProgram(folder, exetest::programPath(),
                                   {"--offscreen", "--frames=30", "--data=" + folder / "data",
                                    "--screenshots=" + folder / "shots", "--resources=" + c.resources});
        EXPECT_EQ(run.code, 1) << run.out;
        // The reason, in the log and on standard error, and hardly anything else.
        EXPECT_TRUE(contains(run.out, c.says)) << run.out;
        EXPECT_TRUE(contains(run.err, c.says)) << run.err;
        EXPECT_LE(linesOf(run.err).size(), 2u) << run.err;
        EXPECT_LE(linesOf(run.out).size(), 4u) << run.out;
        // Nothing ran: no frame, no settings written.
        EXPECT_FALSE(folder.exists("shots/frame_000030.png"));
        EXPECT_FALSE(folder.exists("data/Documents/UserDefault.plist"));
    }
}

// A folder the program cannot start from is refused at launch, never shown
// as a title without its buttons: every file the first screens need, the
// font's page and the sheets' textures included, must open and read as a
// file, links followed. Here folders of links to the generated resources,
// each with one file that cannot serve.
TEST(StartUp, AResourceFolderWhoseFilesCannotBeReadStopsTheStart) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    struct Case {
        const char* name;
        const char* file;
        std::string replacement; // a link's target; empty: an empty file
        const char* says;
    };
    const Case cases[] = {
        // Shared fonts linked by a packager, but not installed.
        {"dangling", "font.png", folder / "not-installed/font.png", "font.png: a symbolic link that leads nowhere"},
        {"empty", "misc.pvr", "", "misc.pvr: empty"},
        // A regular file that opens but cannot be read.
        {"unreadable", "ui_main.pvr", "/proc/self/mem", "ui_main.pvr: cannot be read: Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string resources = folder / c.name;
        std::string error;
        ASSERT_TRUE(exetest::linkEveryFile(exetest::resourcePath(), resources, error)) << error;
        const std::string file = resources + "/" + c.file;
        ASSERT_EQ(::unlink(file.c_str()), 0);
        if (c.replacement.empty()) {
            folder.write(std::string(c.name) + "/" + c.file, "");
        } else {
            ASSERT_EQ(::symlink(c.replacement.c_str(), file.c_str()), 0);
        }
        const std::string says =
            "the resource folder " + resources + "/ lacks the program's files (" + c.says + ")";
        const Outcome run = RunProgram(folder, exetest::programPath(),
                                       {"--offscreen", "--frames=30", "--data=" + folder / "data",
                                        "--screenshots=" + folder / "shots", "--resources=" + resources});
        EXPECT_EQ(run.code, 1) << run.out;
        EXPECT_TRUE(contains(run.out, says)) << run.out;
        EXPECT_TRUE(contains(run.err, says)) << run.err;
        EXPECT_LE(linesOf(run.err).size(), 2u) << run.err;
        EXPECT_FALSE(folder.exists("shots/frame_000030.png"));
        EXPECT_FALSE(folder.exists("data/Documents/UserDefault.plist"));
    }
}

TEST(StartUp, AFileMissingFromAResourceFolderNamesTheFoldersSearched) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    // Every file the start needs, and the settings plist, but no sounds,
    // pictures of the menus or fonts other than the Latin one's descriptor.
    for (const char* name : {"loading.pvr", "ui_main.pvr", "font.fnt", "font.png", "game_sprites.plist",
                             "misc.plist", "game_sprites.pvr", "misc.pvr", "AdNetworks.plist"}) {
        // Whole, not a character at a time: the sprites' texture is 26 MB,
        // seconds of work a busy machine would spread over minutes.
        std::ifstream in(exetest::resourcePath() + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!bytes.str().empty()) folder.write(std::string("res/") + name, bytes.str());
    }
    const Outcome run = RunProgram(folder, exetest::programPath(),
                               {"--offscreen", "--frames=20", "--data=" + folder / "data",
                                "--resources=" + folder / "res"});
    EXPECT_EQ(run.code, 0) << run.out;
    // The title's picture is there, the loading sound is not: its line
    // names it and where it was looked for.
    EXPECT_TRUE(contains(run.out, "cannot find \"") && contains(run.out, "in the resource folders searched: \"" +
                                                                             folder / "res/\""))
        << run.out;
}

// Past the files the first screens need, any resource may be a FIFO: the
// menu's veil picture, its button sound and its music here. None is waited
// on; each is a file that cannot be used, named with what it is, and the
// game plays its frames and ends as usual.
TEST(StartUp, FifosInPlaceOfResourcesAreNamedAndTheGamePlaysOn) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    const std::string resources = folder / "res";
    std::string error;
    ASSERT_TRUE(exetest::linkEveryFile(exetest::resourcePath(), resources, error)) << error;
    const char* const fifos[] = {"empty_texture.png", "ui_btn_tap.caf", "music_menu.m4a"};
    for (const char* name : fifos) {
        const std::string file = resources + "/" + name;
        ASSERT_EQ(::unlink(file.c_str()), 0) << file;
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
    }
    // An output, silent, so that the sounds are opened where there is no
    // sound card as where there is one.
    ScopedEnv sound("ALSOFT_DRIVERS", "null");
    exetest::Child child;
    ASSERT_TRUE(child.start({"--offscreen", "--frames=120", "--data=" + folder / "data",
                             "--screenshots=" + folder / "shots", "--resources=" + resources},
                            folder / "out.txt"))
        << child.error();
    // A wait on a FIFO is told by what the program waits in, not by how long
    // it runs: a thread of it asleep in a FIFO's open waits for ever, however
    // busy the machine. The bound, twenty minutes for two seconds of work,
    // only ends a run that hangs otherwise, or one on a kernel that does not
    // say what its threads wait in.
    int status = -1;
    bool waitsOnAFifo = false;
    for (int tenths = 0; tenths < 12000 && !child.ended(status); ++tenths) {
        if ((waitsOnAFifo = kitetest::waitsOnAFifo(child.pid()))) break;
        ::usleep(100000);
    }
    if (child.running()) child.kill();
    const std::string out = folder.read("out.txt");
    ASSERT_FALSE(waitsOnAFifo) << "the program waits on a FIFO; its last lines:\n" << child.logTail();
    ASSERT_GE(status, 0) << "the program was still running; its last lines:\n" << child.logTail();
    EXPECT_EQ(exitCode(status), 0) << exetest::describeStatus(status) << "\n" << out;
    EXPECT_TRUE(folder.exists("shots/frame_000120.png"));
    for (const char* name : fifos) {
        EXPECT_TRUE(contains(out, std::string(name) + "\": a FIFO, not a file")) << name << " in\n" << out;
    }
}

TEST(StartUp, AWindowThatCannotOpenIsRefusedWithItsOwnExitStatus) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    ScopedEnv display("DISPLAY", ":32767"); // no server listens there
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const Outcome run = RunProgram(folder, exetest::programPath(),
                               {"--window", "--frames=30", "--data=" + folder / "data",
                                "--resources=" + exetest::resourcePath()});
    EXPECT_EQ(run.code, 3) << run.out;
    EXPECT_TRUE(contains(run.err, "no window can be opened (DISPLAY \":32767\"")) << run.err;
    EXPECT_TRUE(contains(run.out, "no window can be opened")) << run.out;
    EXPECT_FALSE(folder.exists("data/Documents/UserDefault.plist"));
}

TEST(StartUp, CommandLineErrorsGoToStandardErrorToo) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    const Outcome bad = RunProgram(folder, exetest::programPath(), {"--offscreen", "--frmes=10"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(contains(bad.err, "unknown argument \"--frmes=10\"")) << bad.err;
    EXPECT_TRUE(contains(bad.out, "unknown argument \"--frmes=10\"")) << bad.out;
    // Help is no error.
    const Outcome help = RunProgram(folder, exetest::programPath(), {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(contains(help.out, "--resources=DIR"));
    EXPECT_EQ(help.err, "");
}

// Where standard error is standard output's own file (a terminal, or
// `>f 2>&1`), the log has written each line of a failed start there
// already: it shows once, not again as an error. Separate files get it on
// both (the tests above).
TEST(StartUp, AFailedStartsLinesShowOnceWhereErrorsGoWithTheOutput) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {"an unknown argument", {"--frmes=10"}, 2, "unknown argument \"--frmes=10\""},
        {"a scale refused", {"--scale=1.001"}, 2, "Options: --scale=1.001 is refused: "},
        {"a resource folder that cannot serve", {"--resources=" + folder / "missing"}, 1,
         "the resource folder " + folder / "missing/ cannot be used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--offscreen", "--frames=30", "--data=" + folder / "data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        exetest::Child child;
        // No file of its own for errors: they go to the output's.
        ASSERT_TRUE(child.startProgram(exetest::programPath(), args, folder / "both.txt")) << child.error();
        const int status = child.wait();
        EXPECT_EQ(exitCode(status), c.code) << exetest::describeStatus(status);
        const std::string both = folder.read("both.txt");
        const std::vector<std::string> lines = linesOf(both);
        const auto saying = [&](const std::string& line) { return contains(line, c.says); };
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), saying), 1) << both;
        // Nor any other line of the start twice.
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << both;
    }
}

// A data folder where the settings and saves cannot go stops the start, as
// an unusable resource folder does: one line naming the folder and why, on
// standard error too, exit status 1, nothing played. That holds for the
// folder --data names and for the default under XDG_DATA_HOME.
TEST(StartUp, AnUnusableDataFolderStopsTheStart) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    folder.write("plain", "not a folder");
    folder.makeFolders("locked/Documents/");
    folder.makeFolders("locked/Caches/");
    kitetest::UnwritableFolder locked(folder / "locked/Documents");
    struct Case {
        const char* name;
        std::string data; // --data; empty: the default
        std::string xdg;  // XDG_DATA_HOME
        std::string says;
    };
    const Case cases[] = {
        {"under a plain file", folder / "plain/data", folder / "xdg",
         "the data folder " + folder / "plain/data/ cannot be used: cannot create " + folder / "plain/data: Not a directory"},
        {"one that cannot be created", "/proc/kite-no-such-folder", folder / "xdg",
         "the data folder /proc/kite-no-such-folder/ cannot be used: cannot create /proc/kite-no-such-folder: "},
        {"the default under a plain file", "", folder / "plain",
         "the data folder " + folder / "plain/dreadmoor/ cannot be used: cannot create " + folder / "plain/dreadmoor: Not a directory"},
        {"one where no file can be made", folder / "locked", folder / "xdg",
         "the data folder " + folder / "locked/ cannot be used: no file can be created in " + folder / "locked/Documents/: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.data == folder / "locked" && !locked.ok()) continue; // nothing here can make it unwritable
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        std::vector<std::string> args = {"--offscreen", "--frames=30", "--screenshots=" + folder / "shots",
                                          "--resources=" + exetest::resourcePath()};
        if (!c.data.empty()) args.push_back("--data=" + c.data);
        const Outcome run = RunProgram(folder, exetest::programPath(), args);
        EXPECT_EQ(run.code, 1) << run.out;
        EXPECT_TRUE(contains(run.out, "DeviceSession: not starting: " + c.says)) << run.out;
        EXPECT_TRUE(contains(run.err, "DeviceSession: not starting: " + c.says)) << run.err;
        EXPECT_LE(linesOf(run.err).size(), 2u) << run.err;
        EXPECT_FALSE(folder.exists("shots/frame_000030.png"));
    }
}

// The game lays out in landscape, 4:3 to 19:8 wide (its full-screen
// pictures are 1824 x 768): a portrait size runs as the same device turned,
// saying so; a square one, one narrower than 4:3 or wider than 19:8 and one
// that makes no whole points are refused as bad arguments, with the reason
// on standard error. A scale without a size is held to the same on the
// device's points it keeps, and a refusal names a scale that plays. Nothing
// starts for those refused; the others play at their size.
TEST(StartUp, ScreenSizesTheGameCannotShowAreRefusedOrTurned) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    const std::string needs = "this program needs a landscape screen from 4:3 to 19:8 wide (see --help)";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;  // the line on standard output; empty for none
        int width, height; // the frames shown when it plays
    };
    const Case cases[] = {
        {{"--size=640x1136"}, 0,
         "Options: --size=640x1136 is portrait; this program is landscape, so it runs on the same device turned: "
         "1136x640",
         1136, 640},
        {{"--size=2560x1080"}, 0, "", 2560, 1080},
        {{"--size=1200x720", "--scale=1.2"}, 0, "", 1200, 720},
        {{"--size=1024x1024"}, 2, "Options: --size=1024x1024 is refused: the screen is square, and " + needs, 0, 0},
        {{"--size=1280x1024"}, 2, "Options: --size=1280x1024 is refused: the screen is narrower than 4:3, and " + needs,
         0, 0},
        {{"--size=1024x1280"}, 2,
         "Options: --size=1024x1280 is refused: turned to landscape (1280x1024) the screen is narrower than 4:3, "
         "and " + needs,
         0, 0},
        {{"--size=4000x1000"}, 2, "Options: --size=4000x1000 is refused: the screen is wider than 19:8, and " + needs,
         0, 0},
        {{"--size=1000x1"}, 2,
         "Options: --size=1000x1 is refused: at scale 2 it is less than one point high (see --help)", 0, 0},
        {{"--size=1137x641"}, 2,
         "Options: --size=1137x641 is refused: at scale 2 it is 568.5x320.5 points, not whole points; the nearest "
         "size below is 1136x640 (see --help)",
         0, 0},
        // A scale alone: the phone's 565x320 points at 6/5.
        {{"--scale=1.2"}, 0, "", 678, 384},
        {{"--device=tablet", "--scale=1.025"}, 2,
         "Options: --scale=1.025 is refused: at this scale the tablet keeps 1000x760 of its 1024x768 points, as "
         "many as make whole pixels (1025x779); the screen is narrower than 4:3, and this program needs a landscape "
         "screen from 4:3 to 19:8 wide; the nearest scale that works is 1.024 (see --help)",
         0, 0},
        {{"--device=tablet", "--scale=1.024"}, 0, "", 1024, 768},
        {{"--scale=1.001"}, 2,
         "Options: --scale=1.001 is refused: at this scale a side of whole points makes whole pixels only as a "
         "multiple of 1000 points, and the phone has 568x320 points; the nearest scale that works is 1 (see --help)",
         0, 0},
        {{"--scale=1"}, 0, "", 568, 320},
        {{"--scale=1.333333"}, 2,
         "Options: --scale=1.333333 is refused: at this scale a side of whole points makes whole pixels only as a "
         "multiple of 1000000 points, and the phone has 568x320 points; the nearest scale that works is 1.332 "
         "(see --help)",
         0, 0},
        {{"--scale=1.332"}, 0, "", 666, 333},
    };
    for (const Case& c : cases) {
        // "1200x720-scale=1.2" for --size=1200x720 --scale=1.2.
        const std::string name =
            c.args[0].substr(c.args[0].find('=') + 1) + (c.args.size() > 1 ? c.args[1].substr(1) : "");
        SCOPED_TRACE(name);
        const std::string shots = folder / ("shots-" + name);
        std::vector<std::string> args = {"--offscreen", "--frames=2", "--screenshot-every=2", "--screenshots=" + shots,
                                         "--data=" + folder / "data", "--resources=" + exetest::resourcePath()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = RunProgram(folder, exetest::programPath(), args);
        EXPECT_EQ(run.code, c.code) << run.out;
        if (c.says.empty()) {
            EXPECT_FALSE(contains(run.out, "Options:")) << run.out;
        } else {
            EXPECT_TRUE(contains(run.out, c.says)) << run.out;
        }
        if (c.code == 0) {
            // Taken, not refused: no line is an error.
            EXPECT_FALSE(contains(run.err, "Options:")) << run.err;
        } else {
            EXPECT_TRUE(contains(run.err, c.says)) << run.err;
        }
        // The frames are the screen's, turned if it was portrait.
        kitetest::PngImage frame;
        const bool shown = kitetest::readPng(shots + "/frame_000002.png", &frame);
        EXPECT_EQ(shown, c.code == 0);
        if (shown) {
            EXPECT_EQ(frame.width, c.width);
            EXPECT_EQ(frame.height, c.height);
        }
    }
}

// The run-game script on this build's program: a display that cannot be
// opened gets the off-screen demo, with its pictures, and a line saying why.
TEST(StartUp, TheRunScriptPlaysTheOffscreenDemoWhenTheDisplayCannotBeOpened) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    ScopedEnv program("RUN_GAME_PROGRAM", exetest::programPath().c_str());
    ScopedEnv display("DISPLAY", ":32767");
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv temporary("TMPDIR", folder.path().c_str()); // the demo's folder goes with the test's
    ScopedEnv sound("ALSOFT_DRIVERS", "null");
    const std::string script = std::string(GAME_DEMO_DIR) + "/../../scripts/run-game.sh";
    // A short demo: 90 frames, a picture every 30 frames.
    const Outcome run = RunProgram(folder, script, {"--frames=90", "--resources=" + exetest::resourcePath()});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "run-game: no window can be opened (DISPLAY=\":32767\"")) << run.out;
    EXPECT_TRUE(contains(run.out, "playing the off-screen demo instead")) << run.out;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_FALSE(lines.empty());
    const std::string prefix = "Screenshots: ";
    ASSERT_EQ(lines.back().rfind(prefix, 0), 0u) << lines.back();
    const std::string shots = lines.back().substr(prefix.size());
    EXPECT_EQ(shots.rfind(folder.path(), 0), 0u) << shots;
    int pictures = 0;
    if (DIR* dir = ::opendir(shots.c_str())) {
        while (dirent* entry = ::readdir(dir)) pictures += std::string(entry->d_name).rfind("frame_", 0) == 0;
        ::closedir(dir);
    }
    EXPECT_EQ(pictures, 3) << "frames 30, 60 and 90 in " << shots;
}

} // namespace
