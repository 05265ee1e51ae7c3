// Folders: the data root under XDG_DATA_HOME or HOME, created on demand,
// overrides, and refusal of unusable names and paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/device/Folders.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/UnwritableFolder.h"

using namespace kite::device;

namespace {

// Unlike a bare stat check, S_ISDIR makes a plain file at the path count as false.
bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// XDG_DATA_HOME and HOME are process-wide, so SetUp saves them and TearDown restores them, and
// resetFolders on both sides keeps overrides and the game name from leaking between tests.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        // Folder results end with "/", so expected paths are built as root plus "/…".
        root = temp.path().substr(0, temp.path().size() - 1); // without the final "/"
        save("XDG_DATA_HOME", xdg, hadXdg);
        save("HOME", home, hadHome);
        resetFolders();
    }
    void TearDown() override {
        restore("XDG_DATA_HOME", xdg, hadXdg);
        restore("HOME", home, hadHome);
        resetFolders();
    }
    // Records whether the variable was set, not only its value, so that restore can tell an unset
    // variable from an empty one and unset it again.
    static void save(const char* name, std::string& value, bool& had) {
        const char* v = std::getenv(name);
        had = v != nullptr;
        value = v ? v : "";
    }
    static void restore(const char* name, const std::string& value, bool had) {
        had ? setenv(name, value.c_str(), 1) : unsetenv(name);
    }

    kitetest::TempDir temp;
    std::string root;
    std::string xdg, home;
    bool hadXdg = false, hadHome = false;
};

} // namespace

// dataDirectory creates the folder on its first call: it is absent before the call and present
// after, at XDG_DATA_HOME/name/, and the same holds for Documents and Caches.
TEST_F(FoldersTest, DataLivesUnderXdgDataHomeAndIsCreatedWhenAskedFor) {
    setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
    ASSERT_TRUE(setGameName("dreadgame"));
    std::string base = root + "/xdg/dreadgame/";
    EXPECT_FALSE(isDirectory(base));
    EXPECT_EQ(dataDirectory(), base);
    EXPECT_TRUE(isDirectory(base));
    EXPECT_EQ(documentsDirectory(), base + "Documents/");
    EXPECT_TRUE(isDirectory(base + "Documents"));
    EXPECT_EQ(cachesDirectory(), base + "Caches/");
    EXPECT_TRUE(isDirectory(base + "Caches"));
}

// An absent or relative XDG_DATA_HOME falls back to HOME/.local/share/ followed by the default
// game name "kite".
TEST_F(FoldersTest, WithoutXdgDataHomeOrWithARelativeOneHomeIsUsed) {
    setenv("HOME", root.c_str(), 1);
    // The cast gives both elements the type const char*, which a braced list needs in order to
    // deduce a single element type next to a string literal.
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "relative/path"}) {
        xdgValue ? setenv("XDG_DATA_HOME", xdgValue, 1) : unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(dataDirectory(), root + "/.local/share/kite/");
        EXPECT_TRUE(isDirectory(root + "/.local/share/kite"));
    }
}

// Overrides gain a trailing "/", and an empty override returns to the default under XDG_DATA_HOME.
TEST_F(FoldersTest, OverridesEndWithASlashAndEmptyRestoresTheDefault) {
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    setDataDirectory(root + "/custom");
    EXPECT_EQ(dataDirectory(), root + "/custom/");
    EXPECT_EQ(documentsDirectory(), root + "/custom/Documents/");
    setDataDirectory("");
    EXPECT_EQ(dataDirectory(), root + "/kite/");

    std::string defaultBundle = bundleDirectory();
    // "/Resources/" is 11 characters, so only the end of the default bundle path is compared.
    EXPECT_EQ(defaultBundle.substr(defaultBundle.size() - 11), "/Resources/");
    setBundleDirectory(root + "/res");
    EXPECT_EQ(bundleDirectory(), root + "/res/");
    setBundleDirectory("");
    EXPECT_EQ(bundleDirectory(), defaultBundle);
}

// Everything under the data root and the bundle is named by absolute paths
// (a relative writable path would be looked for inside the bundle), so a
// relative override is taken from the current directory when it is set.
TEST_F(FoldersTest, RelativeOverridesAreTakenFromTheCurrentDirectory) {
    // The working directory is restored before the checks, which proves that the relative paths
    // were resolved when they were set, not when they are read.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    setDataDirectory("save");
    setBundleDirectory("./res");
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_EQ(dataDirectory(), root + "/save/");
    EXPECT_EQ(documentsDirectory(), root + "/save/Documents/");
    EXPECT_TRUE(isDirectory(root + "/save/Documents"));
    // The path is prefixed as given and not normalised, so "./res" becomes root/./res/.
    EXPECT_EQ(bundleDirectory(), root + "/./res/");
}

