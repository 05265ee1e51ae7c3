// Reading zip entries through kite::FileUtils::getFileDataFromZip. Archives
// are written by the test with minizip's writing API, then read back intact,
// damaged, or with sizes patched to lie.
#include <gtest/gtest.h>
#include <zip.h> // minizip, for writing test archives
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/files/ProbeFileUtils.h"
#include "support/TempDir.h"
#include "support/LogCapture.h"
#include "support/NotAFile.h"

using kitetest::LogCapture;
using kitetest::ProbeFileUtils;
using kitetest::TempDir;

namespace {

// An archive entry for makeZip; method 0 stores the bytes as they are, and a non-null password
// makes minizip encrypt the entry with it.
struct Entry {
    std::string name;
    std::string data;
    int method = Z_DEFLATED; // or 0: stored
    const char* password = nullptr;
};

// Builds the archive entry by entry and returns false if any minizip call fails; the `ok &&` chain
// skips the remaining calls for all later entries once one fails.
bool makeZip(const std::string& path, const std::vector<Entry>& entries) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        // The CRC is computed before writing because zipOpenNewFileInZip3 takes it up front, and
        // minizip uses it in the encryption header of password-protected entries.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                          static_cast<uInt>(e.data.size()));
        // Level 0 goes with the stored method; -MAX_WBITS asks zlib for a raw deflate stream, the
        // form zip entries hold.
        ok = ok && zipOpenNewFileInZip3(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        e.method, e.method ? Z_BEST_COMPRESSION : 0, 0, -MAX_WBITS,
                                        DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, e.password,
                                        crc) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())) ==
                       ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    // zipClose is evaluated first, so the archive is closed even after an entry failed.
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// Offset of the central-directory record of the named entry, or npos.
size_t centralRecord(const std::string& zip, const std::string& name) {
    const std::string signature("PK\x01\x02", 4);
    for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1)) {
        // The fixed part of a central record is 46 bytes, so a hit too close to the end cannot
        // hold the name-length field or a name.
        if (at + 46 > zip.size()) break;
        // The name length is a little-endian 16-bit field at offset 28; for "a.txt" it is 5, and
        // the name occupies bytes at+46 to at+50.
        size_t nameLength = static_cast<unsigned char>(zip[at + 28]) |
                            (static_cast<unsigned char>(zip[at + 29]) << 8);
        if (zip.compare(at + 46, nameLength, name) == 0 && nameLength == name.size()) return at;
    }
    return std::string::npos;
}

// Overwrites four bytes little-endian, e.g. 6000 (0x1770) becomes 70 17 00 00.
void putLittle32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Deterministic letters, so tests can rebuild the expected text; i=0 gives 'a', i=1 gives 'h', and
// i=13 gives (91+1)%26=14, 'o'.
std::string patternedText(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + (i * 7 + i / 13) % 26);
    return s;
}

class ZipEntries : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        archive = dir / "pack.zip";
        // Covers a deflated entry, a stored entry beginning with zero bytes, an empty entry and an
        // encrypted one.
        ASSERT_TRUE(makeZip(archive, {{"a.txt", patternedText(5000)},
                                      {"dir/b.bin", std::string("\0\1\2\3stored", 10), 0},
                                      {"empty", ""},
                                      {"secret.txt", "hidden text", Z_DEFLATED, "pw"}}));
    }

    // The size starts at -7 so a null result proves the call wrote 0; "<null>" keeps a failed read
    // apart from the empty entry, which comes back as a non-null buffer of size 0.
    std::string read(const std::string& zip, const std::string& entry, int64_t* sizeOut = nullptr) {
        int64_t size = -7;
        unsigned char* bytes = files.getFileDataFromZip(zip, entry, &size);
        if (sizeOut) *sizeOut = size;
        if (!bytes) {
            EXPECT_EQ(size, 0);
            return "<null>";
        }
        std::string result(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
        // The returned buffer belongs to the caller and is released with free.
        std::free(bytes);
        return result;
    }

    TempDir dir;
    ProbeFileUtils files{dir / "writable/"};
    std::string archive;
};

} // namespace

TEST_F(ZipEntries, EntriesReadBackExactly) {
    EXPECT_EQ(read(archive, "a.txt"), patternedText(5000));
    EXPECT_EQ(read(archive, "dir/b.bin"), std::string("\0\1\2\3stored", 10));
    int64_t size = -1;
    EXPECT_EQ(read(archive, "empty", &size), "");
    EXPECT_EQ(size, 0);
}

TEST_F(ZipEntries, MissingArchivesAndEntriesGiveNull) {
    EXPECT_EQ(read("", "a.txt"), "<null>");
    EXPECT_EQ(read(dir / "none.zip", "a.txt"), "<null>");
    EXPECT_EQ(read(archive, "A.TXT"), "<null>"); // names match case-sensitively
    EXPECT_EQ(read(archive, "b.bin"), "<null>");
}

