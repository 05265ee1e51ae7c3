// A resource folder built of symbolic links (as a user makes one with
// ln -s, or a packager links shared files to where they are installed)
// plays exactly as the folder itself: the program run off-screen through
// the title to the stage menu shows the same pictures, byte for byte, and
// refuses nothing.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ExecutableTestSupport.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// The screenshots written into a folder, by name.
std::vector<std::string> picturesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.rfind("frame_", 0) == 0) names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One short run off-screen: the menu tour's title, a look at its options
// and the way to the stage menu, a picture every 40 frames. Each run gets
// fresh settings, so both start as a first launch.
void playMenus(const kitetest::TempDir& folder, const std::string& run, const std::string& resources) {
    exetest::runToACleanEnd({"--offscreen", "--frames=240", "--screenshot-every=40",
                             "--touch-script=" + std::string(GAME_DEMO_DIR) + "/menu_tour.txt",
                             "--data=" + folder / (run + "-data"), "--screenshots=" + folder / (run + "-shots"),
                             "--resources=" + resources},
                            folder / (run + ".log"));
}

TEST(LinkedResources, AFolderOfLinksPlaysExactlyAsTheFolderItself) {
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());
    kitetest::ScopedEnv sound("ALSOFT_DRIVERS", "null");
    std::string error;
    ASSERT_TRUE(exetest::linkEveryFile(exetest::resourcePath(), folder / "links", error)) << error;

    playMenus(folder, "real", exetest::resourcePath());
    playMenus(folder, "linked", folder / "links");
    if (HasFatalFailure()) return;

    const std::vector<std::string> real = picturesIn(folder / "real-shots");
    ASSERT_EQ(real.size(), 6u);
    EXPECT_EQ(picturesIn(folder / "linked-shots"), real);
    for (const std::string& name : real) {
        SCOPED_TRACE(name);
        const std::string expected = folder.read("real-shots/" + name);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(folder.read("linked-shots/" + name) == expected) << "the pictures differ";
    }
    // Nothing the resource files name was refused or missed.
    const std::string log = folder.read("linked.log");
    for (const char* line : {"refused", "cannot find", "could not be loaded"}) {
        EXPECT_EQ(log.find(line), std::string::npos) << line << " in\n" << log;
    }
}

} // namespace