// Each refused name logs a line and leaves the game name at the default "kite".
TEST_F(FoldersTest, UnusableGameNamesAreRefused) {
    for (const char* name : {"", ".", "..", "a/b", "/abs"}) {
        kitetest::LogCapture log;
        EXPECT_FALSE(setGameName(name)) << name;
        EXPECT_TRUE(log.contains("cannot be a folder name")) << name;
        EXPECT_EQ(gameName(), "kite");
    }
}

// A path through a plain file fails with a log line that names the file; the file itself fails as
// "not a directory"; nested creation succeeds, and so does a repeat on a folder that already
// exists.
TEST_F(FoldersTest, AFileInTheWayFailsWithALogLine) {
    std::string file = root + "/occupied";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    {
        kitetest::LogCapture log;
        EXPECT_FALSE(makeDirectories(file + "/inside/deeper/"));
        EXPECT_TRUE(log.contains("occupied"));
    }
    {
        kitetest::LogCapture log;
        EXPECT_FALSE(makeDirectories(file));
        EXPECT_TRUE(log.contains("not a directory"));
    }
    EXPECT_TRUE(makeDirectories(root + "/a/b/c/"));
    EXPECT_TRUE(isDirectory(root + "/a/b/c"));
    EXPECT_TRUE(makeDirectories(root + "/a/b/c")); // already there
}

// The start prepares the data folder, its documents and caches, and finds
// out whether files can be made there, so that a run whose saves could go
// nowhere is refused instead of played. Each case names the folder (the
// option's, or the default under XDG_DATA_HOME) and says why.
TEST_F(FoldersTest, TheDataFoldersArePreparedOrTheReasonIsGiven) {
    ASSERT_TRUE(setGameName("dreadgame"));
    std::FILE* f = std::fopen((root + "/plain").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    struct Case {
        const char* name;
        std::string xdg;  // XDG_DATA_HOME
        std::string data; // the data folder given; empty: the default
        std::string folder;
        std::string why;
    };
    // The last case only fixes the prefix; the rest of the reason is the system's error text.
    const Case cases[] = {
        {"the default", root + "/xdg", "", root + "/xdg/dreadgame/", ""},
        {"a given folder", root + "/xdg", root + "/given", root + "/given/", ""},
        {"a given folder under a plain file", root + "/xdg", root + "/plain/data", root + "/plain/data/",
         "cannot create " + root + "/plain/data: Not a directory"},
        {"the default under a plain file", root + "/plain", "", root + "/plain/dreadgame/",
         "cannot create " + root + "/plain/dreadgame: Not a directory"},
        {"a folder that cannot be created", root + "/xdg", "/proc/kite-no-such-folder",
         "/proc/kite-no-such-folder/", "cannot create /proc/kite-no-such-folder: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("XDG_DATA_HOME", c.xdg.c_str(), 1);
        setDataDirectory(c.data);
        // Starting from "unset" shows that the folder is filled in even when preparation fails, as
        // the failing cases expect.
        std::string folder = "unset";
        std::string why;
        kitetest::LogCapture log;
        // Success is expected exactly when the case gives no reason.
        EXPECT_EQ(prepareDataDirectories(folder, why), c.why.empty());
        EXPECT_EQ(folder, c.folder);
        // rfind with position 0 is a prefix test, so an empty expected reason accepts any text.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        // The caller says it, in one line of its own.
        EXPECT_TRUE(log.lines().empty());
        if (c.why.empty()) {
            EXPECT_TRUE(isDirectory(c.folder + "Documents"));
            EXPECT_TRUE(isDirectory(c.folder + "Caches"));
        }
    }
}

// A folder that was prepared once is refused on a second attempt after Documents is made
// unwritable, and the reason names Documents.
TEST_F(FoldersTest, DataFoldersWhereNoFileCanBeMadeAreRefused) {
    setDataDirectory(root + "/data");
    std::string folder;
    std::string why;
    ASSERT_TRUE(prepareDataDirectories(folder, why)) << why;
    kitetest::UnwritableFolder locked(root + "/data/Documents");
    // The check is skipped when the folder cannot actually be locked against writing.
    if (!locked.ok()) GTEST_SKIP() << "no folder can be made unwritable here";
    EXPECT_FALSE(prepareDataDirectories(folder, why));
    EXPECT_EQ(why.rfind("no file can be created in " + root + "/data/Documents/: ", 0), 0u) << why;
}
