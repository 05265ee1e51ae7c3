// The platform file utilities: the process-wide instance, bundle lookups for
// relative names, the documents folder as writable path, property-list files
// (reading, atomic writing, failures reported) and the lookup dictionary
// file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "support/TempDir.h"
#include "platform/FileUtilsApple.h"
#include "platform/PlatformFolders.h"
#include "platform/PropertyList.h"
#include "support/LogCapture.h"

using kite::FileUtils;
using kite::PlatformFolders;
using kite::Value;
using kite::ValueMap;
using kite::ValueVector;
using kitetest::LogCapture;
using kitetest::TempDir;

namespace {

// SetUp points the bundle, documents and caches folders into the temporary folder. It then
// rebuilds the file utilities so they start from those paths. TearDown destroys the instance and
// resets the folders for the next test.
class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        dir.makeFolders("bundle/");
        PlatformFolders::setBundlePath(dir / "bundle");
        PlatformFolders::setDocumentsPath(dir / "docs");
        PlatformFolders::setCachesPath(dir / "caches");
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
    }
    void TearDown() override {
        FileUtils::destroyInstance();
        PlatformFolders::reset();
    }

    TempDir dir;
    FileUtils* files = nullptr;
};

// The frames hold hero.png with x = 4, alongside a scale of 0.5. The same text also serves as raw
// data and as a byte count.
const char* kSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plist version=\"1.0\"><dict>\n"
    "  <key>frames</key><dict><key>hero.png</key><dict><key>x</key><integer>4</integer></dict></dict>\n"
    "  <key>scale</key><real>0.5</real>\n"
    "</dict></plist>\n";

} // namespace

