/*
 * Builds the two built-in glyph collections as UTF-8 strings and keeps the font's optional heap
 * copy of a custom collection. Each built-in string is a function-local static made on first use,
 * so its pointer stays valid for the rest of the process. setGlyphSet frees the custom copy before
 * storing a new one, and the destructor frees whatever copy is left.
 */
#include "2d/Font.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace kite {

namespace {

// Appends the UTF-8 form of a code point below U+0800.
void appendUTF8(std::string& out, unsigned codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else {
        // Two-byte form, for example U+00A1: 0xA1 >> 6 is 2, giving 0xC2, and 0xA1 & 0x3F is 0x21,
        // giving 0xA1.
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::string makeNehe() {
    std::string s;
    for (unsigned c = 0x21; c <= 0x7E; ++c) appendUTF8(s, c);
    appendUTF8(s, 0x20);
    return s;
}

std::string makeAscii() {
    std::string s;
    appendUTF8(s, 0x22);
    appendUTF8(s, 0x21);
    for (unsigned c = 0x23; c <= 0x7E; ++c) appendUTF8(s, c);
    for (unsigned c = 0xA1; c <= 0xFE; ++c) appendUTF8(s, c);
    appendUTF8(s, 0x20);
    return s;
}

} // namespace

const char* Font::neheGlyphs() {
    static const std::string glyphs = makeNehe();
    return glyphs.c_str();
}

const char* Font::asciiGlyphs() {
    static const std::string glyphs = makeAscii();
    return glyphs.c_str();
}

Font::~Font() {
    std::free(_customGlyphs);
}

void Font::setGlyphSet(GlyphSetKind kind, const char* customGlyphs) {
    std::free(_customGlyphs);
    _customGlyphs = nullptr;
    // A string given with NEHE or ASCII is dropped; only the other kinds keep a copy.
    if (kind != GlyphSetKind::NEHE && kind != GlyphSetKind::ASCII && customGlyphs) {
        // strdup's failure leaves no custom string, as if none was given.
        _customGlyphs = ::strdup(customGlyphs);
    }
    _glyphSetKind = kind;
}

const char* Font::getCurrentGlyphCollection() const {
    // A custom copy exists only for kinds other than NEHE and ASCII, so it takes precedence there;
    // DYNAMIC or CUSTOM without a copy fall through to null.
    if (_customGlyphs) return _customGlyphs;
    switch (_glyphSetKind) {
    case GlyphSetKind::ASCII: return asciiGlyphs();
    case GlyphSetKind::NEHE: return neheGlyphs();
    default: return nullptr;
    }
}

} // namespace kite
