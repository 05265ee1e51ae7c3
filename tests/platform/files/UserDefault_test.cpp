// The settings store: typed values and defaults, when values reach the file
// (flush, background, destroy, process exit), the previous good copy kept on
// every write and loaded when the file is damaged, damaged files kept aside,
// text that is not UTF-8 refused, and the value-by-value takeover of the old
// "UserDefault.xml".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>  // makedev, for a device node of the null device's numbers
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>

#include "base/FileUtils.h"
#include "base/StringUtils.h"
#include "support/GrowingFile.h"
#include "support/TempDir.h"
#include "platform/PlatformFolders.h"
#include "platform/PropertyList.h"
#include "platform/UserDefault.h"
#include "support/LogCapture.h"
#include "support/NotAFile.h"
#include "support/UnwritableFolder.h"

using kite::PlatformFolders;
using kite::UserDefault;
using kite::Value;
using kite::ValueMap;
using kitetest::LogCapture;
using kitetest::TempDir;

namespace {

// The captured lines that hold `text`, and all of them as one text for a
// failure's message.
int linesHolding(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (const std::string& line : log.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}
std::string allLines(const LogCapture& log) {
    std::string text;
    for (const std::string& line : log.lines()) text += line + "\n";
    return text;
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        useFolders(dir / "docs", dir / "caches");
    }
    void TearDown() override {
        UserDefault::destroyInstance();
        kite::FileUtils::destroyInstance();
        PlatformFolders::reset();
    }

    void useFolders(const std::string& documents, const std::string& caches) {
        UserDefault::destroyInstance();
        kite::FileUtils::destroyInstance();
        PlatformFolders::setDocumentsPath(documents);
        PlatformFolders::setCachesPath(caches);
    }
    // A store made afresh from the file, as the next run of the game sees it.
    UserDefault* reopen() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    // The values in the settings file on disk.
    ValueMap valuesOnDisk() {
        std::string text = dir.read("docs/UserDefault.plist");
        ValueMap root;
        std::string error;
        if (!kite::PropertyList::parseMap(text.data(), text.size(), root, error)) return {};
        return root["values"].asValueMap();
    }
    void writeLegacy(const std::string& body) {
        dir.write("caches/UserDefault.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>" + body +
                      "</userDefaultRoot>\n");
    }
    std::string legacy() { return dir.read("caches/UserDefault.xml"); }
    // A settings file of tests/data/settings (a game's store with progress:
    // the best score 23456, the saved game at wave 2; its previous copy has
    // 12345 and wave 1).
    static std::string fixture(const std::string& name) {
        std::ifstream in(std::string(KITE_TEST_DATA_DIR) + "/settings/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The settings file and its previous copy as the game left them.
    void installProgress(const std::string& file = "progress.plist") {
        UserDefault::destroyInstance();
        const std::string bytes = fixture(file);
        ASSERT_FALSE(bytes.empty()) << file;
        dir.write("docs/UserDefault.plist", bytes);
        dir.write("docs/UserDefault.plist.previous", fixture("progress.previous.plist"));
    }
    // Two writes of an integer, so that both files are on disk: `first` in
    // the previous copy, `second` in the settings file.
    UserDefault* writeTwice(const char* key, int first, int second) {
        UserDefault* s = UserDefault::getInstance();
        s->setIntegerForKey(key, first);
        EXPECT_TRUE(s->flush());
        s->setIntegerForKey(key, second);
        EXPECT_TRUE(s->flush());
        return s;
    }
    // No store, no settings file (nor a previous copy that would stand in
    // for it), and the given old file.
    void startOver(const std::string& legacyBody) {
        UserDefault::destroyInstance();
        std::remove((dir / "docs/UserDefault.plist").c_str());
        std::remove((dir / "docs/UserDefault.plist.previous").c_str());
        writeLegacy(legacyBody);
    }

    TempDir dir;
};

} // namespace

TEST_F(Settings, TypedValuesAndDefaults) {
    UserDefault* s = UserDefault::getInstance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(UserDefault::sharedUserDefault(), s);
    EXPECT_TRUE(s->getBoolForKey("MusicOn", true));
    EXPECT_FALSE(s->getBoolForKey("MusicOn"));
    EXPECT_EQ(s->getIntegerForKey("Level", -4), -4);
    EXPECT_EQ(s->getStringForKey("Name", "default unchanged"), "default unchanged");

    s->setBoolForKey("MusicOn", false);
    s->setIntegerForKey("Level", INT_MIN);
    s->setStringForKey("Name", "Zo\xc3\xab <&>");
    s->setStringForKey("Empty", "");
    EXPECT_FALSE(s->getBoolForKey("MusicOn", true));
    EXPECT_EQ(s->getIntegerForKey("Level", 0), INT_MIN);
    EXPECT_EQ(s->getStringForKey("Name"), "Zo\xc3\xab <&>");
    EXPECT_EQ(s->getStringForKey("Empty", "x"), "");

    // The last write wins, whatever its kind.
    s->setStringForKey("Level", "12");
    EXPECT_EQ(s->getIntegerForKey("Level"), 12);
    s->setIntegerForKey("Level", 5);
    EXPECT_EQ(s->getStringForKey("Level"), "5");
}

TEST_F(Settings, NullKeysGiveTheDefaultAndStoreNothing) {
    UserDefault* s = UserDefault::getInstance();
    EXPECT_EQ(s->getIntegerForKey(nullptr, 3), 3);
    LogCapture log;
    s->setIntegerForKey(nullptr, 1);
    EXPECT_TRUE(log.contains("without a key"));
    EXPECT_TRUE(s->flush());
    EXPECT_FALSE(dir.exists("docs/UserDefault.plist"));
}

TEST_F(Settings, ValuesReachTheFileOnlyWhenFlushedOrTheStoreEnds) {
    UserDefault* s = UserDefault::getInstance();
    EXPECT_EQ(s->getFilePath(), dir / "docs/UserDefault.plist");
    s->setIntegerForKey("Coins", 10);
    EXPECT_FALSE(dir.exists("docs/UserDefault.plist"));
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(valuesOnDisk()["Coins"], Value(10));

    s->setIntegerForKey("Coins", 11);
    EXPECT_EQ(valuesOnDisk()["Coins"], Value(10));
    UserDefault::onEnterBackground();
    EXPECT_EQ(valuesOnDisk()["Coins"], Value(11));

    s->setIntegerForKey("Coins", 12);
    UserDefault::destroyInstance();
    EXPECT_EQ(valuesOnDisk()["Coins"], Value(12));
    // Without a store there is nothing to write, and no temporary file of
    // any write is left behind: only the file and its previous copy.
    UserDefault::onEnterBackground();
    EXPECT_EQ(valuesOnDisk()["Coins"], Value(12));
    EXPECT_EQ(dir.list("docs/"), (std::vector<std::string>{"UserDefault.plist", "UserDefault.plist.previous"}));
}

TEST_F(Settings, AReopenedStoreHasEveryValue) {
    UserDefault* s = UserDefault::getInstance();
    s->setBoolForKey("SoundsOn", false);
    s->setIntegerForKey("Best", 123456);
    s->setStringForKey("Save", "wave=3;hp=40");
    s = reopen();
    EXPECT_FALSE(s->getBoolForKey("SoundsOn", true));
    EXPECT_EQ(s->getIntegerForKey("Best"), 123456);
    EXPECT_EQ(s->getStringForKey("Save"), "wave=3;hp=40");
    EXPECT_EQ(dir.list("docs/"), std::vector<std::string>{"UserDefault.plist"});
}

TEST_F(Settings, ValuesSetByAProcessThatExitsWithoutFlushingSurvive) {
    UserDefault::destroyInstance();
    EXPECT_EXIT(
        {
            UserDefault* child = UserDefault::getInstance();
            child->setBoolForKey("TutorialDone", true);
            child->setIntegerForKey("Stage", 7);
            child->setStringForKey("Player", "ann");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    UserDefault* s = UserDefault::getInstance();
    EXPECT_TRUE(s->getBoolForKey("TutorialDone"));
    EXPECT_EQ(s->getIntegerForKey("Stage"), 7);
    EXPECT_EQ(s->getStringForKey("Player"), "ann");
}

TEST_F(Settings, TemporaryFilesOfCutShortWritesAreRemovedOnLoad) {
    UserDefault::getInstance()->setIntegerForKey("Coins", 4);
    UserDefault::destroyInstance();
    // What a process killed between creating and renaming leaves, and
    // names that only look alike.
    dir.write("docs/UserDefault.plist.tmpAb3XyZ", "<plist><di");
    dir.write("docs/UserDefault.plist.tmp123456", "");
    dir.write("docs/UserDefault.plist.tmpShort", "keep");
    dir.write("docs/UserDefault.plist.tmpTooLong7", "keep");
    dir.write("docs/Other.plist.tmpAb3XyZ", "keep");
    dir.makeFolders("docs/UserDefault.plist.tmpFolder/");
    // And one of a write of the previous copy.
    dir.write("docs/UserDefault.plist.previous.tmpQ1w2E3", "<plist>");
    LogCapture log;
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Coins"), 4);
    EXPECT_TRUE(log.contains("Removed 2 temporary files"));
    EXPECT_TRUE(log.contains("Removed 1 temporary file left by unfinished writes of " +
                             (dir / "docs/UserDefault.plist.previous")));
    EXPECT_EQ(dir.list("docs/"),
              (std::vector<std::string>{"Other.plist.tmpAb3XyZ", "UserDefault.plist", "UserDefault.plist.tmpFolder",
                                        "UserDefault.plist.tmpShort", "UserDefault.plist.tmpTooLong7"}));
}

TEST_F(Settings, AFailedFlushIsReportedAndKeepsTheChangesPending) {
    // Documents folder so deep that the temporary file's name is too long.
    dir.makeFolders("deep/");
    const std::string deep = kitetest::makeFolderOfLength(dir / "deep/", 4076);
    useFolders(deep, dir / "caches");
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("Coins", 3);
    LogCapture log;
    EXPECT_FALSE(s->flush());
    EXPECT_TRUE(log.contains("UserDefault.plist"));
    EXPECT_EQ(s->getIntegerForKey("Coins"), 3);
    EXPECT_FALSE(s->flush()); // still pending, tried again
}

TEST_F(Settings, DamagedFilesAreKeptAsideAndTheStoreStartsEmpty) {
    std::string randomBytes;
    uint32_t x = 2024;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1664525u + 1013904223u;
        randomBytes += static_cast<char>(x >> 24);
    }
    UserDefault::getInstance()->setIntegerForKey("Coins", 5);
    UserDefault::destroyInstance();
    const std::string good = dir.read("docs/UserDefault.plist");
    const std::string damaged[] = {
        randomBytes,
        good.substr(0, good.size() / 2),
        "",
        "<plist><dict><key>Coins</key><integer>5</integer></dict></plist>",
    };
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.substr(0, 40));
        dir.write("docs/UserDefault.plist", bytes);
        LogCapture log;
        UserDefault* s = reopen();
        EXPECT_EQ(s->getIntegerForKey("Coins", -1), -1);
        EXPECT_TRUE(log.contains("damaged"));
        EXPECT_TRUE(log.contains(dir / "docs/UserDefault.plist"));
        EXPECT_FALSE(dir.exists("docs/UserDefault.plist"));
        // Kept beside it, byte for byte.
        std::vector<std::string> names = dir.list("docs/");
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("UserDefault.plist.damaged-", 0), 0u);
        EXPECT_EQ(dir.read("docs/" + names[0]), bytes);
        std::remove((dir / ("docs/" + names[0])).c_str());
    }
    // A fresh file is written next time without touching anything else.
    dir.write("docs/UserDefault.plist", randomBytes);
    UserDefault* s = reopen();
    s->setIntegerForKey("Coins", 9);
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(dir.list("docs/").size(), 2u);
    EXPECT_EQ(reopen()->getIntegerForKey("Coins"), 9);
}

