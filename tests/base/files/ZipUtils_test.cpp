// kite::ZipUtils: zlib and gzip inflation into a growing buffer, the KTZ
// container, and their refusal of truncated, damaged or lying input. Test
// data is made with zlib's own compression calls.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ZipUtils.h"
#include "support/LogCapture.h"

using kite::ZipUtils;
using kitetest::LogCapture;
using Bytes = std::vector<unsigned char>;

namespace {

// Builds the same bytes on every call, because the 32-bit multiply-add generator always starts
// from 12345. Each byte keeps 4 bits of the state's top byte and maps them onto the 16 letters 'a'
// to 'p'. That gives input deflate can shrink without it being a single repeated run.
Bytes sample(size_t n) {
    Bytes b(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Compressible but not trivially so.
        b[i] = static_cast<unsigned char>((x >> 24) % 16 + 'a');
    }
    return b;
}

// compressBound gives the worst-case output size, so compress() cannot run out of room. compress()
// rewrites size with the real length, and the vector is cut to it. EXPECT is used instead of
// ASSERT because gtest's ASSERT macros cannot be used in a function that returns a value.
Bytes zlibCompress(const Bytes& in) {
    uLongf size = compressBound(in.size());
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, in.data(), in.size()), Z_OK);
    out.resize(size);
    return out;
}

// A windowBits of 15 + 16 makes deflate wrap its output in a gzip header and trailer instead of
// the zlib wrapper. One deflate call with Z_FINISH is enough because the output buffer is sized
// from deflateBound plus 32 bytes of slack. total_out then gives the stream length.
Bytes gzipCompress(const Bytes& in) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    Bytes out(deflateBound(&s, in.size()) + 32);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Lays out a 16-byte KTZ header in front of body. It holds 4 signature bytes, then big-endian type
// and version, then 4 zero bytes, then the big-endian declared length. For example, a length of
// 70000 (0x00011170) becomes the bytes 00 01 11 70. Exactly 4 signature bytes are copied, so each
// caller passes a 4-character string.
Bytes ktz(const char* signature, uint16_t type, uint16_t version, uint32_t length,
          const Bytes& body) {
    Bytes out(signature, signature + 4);
    out.push_back(static_cast<unsigned char>(type >> 8));
    out.push_back(static_cast<unsigned char>(type));
    out.push_back(static_cast<unsigned char>(version >> 8));
    out.push_back(static_cast<unsigned char>(version));
    for (int i = 0; i < 4; ++i) out.push_back(0);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(length >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Inflates and checks that failure leaves nothing behind.
Bytes inflated(const Bytes& in, int64_t hint = 256 * 1024) {
    // The pointer starts at the non-null value 1, so the test can tell that a failing call wrote
    // nullptr rather than leaving the pointer alone. It is never dereferenced or freed when n is
    // 0.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int64_t n = ZipUtils::inflateWithSizeHint(in.data(), static_cast<int64_t>(in.size()), &out, hint);
    if (n == 0) {
        EXPECT_EQ(out, nullptr);
        return {};
    }
    // A nonzero result is the byte count. The caller owns the buffer and releases it with
    // std::free.
    Bytes result(out, out + n);
    std::free(out);
    return result;
}

} // namespace

// 10000 sample bytes must come back unchanged from both the zlib and the gzip wrapper.
// isGZipBuffer is given only the first 20 bytes of the gzip stream.
TEST(Inflate, ZlibAndGzipStreamsAreRecognisedAndRoundTrip) {
    const Bytes original = sample(10000);
    EXPECT_EQ(inflated(zlibCompress(original)), original);
    EXPECT_EQ(inflated(gzipCompress(original)), original);
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gzipCompress(original).data(), 20));
}

