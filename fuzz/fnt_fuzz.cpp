// Bitmap-font descriptors (".fnt", text and binary form): parsing must stay
// inside the data; whatever parses keeps its own promises (every record's id
// in the character set, kerning lookups answer).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "2d/FontFNTConfiguration.h"
#include "FuzzSupport.h"
#include "base/AutoreleasePool.h"
#include "platform/PlatformFolders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kite::PlatformFolders::setBundlePath(kitefuzz::scratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy: a read past the end is a finding.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);
    kite::BMFontConfiguration* config =
        kite::BMFontConfiguration::createWithBytes(bytes.get(), size, "fonts/fuzz.fnt");
    if (config) {
        const auto* characters = config->getCharacterSet();
        FUZZ_CHECK(characters != nullptr);
        FUZZ_CHECK(characters->size() <= config->getFontDefinitions().size());
        for (const kite::FntCharRecord& record : config->getFontDefinitions()) {
            FUZZ_CHECK(characters->count(record.id) == 1);
        }
        size_t pairs = 0;
        for (uint16_t first : {uint16_t('A'), uint16_t('V'), uint16_t(0)}) {
            for (uint16_t second : {uint16_t('A'), uint16_t('V')}) {
                if (config->kerningAmount(first, second) != 0) ++pairs;
            }
        }
        FUZZ_CHECK(pairs <= config->kerningPairCount());
    }
    kite::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