// Every write keeps the file it replaces beside it, so the previous good
// settings are always on disk.
TEST_F(Settings, EveryWriteKeepsThePreviousFileBesideTheNewOne) {
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("Coins", 1);
    ASSERT_TRUE(s->flush());
    EXPECT_FALSE(dir.exists("docs/UserDefault.plist.previous")) << "the first file has no predecessor";
    const std::string first = dir.read("docs/UserDefault.plist");
    s->setIntegerForKey("Coins", 2);
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(dir.read("docs/UserDefault.plist.previous"), first);
    const std::string second = dir.read("docs/UserDefault.plist");
    s = reopen(); // nothing changed: nothing written
    EXPECT_EQ(dir.read("docs/UserDefault.plist.previous"), first);
    s->setIntegerForKey("Coins", 3);
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(dir.read("docs/UserDefault.plist.previous"), second) << "the file as loaded becomes the previous one";
    EXPECT_EQ(valuesOnDisk()["Coins"], Value(3));
}

// A truncated file, or one with a flipped bit in a tag, loses nothing: the
// damaged file is kept aside, and the store loads the previous good copy
// and says so.
TEST_F(Settings, ADamagedFileLoadsThePreviousGoodCopy) {
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("Best", 100);
    s->setStringForKey("Save", "wave 3");
    ASSERT_TRUE(s->flush());
    const std::string older = dir.read("docs/UserDefault.plist");
    s->setIntegerForKey("Best", 200);
    s = reopen();
    const std::string good = dir.read("docs/UserDefault.plist");
    ASSERT_EQ(dir.read("docs/UserDefault.plist.previous"), older);
    UserDefault::destroyInstance();

    std::vector<std::string> damaged;
    for (size_t cut = 0; cut + 10 < good.size(); cut += 11) damaged.push_back(good.substr(0, cut));
    const size_t cuts = damaged.size();
    for (size_t i = 0; i + 1 < good.size(); ++i) {
        if (good[i] != '<') continue;
        std::string flipped = good;
        flipped[i + 1] = static_cast<char>(flipped[i + 1] ^ 0x01); // the tag's first character
        damaged.push_back(flipped);
    }
    // Every one of them: a flipped tag that still makes well-formed XML
    // names an element the store never writes.
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        dir.write("docs/UserDefault.plist", bytes);
        LogCapture log;
        s = UserDefault::getInstance();
        EXPECT_EQ(s->getIntegerForKey("Best"), 100);
        EXPECT_EQ(s->getStringForKey("Save"), "wave 3");
        EXPECT_TRUE(log.contains("damaged"));
        EXPECT_TRUE(log.contains("loaded the previous good copy " + (dir / "docs/UserDefault.plist.previous") +
                                 " and wrote it back as the settings file"));
        // The damaged file is kept aside byte for byte; the previous copy
        // stays and is the settings file again.
        std::vector<std::string> names = dir.list("docs/");
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[1].rfind("UserDefault.plist.damaged-", 0), 0u);
        EXPECT_EQ(dir.read("docs/" + names[1]), bytes);
        EXPECT_EQ(dir.read("docs/UserDefault.plist.previous"), older);
        EXPECT_EQ(dir.read("docs/UserDefault.plist"), older);
        std::remove((dir / ("docs/" + names[1])).c_str());
        UserDefault::destroyInstance();
    }
    EXPECT_GT(damaged.size(), cuts) << "no tag was flipped";

    // The store goes on from the previous copy: the next write keeps the
    // copy it loaded as the previous one.
    dir.write("docs/UserDefault.plist", good.substr(0, good.size() / 2));
    s = UserDefault::getInstance();
    s->setIntegerForKey("Best", 300);
    ASSERT_TRUE(s->flush());
    EXPECT_EQ(valuesOnDisk()["Best"], Value(300));
    EXPECT_EQ(dir.read("docs/UserDefault.plist.previous"), older);
}

// A file that still parses as XML but holds what the store never writes
// (a flipped bit in a tag, "<" become "=", a key without a value, text
// between entries, an unknown entry) is damaged like malformed XML: it is
// kept aside and the previous copy loaded. Read leniently, each of these
// would load the rest as good, without a word: here the stage-3 unlock would
// be gone, and with it the game's digest, and so the player's progress.
TEST_F(Settings, AFileHoldingWhatTheStoreNeverWritesIsDamaged) {
    const std::string good = fixture("progress.plist");
    ASSERT_FALSE(good.empty());
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string bytes = good;
        const size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) bytes.replace(at, from.size(), to);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a tag's letter flipped (fixture)", fixture("flipped_tag.plist")},
        {"a tag's < flipped to = (fixture)", fixture("flipped_bracket.plist")},
        {"a key without a value", edited("<integer>23456</integer>", "")},
        {"a value without a key", edited("<key>BestScore</key>", "")},
        {"text between entries", edited("<key>BestScore</key>", "x<key>BestScore</key>")},
        {"a comment", edited("<key>BestScore</key>", "<!-- c --><key>BestScore</key>")},
        {"a key given twice", edited("<key>BestWavesSurvived</key>", "<key>BestScore</key><integer>1</integer>"
                                                                      "<key>BestWavesSurvived</key>")},
        {"a number that is not one", edited("<integer>23456</integer>", "<integer>23456x</integer>")},
        {"an integer beyond 32 bits", edited("<integer>23456</integer>", "<integer>4294967297</integer>")},
        {"a non-empty <true/>", edited("<true/>", "<true>x</true>")},
        {"an attribute", edited("<integer>23456</integer>", "<integer a=\"1\">23456</integer>")},
        {"an unknown root entry", edited("<key>values</key>", "<key>other</key><true/><key>values</key>")},
        {"a bare & in a text", edited("<key>ImpSC</key>", "<key>Imp&SC</key>")},
        {"a second root element", good + "<plist/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installProgress();
        dir.write("docs/UserDefault.plist", c.bytes);
        LogCapture log;
        UserDefault* s = UserDefault::getInstance();
        EXPECT_EQ(s->getIntegerForKey("BestScore"), 12345) << "the previous copy's";
        EXPECT_EQ(s->getIntegerForKey("SavegameWave"), 1);
        EXPECT_TRUE(log.contains("it is damaged"));
        EXPECT_TRUE(log.contains("loaded the previous good copy"));
        std::vector<std::string> names = dir.list("docs/");
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(dir.read("docs/" + names[1]), c.bytes) << "kept aside as it was";
        std::remove((dir / ("docs/" + names[1])).c_str());
    }
}

// "&#0;", "&#x0;" and references to no character at all are refused as
// every property list refuses them: the entry is dropped with a log line,
// so a key "SavegameWave&#0;junk" never stands for the real "SavegameWave"
// (a continued game at wave 7, not 2), and the previous copy a write keeps
// is what was read, without the references, a file strict XML readers
// accept.
TEST_F(Settings, ReferencesToNulOrToNoCharacterAreRefusedLikeOtherForbiddenText) {
    {
        installProgress("nul_reference.plist");
        LogCapture log;
        UserDefault* s = UserDefault::getInstance();
        EXPECT_EQ(s->getIntegerForKey("SavegameWave"), 2);
        EXPECT_EQ(s->getIntegerForKey("BestScore"), 23456);
        EXPECT_TRUE(log.contains("holds a NUL or a reference to no character"));
        s->setIntegerForKey("BestScore", 23457);
        ASSERT_TRUE(s->flush());
        UserDefault::destroyInstance();
        // What the file held as it was read, written afresh: no reference
        // to NUL, nothing a strict reader refuses.
        const std::string previous = dir.read("docs/UserDefault.plist.previous");
        EXPECT_EQ(previous.find("&#0;"), std::string::npos);
        EXPECT_EQ(previous.find("junk"), std::string::npos);
        ValueMap root;
        std::string error;
        ASSERT_TRUE(kite::PropertyList::parseMapStrictly(previous.data(), previous.size(), root, error)) << error;
        EXPECT_EQ(root["values"].asValueMap()["SavegameWave"], Value(2));
        EXPECT_EQ(root["values"].asValueMap()["BestScore"], Value(23456));
    }
    const char* const references[] = {"&#0;", "&#x0;", "&#00;", "&#4294967297;", "&#x110000;", "&#xD800;",
                                      "&#1114112;"};
    for (const char* reference : references) {
        SCOPED_TRACE(reference);
        UserDefault::destroyInstance();
        dir.write("docs/UserDefault.plist",
                  std::string("<plist version=\"1.0\"><dict><key>values</key><dict>"
                              "<key>Wave</key><integer>2</integer>"
                              "<key>Wave") + reference + "junk</key><integer>7</integer>"
                              "<key>Text</key><string>a" + reference + "b</string>"
                              "</dict></dict></plist>");
        LogCapture log;
        UserDefault* s = UserDefault::getInstance();
        EXPECT_EQ(s->getIntegerForKey("Wave"), 2);
        EXPECT_EQ(s->getStringForKey("Text", "none"), "none");
        EXPECT_TRUE(log.contains("holds a NUL or a reference to no character"));
    }
}

