// Base64: decoding arbitrary text into a buffer of exactly the documented
// capacity, and the encode/decode round trip of arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "base/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<unsigned int>(size);

    // Three quarters of the text, rounded down: what callers are told to give.
    std::vector<unsigned char> out(size * 3 / 4);
    unsigned int written = 0;
    const int status = kite::base64Decode(data, length, out.data(), &written);
    FUZZ_CHECK(written <= out.size());

    unsigned char* decoded = nullptr;
    const int n = kite::base64DecodeAlloc(data, length, &decoded);
    if (status == 0) {
        FUZZ_CHECK(n == static_cast<int>(written));
        FUZZ_CHECK(n == 0 || std::memcmp(decoded, out.data(), written) == 0);
    } else {
        FUZZ_CHECK(n == 0 && decoded == nullptr);
    }
    std::free(decoded);

    char* text = nullptr;
    const unsigned int textLength = kite::base64EncodeAlloc(data, length, &text);
    FUZZ_CHECK(textLength == (size ? kite::base64EncodedLength(length) : 0));
    if (text) {
        unsigned char* back = nullptr;
        const int m = kite::base64DecodeAlloc(reinterpret_cast<unsigned char*>(text), textLength, &back);
        FUZZ_CHECK(m == static_cast<int>(size));
        FUZZ_CHECK(std::memcmp(back, data, size) == 0);
        std::free(back);
        std::free(text);
    }
    return 0;
}
