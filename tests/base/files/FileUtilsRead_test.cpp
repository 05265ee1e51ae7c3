// Whole-file reads of kite::FileUtils: text stops at the first zero byte,
// data keeps every byte, names are resolved first, unreadable or empty
// files give empty results, a FIFO, folder or device in a file's place is
// refused at once with a line saying what it is, and a name found nowhere
// is reported once with the folders searched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/files/ProbeFileUtils.h"
#include "support/LogCapture.h"
#include "support/NotAFile.h"
#include "support/TempDir.h"

using kitetest::ProbeFileUtils;
using kitetest::TempDir;

namespace {

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        files.setSearchPaths({dir / "res"});
    }
    TempDir dir;
    ProbeFileUtils files{dir / "writable/"};
};

std::string bytesOf(const kite::Data& d) {
    return d.isNull() ? std::string()
                      : std::string(reinterpret_cast<const char*>(d.getBytes()),
                                    static_cast<size_t>(d.getSize()));
}

} // namespace

TEST_F(WholeFile, TextStopsAtTheFirstZeroByteDataDoesNot) {
    const std::string bytes("ab\0cd", 5);
    dir.write("res/zero.bin", bytes);
    EXPECT_EQ(files.getStringFromFile("zero.bin"), "ab");
    kite::Data data = files.getDataFromFile("zero.bin");
    EXPECT_EQ(data.getSize(), 5);
    EXPECT_EQ(bytesOf(data), bytes);
}

TEST_F(WholeFile, ResolvedAndAbsoluteNamesReadTheSameFile) {
    std::string text(100000, 'x');
    text += "end";
    dir.write("res/sub/big.txt", text);
    EXPECT_EQ(files.getStringFromFile("sub/big.txt"), text);
    EXPECT_EQ(files.getStringFromFile(dir / "res/sub/big.txt"), text);
    EXPECT_EQ(bytesOf(files.getDataFromFile("sub/big.txt")), text);
}

TEST_F(WholeFile, EmptyMissingAndUnnamedFilesGiveEmptyResults) {
    dir.write("res/empty.txt", "");
    for (const std::string name : {"", "empty.txt", "missing.txt", "/no/such/file"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files.getStringFromFile(name), "");
        EXPECT_TRUE(files.getDataFromFile(name).isNull());
    }
    // A folder opens but cannot be read.
    dir.makeFolders("res/folder/");
    EXPECT_TRUE(files.getDataFromFile(dir / "res/folder").isNull());
}

TEST_F(WholeFile, FileDataHandsTheBufferToTheCaller) {
    dir.write("res/d.bin", std::string("\x01\x02\x00\x03", 4));
    int64_t size = -5;
    unsigned char* bytes = files.getFileData("d.bin", "rb", &size);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), std::string("\x01\x02\x00\x03", 4));
    std::free(bytes);

    size = -5;
    EXPECT_EQ(files.getFileData("missing.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    dir.write("res/empty.bin", "");
    size = -5;
    EXPECT_EQ(files.getFileData("empty.bin", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
}

// Whatever reads it, by its short name or its full path: nothing is
// waited on (a FIFO without a writer), nothing read (a link to a device),
// and one line names the file and what it is.
TEST_F(WholeFile, AFifoFolderOrDeviceInAFilesPlaceIsRefusedAtOnce) {
    struct Reader {
        const char* name;
        std::function<bool(const std::string&)> readsNothing;
    };
    const Reader readers[] = {
        {"getDataFromFile", [this](const std::string& n) { return files.getDataFromFile(n).isNull(); }},
        {"getStringFromFile", [this](const std::string& n) { return files.getStringFromFile(n).empty(); }},
        {"getFileData",
         [this](const std::string& n) {
             int64_t size = -5;
             unsigned char* bytes = files.getFileData(n, "rb", &size);
             std::free(bytes);
             return bytes == nullptr && size == 0;
         }},
    };
    dir.makeFolders("res/");
    const std::string path = dir / "res/odd.png";
    for (const kitetest::NotAFile& kind : kitetest::notAFileKinds()) {
        ASSERT_TRUE(kind.make(path)) << kind.name;
        for (const Reader& reader : readers) {
            for (const std::string& name : {std::string("odd.png"), path}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + reader.name + " of " + name);
                kitetest::LogCapture log;
                bool nothing = false;
                EXPECT_TRUE(kitetest::returnsWithoutWaiting(path, [&] { nothing = reader.readsNothing(name); }));
                EXPECT_TRUE(nothing);
                ASSERT_EQ(log.lines().size(), 1u);
                EXPECT_NE(log.lines()[0].find("cannot use \"" + path + "\": " + kind.kind), std::string::npos)
                    << log.lines()[0];
            }
        }
        ::unlink(path.c_str());
        ::rmdir(path.c_str());
    }
}

TEST_F(WholeFile, ANameFoundNowhereIsReportedOnceWithTheFoldersSearched) {
    kitetest::LogCapture log;
    auto reports = [&log](const std::string& name) {
        int n = 0;
        for (const std::string& line : log.lines()) n += line.find("cannot find \"" + name + "\"") != std::string::npos;
        return n;
    };
    EXPECT_EQ(files.getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(files.getDataFromFile("missing.txt").isNull());
    int64_t size = -1;
    EXPECT_EQ(files.getFileData("missing.txt", "rb", &size), nullptr);
    EXPECT_EQ(reports("missing.txt"), 1);
    EXPECT_TRUE(log.contains("in the resource folders searched: \"" + dir / "res/\"")) << log.lines().front();

    // Looking a name up reads nothing and says nothing; neither does an
    // absolute path or a name that is there.
    dir.write("res/here.txt", "here");
    EXPECT_EQ(files.fullPathForFilename("other.txt"), "other.txt");
    EXPECT_FALSE(files.isFileExist("other.txt"));
    EXPECT_TRUE(files.getDataFromFile(dir / "res/nothing.bin").isNull());
    EXPECT_EQ(files.getStringFromFile("here.txt"), "here");
    EXPECT_EQ(log.lines().size(), 1u);

    // The notice flag silences it; new search paths report a name again.
    files.setPopupNotify(false);
    EXPECT_TRUE(files.getDataFromFile("quiet.txt").isNull());
    files.setPopupNotify(true);
    EXPECT_EQ(reports("quiet.txt"), 0);
    files.setSearchPaths({dir / "other"});
    EXPECT_TRUE(files.getDataFromFile("missing.txt").isNull());
    EXPECT_EQ(reports("missing.txt"), 2);
    EXPECT_TRUE(log.contains("\"" + dir / "other/\""));
}