// The store reads a regular file and nothing else, so that a link to
// /dev/zero in the file's place cannot run the game out of memory and a
// FIFO cannot hang the start. Each, a folder and a socket too, is a file
// that cannot be read, named as every reader names it: a log line, the
// previous copy for this run, and nothing written over the odd file. So is
// a regular file whose read fails (a link to /proc/self/mem, whose first
// read fails with EIO), its line naming the error. (A regular file past
// the size bound is damage instead: see
// AFileTheStoreCouldNotWriteBackIsDamageAndTheNextSessionSaves.)
TEST_F(Settings, ASettingsFileThatIsNotARegularFileOrFailsToReadCannotBeRead) {
    const std::string file = dir / "docs/UserDefault.plist";
    struct Case {
        std::string name;
        std::function<bool(const std::string&)> make;
        std::string says;
    };
    std::vector<Case> cases;
    for (const kitetest::NotAFile& kind : kitetest::notAFileKinds()) {
        cases.push_back({kind.name, kind.make, std::string("it is ") + kind.kind});
    }
    cases.push_back({"a link to /proc/self/mem",
                     [](const std::string& p) { return ::symlink("/proc/self/mem", p.c_str()) == 0; },
                     "Input/output error"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installProgress();
        ASSERT_EQ(std::remove(file.c_str()), 0);
        ASSERT_TRUE(c.make(file));
        struct stat made;
        ASSERT_EQ(::lstat(file.c_str(), &made), 0);
        LogCapture log;
        int best = 0;
        EXPECT_TRUE(kitetest::returnsWithoutWaiting(
            file, [&] { best = UserDefault::getInstance()->getIntegerForKey("BestScore", -1); }))
            << "the start waited on the file";
        EXPECT_EQ(best, 12345) << "the previous copy, for this run";
        EXPECT_TRUE(log.contains("cannot open or read " + file + ": " + c.says + "; it is not replaced"))
            << allLines(log);
        UserDefault* s = UserDefault::getInstance();
        s->setIntegerForKey("BestScore", 30000);
        EXPECT_FALSE(s->flush());
        UserDefault::destroyInstance();
        // Nothing was written over it, moved or deleted.
        struct stat after;
        ASSERT_EQ(::lstat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, made.st_ino);
        EXPECT_EQ(dir.list("docs/"), (std::vector<std::string>{"UserDefault.plist", "UserDefault.plist.previous"}));
        EXPECT_EQ(dir.read("docs/UserDefault.plist.previous"), fixture("progress.previous.plist"));
        ::unlink(file.c_str());
        ::rmdir(file.c_str());
    }
}

// What the game does when its digest finds the file's values wrong: it
// looks at the previous copy through the store, which answers from that
// copy while the caller looks, and takes it only when asked to.
TEST_F(Settings, ACallerCanFallBackToThePreviousCopy) {
    installProgress("flipped_digit.plist");
    const std::string damaged = fixture("flipped_digit.plist");
    UserDefault* s = UserDefault::getInstance();
    EXPECT_EQ(s->getIntegerForKey("BestScore"), 23457);
    s->setIntegerForKey("Pending", 1);

    // Looked at and refused: the file's values again, nothing on disk changed.
    int seen = 0;
    EXPECT_FALSE(s->fallBackToPreviousCopy("a test refuses it", [&] {
        seen = s->getIntegerForKey("BestScore");
        LogCapture log;
        s->setIntegerForKey("BestScore", 1);
        EXPECT_TRUE(log.contains("nothing is stored"));
        return false;
    }));
    EXPECT_EQ(seen, 12345);
    EXPECT_EQ(s->getIntegerForKey("BestScore"), 23457);
    EXPECT_EQ(s->getIntegerForKey("Pending"), 1);
    EXPECT_EQ(dir.read("docs/UserDefault.plist"), damaged);
    EXPECT_EQ(dir.list("docs/").size(), 2u);

    // Taken: the file kept aside, the previous copy written back as the file.
    {
        LogCapture log;
        EXPECT_TRUE(s->fallBackToPreviousCopy("its digest does not match", [] { return true; }));
        EXPECT_TRUE(log.contains("its digest does not match"));
        EXPECT_TRUE(log.contains("loaded the previous good copy"));
    }
    EXPECT_EQ(s->getIntegerForKey("BestScore"), 12345);
    EXPECT_EQ(s->getIntegerForKey("Pending", -1), -1) << "pending changes went with the file's values";
    std::vector<std::string> names = dir.list("docs/");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1].rfind("UserDefault.plist.damaged-", 0), 0u);
    EXPECT_EQ(dir.read("docs/" + names[1]), damaged);
    EXPECT_EQ(dir.read("docs/UserDefault.plist"), fixture("progress.previous.plist"));
    // The values are the previous copy's already: nothing further to offer.
    bool asked = false;
    EXPECT_FALSE(s->fallBackToPreviousCopy("again", [&] { return asked = true; }));
    EXPECT_EQ(reopen()->getIntegerForKey("BestScore"), 12345);

    // Nor is there without a previous copy.
    std::remove((dir / "docs/UserDefault.plist.previous").c_str());
    EXPECT_FALSE(reopen()->fallBackToPreviousCopy("none", [&] { return asked = true; }));
    EXPECT_FALSE(asked);
}

// Recovery outlasts the launch that made it: a damaged file (truncated to
// 100 bytes) launched twice, then played on for two writes, keeps every
// value of the previous copy; so does a settings file that went missing.
TEST_F(Settings, ADamagedOrMissingFileRecoversForGoodFromThePreviousCopy) {
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("Best", 100);
    s->setStringForKey("Save", "wave 3");
    ASSERT_TRUE(s->flush());
    s->setIntegerForKey("Best", 200);
    ASSERT_TRUE(s->flush());
    UserDefault::destroyInstance();
    const std::string good = dir.read("docs/UserDefault.plist");

    struct Loss {
        const char* what;
        void (*make)(const TempDir&, const std::string& good);
        const char* logged;
    };
    const Loss losses[] = {
        {"truncated to 100 bytes",
         [](const TempDir& d, const std::string& g) { d.write("docs/UserDefault.plist", g.substr(0, 100)); },
         "damaged"},
        {"missing", [](const TempDir& d, const std::string&) { std::remove((d / "docs/UserDefault.plist").c_str()); },
         "it is missing"},
    };
    for (const Loss& loss : losses) {
        SCOPED_TRACE(loss.what);
        dir.write("docs/UserDefault.plist", good);
        reopen()->setIntegerForKey("Best", 300); // the good copy becomes the previous one
        UserDefault::destroyInstance();
        loss.make(dir, good);
        for (int launch = 1; launch <= 2; ++launch) {
            SCOPED_TRACE(launch);
            LogCapture log;
            s = reopen();
            EXPECT_EQ(s->getIntegerForKey("Best"), 200);
            EXPECT_EQ(s->getStringForKey("Save"), "wave 3");
            // The first launch recovers and says so; the second finds a
            // current file again and has nothing to say.
            EXPECT_EQ(log.contains(loss.logged), launch == 1);
            EXPECT_EQ(valuesOnDisk()["Best"], Value(200)) << "written back at once";
        }
        // Two more writes: the second would replace the only good copy if
        // the store had started empty.
        s->setIntegerForKey("Coins", 1);
        ASSERT_TRUE(s->flush());
        s->setIntegerForKey("Coins", 2);
        ASSERT_TRUE(s->flush());
        s = reopen();
        EXPECT_EQ(s->getIntegerForKey("Best"), 200);
        EXPECT_EQ(s->getStringForKey("Save"), "wave 3");
        EXPECT_EQ(s->getIntegerForKey("Coins"), 2);
        UserDefault::destroyInstance();
        for (const std::string& name : dir.list("docs/")) {
            if (name.find(".damaged-") != std::string::npos) std::remove((dir / ("docs/" + name)).c_str());
        }
    }
}

// The settings file's own write is atomic, so a previous copy that cannot
// be written (here it is linked into a folder where no file can be made,
// with nothing there yet or an older copy) does not stop the save: the
// settings are saved without it, one line a run says so, and the copy
// there stays as it was. Once the folder takes files again, the next save
// keeps the copy again.
TEST_F(Settings, APreviousCopyThatCannotBeWrittenDoesNotStopTheSaves) {
    for (const bool copyThere : {false, true}) {
        SCOPED_TRACE(copyThere ? "an older copy there" : "nothing there yet");
        dir.makeFolders("docs/");
        dir.makeFolders("elsewhere/");
        ASSERT_EQ(::symlink("../elsewhere/previous.plist", (dir / "docs/UserDefault.plist.previous").c_str()), 0);
        UserDefault* s = writeTwice("Coins", 1, 2);
        const std::string current = dir.read("docs/UserDefault.plist");
        if (!copyThere) {
            ASSERT_EQ(std::remove((dir / "elsewhere/previous.plist").c_str()), 0);
        }
        const std::vector<std::string> elsewhere = dir.list("elsewhere/");
        const std::string previous = copyThere ? dir.read("elsewhere/previous.plist") : "";
        {
            kitetest::UnwritableFolder locked(dir / "elsewhere");
            if (!locked.ok()) GTEST_SKIP() << "no folder can be made unwritable here";
            LogCapture log;
            s->setIntegerForKey("Coins", 3);
            EXPECT_TRUE(s->flush());
            s->setIntegerForKey("Coins", 4);
            EXPECT_TRUE(s->flush());
            EXPECT_EQ(linesHolding(log, "no previous copy can be kept as " + (dir / "docs/UserDefault.plist.previous") +
                                            ": it cannot be written"),
                      1)
                << allLines(log);
            EXPECT_EQ(log.lines().size(), 1u) << allLines(log);
            EXPECT_EQ(valuesOnDisk()["Coins"], Value(4)) << "the session is saved";
            EXPECT_EQ(dir.list("elsewhere/"), elsewhere);
            if (copyThere) {
                EXPECT_EQ(dir.read("elsewhere/previous.plist"), previous) << "left as it was";
            }
            EXPECT_EQ(reopen()->getIntegerForKey("Coins"), 4) << "and read by the next run";
            s = UserDefault::getInstance();
            s->setIntegerForKey("Coins", 5);
            EXPECT_TRUE(s->flush());
            EXPECT_EQ(reopen()->getIntegerForKey("Coins"), 5) << "run after run";
        }
        EXPECT_NE(dir.read("docs/UserDefault.plist"), current);
        s = UserDefault::getInstance();
        const std::string last = dir.read("docs/UserDefault.plist");
        s->setIntegerForKey("Coins", 6);
        EXPECT_TRUE(s->flush());
        EXPECT_EQ(dir.read("elsewhere/previous.plist"), last) << "the copy is kept again";
        UserDefault::destroyInstance();
        ::unlink((dir / "docs/UserDefault.plist.previous").c_str());
        ::unlink((dir / "docs/UserDefault.plist").c_str());
        ::unlink((dir / "elsewhere/previous.plist").c_str());
    }
}

