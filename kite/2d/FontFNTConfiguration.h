// kite::BMFontConfiguration: a parsed bitmap-font descriptor (".fnt", BMFont
// layout, text or binary form): the character records, the line height, the
// page image's full path and the kerning pairs.
//
// Parsing never reads outside a line or a block: a binary block whose size
// runs past the data, a binary header cut short, a page name without its
// closing quote or zero byte, or running out of memory fails the whole file
// with a log line. A text char line without "id=" or a kerning line without
// one of its three keys is skipped with a log line; other missing values
// read as 0.
//
// The configuration cache (fntConfigurationFor) keeps one configuration per
// descriptor file name exactly as passed, each retained by the cache until
// purgeFntConfigurations (FontFNT::purgeCachedData). Fonts made from a
// configuration retain it, so a purge does not free one still in use.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/math/Geometry.h"

namespace kite {

// One character definition, in texture pixels.
struct FntCharRecord {
    uint32_t id = 0;
    Rect rect;
    int16_t xoffset = 0;
    int16_t yoffset = 0;
    int16_t xadvance = 0;
};

struct FntPadding {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class BMFontConfiguration : public Ref {
public:
    // Reads and parses the descriptor; an autoreleased configuration, or
    // null when the file cannot be read, is empty or is malformed.
    static BMFontConfiguration* create(const std::string& fntFile);
    // The same from bytes already in memory; `fntFile` only resolves the
    // page name (against its folder).
    static BMFontConfiguration* createWithBytes(const unsigned char* bytes, size_t size,
                                                const std::string& fntFile);

    bool initWithDescriptor(const std::string& fntFile);
    bool initWithBytes(const unsigned char* bytes, size_t size, const std::string& fntFile);

    // Every char record in file order; a repeated id appears twice.
    const std::vector<FntCharRecord>& getFontDefinitions() const { return _fontDefinitions; }
    int32_t getCommonHeight() const { return _commonHeight; }
    const FntPadding& getPadding() const { return _padding; }
    // Full path of the page image (the last page line or first binary name).
    const std::string& getAtlasName() const { return _atlasName; }
    // The descriptor's name as the configuration was made for it: the file
    // that names the page.
    const std::string& getDescriptorName() const { return _descriptorName; }
    // The ids of all char records; null until a parse succeeded.
    const std::set<uint32_t>* getCharacterSet() const { return _characterSet.get(); }

    // The kerning key of a pair: (first & 0xFFFF) << 16 | (second & 0xFFFF).
    static uint32_t kerningKey(uint32_t first, uint32_t second) {
        return ((first & 0xFFFFu) << 16) | (second & 0xFFFFu);
    }
    // The amount stored for the pair (the latest record wins); 0 when none.
    int32_t kerningAmount(uint16_t first, uint16_t second) const;
    bool hasKerning() const { return !_kerning.empty(); }
    size_t kerningPairCount() const { return _kerning.size(); }

private:
    BMFontConfiguration() = default;

    // Parses into the fields; false (with a log line) on malformed input.
    bool parse(const unsigned char* bytes, size_t size, const std::string& fntFile);
    bool parseText(const char* text, size_t size, const std::string& fntFile);
    bool parseBinary(const unsigned char* bytes, size_t size, const std::string& fntFile);

    void readInfoLine(const std::string& line);
    void readCommonLine(const std::string& line);
    bool readPageLine(const std::string& line, const std::string& fntFile);
    void readCharLine(const std::string& line);
    void readKerningLine(const std::string& line);

    void clearCharRecords() { _fontDefinitions.clear(); }
    void clearKerningPairs() { _kerning.clear(); }

    std::vector<FntCharRecord> _fontDefinitions;
    int32_t _commonHeight = 0;
    FntPadding _padding;
    std::string _atlasName;
    std::string _descriptorName;
    std::unordered_map<uint32_t, int32_t> _kerning;
    std::unique_ptr<std::set<uint32_t>> _characterSet;
};

// The cached configuration for exactly that file name, parsing and caching
// it on first use (the cache retains it). The caller does not own the
// result; null when the file cannot be parsed (nothing is cached then).
BMFontConfiguration* fntConfigurationFor(const std::string& fntFile);
// Releases every cached configuration and forgets the cache.
void purgeFntConfigurations();
// Number of cached configurations (tests).
size_t fntConfigurationCount();

} // namespace kite
