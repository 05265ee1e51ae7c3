// The program's start when what it needs is not there: a resource folder
// that does not exist, lacks the game's files or holds some that cannot be
// read, and a display that cannot be opened. Each stops at once with a line that says what is wrong, on
// standard error as well as in the log, and an exit status a caller can act
// on; scripts/run-game.sh, given such a display, plays the off-screen demo
// instead and says why.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ExecutableTestSupport.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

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
        std::ifstream in(exetest::resourcePath() + "/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!bytes.empty()) folder.write(std::string("res/") + name, bytes);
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