// A settings file that is there but cannot be read may hold progress newer
// than its previous copy: the store shows the previous copy's values for
// this run, but never replaces, moves or deletes the file.
TEST_F(Settings, AnUnreadableFileIsKeptAndThePreviousCopyReadForThisRun) {
    UserDefault* s = writeTwice("Best", 100, 200);
    UserDefault::destroyInstance();
    // A folder in the file's place opens but cannot be read.
    const std::string current = dir.read("docs/UserDefault.plist");
    std::remove((dir / "docs/UserDefault.plist").c_str());
    dir.write("docs/UserDefault.plist/inside", current);
    {
        LogCapture log;
        s = UserDefault::getInstance();
        EXPECT_TRUE(log.contains("cannot open or read"));
        EXPECT_TRUE(log.contains("loaded the previous good copy " + (dir / "docs/UserDefault.plist.previous") +
                                 " for this run"));
    }
    EXPECT_EQ(s->getIntegerForKey("Best"), 100);
    s->setIntegerForKey("Best", 300);
    {
        LogCapture log;
        EXPECT_FALSE(s->flush());
        EXPECT_TRUE(log.contains("not replacing it"));
    }
    UserDefault::destroyInstance();
    EXPECT_EQ(dir.read("docs/UserDefault.plist/inside"), current);
    EXPECT_EQ(dir.list("docs/"), (std::vector<std::string>{"UserDefault.plist", "UserDefault.plist.previous"}));
}

// When the previous copy is damaged too the store starts empty, and keeps
// both damaged files aside: nothing is ever deleted.
TEST_F(Settings, WithBothCopiesDamagedBothAreKeptAsideAndTheStoreStartsEmpty) {
    dir.write("docs/UserDefault.plist", "<plist><dict><key>values</key>");
    dir.write("docs/UserDefault.plist.previous", "<plist><dict>");
    LogCapture log;
    UserDefault* s = UserDefault::getInstance();
    EXPECT_EQ(s->getIntegerForKey("Best", -1), -1);
    EXPECT_TRUE(log.contains("the previous copy is unusable too"));
    std::vector<std::string> names = dir.list("docs/");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind("UserDefault.plist.damaged-", 0), 0u);
    EXPECT_EQ(names[1].rfind("UserDefault.plist.previous.damaged-", 0), 0u);
    EXPECT_EQ(dir.read("docs/" + names[1]), "<plist><dict>");
}

// A write that cannot be done (a full disk: writes stop after a few bytes;
// a data folder where no file can be made) fails with a log line and leaves
// the file and its previous copy exactly as they were; the values stay in
// memory and the next write that fits saves them.
TEST_F(Settings, AFullDiskOrAnUnwritableFolderLeavesBothFilesUnchanged) {
    UserDefault* s = writeTwice("Coins", 1, 2);
    const std::string current = dir.read("docs/UserDefault.plist");
    const std::string previous = dir.read("docs/UserDefault.plist.previous");

    // A full disk: no write may grow a file beyond 64 bytes.
    {
        struct rlimit limit;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        struct rlimit full = limit;
        full.rlim_cur = 64;
        void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
        s->setIntegerForKey("Coins", 3);
        LogCapture log;
        const bool flushed = s->flush();
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_FALSE(flushed);
        EXPECT_TRUE(log.contains("could not be saved"));
    }
    EXPECT_EQ(dir.read("docs/UserDefault.plist"), current);
    EXPECT_EQ(dir.read("docs/UserDefault.plist.previous"), previous);
    EXPECT_EQ(dir.list("docs/"), (std::vector<std::string>{"UserDefault.plist", "UserDefault.plist.previous"}));
    EXPECT_EQ(s->getIntegerForKey("Coins"), 3) << "play goes on with the value";

    // A folder where nothing can be made: here the folder is moved away and
    // a plain file takes its name.
    ASSERT_EQ(std::rename((dir / "docs").c_str(), (dir / "docs.kept").c_str()), 0);
    dir.write("docs", "not a folder");
    {
        LogCapture log;
        EXPECT_FALSE(s->flush());
        EXPECT_TRUE(log.contains("could not be saved"));
    }
    EXPECT_EQ(dir.read("docs.kept/UserDefault.plist"), current);
    EXPECT_EQ(dir.read("docs.kept/UserDefault.plist.previous"), previous);
    std::remove((dir / "docs").c_str());
    ASSERT_EQ(std::rename((dir / "docs.kept").c_str(), (dir / "docs").c_str()), 0);

    // Room again: the pending value is saved, the file it replaces kept.
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(valuesOnDisk()["Coins"], Value(3));
    EXPECT_EQ(dir.read("docs/UserDefault.plist.previous"), current);
}

// The store never writes a file it would refuse to take in, which would
// leave every later run on the previous copy: a flush whose file would pass
// the 15 MiB bound on the written form (a value of 17 MiB, set in this run)
// writes nothing, fails with a log line and leaves both files as they were;
// once the values are small again, the next flush writes.
TEST_F(Settings, AFlushPastTheWriteBoundWritesNothingUntilTheValuesFitAgain) {
    UserDefault* s = writeTwice("Coins", 1, 2);
    const std::string current = dir.read("docs/UserDefault.plist");
    const std::string previous = dir.read("docs/UserDefault.plist.previous");
    s->setStringForKey("Big", std::string(17 << 20, 'x'));
    {
        LogCapture log;
        EXPECT_FALSE(s->flush());
        EXPECT_TRUE(log.contains("more than the 15728640 a settings file may hold when it is written; nothing is "
                                 "written"))
            << allLines(log);
    }
    EXPECT_EQ(dir.read("docs/UserDefault.plist"), current);
    EXPECT_EQ(dir.read("docs/UserDefault.plist.previous"), previous);
    EXPECT_EQ(dir.list("docs/"), (std::vector<std::string>{"UserDefault.plist", "UserDefault.plist.previous"}));

    // Just under the bound is written and read back by the next run.
    const std::string fits(15 * 1024 * 1024 - 1024, 'y');
    s->setStringForKey("Big", fits);
    EXPECT_TRUE(s->flush());
    s = reopen();
    EXPECT_EQ(s->getStringForKey("Big"), fits);
    EXPECT_EQ(s->getIntegerForKey("Coins"), 2);
    s->setStringForKey("Big", "small");
    s->setIntegerForKey("Coins", 3);
    EXPECT_TRUE(s->flush());
    s = reopen();
    EXPECT_EQ(s->getStringForKey("Big"), "small");
    EXPECT_EQ(s->getIntegerForKey("Coins"), 3);
}

// A player who keeps the settings elsewhere and links them into the
// documents folder keeps the link: writes replace the file it leads to,
// never the link. A damaged linked file is kept aside where it lies and the
// previous copy written back through the link. A dangling link is a missing
// file whose contents go where it points, when that folder exists;
// otherwise nothing replaces the link.
TEST_F(Settings, ASettingsFileThatIsALinkStaysALinkAndItsFileIsWritten) {
    const std::string link = dir / "docs/UserDefault.plist";
    const auto isLinkTo = [&](const std::string& target) {
        struct stat st;
        char text[4096] = {};
        return ::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
               ::readlink(link.c_str(), text, sizeof text - 1) > 0 && target == text;
    };
    dir.makeFolders("docs/");
    dir.makeFolders("elsewhere/");
    UserDefault::destroyInstance();
    // A link relative to the documents folder, as `ln -s ../elsewhere/...` makes.
    ASSERT_EQ(::symlink("../elsewhere/settings.plist", link.c_str()), 0);
    UserDefault* s = writeTwice("Coins", 1, 2);
    EXPECT_TRUE(isLinkTo("../elsewhere/settings.plist"));
    s = reopen();
    EXPECT_EQ(s->getIntegerForKey("Coins"), 2);
    ValueMap root;
    std::string error;
    const std::string linked = dir.read("elsewhere/settings.plist");
    ASSERT_TRUE(kite::PropertyList::parseMapStrictly(linked.data(), linked.size(), root, error)) << error;
    EXPECT_EQ(root["values"].asValueMap()["Coins"], Value(2));

    // Damaged where it lies: kept aside there, the previous copy (Coins 1)
    // written back through the link.
    UserDefault::destroyInstance();
    dir.write("elsewhere/settings.plist", "<plist><dict><key>values</key><dict><key>Coins</key><trud/></dict>");
    s = UserDefault::getInstance();
    EXPECT_EQ(s->getIntegerForKey("Coins"), 1);
    EXPECT_TRUE(isLinkTo("../elsewhere/settings.plist"));
    std::vector<std::string> elsewhere = dir.list("elsewhere/");
    ASSERT_EQ(elsewhere.size(), 2u);
    EXPECT_EQ(elsewhere[0], "settings.plist");
    EXPECT_EQ(elsewhere[1].rfind("settings.plist.damaged-", 0), 0u) << elsewhere[1];
    s = reopen();
    EXPECT_EQ(s->getIntegerForKey("Coins"), 1);

    // A dangling link into a folder that exists: the file is made there.
    UserDefault::destroyInstance();
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink((dir / "elsewhere/new.plist").c_str(), link.c_str()), 0);
    s = UserDefault::getInstance();
    s->setIntegerForKey("Coins", 7);
    EXPECT_TRUE(s->flush());
    EXPECT_TRUE(isLinkTo(dir / "elsewhere/new.plist"));
    EXPECT_TRUE(dir.exists("elsewhere/new.plist"));
    EXPECT_EQ(reopen()->getIntegerForKey("Coins"), 7);

    // A dangling link into a folder that does not: the write fails, the
    // link stays as it is.
    UserDefault::destroyInstance();
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink((dir / "gone/settings.plist").c_str(), link.c_str()), 0);
    s = UserDefault::getInstance();
    s->setIntegerForKey("Coins", 8);
    {
        LogCapture log;
        EXPECT_FALSE(s->flush());
        EXPECT_TRUE(log.contains("could not be saved"));
    }
    EXPECT_TRUE(isLinkTo(dir / "gone/settings.plist"));
    EXPECT_FALSE(dir.exists("gone"));
}