TEST(Inflate, TheBufferGrowsUntilEverythingFits) {
    // 600 KB grows a 256 KB buffer twice; a one-byte start grows many times.
    const Bytes original = sample(600 * 1024);
    const Bytes gz = gzipCompress(original);
    unsigned char* out = nullptr;
    // inflateMemory takes no size hint. The call must still return all 614400 bytes.
    int64_t n = ZipUtils::inflateMemory(gz.data(), static_cast<int64_t>(gz.size()), &out);
    ASSERT_EQ(n, 600 * 1024);
    EXPECT_EQ(Bytes(out, out + n), original);
    std::free(out);
    // A hint of 1 byte forces many grow steps before the 614400 bytes fit.
    EXPECT_EQ(inflated(zlibCompress(original), 1), original);

    // length starts at -1, so the test can see that inflateIntoGrowingBuffer wrote it. That
    // function reports a zlib status code and passes the byte count back through the pointer. Here
    // the hint equals the exact output size.
    int64_t length = -1;
    out = nullptr;
    EXPECT_EQ(ZipUtils::inflateIntoGrowingBuffer(gz.data(), static_cast<int64_t>(gz.size()), &out,
                                                 &length, 600 * 1024),
              Z_OK);
    EXPECT_EQ(length, 600 * 1024);
    std::free(out);
}

TEST(Inflate, TruncatedDamagedAndEmptyInputFailWithALogLine) {
    const Bytes original = sample(50000);
    // Four bad inputs are built below. Each one must come back empty and leave at least one log
    // line.
    Bytes gz = gzipCompress(original);
    // Keeps only the first half of the gzip stream, so the data stops before its end.
    Bytes truncated(gz.begin(), gz.begin() + static_cast<long>(gz.size() / 2));
    Bytes damaged = zlibCompress(original);
    // Flipping every seventh byte from offset 10 onward leaves the 2-byte zlib header intact. The
    // damage therefore lands in the compressed data and trailer, not in the format check.
    for (size_t i = 10; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;
    // Starts with the gzip magic bytes but is not a valid gzip stream: the third byte, the
    // compression method, is 1 instead of deflate's 8.
    const Bytes noise = {0x1F, 0x8B, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // A zlib header announcing a preset dictionary (FDICT set, check bits valid).
    const Bytes needsDictionary = {0x78, 0xBB, 0, 0, 0, 1, 0x03, 0x00};
    // A new LogCapture for each input makes each log check apply to that input alone.
    for (const Bytes* input : std::initializer_list<const Bytes*>{&truncated, &damaged, &noise, &needsDictionary}) {
        LogCapture log;
        EXPECT_TRUE(inflated(*input).empty());
        EXPECT_FALSE(log.lines().empty());
    }
    // Input that is null with length 0, and input that is only the first gzip magic byte, must
    // both return 0 and leave out as nullptr.
    LogCapture log;
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateMemory(nullptr, 0, &out), 0);
    EXPECT_EQ(out, nullptr);
    const Bytes one = {0x1F};
    EXPECT_EQ(ZipUtils::inflateMemory(one.data(), 1, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(Inflate, AnEmptyStreamHandsOutNoBuffer) {
    // Valid zlib and gzip streams that hold no bytes: the zero result means
    // failure to callers, so nothing may be allocated for them to leak.
    const Bytes emptyZlib = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    // Pins the hand-written 8-byte empty zlib stream to zlib's own output. If the two ever differ,
    // the test stops here instead of testing the wrong bytes.
    ASSERT_EQ(zlibCompress({}), emptyZlib);
    for (const Bytes& input : {emptyZlib, gzipCompress({})}) {
        LogCapture log;
        // The sentinel value 1 is set again before each call, so each call must write nullptr
        // itself.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::inflateMemory(input.data(), static_cast<int64_t>(input.size()), &out), 0);
        EXPECT_EQ(out, nullptr);
        out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::inflateWithSizeHint(input.data(), static_cast<int64_t>(input.size()),
                                                &out, 1),
                  0);
        EXPECT_EQ(out, nullptr);
        int64_t length = -1;
        out = reinterpret_cast<unsigned char*>(1);
        // inflateIntoGrowingBuffer reports Z_OK for a valid empty stream, unlike the other two
        // functions' 0. It still hands out no buffer and sets length to 0.
        EXPECT_EQ(ZipUtils::inflateIntoGrowingBuffer(input.data(),
                                                     static_cast<int64_t>(input.size()), &out,
                                                     &length, 16),
                  Z_OK);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(length, 0);
        EXPECT_TRUE(log.contains("holds no bytes"));
    }
}

TEST(Inflate, SignatureTests) {
    // isKTZBuffer needs the whole 16-byte header: 16 bytes pass and 15 fail.
    const Bytes ktz16 = ktz("KTZ!", 0, 2, 0, {});
    EXPECT_TRUE(ZipUtils::isKTZBuffer(ktz16.data(), 16));
    EXPECT_FALSE(ZipUtils::isKTZBuffer(ktz16.data(), 15));
    // The "KTZp" signature passes this check, yet inflateKTZBuffer later refuses it with a log
    // line naming it.
    const Bytes enciphered = ktz("KTZp", 0, 0, 0, {});
    EXPECT_TRUE(ZipUtils::isKTZBuffer(enciphered.data(), 16));
    const Bytes other = ktz("KTZ?", 0, 0, 0, {});
    EXPECT_FALSE(ZipUtils::isKTZBuffer(other.data(), 16));
    EXPECT_FALSE(ZipUtils::isKTZBuffer(nullptr, 16));

    // A gzip check needs both magic bytes 0x1F 0x8B. One byte is not enough, and a wrong second
    // byte fails.
    const unsigned char gz[] = {0x1F, 0x8B};
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gz, 2));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gz, 1));
    const unsigned char notGz[] = {0x1F, 0x8C};
    EXPECT_FALSE(ZipUtils::isGZipBuffer(notGz, 2));
}

