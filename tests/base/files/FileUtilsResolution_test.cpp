// Name resolution of kite::FileUtils: search paths and resolution directories
// (their normalisation and trial order), the lookup dictionary, the full-path
// cache and when it is emptied, and the lookups built on resolution.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/files/ProbeFileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using kitetest::ProbeFileUtils;
using kitetest::TempDir;
using Strings = std::vector<std::string>;

namespace {

class Resolution : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    TempDir dir;
    ProbeFileUtils files{dir / "writable/"};
};

} // namespace

TEST_F(Resolution, InitSearchesOnceRelativeToTheRoot) {
    EXPECT_EQ(files.getSearchPaths(), Strings{""});
    EXPECT_EQ(files.getSearchResolutionsOrder(), Strings{""});
}

TEST_F(Resolution, ResolutionDirectoriesGetASlashAndKeepAnEmptyEntryLast) {
    struct Case {
        Strings given;
        Strings expected;
    };
    const Case cases[] = {
        {{"hd", ""}, {"hd/", ""}},
        {{"hd"}, {"hd/", ""}},
        {{"", "hd"}, {"", "hd/"}},
        {{"a/", "b"}, {"a/", "b/", ""}},
        {{}, {""}},
    };
    for (const Case& c : cases) {
        files.setSearchResolutionsOrder(c.given);
        EXPECT_EQ(files.getSearchResolutionsOrder(), c.expected);
    }
    files.setSearchResolutionsOrder({"hd"});
    files.addSearchResolutionsOrder("sd");
    files.addSearchResolutionsOrder("ipad", true);
    EXPECT_EQ(files.getSearchResolutionsOrder(), (Strings{"ipad/", "hd/", "", "sd/"}));
}

TEST_F(Resolution, SearchPathsArePrefixedWithTheRootWhichIsKeptLast) {
    files.setSearchPaths({"data"});
    EXPECT_EQ(files.getSearchPaths(), (Strings{"data/", ""}));
    files.setSearchPaths({"/abs/dir"});
    EXPECT_EQ(files.getSearchPaths(), (Strings{"/abs/dir/", ""}));

    ProbeFileUtils rooted(dir / "writable/", "/root/");
    EXPECT_EQ(rooted.getSearchPaths(), Strings{"/root/"});
    rooted.setSearchPaths({"data", "/abs"});
    EXPECT_EQ(rooted.getSearchPaths(), (Strings{"/root/data/", "/abs/", "/root/"}));
    rooted.setSearchPaths({"/abs", "/root"});
    EXPECT_EQ(rooted.getSearchPaths(), (Strings{"/abs/", "/root/"}));
}

TEST_F(Resolution, TheNamesFolderGoesBetweenSearchPathAndResolutionDirectory) {
    const std::string p = dir / "p/";
    dir.write("p/fonts/hd/a.fnt", "font");
    files.setSearchPaths({p});
    files.setSearchResolutionsOrder({"hd"});
    files.trials.clear();
    EXPECT_EQ(files.fullPathForFilename("fonts/a.fnt"), p + "fonts/hd/a.fnt");
    ASSERT_FALSE(files.trials.empty());
    EXPECT_EQ(files.trials.front().first, p + "fonts/hd/");
    EXPECT_EQ(files.trials.front().second, "a.fnt");
}

TEST_F(Resolution, SearchPathsOutrankResolutionDirectories) {
    const std::string p1 = dir / "p1/";
    const std::string p2 = dir / "p2/";
    dir.write("p1/x.png", "1");
    dir.write("p2/hd/x.png", "2");
    dir.write("p2/hd/y.png", "2");
    dir.write("p2/y.png", "2");
    files.setSearchPaths({p1, p2});
    files.setSearchResolutionsOrder({"hd"});
    // Found under the first search path without its resolution directory,
    // before the second search path's preferred resolution is looked at.
    EXPECT_EQ(files.fullPathForFilename("x.png"), p1 + "x.png");
    // Within one search path the resolution directories go first.
    EXPECT_EQ(files.fullPathForFilename("y.png"), p2 + "hd/y.png");

    files.trials.clear();
    files.fullPathForFilename("missing.png");
    Strings tried;
    for (const auto& t : files.trials) tried.push_back(t.first);
    const std::string root = "";
    EXPECT_EQ(tried, (Strings{p1 + "hd/", p1, p2 + "hd/", p2, "hd/", root}));
}