// The previous copy's place may be a link, as the settings file's may: a
// link to a copy of settings is written through and stays a link. Anything
// else there is not the store's to replace: a file that does not read as
// settings (a player's text) is kept aside where it lies before the copy
// takes its place, and a folder, a FIFO, a device or a link that leads
// nowhere a file can be made is left exactly as it was. In every case the
// settings file itself saves the session, run after run.
TEST_F(Settings, ThePreviousCopysPlaceIsWrittenOnlyWhenItHoldsNothingOrACopyOfSettings) {
    const std::string place = dir / "docs/UserDefault.plist.previous";
    const std::string elsewhere = dir / "elsewhere/";
    const std::string notes = "my notes, not settings\n";
    // What the place is made of, and how to find it untouched.
    struct Case {
        const char* name;
        std::function<void()> make;
        // The file the link leads to, when the copy is written there (empty
        // when nothing may be written).
        std::string copyAt;
        // The log's reason, when no copy is kept.
        const char* refusal;
    };
    const auto link = [&](const std::string& target) {
        ASSERT_EQ(::symlink(target.c_str(), place.c_str()), 0);
    };
    const bool canMakeDevices = [&] {
        // The null device's numbers; only root may make one.
        const std::string probe = dir / "probe-device";
        const bool made = ::mknod(probe.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
        ::unlink(probe.c_str());
        return made;
    }();
    std::vector<Case> cases = {
        {"a link to a copy of settings elsewhere",
         [&] {
             dir.write("elsewhere/previous.plist", fixture("progress.previous.plist"));
             link("../elsewhere/previous.plist");
         },
         elsewhere + "previous.plist", nullptr},
        {"a link to a player's text file",
         [&] {
             dir.write("elsewhere/notes.txt", notes);
             link(elsewhere + "notes.txt");
         },
         elsewhere + "notes.txt", nullptr},
        {"a link to a FIFO",
         [&] {
             dir.makeFolders("elsewhere/");
             ASSERT_EQ(::mkfifo((elsewhere + "fifo").c_str(), 0600), 0);
             link(elsewhere + "fifo");
         },
         "", "a FIFO, which is left alone"},
        {"a link to a folder",
         [&] {
             dir.makeFolders("elsewhere/folder/");
             link(elsewhere + "folder");
         },
         "", "a folder, which is left alone"},
        {"a FIFO in its place",
         [&] { ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0); }, "", "it is a FIFO, which is left alone"},
        {"a dangling link into a folder that does not exist",
         [&] { link(dir / "gone/previous.plist"); }, "", "which cannot be made"},
        {"a link that leads to itself", [&] { link("UserDefault.plist.previous"); }, "", "cannot be followed"},
    };
    if (canMakeDevices) {
        cases.push_back({"a link to a character device (the null device's numbers)",
                         [&] {
                             dir.makeFolders("elsewhere/");
                             ASSERT_EQ(::mknod((elsewhere + "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
                             link(elsewhere + "null");
                         },
                         "", "a device, which is left alone"});
    }
    // Every node under the temporary folder but the settings file itself,
    // with its kind and inode: what must stay as it was.
    const auto nodes = [&] {
        std::vector<std::string> found;
        for (const std::string& folder : {std::string("docs/"), std::string("elsewhere/"),
                                          std::string("elsewhere/folder/")}) {
            for (const std::string& name : dir.list(folder)) {
                if (folder == "docs/" && name == "UserDefault.plist") continue;
                struct stat st = {};
                EXPECT_EQ(::lstat((dir / (folder + name)).c_str(), &st), 0) << name;
                found.push_back(folder + name + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_ino));
            }
        }
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installProgress();
        ASSERT_EQ(std::remove(place.c_str()), 0);
        c.make();
        UserDefault* s = nullptr;
        {
            LogCapture log;
            s = UserDefault::getInstance();
            EXPECT_EQ(s->getIntegerForKey("BestScore"), 23456);
            s->setIntegerForKey("BestScore", 30000);
            EXPECT_TRUE(s->flush());
            s->setIntegerForKey("BestScore", 30001);
            EXPECT_TRUE(s->flush());
            if (c.refusal) {
                EXPECT_TRUE(log.contains("no previous copy can be kept as " + place)) << allLines(log);
                EXPECT_TRUE(log.contains(c.refusal)) << allLines(log);
                EXPECT_EQ(linesHolding(log, "no previous copy can be kept"), 1) << "said once, not at every save";
            }
        }
        const std::vector<std::string> before = nodes();
        s = reopen();
        EXPECT_EQ(s->getIntegerForKey("BestScore"), 30001) << "the session was saved";
        s->setIntegerForKey("BestScore", 30002);
        EXPECT_TRUE(s->flush());
        EXPECT_EQ(reopen()->getIntegerForKey("BestScore"), 30002) << "and the next one";
        UserDefault::destroyInstance();
        struct stat st;
        if (c.copyAt.empty()) {
            EXPECT_EQ(nodes(), before) << "nothing but the settings file was made, replaced or moved";
            EXPECT_EQ(valuesOnDisk()["BestScore"], Value(30002));
        } else {
            // A link stays a link, and what it leads to is the copy.
            ASSERT_EQ(::lstat(place.c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            const std::string copy = dir.read(c.copyAt.substr(dir.path().size()));
            ValueMap root;
            std::string error;
            ASSERT_TRUE(kite::PropertyList::parseMapStrictly(copy.data(), copy.size(), root, error)) << error;
            EXPECT_EQ(root["values"].asValueMap()["BestScore"], Value(30001));
        }
        // The player's text is kept whole, under a new name beside it.
        if (c.copyAt == elsewhere + "notes.txt") {
            std::vector<std::string> names = dir.list("elsewhere/");
            ASSERT_EQ(names.size(), 2u);
            EXPECT_EQ(names[1].rfind("notes.txt.damaged-", 0), 0u) << names[1];
            EXPECT_EQ(dir.read("elsewhere/" + names[1]), notes);
        }
        // Next case from scratch.
        ::unlink(place.c_str());
        for (const std::string& name : dir.list("elsewhere/folder/")) ::unlink((elsewhere + "folder/" + name).c_str());
        ::rmdir((elsewhere + "folder").c_str());
        for (const std::string& name : dir.list("elsewhere/")) ::unlink((elsewhere + name).c_str());
    }
    if (!canMakeDevices) std::printf("[ NOTE ] no device could be made here: its case was left out\n");
}

// With the settings file lost and nothing in the previous copy's place that
// can hold a file (a folder, a socket, a link that loops, leads through a
// file or names a path too long), there is no progress to read at all: the
// store starts empty, leaves the place alone, and saves the session, run
// after run.
TEST_F(Settings, WithTheFileMissingAPreviousCopyPlaceThatHoldsNoFileDoesNotStopTheSaves) {
    const std::string place = dir / "docs/UserDefault.plist.previous";
    const auto link = [&](const std::string& from, const std::string& to) {
        ASSERT_EQ(::symlink(to.c_str(), from.c_str()), 0);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* says;
    };
    const Case cases[] = {
        {"a link to a folder",
         [&] {
             dir.makeFolders("elsewhere/folder/");
             link(place, dir / "elsewhere/folder");
         },
         "it is a folder, not a file"},
        {"a socket", [&] { ASSERT_TRUE(kitetest::makeSocket(place)); }, "it is a socket, not a file"},
        {"a link to itself", [&] { link(place, "UserDefault.plist.previous"); }, "Too many levels of symbolic links"},
        {"a link to a link back",
         [&] {
             dir.makeFolders("elsewhere/");
             link(place, dir / "elsewhere/b");
             link(dir / "elsewhere/b", place);
         },
         "Too many levels of symbolic links"},
        {"a link through a file",
         [&] {
             dir.write("elsewhere/notes.txt", "my notes\n");
             link(place, dir / "elsewhere/notes.txt/sub");
         },
         "Not a directory"},
        {"a link to a name too long",
         [&] {
             dir.makeFolders("elsewhere/");
             link(place, dir / ("elsewhere/" + std::string(300, 'n')));
         },
         "File name too long"},
    };
    // Every node beside the settings file, with its kind, inode and bytes.
    const auto nodes = [&] {
        std::vector<std::string> found;
        for (const std::string& folder : {std::string("docs/"), std::string("elsewhere/")}) {
            for (const std::string& name : dir.list(folder)) {
                if (folder == "docs/" && name == "UserDefault.plist") continue;
                struct stat st = {};
                EXPECT_EQ(::lstat((dir / (folder + name)).c_str(), &st), 0) << name;
                found.push_back(folder + name + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) +
                                (S_ISREG(st.st_mode) ? " " + dir.read(folder + name) : ""));
            }
        }
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installProgress();
        ASSERT_EQ(std::remove((dir / "docs/UserDefault.plist").c_str()), 0);
        ASSERT_EQ(std::remove(place.c_str()), 0);
        c.make();
        const std::vector<std::string> before = nodes();
        {
            LogCapture log;
            UserDefault* s = UserDefault::getInstance();
            EXPECT_EQ(s->getIntegerForKey("BestScore", -1), -1);
            EXPECT_TRUE(log.contains("the previous copy " + place + " is no copy")) << allLines(log);
            EXPECT_TRUE(log.contains(c.says)) << allLines(log);
            EXPECT_FALSE(log.contains("nothing is saved")) << allLines(log);
            s->setIntegerForKey("BestScore", 40);
            EXPECT_TRUE(s->flush());
            s->setIntegerForKey("BestScore", 41);
            EXPECT_TRUE(s->flush());
            EXPECT_EQ(linesHolding(log, "no previous copy can be kept as " + place), 1) << allLines(log);
        }
        UserDefault* s = reopen();
        EXPECT_EQ(s->getIntegerForKey("BestScore"), 41) << "the session was saved";
        s->setIntegerForKey("BestScore", 42);
        EXPECT_TRUE(s->flush());
        EXPECT_EQ(reopen()->getIntegerForKey("BestScore"), 42) << "and the next one";
        UserDefault::destroyInstance();
        EXPECT_EQ(nodes(), before) << "the place was left as it was";
        // Next case from scratch.
        ::unlink(place.c_str());
        ::rmdir((dir / "elsewhere/folder").c_str());
        for (const std::string& name : dir.list("elsewhere/")) ::unlink((dir / ("elsewhere/" + name)).c_str());
    }
}

// Whatever the store reads, a later session's progress is saved: a file
// that reads but whose written form would pass the 15 MiB write bound (each
// raw ">" of a long value becomes "&gt;", each character of a text of white
// space a reference "&#32;") is damage, as is a file past the 16 MiB read
// bound: kept aside, and the previous copy taken. Were it taken in, its
// values written afresh would make a previous copy, and a file kept aside,
// that no later run could take in. A previous copy of that kind is kept
// aside too, and cannot stand in for the file.
TEST_F(Settings, AFileTheStoreCouldNotWriteBackIsDamageAndTheNextSessionSaves) {
    const auto storeWithText = [](const std::string& raw) {
        return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>legacyKeysTaken</key><array/>"
               "<key>values</key><dict><key>BestScore</key><integer>5</integer><key>Note</key><string>" +
               raw + "</string></dict></dict></plist>\n";
    };
    const std::string grows = storeWithText(std::string(4 << 20, '>'));
    // Read as written; a text of nothing but white space is written as
    // references, each space five bytes.
    const std::string spaces = storeWithText("&#32;" + std::string(4 << 20, ' '));
    ASSERT_LT(grows.size(), 16u << 20);
    // Raw ">" (and a few letters) whose written form is `target` bytes.
    const auto writtenAs = [&](size_t target) {
        const auto writtenSize = [](const std::string& text) {
            const ValueMap values{{"BestScore", Value(5)}, {"Note", Value(text)}};
            const ValueMap root{{"values", Value(values)}, {"legacyKeysTaken", Value(kite::ValueVector())}};
            return kite::PropertyList::toXML(root).size();
        };
        const size_t textBytes = target - writtenSize("");
        const std::string text = std::string(textBytes / 4, '>') + std::string(textBytes % 4, 'a');
        EXPECT_EQ(writtenSize(text), target);
        return storeWithText(text);
    };
    // Written forms past the write bound: the read bound itself, 40 bytes
    // under it, and one byte past the write bound.
    const std::string atTheReadBound = writtenAs(16u << 20);
    const std::string underTheReadBound = writtenAs((16u << 20) - 40);
    const std::string pastTheWriteBound = writtenAs((15u << 20) + 1);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* why;
    };
    const Case cases[] = {
        {"4 Mi characters of raw \">\"", [&](const std::string& p) { dir.write(p, grows); }, "written back it would"},
        {"4 Mi spaces", [&](const std::string& p) { dir.write(p, spaces); }, "written back it would"},
        {"written back exactly 16 MiB", [&](const std::string& p) { dir.write(p, atTheReadBound); },
         "written back it would hold 16777216 bytes, more than the 15728640 a settings file may hold when it is "
         "written"},
        {"written back 40 bytes under 16 MiB", [&](const std::string& p) { dir.write(p, underTheReadBound); },
         "written back it would hold 16777176 bytes"},
        {"written back one byte past 15 MiB", [&](const std::string& p) { dir.write(p, pastTheWriteBound); },
         "written back it would hold 15728641 bytes"},
        {"a file of a gigabyte",
         [&](const std::string& p) {
             // Sparse: it takes no room on the disk.
             const int fd = ::open((dir / p).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
             ::close(fd);
         },
         "it holds 1073741824 bytes, more than the 16777216 a settings file may hold when it is read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings file: aside, the previous copy (12345) taken.
        installProgress();
        c.make("docs/UserDefault.plist");
        {
            LogCapture log;
            UserDefault* s = UserDefault::getInstance();
            EXPECT_EQ(s->getIntegerForKey("BestScore"), 12345);
            EXPECT_TRUE(log.contains("it is damaged")) << allLines(log);
            EXPECT_TRUE(log.contains(c.why)) << allLines(log);
            s->setIntegerForKey("BestScore", 20000);
            EXPECT_TRUE(s->flush());
        }
        EXPECT_EQ(reopen()->getIntegerForKey("BestScore"), 20000);
        UserDefault::destroyInstance();
        std::vector<std::string> names = dir.list("docs/");
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[1].rfind("UserDefault.plist.damaged-", 0), 0u) << names[1];
        std::remove((dir / ("docs/" + names[1])).c_str());

        // The previous copy, with the settings file missing: aside too,
        // the store starts empty and saves.
        installProgress();
        ASSERT_EQ(std::remove((dir / "docs/UserDefault.plist").c_str()), 0);
        c.make("docs/UserDefault.plist.previous");
        {
            LogCapture log;
            UserDefault* s = UserDefault::getInstance();
            EXPECT_EQ(s->getIntegerForKey("BestScore", -1), -1);
            EXPECT_TRUE(log.contains("the previous copy is unusable too")) << allLines(log);
            EXPECT_TRUE(log.contains(c.why)) << allLines(log);
            s->setIntegerForKey("BestScore", 21000);
            EXPECT_TRUE(s->flush());
        }
        EXPECT_EQ(reopen()->getIntegerForKey("BestScore"), 21000);
        UserDefault::destroyInstance();
        names = dir.list("docs/");
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[1].rfind("UserDefault.plist.previous.damaged-", 0), 0u) << names[1];
        std::remove((dir / ("docs/" + names[1])).c_str());

        // The previous copy beside a good file: it cannot stand in, and
        // the next save keeps it aside before the copy takes its place.
        installProgress("flipped_digit.plist");
        c.make("docs/UserDefault.plist.previous");
        {
            LogCapture log;
            UserDefault* s = UserDefault::getInstance();
            bool asked = false;
            EXPECT_FALSE(s->fallBackToPreviousCopy("its digest does not match", [&] {
                asked = true;
                return true;
            }));
            EXPECT_FALSE(asked);
            EXPECT_TRUE(log.contains(c.why)) << allLines(log);
            s->setIntegerForKey("BestScore", 22000);
            EXPECT_TRUE(s->flush());
            EXPECT_TRUE(log.contains("is no copy of settings")) << allLines(log);
        }
        EXPECT_EQ(reopen()->getIntegerForKey("BestScore"), 22000);
        UserDefault::destroyInstance();
        names = dir.list("docs/");
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[2].rfind("UserDefault.plist.previous.damaged-", 0), 0u) << names[2];
        std::remove((dir / ("docs/" + names[2])).c_str());
    }
}

// A file that grows past the read bound while it is read is read no
// further: it is damage, and its line says that it grew, not what it
// holds, which is not known. Here the settings file is a link to
// /proc/self/smaps, whose size is 0 when it is opened, with enough
// mappings to give more than 16 MiB. The previous copy is read and stays
// as it was, and the link stays a link (the writes go where it leads, and
// fail there).
TEST_F(Settings, AFileThatGrowsPastTheReadBoundWhileItIsReadIsDamage) {
    const std::string file = dir / "docs/UserDefault.plist";
    installProgress();
    ASSERT_EQ(std::remove(file.c_str()), 0);
    ASSERT_EQ(::symlink("/proc/self/smaps", file.c_str()), 0);
    kitetest::GrowingFile growing("/proc/self/smaps", 16u << 20);
    ASSERT_TRUE(growing.ok()) << "/proc/self/smaps could not be made to give more than 16 MiB";
    {
        LogCapture log;
        UserDefault* s = UserDefault::getInstance();
        EXPECT_EQ(s->getIntegerForKey("BestScore"), 12345) << "the previous copy's";
        EXPECT_TRUE(log.contains("the settings file " + file +
                                 ": it is damaged (it grew while it was read, past the 16777216 bytes a settings file "
                                 "may hold when it is read)"))
            << allLines(log);
        EXPECT_FALSE(log.contains("it holds")) << allLines(log);
        UserDefault::destroyInstance();
    }
    struct stat st;
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("docs/UserDefault.plist.previous"), fixture("progress.previous.plist"));
}

