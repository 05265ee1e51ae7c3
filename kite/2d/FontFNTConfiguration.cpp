/*
 * Reads bitmap-font descriptors, in text or binary form, into a BMFontConfiguration, and caches
 * configurations by file name. create reads the file and hands the bytes to initWithBytes, which
 * resets every field. parse then picks the binary reader when the bytes start with "BMF" and the
 * line reader otherwise. Both readers fill the character records, the set of ids, the kerning map,
 * the padding, the line height and the page name. fntConfigurationFor returns the cached
 * configuration or builds and caches one; purgeFntConfigurations drops the whole cache.
 */
#include "2d/FontFNTConfiguration.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Data.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Map.h"

namespace kite {

namespace {

// The characters after "key=" (its first occurrence anywhere in the line) up
// to the next blank or the line's end. False when the key is not there.
bool valueOf(const std::string& line, const char* key, std::string& out) {
    // For "char id=65 x=3 y=7", the key "x=" yields "3"; a value at the end of the line runs to
    // the line's end.
    const size_t at = line.find(key);
    if (at == std::string::npos) return false;
    const size_t start = at + std::strlen(key);
    const size_t end = line.find(' ', start);
    out = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

// Conversions with scanf's reading of a leading number; what does not read
// as a number gives 0. Out-of-range values wrap as the narrowing does.
long readLong(const std::string& token) {
    // A token such as "12abc" reads as 12; "abc" reads as 0.
    return std::strtol(token.c_str(), nullptr, 10);
}

unsigned long readULong(const std::string& token) {
    return std::strtoul(token.c_str(), nullptr, 10);
}

float readFloat(const std::string& token) {
    const float v = std::strtof(token.c_str(), nullptr);
    // Infinities and NaN, as "inf" or "nan" would parse, become 0.
    return std::isfinite(v) ? v : 0.0f;
}

// A missing key reads as 0, the same as a key with no number.
int32_t intValue(const std::string& line, const char* key) {
    std::string token;
    return valueOf(line, key, token) ? static_cast<int32_t>(readLong(token)) : 0;
}

int16_t shortValue(const std::string& line, const char* key) {
    std::string token;
    return valueOf(line, key, token) ? static_cast<int16_t>(readLong(token)) : 0;
}

float floatValue(const std::string& line, const char* key) {
    std::string token;
    return valueOf(line, key, token) ? readFloat(token) : 0.0f;
}

bool startsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

uint16_t le16(const unsigned char* p) {
    // Little-endian: the bytes 0x34, 0x12 read as 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::string resolvePage(const std::string& page, const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    // Without file utilities the page name is kept as written rather than resolved beside the
    // descriptor.
    return files ? files->fullPathFromRelativeFile(page, fntFile) : page;
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    // A failed init deletes the configuration directly, since it has not been autoreleased yet.
    BMFontConfiguration* config = new (std::nothrow) BMFontConfiguration();
    if (!config) {
        log("BMFontConfiguration: out of memory for '%s'", fntFile.c_str());
        return nullptr;
    }
    if (!config->initWithDescriptor(fntFile)) {
        delete config;
        return nullptr;
    }
    config->autorelease();
    return config;
}

BMFontConfiguration* BMFontConfiguration::createWithBytes(const unsigned char* bytes, size_t size,
                                                          const std::string& fntFile) {
    BMFontConfiguration* config = new (std::nothrow) BMFontConfiguration();
    if (!config) {
        log("BMFontConfiguration: out of memory for '%s'", fntFile.c_str());
        return nullptr;
    }
    if (!config->initWithBytes(bytes, size, fntFile)) {
        delete config;
        return nullptr;
    }
    config->autorelease();
    return config;
}

bool BMFontConfiguration::initWithDescriptor(const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return false;
    // The name is resolved through the search paths first; an unreadable file gives null data and
    // false.
    const Data data = files->getDataFromFile(files->fullPathForFilename(fntFile));
    if (data.isNull()) {
        return false;
    }
    return initWithBytes(data.getBytes(), static_cast<size_t>(data.getSize()), fntFile);
}

bool BMFontConfiguration::initWithBytes(const unsigned char* bytes, size_t size,
                                        const std::string& fntFile) {
    // Every field is reset first, so a configuration read twice never mixes two files; the
    // descriptor name is set even when reading fails.
    clearCharRecords();
    clearKerningPairs();
    _characterSet.reset();
    _commonHeight = 0;
    _padding = FntPadding();
    _atlasName.clear();
    _descriptorName = fntFile;
    if (!bytes || size == 0) {
        return false;
    }
    try {
        // A failed or interrupted parse leaves no letters, kerning or ids, so
        // FontFNT::createFontAtlas refuses to build from it.
        if (!parse(bytes, size, fntFile)) {
            clearCharRecords();
            clearKerningPairs();
            _characterSet.reset();
            return false;
        }
    } catch (const std::bad_alloc&) {
        log("BMFontConfiguration: out of memory while reading '%s'", fntFile.c_str());
        clearCharRecords();
        clearKerningPairs();
        _characterSet.reset();
        return false;
    }
    return true;
}

bool BMFontConfiguration::parse(const unsigned char* bytes, size_t size, const std::string& fntFile) {
    // The set is allocated before either reader runs, since both insert into it.
    _characterSet.reset(new std::set<uint32_t>());
    // The three bytes "BMF" select the binary reader; anything else is read as text.
    if (size >= 3 && std::memcmp(bytes, "BMF", 3) == 0) {
        return parseBinary(bytes, size, fntFile);
    }
    return parseText(reinterpret_cast<const char*>(bytes), size, fntFile);
}

int32_t BMFontConfiguration::kerningAmount(uint16_t first, uint16_t second) const {
    const auto it = _kerning.find(kerningKey(first, second));
    // A pair without an entry has no kerning.
    return it == _kerning.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------
// Text form

bool BMFontConfiguration::parseText(const char* text, size_t size, const std::string& fntFile) {
    size_t start = 0;
    while (start < size) {
        // Lines end at each feed. The last line needs no feed, since end falls back to size, and
        // start then moves past the feed.
        const void* feed = std::memchr(text + start, '\n', size - start);
        const size_t end = feed ? static_cast<size_t>(static_cast<const char*>(feed) - text) : size;
        // A carriage return before the feed stays in the line; every value
        // is read up to a blank, and the number readers stop at it.
        const std::string line(text + start, end - start);
        start = end + 1;

        // The first matching prefix decides; lines that match none are ignored.
        if (startsWith(line, "info face")) {
            readInfoLine(line);
        } else if (startsWith(line, "common lineHeight")) {
            readCommonLine(line);
        } else if (startsWith(line, "page id")) {
            // A page line without a quoted name fails the whole descriptor.
            if (!readPageLine(line, fntFile)) return false;
        } else if (startsWith(line, "chars c")) {
            // The character count line: nothing to keep.
        } else if (startsWith(line, "char")) {
            // Reached only after the "chars c" test, which must come first because "char" is also
            // a prefix of the count line.
            readCharLine(line);
        } else if (startsWith(line, "kerning first")) {
            readKerningLine(line);
        }
    }
    return true;
}

void BMFontConfiguration::readInfoLine(const std::string& line) {
    std::string token;
    if (!valueOf(line, "padding=", token)) return;
    // "padding=1,2,3,4" gives top 1, right 2, bottom 3, left 4. Reading stops at the first value
    // not followed by a comma, so "padding=5" sets top to 5 and the rest to 0.
    int values[4] = {0, 0, 0, 0};
    const char* p = token.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        values[i] = static_cast<int>(std::strtol(p, &end, 10));
        if (end == p || *end != ',') break;
        p = end + 1;
    }
    _padding.top = values[0];
    _padding.right = values[1];
    _padding.bottom = values[2];
    _padding.left = values[3];
}

void BMFontConfiguration::readCommonLine(const std::string& line) {
    // A later common line replaces an earlier height.
    _commonHeight = intValue(line, "lineHeight=");
}

bool BMFontConfiguration::readPageLine(const std::string& line, const std::string& fntFile) {
    // The name is the text between the first two quotes: file="a.png" gives "a.png", which is then
    // resolved beside the descriptor.
    const size_t open = line.find('"');
    const size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
    if (close == std::string::npos) {
        log("BMFontConfiguration: '%s': a page line without a quoted file name", fntFile.c_str());
        return false;
    }
    _atlasName = resolvePage(line.substr(open + 1, close - open - 1), fntFile);
    return true;
}

void BMFontConfiguration::readCharLine(const std::string& line) {
    std::string token;
    if (!valueOf(line, "id=", token)) {
        log("BMFontConfiguration: a char line without an id is skipped");
        return;
    }
    FntCharRecord record;
    // Keys missing from the line read as 0; a repeated id adds a second record but only one set
    // entry.
    record.id = static_cast<uint32_t>(readULong(token));
    record.rect.origin.x = floatValue(line, "x=");
    record.rect.origin.y = floatValue(line, "y=");
    record.rect.size.width = floatValue(line, "width=");
    record.rect.size.height = floatValue(line, "height=");
    record.xoffset = shortValue(line, "xoffset=");
    record.yoffset = shortValue(line, "yoffset=");
    record.xadvance = shortValue(line, "xadvance=");
    _fontDefinitions.push_back(record);
    _characterSet->insert(record.id);
}

void BMFontConfiguration::readKerningLine(const std::string& line) {
    std::string first, second, amount;
    if (!valueOf(line, "first=", first) || !valueOf(line, "second=", second) ||
        !valueOf(line, "amount=", amount)) {
        log("BMFontConfiguration: a kerning line without first, second or amount is skipped");
        return;
    }
    const uint32_t key = kerningKey(static_cast<uint32_t>(readLong(first)),
                                    static_cast<uint32_t>(readLong(second)));
    // A repeated pair keeps the amount from its last line.
    _kerning[key] = static_cast<int32_t>(readLong(amount));
}

// ---------------------------------------------------------------------------
// Binary form

bool BMFontConfiguration::parseBinary(const unsigned char* bytes, size_t size,
                                      const std::string& fntFile) {
    if (size < 4) {
        log("BMFontConfiguration: '%s': binary header cut short", fntFile.c_str());
        return false;
    }
    // Skips the three-letter tag and the byte after it, which is not read.
    size_t pos = 4;
    while (pos < size) {
        // Each block starts with a type byte and a four-byte little-endian size.
        if (size - pos < 5) {
            log("BMFontConfiguration: '%s': binary block header cut short", fntFile.c_str());
            return false;
        }
        const unsigned char type = bytes[pos];
        const uint32_t blockSize = le32(bytes + pos + 1);
        pos += 5;
        // The size is compared with what remains rather than added to pos, so a huge size cannot
        // wrap. With 10 bytes in all and pos at 9, only 1 byte may follow.
        if (blockSize > size - pos) {
            log("BMFontConfiguration: '%s': binary block of %u bytes runs past the end",
                fntFile.c_str(), blockSize);
            return false;
        }
        const unsigned char* block = bytes + pos;
        switch (type) {
        case 1: // info: the padding bytes, when the block holds them
            // The padding bytes sit at offsets 7 to 10; a shorter block leaves the padding
            // untouched.
            if (blockSize >= 11) {
                _padding.top = block[7];
                _padding.right = block[8];
                _padding.bottom = block[9];
                _padding.left = block[10];
            }
            break;
        case 2: // common
            if (blockSize >= 2) {
                // The line height is the block's first two bytes.
                _commonHeight = le16(block);
            }
            break;
        case 3: { // pages: the first name only
            // Only the first zero-terminated name is used; later page names in the block are
            // ignored.
            const void* zero = std::memchr(block, 0, blockSize);
            if (!zero) {
                log("BMFontConfiguration: '%s': page name without its end", fntFile.c_str());
                return false;
            }
            const std::string page(reinterpret_cast<const char*>(block),
                                   static_cast<const unsigned char*>(zero) - block);
            _atlasName = resolvePage(page, fntFile);
            break;
        }
        case 4: { // chars, 20 bytes each
            // Trailing bytes short of a full record are ignored: a block of 45 bytes gives 2
            // records.
            const uint32_t count = blockSize / 20;
            for (uint32_t i = 0; i < count; ++i) {
                const unsigned char* r = block + static_cast<size_t>(i) * 20;
                FntCharRecord record;
                record.id = le32(r);
                record.rect.origin.x = le16(r + 4);
                record.rect.origin.y = le16(r + 6);
                record.rect.size.width = le16(r + 8);
                record.rect.size.height = le16(r + 10);
                // Offsets and advance are signed, so 0xFFFF reads as -1. Bytes 18 and 19 of each
                // record are not read.
                record.xoffset = static_cast<int16_t>(le16(r + 12));
                record.yoffset = static_cast<int16_t>(le16(r + 14));
                record.xadvance = static_cast<int16_t>(le16(r + 16));
                _fontDefinitions.push_back(record);
                _characterSet->insert(record.id);
            }
            break;
        }
        case 5: { // kerning pairs, 10 bytes each
            const uint32_t count = blockSize / 10;
            for (uint32_t i = 0; i < count; ++i) {
                const unsigned char* r = block + static_cast<size_t>(i) * 10;
                // Each pair is two four-byte ids and a signed two-byte amount; a repeated pair
                // keeps the last amount.
                _kerning[kerningKey(le32(r), le32(r + 4))] = static_cast<int16_t>(le16(r + 8));
            }
            break;
        }
        default:
            // Unknown block types are skipped whole by their size.
            break;
        }
        pos += blockSize;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Cache

namespace {
// Returning a reference to the static pointer lets the purge delete the map and reset it, and lets
// the next lookup build a new one.
Map<std::string, BMFontConfiguration*>*& configurationCache() {
    static Map<std::string, BMFontConfiguration*>* cache = nullptr;
    return cache;
}
} // namespace

BMFontConfiguration* fntConfigurationFor(const std::string& fntFile) {
    Map<std::string, BMFontConfiguration*>*& cache = configurationCache();
    if (cache) {
        // A null from at counts as a miss.
        if (BMFontConfiguration* found = cache->at(fntFile)) return found;
    }
    BMFontConfiguration* config = BMFontConfiguration::create(fntFile);
    if (!config) return nullptr;
    if (!cache) {
        cache = new (std::nothrow) Map<std::string, BMFontConfiguration*>();
        if (!cache) {
            log("BMFontConfiguration: out of memory for the configuration cache");
            return nullptr;
        }
    }
    // The configuration returned is the one kept under the file name.
    cache->insert(fntFile, config);
    return config;
}

void purgeFntConfigurations() {
    Map<std::string, BMFontConfiguration*>*& cache = configurationCache();
    // Fonts that retained their configuration keep it; later lookups read the file again.
    delete cache;
    cache = nullptr;
}

size_t fntConfigurationCount() {
    Map<std::string, BMFontConfiguration*>* cache = configurationCache();
    // Zero before the first lookup and after each purge.
    return cache ? static_cast<size_t>(cache->size()) : 0;
}

} // namespace kite