TEST_F(ZipEntries, ANonArchiveIsReportedNotRead) {
    dir.write("fake.zip", "this is not a zip archive at all");
    LogCapture log;
    EXPECT_EQ(read(dir / "fake.zip", "a.txt"), "<null>");
    EXPECT_TRUE(log.contains("fake.zip"));
}

// An archive's place held by a FIFO (never waited on), a folder or a link
// to a device: refused at once, with one line naming it and what it is.
TEST_F(ZipEntries, AFifoFolderOrDeviceInAnArchivesPlaceIsRefusedAtOnce) {
    const std::string path = dir / "odd.zip";
    for (const kitetest::NotAFile& kind : kitetest::notAFileKinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(kind.make(path));
        LogCapture log;
        std::string got;
        EXPECT_TRUE(kitetest::returnsWithoutWaiting(path, [&] { got = read(path, "a.txt"); }));
        EXPECT_EQ(got, "<null>");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("cannot use \"" + path + "\": " + kind.kind), std::string::npos)
            << log.lines()[0];
        ::unlink(path.c_str());
        ::rmdir(path.c_str());
    }
}

TEST_F(ZipEntries, EncryptedEntriesAreRefused) {
    LogCapture log;
    EXPECT_EQ(read(archive, "secret.txt"), "<null>");
    EXPECT_TRUE(log.contains("encrypted"));
}

TEST_F(ZipEntries, DamagedDataIsDetected) {
    std::string bytes = dir.read("pack.zip");
    // The stored entry's bytes appear verbatim in the archive, so finding them locates its data;
    // offset 5 is the 't' of "stored".
    size_t at = bytes.find("\0\1\2\3stored", 0, 10);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 5] = 'X'; // the stored entry's CRC no longer matches
    dir.write("damaged.zip", bytes);
    LogCapture log;
    EXPECT_EQ(read(dir / "damaged.zip", "dir/b.bin"), "<null>");
    EXPECT_TRUE(log.contains("damaged"));
    // The other entries are still fine.
    EXPECT_EQ(read(dir / "damaged.zip", "a.txt"), patternedText(5000));
}

TEST_F(ZipEntries, ImplausibleDeclaredSizesAreRefusedBeforeAllocating) {
    const std::string original = dir.read("pack.zip");
    struct Case {
        const char* entry;
        // Offsets 20 and 24 of a central-directory record are the compressed and uncompressed
        // sizes in the zip format.
        int field; // 20 compressed size, 24 uncompressed size
        uint32_t value;
    };
    const Case cases[] = {
        {"a.txt", 24, 300u * 1024 * 1024},  // beyond the 256 MiB limit
        {"a.txt", 24, 100u * 1024 * 1024},  // far beyond what the data can hold
        {"a.txt", 20, 0x7FFFFFF0u},         // more compressed bytes than the archive has
        {"dir/b.bin", 24, 11},               // stored entries cannot change size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " field " + std::to_string(c.field));
        // Each case patches a fresh copy of the archive, so only one field lies at a time.
        std::string bytes = original;
        size_t record = centralRecord(bytes, c.entry);
        ASSERT_NE(record, std::string::npos);
        putLittle32(bytes, record + c.field, c.value);
        dir.write("lying.zip", bytes);
        LogCapture log;
        EXPECT_EQ(read(dir / "lying.zip", c.entry), "<null>");
        EXPECT_TRUE(log.contains("implausible"));
    }
}

TEST_F(ZipEntries, ADeclaredSizeLargerThanTheDataIsDetected) {
    // The stream of a.txt ends after 5000 bytes; the archive claims 6000.
    std::string bytes = dir.read("pack.zip");
    size_t record = centralRecord(bytes, "a.txt");
    ASSERT_NE(record, std::string::npos);
    // Only the central record is changed here, while the local header still says 5000, so the two
    // headers disagree.
    putLittle32(bytes, record + 24, 6000);
    {
        // Headers that disagree with each other are refused at once.
        dir.write("short.zip", bytes);
        LogCapture log;
        EXPECT_EQ(read(dir / "short.zip", "a.txt"), "<null>");
        EXPECT_TRUE(log.contains("a.txt"));
    }
    // The local header starts with "PK\x03\x04"; its fixed part is 30 bytes, so the name begins at
    // offset 30.
    size_t local = bytes.find(std::string("PK\x03\x04", 4)); // a.txt comes first
    ASSERT_EQ(bytes.compare(local + 30, 5, "a.txt"), 0);
    // Offset 22 of the local header is the uncompressed size; with both headers now claiming 6000,
    // only inflating the data can show that the stream ends at 5000.
    putLittle32(bytes, local + 22, 6000);
    dir.write("short.zip", bytes);
    LogCapture log;
    EXPECT_EQ(read(dir / "short.zip", "a.txt"), "<null>");
    EXPECT_TRUE(log.contains("damaged"));
}