// A file whose written form is within the write bound is taken in, however
// near the bound, and every session after it is saved and read back: here
// one a byte under the bound, then one byte more (a flag turned off: on the
// bound) and a key the program adds (past it). When the program's values
// do not fit beside what was read, the value read that takes the most room
// is left out (kept on disk in a copy of the file as it stood), never a
// value set in this run, and the next runs take the file they find.
TEST_F(Settings, AFileWhoseWrittenFormFitsIsTakenAndEverySessionAfterItIsSaved) {
    const auto storeWith = [](const std::string& note) {
        const ValueMap values{{"BestScore", Value(5)}, {"Note", Value("@")}, {"Sounds", Value(true)}};
        const ValueMap root{{"values", Value(values)}, {"legacyKeysTaken", Value(kite::ValueVector())}};
        std::string xml = kite::PropertyList::toXML(root);
        return xml.replace(xml.find("<string>@</string>") + 8, 1, note);
    };
    const size_t writeBound = 15u << 20;
    const size_t noteBytes = writeBound - 1 - storeWith("").size();
    const std::string note = std::string(noteBytes / 4, '>') + std::string(noteBytes % 4, 'a');
    dir.write("docs/UserDefault.plist", storeWith(note));
    const auto noteOf = [](UserDefault* s) { return s->getStringForKey("Note", "none"); };

    UserDefault* s = nullptr;
    {
        LogCapture log;
        s = UserDefault::getInstance();
        EXPECT_EQ(noteOf(s), note);
        s->setBoolForKey("Sounds", false);
        EXPECT_TRUE(s->flush());
        EXPECT_EQ(dir.read("docs/UserDefault.plist").size(), writeBound) << "one byte more: on the bound";
        EXPECT_TRUE(log.lines().empty()) << allLines(log);
    }
    {
        LogCapture log;
        s = reopen();
        EXPECT_EQ(noteOf(s), note) << allLines(log);
        EXPECT_FALSE(s->getBoolForKey("Sounds", true));
        s->setBoolForKey("Music", true);
        EXPECT_TRUE(s->flush());
        EXPECT_EQ(linesHolding(log, "more than the 15728640 a settings file may hold when it is written; left out "
                                    "what was read that takes the most room and was not set in this run (Note)"),
                  1)
            << allLines(log);
        EXPECT_FALSE(log.contains("damaged")) << allLines(log);
    }
    // The file as it stood is kept, the note in it.
    std::vector<std::string> names = dir.list("docs/");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1].rfind("UserDefault.plist.kept-", 0), 0u) << names[1];
    ValueMap kept;
    std::string error;
    const std::string keptBytes = dir.read("docs/" + names[1]);
    ASSERT_TRUE(kite::PropertyList::parseMapStrictly(keptBytes.data(), keptBytes.size(), kept, error)) << error;
    EXPECT_EQ(kept["values"].asValueMap()["Note"].asString(), note);
    {
        LogCapture log;
        s = reopen();
        EXPECT_FALSE(log.contains("damaged")) << allLines(log);
        EXPECT_EQ(noteOf(s), "none");
        EXPECT_EQ(s->getIntegerForKey("BestScore"), 5);
        EXPECT_FALSE(s->getBoolForKey("Sounds", true));
        EXPECT_TRUE(s->getBoolForKey("Music", false));
        s->setIntegerForKey("BestScore", 6);
        EXPECT_TRUE(s->flush());
    }
    EXPECT_EQ(reopen()->getIntegerForKey("BestScore"), 6);
}

