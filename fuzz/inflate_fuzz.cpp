// zlib, gzip and KTZ unwrapping (kite::ZipUtils), as the image loader uses
// it on untrusted files. Every entry point gets the same bytes; results must
// agree and failures must hand out nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "base/ZipUtils.h"

using kite::ZipUtils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int64_t>(size);

    // Two first-buffer sizes: one that grows through every doubling and one
    // that often fits. They must give the same bytes.
    unsigned char* whole = nullptr;
    const int64_t n = ZipUtils::inflateWithSizeHint(data, length, &whole, 4096);
    FUZZ_CHECK((n == 0) == (whole == nullptr));
    FUZZ_CHECK(n >= 0 && n <= ZipUtils::MAX_INFLATED_SIZE);

    unsigned char* grown = nullptr;
    const int64_t m = ZipUtils::inflateWithSizeHint(data, length, &grown, 1);
    FUZZ_CHECK(m == n);
    FUZZ_CHECK(m == 0 || std::memcmp(grown, whole, static_cast<size_t>(m)) == 0);
    std::free(grown);

    // The default 256 KiB buffer is mapped and unmapped on every call under
    // AddressSanitizer, which costs most of the run: only some inputs take it.
    if (size % 8 == 0) {
        unsigned char* plain = nullptr;
        FUZZ_CHECK(ZipUtils::inflateMemory(data, length, &plain) == n);
        FUZZ_CHECK(n == 0 || std::memcmp(plain, whole, static_cast<size_t>(n)) == 0);
        std::free(plain);
    }
    std::free(whole);

    if (ZipUtils::isKTZBuffer(data, length)) {
        unsigned char* body = nullptr;
        const int64_t k = ZipUtils::inflateKTZBuffer(data, length, &body);
        FUZZ_CHECK((k == -1) == (body == nullptr));
        FUZZ_CHECK(k == -1 || (k > 0 && k <= ZipUtils::MAX_INFLATED_SIZE));
        std::free(body);
    }
    return 0;
}
