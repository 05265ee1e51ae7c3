// Directory and file operations of kite::FileUtils: creating folders along a
// path, removing trees without following links, and the confinement of
// removal and renaming to the writable folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "base/files/ProbeFileUtils.h"
#include "support/TempDir.h"
#include "support/LogCapture.h"

using kitetest::LogCapture;
using kitetest::ProbeFileUtils;
using kitetest::TempDir;

namespace {

// The TempDir must be declared before files, because files is built from a path inside it and
// members are initialised in declaration order.
class FileSystem : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        dir.makeFolders("writable/");
    }
    TempDir dir;
    ProbeFileUtils files{dir / "writable/"};
};

// Runs the body with the current directory set to `path`.
template <typename Body>
void inDirectory(const std::string& path, Body body) {
    // The previous directory is put back afterwards, so later tests keep their relative paths. A
    // failing assertion returns from this helper early.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(path.c_str()), 0);
    body();
    ASSERT_EQ(::chdir(previous), 0);
}

} // namespace

// Every missing folder along the path is made. Calling again on existing folders succeeds, and a
// last part without a trailing slash is still created.
TEST_F(FileSystem, CreateDirectoryMakesEveryMissingFolder) {
    EXPECT_TRUE(files.createDirectory(dir / "writable/a/b/"));
    EXPECT_TRUE(dir.exists("writable/a/"));
    EXPECT_TRUE(files.isDirectoryExist(dir / "writable/a/b"));
    // Existing folders are fine, and a last part without a slash is made too.
    EXPECT_TRUE(files.createDirectory(dir / "writable/a/b/"));
    EXPECT_TRUE(files.createDirectory(dir / "writable/a/c"));
    EXPECT_TRUE(files.isDirectoryExist(dir / "writable/a/c"));
}

// A bare relative name is created relative to the current directory, which is why the body runs
// inside the temporary folder.
TEST_F(FileSystem, CreateDirectoryWithoutSeparatorCreatesTheFolderItReports) {
    inDirectory(dir.path(), [&] {
        EXPECT_TRUE(files.createDirectory("abc"));
        EXPECT_TRUE(dir.exists("abc"));
    });
}

// A regular file blocks each form: a path below it, the name with a slash, and the name alone.
// Each failure logs the path, and the file content stays unchanged.
TEST_F(FileSystem, CreateDirectoryFailsWhereAFileIsInTheWay) {
    dir.write("writable/file", "x");
    for (const std::string& path : {dir / "writable/file/sub/", dir / "writable/file/", dir / "writable/file"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_FALSE(files.createDirectory(path));
        EXPECT_TRUE(log.contains("writable/file"));
    }
    EXPECT_EQ(dir.read("writable/file"), "x");
}

// The link inside the tree is removed, but outside/keep.txt, which it points to, survives. The
// parent writable folder stays too.
TEST_F(FileSystem, RemoveDirectoryRemovesTheTreeButNotWhatLinksPointTo) {
    dir.write("outside/keep.txt", "keep");
    dir.write("writable/tree/a.txt", "a");
    dir.write("writable/tree/sub/b.txt", "b");
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "writable/tree/link").c_str()), 0);

    EXPECT_TRUE(files.removeDirectory(dir / "writable/tree/"));
    EXPECT_FALSE(dir.exists("writable/tree"));
    EXPECT_TRUE(dir.exists("writable"));
    EXPECT_EQ(dir.read("outside/keep.txt"), "keep");
}

// A path without a trailing slash is refused and leaves its contents in place, and a folder that
// does not exist also fails.
TEST_F(FileSystem, RemoveDirectoryNeedsATrailingSlashAndAnExistingFolder) {
    dir.write("writable/a/b/f.txt", "f");
    EXPECT_FALSE(files.removeDirectory(dir / "writable/a/b"));
    EXPECT_TRUE(dir.exists("writable/a/b/f.txt"));
    EXPECT_FALSE(files.removeDirectory(dir / "writable/none/"));
}

// Renaming takes a folder plus two bare names. A second removeFile on the same path, and a rename
// of a missing file, both return false.
TEST_F(FileSystem, RemoveAndRenameWorkInsideTheWritableFolder) {
    dir.write("writable/old.sav", "save");
    EXPECT_TRUE(files.renameFile(dir / "writable/", "old.sav", "new.sav"));
    EXPECT_EQ(dir.read("writable/new.sav"), "save");
    EXPECT_FALSE(dir.exists("writable/old.sav"));
    EXPECT_TRUE(files.removeFile(dir / "writable/new.sav"));
    EXPECT_FALSE(dir.exists("writable/new.sav"));
    EXPECT_FALSE(files.removeFile(dir / "writable/new.sav"));
    EXPECT_FALSE(files.renameFile(dir / "writable/", "gone", "other"));
}

