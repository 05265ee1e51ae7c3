// Base64 decoding (fill handling, skipped noise, the incomplete-group error)
// and encoding (the standard test vectors, every byte value round trip).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Base64.h"
#include "support/LogCapture.h"

using kitetest::LogCapture;

namespace {

// Holds the status code from the decoder and the bytes it reported writing.
struct Decoded {
    int status;
    std::string bytes;
};

// The buffer holds three quarters of the input length, for example 8 symbols give 6 bytes. Empty
// input gets one byte so malloc never receives zero.
Decoded decode(const std::string& text) {
    // Exactly the documented capacity, so the sanitizer catches overruns.
    size_t capacity = text.size() * 3 / 4;
    auto* out = static_cast<unsigned char*>(std::malloc(capacity ? capacity : 1));
    // Preset to a value no case expects, so the checked bytes are the count the decoder reports.
    unsigned int length = 999;
    int status = kite::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<unsigned int>(text.size()), out, &length);
    Decoded d{status, std::string(reinterpret_cast<char*>(out), length)};
    std::free(out);
    return d;
}

// Returns "<null>" when the encoder produces no buffer. The check at out[n] expects the buffer to
// hold a terminating zero after the n symbols.
std::string encode(const std::string& bytes) {
    char* out = nullptr;
    unsigned int n = kite::base64EncodeAlloc(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<unsigned int>(bytes.size()), &out);
    if (!out) return "<null>";
    std::string text(out, n);
    EXPECT_EQ(out[n], '\0');
    std::free(out);
    return text;
}

} // namespace

// An incomplete group without fill is dropped, so "TWFuTWE" keeps only "Man". Noise such as "*" is
// skipped like blanks. "T=" gives status 1 because one symbol carries only 6 bits. "TWFuT=" still
// reports the "Man" it decoded before the error.
TEST(Base64, DecodeTable) {
    struct Case {
        const char* text;
        int status;
        std::string bytes;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"TWFu", 0, "Man"},
        {"TWE=", 0, "Ma"},
        {"TQ==", 0, "M"},
        {"TWF", 0, ""},             // an incomplete group without fill is dropped
        {"TWFuTWE", 0, "Man"},
        {"TW\r\nFu", 0, "Man"},     // line breaks and blanks are skipped
        {" T W F u ", 0, "Man"},
        {"TW*Fu", 0, "Man"},
        {"TWFu=TWFu", 0, "Man"},    // decoding stops at the fill
        {"Zm9vYmFy", 0, "foobar"},
        {"/+/+", 0, "\xff\xef\xfe"},
        {"T=", 1, ""},              // a single pending symbol lacks two bits
        {"TWFuT=", 1, "Man"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Decoded d = decode(c.text);
        EXPECT_EQ(d.status, c.status);
        EXPECT_EQ(d.bytes, c.bytes);
    }
}

// Only standard output goes through the log capture, so the exact stderr text and an empty log
// together show where the warning goes.
TEST(Base64, IncompleteGroupIsReportedOnStandardError) {
    // The warning is a diagnostic on standard error without a line break;
    // standard output (where log lines go) stays clean.
    LogCapture log;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(decode("T=").status, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, "base64Decode: encoding incomplete: at least 2 bits missing");
    EXPECT_EQ(out, "");
    EXPECT_TRUE(log.lines().empty());
}

// 20 symbols with two fill symbols decode to 13 bytes.
TEST(Base64, AllocatingDecoder) {
    const std::string text = "SGVsbG8sIHdvcmxkIQ==";
    unsigned char* out = nullptr;
    int n = kite::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<unsigned int>(text.size()), &out);
    ASSERT_EQ(n, 13);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 13), "Hello, world!");
    std::free(out);

    LogCapture log;
    // Seeded with a non-null value, so the later nullptr check shows the decoder wrote out itself.
    // "QUJDR=" leaves one pending symbol, so the call returns 0, sets out to nullptr and logs the
    // error.
    out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(kite::base64DecodeAlloc(reinterpret_cast<const unsigned char*>("QUJD="), 5, &out), 3);
    std::free(out);
    out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(kite::base64DecodeAlloc(reinterpret_cast<const unsigned char*>("QUJDR="), 6, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(log.contains("Base64Utils: error decoding"));
}

// The predicted length must match each vector, for example 5 bytes of "fooba" give 8 symbols.
// Empty input yields no buffer at all.
TEST(Base64, EncodeTable) {
    const char* vectors[][2] = {
        {"f", "Zg=="},       {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v[0]);
        EXPECT_EQ(encode(v[0]), v[1]);
        EXPECT_EQ(kite::base64EncodedLength(static_cast<unsigned int>(std::strlen(v[0]))),
                  std::strlen(v[1]));
    }
    EXPECT_EQ(encode(""), "<null>");
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // 256, 255 and 254 leave remainders 1, 0 and 2 when divided by 3, so every fill case round
    // trips, and a single byte adds the shortest input.
    for (size_t cut : {256u, 255u, 254u, 1u}) {
        const std::string part = bytes.substr(0, cut);
        const std::string text = encode(part);
        Decoded d = decode(text);
        EXPECT_EQ(d.status, 0);
        EXPECT_EQ(d.bytes, part);
    }
}