TEST_F(Resolution, EmptyAndAbsoluteNamesAreNotSearched) {
    files.trials.clear();
    EXPECT_EQ(files.fullPathForFilename(""), "");
    EXPECT_EQ(files.fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
    EXPECT_TRUE(files.trials.empty());
    EXPECT_TRUE(files.getFullPathCache().empty());
}

TEST_F(Resolution, FoundNamesAreCachedUntilPurged) {
    dir.write("res/a.png", "a");
    files.setSearchPaths({dir / "res"});
    const std::string found = files.fullPathForFilename("a.png");
    EXPECT_EQ(found, dir / "res/a.png");
    EXPECT_EQ(files.getFullPathCache().at("a.png"), found);

    // The cache answers without looking at the file system again.
    std::remove(found.c_str());
    files.trials.clear();
    EXPECT_EQ(files.fullPathForFilename("a.png"), found);
    EXPECT_TRUE(files.trials.empty());

    files.purgeCachedEntries();
    EXPECT_EQ(files.fullPathForFilename("a.png"), "a.png");
}

TEST_F(Resolution, MissingNamesComeBackUnchangedAndAreSearchedAgain) {
    files.setSearchPaths({dir / "res"});
    EXPECT_EQ(files.fullPathForFilename("late.png"), "late.png");
    EXPECT_EQ(files.getFullPathCache().count("late.png"), 0u);
    dir.write("res/late.png", "now here");
    EXPECT_EQ(files.fullPathForFilename("late.png"), dir / "res/late.png");
}

TEST_F(Resolution, ChangingThePathsEmptiesTheCacheButAddingAResolutionDoesNot) {
    dir.write("res/a.png", "sd");
    dir.write("res/hd/a.png", "hd");
    files.setSearchPaths({dir / "res"});
    EXPECT_EQ(files.fullPathForFilename("a.png"), dir / "res/a.png");

    files.addSearchResolutionsOrder("hd", true);
    EXPECT_EQ(files.fullPathForFilename("a.png"), dir / "res/a.png");

    files.setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(files.fullPathForFilename("a.png"), dir / "res/hd/a.png");

    files.setSearchResolutionsOrder({""});
    files.fullPathForFilename("a.png");
    files.setSearchPaths({dir / "res/hd"});
    EXPECT_EQ(files.fullPathForFilename("a.png"), dir / "res/hd/a.png");
}

TEST_F(Resolution, TheLookupDictionaryReplacesNames) {
    dir.write("res/b.png", "b");
    files.setSearchPaths({dir / "res"});
    EXPECT_EQ(files.fullPathForFilename("a.png"), "a.png");
    files.setFilenameLookupDictionary({{"a.png", kite::Value("b.png")}});
    EXPECT_EQ(files.fullPathForFilename("a.png"), dir / "res/b.png");
    // Cached under the name that was asked for.
    EXPECT_EQ(files.getFullPathCache().count("a.png"), 1u);

    // A new dictionary empties the cache, so the old replacement is gone.
    files.setFilenameLookupDictionary({});
    EXPECT_EQ(files.fullPathForFilename("a.png"), "a.png");
}

TEST_F(Resolution, RelativeFileKeepsTheFolderOfTheOtherFile) {
    EXPECT_EQ(files.fullPathFromRelativeFile("b.png", "dir/a.plist"), "dir/b.png");
    EXPECT_EQ(files.fullPathFromRelativeFile("b.png", "a.plist"), "b.png");
    EXPECT_EQ(files.fullPathFromRelativeFile("b.png", "/abs/x/a.plist"), "/abs/x/b.png");
    files.setFilenameLookupDictionary({{"b.png", kite::Value("c.png")}});
    EXPECT_EQ(files.fullPathFromRelativeFile("b.png", "dir/a.plist"), "dir/c.png");
}

// Names read from resource files stay inside the resource folders by their
// spelling: a name that climbs out with "..", or an absolute name outside
// every resource folder, is refused (empty, logged). An absolute name into a
// resource folder stays inside and comes back as it is.
TEST_F(Resolution, NamesFromResourceFilesNeverLeaveTheResourceFolders) {
    files.setSearchPaths({dir / "res"});
    const std::string res = dir / "res/";
    const struct {
        std::string name;
        std::string relativeFile;
        std::string expected; // "" for refused
    } rows[] = {
        {"../../../../etc/passwd", "sheet.plist", ""},
        {"../tex.png", "sheet.plist", ""},
        {"/etc/passwd", "sheets/sheet.plist", ""},
        {"a/../../tex.png", "sheet.plist", ""},
        {"../../tex.png", "sheets/sheet.plist", ""},
        {"../tex.png", "sheets/sheet.plist", "sheets/../tex.png"},
        {"./sub/./tex.png", "sheet.plist", "./sub/./tex.png"},
        {"sub/../tex.png", "sheet.plist", "sub/../tex.png"},
        // From a full path: inside a search path, or below the file's folder.
        {"../tex.png", res + "sheets/sheet.plist", res + "sheets/../tex.png"},
        {"../../tex.png", res + "sheets/sheet.plist", ""},
        {"../../../../etc/passwd", res + "sheets/sheet.plist", ""},
        {"tex.png", "/elsewhere/sheet.plist", "/elsewhere/tex.png"},
        {"../tex.png", "/elsewhere/sheet.plist", ""},
        // Absolute names: inside a resource folder by their spelling, or
        // inside the folder of a file the program named by its full path.
        {res + "tex.png", "sheets/sheet.plist", res + "tex.png"},
        {res + "sheets/../tex.png", "sheets/sheet.plist", res + "sheets/../tex.png"},
        {res + "../outside/tex.png", "sheets/sheet.plist", ""},
        {dir / "res-not/tex.png", "sheets/sheet.plist", ""},
        {"/elsewhere/tex.png", "sheets/sheet.plist", ""},
        {"/elsewhere/sub/tex.png", "/elsewhere/sheet.plist", "/elsewhere/sub/tex.png"},
        {"/elsewhere/../tex.png", "/elsewhere/sheet.plist", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name + " from " + row.relativeFile);
        kitetest::LogCapture log;
        EXPECT_EQ(files.fullPathFromRelativeFile(row.name, row.relativeFile), row.expected);
        EXPECT_EQ(log.contains("leaves the resource folders; refused"), row.expected.empty());
    }
}

// Where a name from a resource file leads: the joined name must be found by
// resolution (never in the working directory) or, absolute, exist. A
// symbolic link found inside a resource folder belongs to that installation
// and is followed wherever it points; ".." is applied as spelt, so it never
// climbs back out through a linked folder. A link to nowhere is a missing
// file.
TEST_F(Resolution, NamesFromResourceFilesFollowLinksInsideTheResourceFolders) {
    const std::string res = dir / "res/";
    const std::string shared = dir / "shared/";
    const std::string elsewhere = dir / "elsewhere/";
    const std::string outside = dir / "outside/";
    ProbeFileUtils rooted(dir / "writable/", res);
    rooted.setSearchPaths({shared});
    dir.write("res/tex.png", "inside");
    dir.write("res/sheets/own.png", "beside the sheet");
    dir.write("shared/common.png", "another resource folder");
    dir.write("outside/secret.txt", "installed elsewhere");
    dir.write("outside/own.png", "beside the linked folder's target");
    dir.write("outside/deep/page.png", "in the linked folder");
    dir.write("elsewhere/tex.png", "beside a sheet named by its full path");
    const struct {
        const char* link;
        std::string target;
    } links[] = {
        {"res/sheets/font.png", outside + "secret.txt"},
        {"res/sheets/alias.png", "../tex.png"},
        {"res/sheets/absolute.png", res + "tex.png"},
        {"res/sheets/common.png", shared + "common.png"},
        {"res/sheets/dangling.png", outside + "none.png"},
        {"res/sheets/deep", outside + "deep"},
        {"res/outlinks", outside},
        {"elsewhere/link.png", outside + "secret.txt"},
        {"elsewhere/back.png", res + "tex.png"},
    };
    for (const auto& l : links) {
        dir.makeFolders(l.link);
        ASSERT_EQ(::symlink(l.target.c_str(), (dir / l.link).c_str()), 0) << l.link;
    }
    const struct {
        std::string name;
        std::string namingFile;
        std::string expected; // "" for refused
        const char* logged;
    } rows[] = {
        {"own.png", "sheets/sheet.plist", res + "sheets/own.png", ""},
        {"../tex.png", "sheets/sheet.plist", res + "tex.png", ""},
        {"alias.png", "sheets/sheet.plist", res + "sheets/alias.png", ""},
        {"absolute.png", "sheets/sheet.plist", res + "sheets/absolute.png", ""},
        {"common.png", "sheets/sheet.plist", res + "sheets/common.png", ""},
        // Links out of the folder: part of the installation, followed.
        {"font.png", "sheets/sheet.plist", res + "sheets/font.png", ""},
        {"outlinks/secret.txt", "sheet.plist", res + "outlinks/secret.txt", ""},
        {"deep/page.png", "sheets/sheet.plist", res + "sheets/deep/page.png", ""},
        // ".." after a linked folder returns to the folder holding the link.
        {"deep/../own.png", "sheets/sheet.plist", res + "sheets/own.png", ""},
        {"dangling.png", "sheets/sheet.plist", "", "cannot find \"sheets/dangling.png\""},
        {"missing.png", "sheets/sheet.plist", "", "cannot find \"sheets/missing.png\""},
        // Full paths into a resource folder, by their spelling.
        {res + "sheets/font.png", "sheets/sheet.plist", res + "sheets/font.png", ""},
        {shared + "common.png", "sheets/sheet.plist", shared + "common.png", ""},
        {res + "sheets/deep/../own.png", "sheets/sheet.plist", res + "sheets/own.png", ""},
        {outside + "secret.txt", "sheets/sheet.plist", "", "leaves the resource folders; refused"},
        {res + "sheets/../../outside/secret.txt", "sheets/sheet.plist", "",
         "leaves the resource folders; refused"},
        {res + "gone.png", "sheets/sheet.plist", "", "does not exist"},
        // A sheet the program named by its full path: its folder serves.
        {"tex.png", elsewhere + "sheet.plist", elsewhere + "tex.png", ""},
        {"back.png", elsewhere + "sheet.plist", elsewhere + "back.png", ""},
        {"link.png", elsewhere + "sheet.plist", elsewhere + "link.png", ""},
        {"gone.png", elsewhere + "sheet.plist", "", "does not exist"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name + " from " + row.namingFile);
        kitetest::LogCapture log;
        // The spelling is checked again, so a name that fullPathFromRelativeFile
        // would have refused is refused here too.
        const std::string joined = rooted.fullPathFromRelativeFile(row.name, row.namingFile);
        EXPECT_EQ(rooted.fullPathOfNameInResourceFile(joined.empty() ? row.name : joined, row.namingFile),
                  row.expected);
        if (row.expected.empty()) {
            EXPECT_TRUE(log.contains(row.logged));
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

// A resource file loaded again and again (a bitmap font made for every
// label) reports a refused or missing name once, not at every attempt; new
// search paths may change the answer, so it is reported again after them.
TEST_F(Resolution, ARefusedOrMissingNameIsLoggedOnce) {
    const std::string res = dir / "res/";
    files.setSearchPaths({res});
    const struct {
        std::string name;
        const char* logged;
    } rows[] = {
        {"../../escape.png", "leaves the resource folders; refused"},
        {"/etc/passwd", "leaves the resource folders; refused"},
        {res + "gone.png", "does not exist"},
        {"missing.png", "cannot find \"missing.png\""},
    };
    // What a font's page goes through each time the font is made.
    const auto load = [this](const std::string& name) {
        const std::string joined = files.fullPathFromRelativeFile(name, "font.fnt");
        return joined.empty() ? joined : files.fullPathOfNameInResourceFile(joined, "font.fnt");
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        kitetest::LogCapture log;
        for (int attempt = 0; attempt < 5; ++attempt) EXPECT_EQ(load(row.name), "");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(row.logged)) << log.lines().front();

        files.setSearchPaths({res});
        EXPECT_EQ(load(row.name), "");
        EXPECT_EQ(log.lines().size(), 2u);
    }
}

TEST_F(Resolution, FileExistenceForAbsoluteAndRelativeNames) {
    dir.write("res/sub/here.txt", "x");
    files.setSearchPaths({dir / "res"});
    EXPECT_TRUE(files.isFileExist(dir / "res/sub/here.txt"));
    EXPECT_FALSE(files.isFileExist(dir / "res/sub/gone.txt"));
    EXPECT_TRUE(files.isFileExist("sub/here.txt"));
    EXPECT_FALSE(files.isFileExist("here.txt"));
    EXPECT_FALSE(files.isFileExist("sub/gone.txt"));
}

TEST_F(Resolution, DirectoriesAreFoundThroughTheSearchPathsAndCached) {
    dir.makeFolders("res/levels/hd/");
    files.setSearchPaths({dir / "res"});
    files.setSearchResolutionsOrder({"hd"});
    EXPECT_TRUE(files.isDirectoryExist(dir / "res/levels"));
    EXPECT_FALSE(files.isDirectoryExist(dir / "res/nothing"));
    EXPECT_TRUE(files.isDirectoryExist("levels"));
    EXPECT_EQ(files.getFullPathCache().at("levels"), dir / "res/levels/hd/");
    EXPECT_FALSE(files.isDirectoryExist("nothing"));
    EXPECT_EQ(files.getFullPathCache().count("nothing"), 0u);
}

TEST_F(Resolution, PopupNotifyFlagIsKept) {
    EXPECT_TRUE(files.isPopupNotify());
    files.setPopupNotify(false);
    EXPECT_FALSE(files.isPopupNotify());
    files.setPopupNotify(true);
}