// Each refused path logs its reason and the path itself. The writable folder itself, with or
// without a slash or with "./", is not counted as inside, and neither is the sibling
// "writable-other", which shares its prefix. A relative path is refused as well.
TEST_F(FileSystem, PathsOutsideTheWritableFolderAreRefused) {
    dir.write("outside/victim.txt", "v");
    dir.write("writable/in.txt", "i");
    dir.makeFolders("outside/tree/");
    const std::string w = dir / "writable/";
    struct Case {
        std::string path;
        const char* why;
    };
    const Case files_cases[] = {
        {dir / "outside/victim.txt", "not inside"},
        {w + "../outside/victim.txt", "climbs"},
        {w + "sub/../../outside/victim.txt", "climbs"},
        {"outside/victim.txt", "not inside"},
        {w, "not inside"},
        {w + "./", "not inside"},
        {dir / "writable", "not inside"},
        {dir / "writable-other/x", "not inside"},
    };
    for (const Case& c : files_cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_FALSE(files.removeFile(c.path));
        EXPECT_TRUE(log.contains(c.why));
        EXPECT_TRUE(log.contains(c.path));
    }
    {
        LogCapture log;
        // Each refused directory removal logs exactly one line, three in all.
        EXPECT_FALSE(files.removeDirectory(dir / "outside/tree/"));
        EXPECT_FALSE(files.removeDirectory(w + "../outside/tree/"));
        EXPECT_FALSE(files.removeDirectory(w));
        EXPECT_EQ(log.lines().size(), 3u);
    }
    {
        LogCapture log;
        // A new name that climbs out is refused, and so is a rename in a folder outside.
        EXPECT_FALSE(files.renameFile(w, "in.txt", "../outside/moved.txt"));
        EXPECT_FALSE(files.renameFile(dir / "outside/", "victim.txt", "x.txt"));
        EXPECT_EQ(log.lines().size(), 2u);
    }
    EXPECT_EQ(dir.read("outside/victim.txt"), "v");
    EXPECT_TRUE(dir.exists("outside/tree"));
    EXPECT_EQ(dir.read("writable/in.txt"), "i");
    EXPECT_FALSE(dir.exists("outside/moved.txt"));
}

// A symbolic link inside the writable folder may lead anywhere: nothing
// is removed or renamed through it, though the link itself may go.
TEST_F(FileSystem, LinksInsideTheWritableFolderDoNotLeadOut) {
    // The link points to a folder outside, and each of the five operations through it is refused
    // with one log line naming the link.
    dir.write("outside/victim.txt", "v");
    dir.write("outside/tree/leaf.txt", "l");
    dir.write("writable/in.txt", "i");
    const std::string w = dir / "writable/";
    ASSERT_EQ(::symlink((dir / "outside").c_str(), (w + "link").c_str()), 0);
    {
        LogCapture log;
        EXPECT_FALSE(files.removeFile(w + "link/victim.txt"));
        EXPECT_FALSE(files.removeDirectory(w + "link/tree/"));
        EXPECT_FALSE(files.removeDirectory(w + "link/"));
        EXPECT_FALSE(files.renameFile(w + "link/", "victim.txt", "moved.txt"));
        EXPECT_FALSE(files.renameFile(w, "in.txt", "link/moved.txt"));
        EXPECT_EQ(log.lines().size(), 5u);
        EXPECT_TRUE(log.contains("link"));
    }
    EXPECT_EQ(dir.read("outside/victim.txt"), "v");
    EXPECT_EQ(dir.read("outside/tree/leaf.txt"), "l");
    EXPECT_EQ(dir.read("writable/in.txt"), "i");
    EXPECT_FALSE(dir.exists("outside/moved.txt"));

    // The link is an entry of the writable folder like any other.
    EXPECT_TRUE(files.renameFile(w, "link", "renamed"));
    // After the link itself was renamed, removing "renamed" deletes only the link, and the file
    // behind it stays.
    EXPECT_TRUE(files.removeFile(w + "renamed"));
    EXPECT_FALSE(dir.exists("writable/renamed"));
    EXPECT_EQ(dir.read("outside/victim.txt"), "v");
}

// A bare name is found through the search path. A missing bare name gives 0, while a missing full
// path gives -1.
TEST_F(FileSystem, FileSizes) {
    files.setSearchPaths({dir / "res"});
    dir.write("res/seven.bin", "1234567");
    EXPECT_EQ(files.getFileSize("seven.bin"), 7);
    EXPECT_EQ(files.getFileSize(dir / "res/seven.bin"), 7);
    EXPECT_EQ(files.getFileSize("missing.bin"), 0);
    EXPECT_EQ(files.getFileSize(dir / "res/missing.bin"), -1);
}