TEST(KTZ, PlainContainersUnwrapToTheDeclaredLength) {
    const Bytes original = sample(70000);
    // Versions 0, 1 and 2 with compression type 0 all unwrap. The declared length equals the
    // uncompressed size of the zlib body.
    for (uint16_t version : {0, 1, 2}) {
        const Bytes data = ktz("KTZ!", 0, version, static_cast<uint32_t>(original.size()),
                               zlibCompress(original));
        unsigned char* out = nullptr;
        // The return value is the declared length, 70000 here. The buffer is freed with std::free
        // like the other inflate results.
        int64_t n = ZipUtils::inflateKTZBuffer(data.data(), static_cast<int64_t>(data.size()), &out);
        ASSERT_EQ(n, static_cast<int64_t>(original.size()));
        EXPECT_EQ(Bytes(out, out + n), original);
        std::free(out);
    }
}

TEST(KTZ, BadHeadersAndBodiesAreRefusedWithALogLine) {
    const Bytes original = sample(4000);
    const Bytes body = zlibCompress(original);
    const uint32_t size = static_cast<uint32_t>(original.size());
    // Every case below is built from this valid container by changing one field or cutting the
    // bytes. The 4000-byte sample is only a few kilobytes once compressed.
    const Bytes full = ktz("KTZ!", 0, 2, size, body);
    struct Case {
        const char* what;
        Bytes data;
        const char* logged;
    };
    // Each case pairs its input with a piece of the expected log text. The three "implausible"
    // cases show the size limits. 300u << 20 is 314,572,800 bytes, above 256 MiB (268,435,456).
    // 100u << 20 is under that cap but far more than this small body could hold. A length of 0 is
    // refused as well. A declared length one byte off either way counts as damage.
    const Case cases[] = {
        {"short header", Bytes(full.begin(), full.begin() + 15), "not a KTZ"},
        {"version 3", ktz("KTZ!", 0, 3, size, body), "version"},
        {"compression type 1", ktz("KTZ!", 1, 2, size, body), "compression"},
        {"enciphered", ktz("KTZp", 0, 0, size, body), "KTZp"},
        {"other signature", ktz("KTZx", 0, 0, size, body), "not a KTZ"},
        {"declares more than it holds", ktz("KTZ!", 0, 2, size + 1, body), "damaged"},
        {"declares less than it holds", ktz("KTZ!", 0, 2, size - 1, body), "damaged"},
        {"declares over 256 MiB", ktz("KTZ!", 0, 2, 300u << 20, body), "implausible"},
        {"declares beyond any ratio", ktz("KTZ!", 0, 2, 100u << 20, body), "implausible"},
        {"declares nothing", ktz("KTZ!", 0, 2, 0, body), "implausible"},
        {"truncated body", ktz("KTZ!", 0, 2, size, Bytes(body.begin(), body.begin() + 20)), "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // Unlike inflateWithSizeHint's 0, a refused KTZ container returns -1. It must still reset
        // out to nullptr and log.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::inflateKTZBuffer(c.data.data(), static_cast<int64_t>(c.data.size()), &out),
                  -1);
        EXPECT_EQ(out, nullptr);
        EXPECT_TRUE(log.contains(c.logged));
    }
}