// Only values read are left out for a write to fit under the write bound:
// values set in this run that alone pass it stop the write, which writes
// nothing until they fit.
TEST_F(Settings, ValuesSetInThisRunAreNeverLeftOutToMakeRoom) {
    UserDefault* s = writeTwice("Coins", 1, 2);
    s->setStringForKey("Old", std::string(4 << 20, 'o'));
    EXPECT_TRUE(s->flush());
    s = reopen();
    const std::string current = dir.read("docs/UserDefault.plist");
    s->setStringForKey("Big", std::string(12 << 20, 'b'));
    s->setIntegerForKey("Coins", 3);
    {
        LogCapture log;
        EXPECT_TRUE(s->flush()) << allLines(log);
        EXPECT_TRUE(log.contains("(Old)")) << allLines(log);
    }
    s = reopen();
    EXPECT_EQ(s->getStringForKey("Big").size(), 12u << 20);
    EXPECT_EQ(s->getIntegerForKey("Coins"), 3);
    EXPECT_EQ(s->getStringForKey("Old", "none"), "none");
    s->setStringForKey("Bigger", std::string(4 << 20, 'c'));
    s->setStringForKey("Big", std::string(12 << 20, 'd'));
    const std::string before = dir.read("docs/UserDefault.plist");
    {
        LogCapture log;
        EXPECT_FALSE(s->flush());
        EXPECT_TRUE(log.contains("nothing is written")) << allLines(log);
    }
    EXPECT_EQ(dir.read("docs/UserDefault.plist"), before);
    EXPECT_NE(before, current);
}

// Writes cut short leave their temporary files beside the file the writes
// went to: where a link leads, for a linked file or previous copy, and they
// are cleared there.
TEST_F(Settings, LeftoversOfWritesAreClearedWhereTheLinksLead) {
    installProgress();
    dir.write("elsewhere/settings.plist", fixture("progress.plist"));
    dir.write("elsewhere/previous.plist", fixture("progress.previous.plist"));
    ASSERT_EQ(std::remove((dir / "docs/UserDefault.plist").c_str()), 0);
    ASSERT_EQ(std::remove((dir / "docs/UserDefault.plist.previous").c_str()), 0);
    ASSERT_EQ(::symlink("../elsewhere/settings.plist", (dir / "docs/UserDefault.plist").c_str()), 0);
    ASSERT_EQ(::symlink("../elsewhere/previous.plist", (dir / "docs/UserDefault.plist.previous").c_str()), 0);
    dir.write("elsewhere/settings.plist.tmpAb3XyZ", "<plist><di");
    dir.write("elsewhere/previous.plist.tmpQ1w2E3", "<plist>");
    LogCapture log;
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("BestScore"), 23456);
    EXPECT_EQ(dir.list("elsewhere/"), (std::vector<std::string>{"previous.plist", "settings.plist"}));
    EXPECT_TRUE(log.contains("left by unfinished writes of " + (dir / "docs/../elsewhere/settings.plist")))
        << allLines(log);
}

// Only beside what is the store's own: where a link leads to a player's
// file (not a copy of settings), the files beside it that look like
// leftovers are the player's too, and stay.
TEST_F(Settings, NamesLikeLeftoversBesideAPlayersLinkedFileStay) {
    for (const char* linked : {"docs/UserDefault.plist", "docs/UserDefault.plist.previous"}) {
        SCOPED_TRACE(linked);
        installProgress();
        ASSERT_EQ(std::remove((dir / linked).c_str()), 0);
        dir.write("elsewhere/notes.txt", "my notes\n");
        dir.write("elsewhere/notes.txt.tmpABCDEF", "my other notes\n");
        ASSERT_EQ(::symlink("../elsewhere/notes.txt", (dir / linked).c_str()), 0);
        LogCapture log;
        UserDefault::getInstance();
        EXPECT_FALSE(log.contains("left by unfinished writes")) << allLines(log);
        EXPECT_EQ(dir.read("elsewhere/notes.txt.tmpABCDEF"), "my other notes\n");
        UserDefault::destroyInstance();
        for (const std::string& name : dir.list("elsewhere/")) ::unlink((dir / ("elsewhere/" + name)).c_str());
        ::unlink((dir / linked).c_str());
    }
}

// Keys and texts must be valid UTF-8, or the file would be one that strict
// XML readers refuse: such entries are dropped as the file is read, and
// setters refuse them.
TEST_F(Settings, KeysAndTextsThatAreNotUtf8AreDroppedAndNeverWritten) {
    dir.write("docs/UserDefault.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>values</key><dict>"
              "<key>Best</key><integer>7</integer>"
              "<key>bad\xC3\x28key</key><integer>1</integer>"
              "<key>Name</key><string>caf\xFF</string>"
              "<key>List</key><array><string>ok</string><string>\xE2\x82</string></array>"
              "<key>Caf\xC3\xA9</key><string>cr\xC3\xA8me</string>"
              "</dict></dict></plist>");
    UserDefault* s = nullptr;
    {
        LogCapture log;
        s = UserDefault::getInstance();
        EXPECT_TRUE(log.contains("not valid UTF-8"));
    }
    EXPECT_EQ(s->getIntegerForKey("Best"), 7);
    EXPECT_EQ(s->getStringForKey("Caf\xC3\xA9"), "cr\xC3\xA8me") << "valid UTF-8 stays";
    EXPECT_EQ(s->getIntegerForKey("bad\xC3\x28key", -1), -1);
    EXPECT_EQ(s->getStringForKey("Name", "none"), "none");
    EXPECT_EQ(s->getStringForKey("List", "none"), "none");
    {
        LogCapture log;
        s->setIntegerForKey("k\xFF", 3);
        s->setStringForKey("Name", std::string("\xC0\xAF"));
        EXPECT_TRUE(log.contains("not valid UTF-8"));
    }
    EXPECT_EQ(s->getIntegerForKey("k\xFF", -1), -1);
    EXPECT_EQ(s->getStringForKey("Name", "none"), "none");
    // The dropped entries leave the file at the next write.
    UserDefault::destroyInstance();
    const std::string written = dir.read("docs/UserDefault.plist");
    EXPECT_TRUE(kite::StringUtils::isValidUTF8(written));
    // Not even the previous copy keeps them: it holds the file as read, less
    // what was dropped.
    ASSERT_TRUE(dir.exists("docs/UserDefault.plist.previous"));
    EXPECT_TRUE(kite::StringUtils::isValidUTF8(dir.read("docs/UserDefault.plist.previous")));
    const ValueMap values = valuesOnDisk();
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values.count("Best"), 1u);
}