TEST_F(PlatformFiles, OneInstanceUntilDestroyed) {
    EXPECT_EQ(FileUtils::getInstance(), files);
    EXPECT_NE(dynamic_cast<kite::FileUtilsApple*>(files), nullptr);
    // By default there is a single empty search path and a single empty resolution directory.
    EXPECT_EQ(files->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(files->getSearchResolutionsOrder(), std::vector<std::string>{""});
}

TEST_F(PlatformFiles, TheWritablePathIsTheDocumentsFolderMadeOnDemand) {
    const std::string writable = files->getWritablePath();
    // SetUp only set the documents path. Asking for the writable path is what creates the folder,
    // with a trailing slash added.
    EXPECT_EQ(writable, dir / "docs/");
    EXPECT_EQ(writable.back(), '/');
    EXPECT_TRUE(dir.exists("docs"));
    EXPECT_EQ(PlatformFolders::getCachesPath(), dir / "caches/");
    EXPECT_TRUE(dir.exists("caches"));
}

TEST_F(PlatformFiles, RelativeNamesAreLookedUpInTheBundle) {
    dir.write("bundle/sprites/hero.plist", kSheet);
    dir.write("bundle/hero.plist", kSheet);
    EXPECT_EQ(files->fullPathForFilename("sprites/hero.plist"), dir / "bundle/sprites/hero.plist");
    EXPECT_EQ(files->fullPathForFilename("hero.plist"), dir / "bundle/hero.plist");
    EXPECT_TRUE(files->isFileExist("sprites/hero.plist"));
    EXPECT_FALSE(files->isFileExist("sprites/zombie.plist"));
    // An empty name never counts as an existing file.
    EXPECT_FALSE(files->isFileExist(""));
    EXPECT_TRUE(files->isFileExist(dir / "bundle/hero.plist"));
    EXPECT_FALSE(files->isFileExist(dir / "bundle/zombie.plist"));
    EXPECT_TRUE(files->isDirectoryExist("sprites"));
    EXPECT_FALSE(files->isDirectoryExist("sounds"));
    // The size is the byte length of kSheet as written.
    EXPECT_EQ(files->getFileSize("hero.plist"), static_cast<int64_t>(std::string(kSheet).size()));

    // Search paths and resolution directories work inside the bundle too.
    dir.write("bundle/hd/sprites/ipad/z.png", "z");
    files->setSearchPaths({"hd"});
    files->setSearchResolutionsOrder({"ipad"});
    // The parts are joined as bundle, then search path, then the name's own folder, then the
    // resolution directory, then the file name. That gives hd/sprites/ipad/z.png.
    EXPECT_EQ(files->fullPathForFilename("sprites/z.png"), dir / "bundle/hd/sprites/ipad/z.png");
    EXPECT_EQ(files->getStringFromFile("sprites/z.png"), "z");
}

TEST_F(PlatformFiles, PropertyListFilesAreReadThroughTheResolver) {
    dir.write("bundle/sprites/hero.plist", kSheet);
    ValueMap sheet = files->getValueMapFromFile("sprites/hero.plist");
    EXPECT_EQ(sheet["scale"], Value(0.5));
    EXPECT_EQ(sheet["frames"].asValueMap().at("hero.png").asValueMap().at("x"), Value(4));
    EXPECT_EQ(files->getValueMapFromFile(dir / "bundle/sprites/hero.plist"), sheet);

    const std::string text = kSheet;
    // Parsing the same text from memory must give the same map as reading the file.
    EXPECT_EQ(files->getValueMapFromData(text.data(), static_cast<int>(text.size())), sheet);

    // There is no XML header here. The root is an array, read as a vector.
    dir.write("bundle/list.plist", "<plist><array><integer>1</integer><string>b</string></array></plist>");
    EXPECT_EQ(files->getValueVectorFromFile("list.plist"), (ValueVector{Value(1), Value("b")}));
}

TEST_F(PlatformFiles, MissingOrBrokenPropertyListsAreEmptyAndNamedInTheLog) {
    dir.write("bundle/broken.plist", "<plist><dict><key>a</key><integer>1</integer></plist>");
    dir.write("bundle/array.plist", "<plist><array/></plist>");
    struct Case {
        const char* name;
        std::string logged;
    };
    // A missing file is logged by the name as given, since it has no full path. Files that exist
    // are logged by full path. array.plist parses, but its array root gives an empty map.
    const Case cases[] = {
        {"missing.plist", "missing.plist"},
        {"broken.plist", dir / "bundle/broken.plist"},
        {"array.plist", dir / "bundle/array.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_TRUE(files->getValueMapFromFile(c.name).empty());
        EXPECT_TRUE(log.contains(c.logged));
    }
    LogCapture log;
    EXPECT_TRUE(files->getValueVectorFromFile("broken.plist").empty());
    EXPECT_TRUE(log.contains("broken.plist"));
    EXPECT_TRUE(files->getValueMapFromData("<dict>", 6).empty());
    EXPECT_TRUE(files->getValueMapFromData(nullptr, 0).empty());
    // Three failures since the capture began give three lines in total.
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(PlatformFiles, WriteToFileReportsSuccessAndReplacesTheFileWhole) {
    const std::string path = files->getWritablePath() + "state.plist";
    // The null value is dropped on writing, and the float 1.5f reads back as the double 1.5.
    ValueMap map{{"float", Value(1.5f)}, {"nested", Value(ValueMap{{"n", Value(2)}})},
                 {"none", Value()}};
    ASSERT_TRUE(files->writeToFile(map, path));
    ValueMap back = files->getValueMapFromFile(path);
    EXPECT_EQ(back, (ValueMap{{"float", Value(1.5)}, {"nested", Value(ValueMap{{"n", Value(2)}})}}));

    // The second write replaces the whole file, so the keys from the first write are gone.
    ASSERT_TRUE(files->writeToFile(ValueMap{{"v", Value(2)}}, path));
    EXPECT_EQ(files->getValueMapFromFile(path), (ValueMap{{"v", Value(2)}}));
    // No temporary files are left behind.
    EXPECT_EQ(dir.list("docs/"), std::vector<std::string>{"state.plist"});
}

TEST_F(PlatformFiles, AFailedWriteIsReportedAndLeavesTheOldFile) {
    const std::string path = files->getWritablePath() + "keep.plist";
    ASSERT_TRUE(files->writeToFile(ValueMap{{"v", Value(1)}}, path));
    {
        LogCapture log;
        EXPECT_FALSE(files->writeToFile(ValueMap{{"v", Value(2)}}, dir / "no/such/folder/x.plist"));
        EXPECT_TRUE(log.contains("x.plist"));
    }
    // A target whose temporary name would be too long for the system.
    dir.makeFolders("deep/");
    // 4076 characters plus the 10 of long.plist gives the 4086 asserted below.
    const std::string deep = kitetest::makeFolderOfLength(dir / "deep/", 4076);
    const std::string longPath = deep + "long.plist";
    ASSERT_EQ(longPath.size(), 4086u);
    {
        LogCapture log;
        EXPECT_FALSE(files->writeToFile(ValueMap{{"v", Value(2)}}, longPath));
        EXPECT_TRUE(log.contains("long.plist"));
    }
    // After both failed writes, the earlier file still holds v = 1.
    EXPECT_EQ(files->getValueMapFromFile(path), (ValueMap{{"v", Value(1)}}));
}

TEST_F(PlatformFiles, LookupDictionaryFilesOfVersionOneReplaceNames) {
    dir.write("bundle/b.png", "b");
    ValueMap lookup{{"metadata", Value(ValueMap{{"version", Value(1)}})},
                    {"filenames", Value(ValueMap{{"a.png", Value("b.png")}})}};
    // The lookup files are written with writeToFile itself. Only the first declares version 1.
    ASSERT_TRUE(files->writeToFile(lookup, dir / "bundle/lookup.plist"));
    lookup["metadata"] = Value(ValueMap{{"version", Value(2)}});
    lookup["filenames"] = Value(ValueMap{{"a.png", Value("c.png")}});
    ASSERT_TRUE(files->writeToFile(lookup, dir / "bundle/lookup2.plist"));

    files->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(files->fullPathForFilename("a.png"), dir / "bundle/b.png");
    // The version 2 file and the missing file change nothing. The mapping from the first file
    // stays in force.
    files->loadFilenameLookupDictionaryFromFile("lookup2.plist");
    files->loadFilenameLookupDictionaryFromFile("missing.plist");
    EXPECT_EQ(files->fullPathForFilename("a.png"), dir / "bundle/b.png");
}

// A bundle whose files are symbolic links to where they are installed (a
// packager's shared fonts, a folder made with ln -s): the names its resource
// files give are followed through the links, whether joined to the naming
// file's name as the program gave it or to its full path, or spelt as a full
// path into the bundle. Spellings that leave the bundle are still refused,
// even toward the very files its links lead to.
TEST_F(PlatformFiles, NamesFromResourceFilesFollowTheBundlesLinks) {
    dir.write("installed/font.png", "page");
    dir.write("installed/sheets/hero.png", "texture");
    dir.write("installed/sheets/hero.plist", kSheet);
    // bundle/font.png links to a file outside the bundle, and bundle/sheets links to a folder
    // outside it.
    ASSERT_EQ(::symlink((dir / "installed/font.png").c_str(), (dir / "bundle/font.png").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "installed/sheets").c_str(), (dir / "bundle/sheets").c_str()), 0);
    const std::string bundle = dir / "bundle/";
    const struct {
        std::string name;
        std::string namingFile;
        std::string expected; // "" for refused
        const char* content;
    } rows[] = {
        {"font.png", "font.fnt", bundle + "font.png", "page"},
        {"hero.png", "sheets/hero.plist", bundle + "sheets/hero.png", "texture"},
        // ".." as spelt: back to the bundle, not to the linked folder's parent.
        {"../font.png", "sheets/hero.plist", bundle + "font.png", "page"},
        {"../font.png", bundle + "sheets/hero.plist", bundle + "font.png", "page"},
        {bundle + "sheets/hero.png", "font.fnt", bundle + "sheets/hero.png", "texture"},
        {"../../etc/passwd", "sheets/hero.plist", "", ""},
        {dir / "installed/font.png", "font.fnt", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name + " from " + row.namingFile);
        LogCapture log;
        const std::string joined = files->fullPathFromRelativeFile(row.name, row.namingFile);
        // The name is joined first and then checked. An empty join skips the check and stays
        // empty.
        const std::string found = joined.empty() ? joined : files->fullPathOfNameInResourceFile(joined, row.namingFile);
        EXPECT_EQ(found, row.expected);
        // The refusal message must appear exactly in the rows that expect an empty result.
        EXPECT_EQ(log.contains("leaves the resource folders; refused"), row.expected.empty());
        // Found paths must read the linked file's content through the bundle name.
        EXPECT_EQ(found.empty() ? "" : files->getStringFromFile(found), row.content);
    }
}