// Valid UTF-8 is not enough: XML 1.0 has no NUL, no control characters but
// tab, line feed and carriage return, and neither U+FFFE nor U+FFFF, whether
// written as they are or as character references. Keys and texts holding
// them are refused by the setters and dropped from a file as it is read, so
// the file written is one that strict XML readers accept; the three allowed
// controls read back as written.
TEST_F(Settings, TextsThatXmlCannotHoldAreDroppedAndNeverWritten) {
    struct Text {
        std::string text;
        bool allowed;
    };
    const Text texts[] = {
        {"a\x01" "b", false},
        {"tail\x1F", false},
        {"\x0B", false},
        {"x\xEF\xBF\xBE", false},  // U+FFFE
        {"\xEF\xBF\xBF" "y", false}, // U+FFFF
        {std::string("cut\0here", 8), false},
        {"\x7F" " and \xC2\x85", true}, // DEL and NEL are XML characters
        {"\xEF\xBF\xBD", true},              // U+FFFD
    };
    UserDefault* s = UserDefault::getInstance();
    for (const Text& t : texts) {
        SCOPED_TRACE(::testing::PrintToString(t.text));
        LogCapture log;
        s->setStringForKey("Text", t.text);
        s->setIntegerForKey(t.text.c_str(), 1); // as a key (a key ends at a NUL: "cut" is fine)
        EXPECT_EQ(s->getStringForKey("Text", "none"), t.allowed ? t.text : "none");
        EXPECT_EQ(log.contains("not valid UTF-8 XML text"), !t.allowed);
        s->setStringForKey("Text", "none");
    }
    EXPECT_EQ(s->getIntegerForKey("a\x01" "b", -1), -1);
    EXPECT_EQ(s->getIntegerForKey("x\xEF\xBF\xBE", -1), -1);
    EXPECT_EQ(s->getIntegerForKey("cut"), 1);
    const std::string kept = "tab\tline\nreturn\r";
    s->setStringForKey("Kept", kept);
    EXPECT_EQ(reopen()->getStringForKey("Kept"), kept);

    // Read: the same characters, raw and as references, in keys and texts.
    UserDefault::destroyInstance();
    dir.write("docs/UserDefault.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>values</key><dict>"
              "<key>Best</key><integer>7</integer>"
              "<key>Ref</key><string>a&#1;b</string>"
              "<key>HexRef</key><string>&#x1F;</string>"
              "<key>Raw</key><string>a\x02" "b</string>"
              "<key>NonChar</key><string>&#xFFFE;</string>"
              "<key>k&#3;</key><integer>1</integer>"
              "<key>List</key><array><string>ok</string><string>&#xFFFF;</string></array>"
              "<key>Fine</key><string>a&#9;b&#13;</string>"
              "</dict></dict></plist>");
    {
        LogCapture log;
        s = UserDefault::getInstance();
        EXPECT_TRUE(log.contains("not valid UTF-8 XML text"));
    }
    EXPECT_EQ(s->getIntegerForKey("Best"), 7);
    EXPECT_EQ(s->getStringForKey("Fine"), "a\tb\r");
    for (const char* key : {"Ref", "HexRef", "Raw", "NonChar", "List"}) {
        EXPECT_EQ(s->getStringForKey(key, "none"), "none") << key;
    }
    EXPECT_EQ(s->getIntegerForKey("k\x03", -1), -1);
    UserDefault::destroyInstance();
    for (const char* file : {"docs/UserDefault.plist", "docs/UserDefault.plist.previous"}) {
        SCOPED_TRACE(file);
        const std::string written = dir.read(file);
        EXPECT_TRUE(kite::StringUtils::isValidXMLText(written));
        ValueMap root;
        std::string error;
        ASSERT_TRUE(kite::PropertyList::parseMap(written.data(), written.size(), root, error)) << error;
        EXPECT_EQ(root["values"].asValueMap().size(), 2u) << "only Best and Fine are left";
    }
}

// A file that is there but cannot be read (here: no file descriptor is
// free while the store starts) holds progress the store never saw. The
// store starts empty but never writes over it, so a later run reads it.
TEST_F(Settings, AFileThatCannotBeReadIsNeverReplaced) {
    UserDefault::getInstance()->setIntegerForKey("Coins", 5);
    UserDefault::destroyInstance();
    const std::string saved = dir.read("docs/UserDefault.plist");
    ASSERT_FALSE(saved.empty());

    struct rlimit limit;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    struct rlimit exhausted = limit;
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
    UserDefault* s = nullptr;
    {
        LogCapture log;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);
        s = UserDefault::getInstance();
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        EXPECT_TRUE(log.contains("cannot open"));
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getIntegerForKey("Coins", -1), -1);
    s->setIntegerForKey("Coins", 6);
    {
        LogCapture log;
        EXPECT_FALSE(s->flush());
        EXPECT_TRUE(log.contains(dir / "docs/UserDefault.plist"));
        EXPECT_EQ(s->getIntegerForKey("Coins"), 6);
        UserDefault::destroyInstance();
    }
    EXPECT_EQ(dir.read("docs/UserDefault.plist"), saved);
    EXPECT_EQ(dir.list("docs/"), std::vector<std::string>{"UserDefault.plist"});
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Coins"), 5);
}

// --- the old XML file ---------------------------------------------------------

TEST_F(Settings, OldValuesAreTakenOverOneByOneAndTheEmptiedFileDeleted) {
    writeLegacy("<music>true</music><level>7</level>");
    UserDefault* s = UserDefault::getInstance();
    EXPECT_EQ(UserDefault::getXMLFilePath(), dir / "caches/UserDefault.xml");

    EXPECT_TRUE(s->getBoolForKey("music", false));
    // Durable at once, and gone from the old file.
    EXPECT_EQ(valuesOnDisk()["music"], Value(true));
    EXPECT_EQ(legacy().find("music"), std::string::npos);
    EXPECT_NE(legacy().find("<level>7</level>"), std::string::npos);

    EXPECT_EQ(s->getIntegerForKey("level", 0), 7);
    EXPECT_EQ(valuesOnDisk()["level"], Value(7));
    EXPECT_TRUE(dir.exists("caches/UserDefault.xml"));
    // The next lookup finds nothing left and removes the file.
    EXPECT_EQ(s->getStringForKey("other", "d"), "d");
    EXPECT_FALSE(dir.exists("caches/UserDefault.xml"));

    s = reopen();
    EXPECT_TRUE(s->getBoolForKey("music", false));
    EXPECT_EQ(s->getIntegerForKey("level", 0), 7);
}

TEST_F(Settings, TheOldValueWinsOverTheStoredOne) {
    UserDefault::getInstance()->setIntegerForKey("level", 3);
    UserDefault::destroyInstance();
    writeLegacy("<level>7</level>");
    UserDefault* s = UserDefault::getInstance();
    EXPECT_EQ(s->getIntegerForKey("level", 0), 7);
    EXPECT_EQ(valuesOnDisk()["level"], Value(7));
}

TEST_F(Settings, WritingAKeyRemovesItsOldValueFirst) {
    writeLegacy("<level>7</level><keep>1</keep>");
    UserDefault* s = UserDefault::getInstance();
    s->setIntegerForKey("level", 9);
    EXPECT_EQ(legacy().find("level"), std::string::npos);
    EXPECT_NE(legacy().find("keep"), std::string::npos);
    // The new value was made durable before the old one went.
    EXPECT_EQ(valuesOnDisk()["level"], Value(9));
    EXPECT_EQ(s->getIntegerForKey("level", 0), 9);
    EXPECT_EQ(reopen()->getIntegerForKey("level", 0), 9);
}

TEST_F(Settings, EmptyOldElementsAreDroppedAndTheStoreAnswers) {
    UserDefault::getInstance()->setIntegerForKey("level", 4);
    UserDefault::getInstance()->setStringForKey("name", "kept");
    writeLegacy("<level></level><name/><other>x</other>");
    UserDefault* s = UserDefault::getInstance();
    EXPECT_EQ(s->getIntegerForKey("level", 0), 4);
    EXPECT_EQ(s->getStringForKey("name"), "kept");
    EXPECT_EQ(legacy().find("level"), std::string::npos);
    EXPECT_EQ(legacy().find("name"), std::string::npos);
    EXPECT_NE(legacy().find("other"), std::string::npos);
}

TEST_F(Settings, OldTextsConvertLikeTheOldStore) {
    struct BoolCase {
        const char* text;
        bool value;
    };
    const BoolCase bools[] = {{"true", true}, {"TRUE", false}, {"1", false}, {"yes", false},
                              {"false", false}};
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.text);
        startOver(std::string("<b>") + c.text + "</b><pad>1</pad>");
        // The default is the opposite, so a value not taken over shows.
        EXPECT_EQ(UserDefault::getInstance()->getBoolForKey("b", !c.value), c.value);
    }
    struct IntCase {
        const char* text;
        int value;
    };
    const IntCase ints[] = {{"42abc", 42}, {"abc", 0}, {"  -5", -5}, {"99999999999", INT_MAX},
                            {"-99999999999", INT_MIN}};
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        startOver(std::string("<n>") + c.text + "</n><pad>1</pad>");
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("n", 77), c.value);
    }
    startOver("<s> two  words &amp; more </s><pad>1</pad>");
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("s"), " two  words & more ");
}

TEST_F(Settings, UnreadableOldFilesAreLoggedLeftInPlaceAndTheStoreAnswers) {
    UserDefault::getInstance()->setIntegerForKey("level", 2);
    struct Case {
        std::string bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"", "can not read xml file"},
        {"this is not xml", "read root node error"},
        {"<root><level>9</level>", "read root node error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        dir.write("caches/UserDefault.xml", c.bytes);
        LogCapture log;
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("level"), 2);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(legacy(), c.bytes);
    }
}

TEST_F(Settings, AnOldValueThatCannotBeRemovedIsNeverTakenAgain) {
    // The old file's folder is so deep that the file can be read but not
    // rewritten (its temporary name would be too long).
    dir.makeFolders("deep/");
    const std::string caches = kitetest::makeFolderOfLength(dir / "deep/", 4076);
    useFolders(dir / "docs", caches);
    const std::string legacyText =
        "<?xml version=\"1.0\"?><root><level>7</level><music>true</music></root>";
    {
        FILE* f = std::fopen((caches + "UserDefault.xml").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(legacyText.c_str(), f);
        std::fclose(f);
    }
    UserDefault* s = UserDefault::getInstance();
    {
        LogCapture log;
        EXPECT_EQ(s->getIntegerForKey("level", 0), 7);
        EXPECT_TRUE(log.contains("UserDefault.xml"));
    }
    // Progress made since then is never overwritten by the stale old value.
    s->setIntegerForKey("level", 8);
    EXPECT_EQ(s->getIntegerForKey("level", 0), 8);
    s = reopen();
    EXPECT_EQ(s->getIntegerForKey("level", 0), 8);
    // A value written before it was ever read is protected the same way.
    s->setBoolForKey("music", false);
    s = reopen();
    EXPECT_FALSE(s->getBoolForKey("music", true));

    FILE* f = std::fopen((caches + "UserDefault.xml").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buffer[256] = {};
    EXPECT_GT(std::fread(buffer, 1, sizeof buffer - 1, f), 0u);
    std::fclose(f);
    EXPECT_EQ(std::string(buffer), legacyText);
}
