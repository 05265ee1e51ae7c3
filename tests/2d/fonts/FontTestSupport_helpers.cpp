/*
 * Builds the files of the small test font: text() prints one descriptor line after another, and
 * binary() packs the same values as little-endian fields inside type-numbered blocks, each block's
 * size written ahead of its data. Because both forms are built from one TestFont, the tests can
 * expect identical atlases from them. smallFont() supplies the letters and kernings, and pagePng()
 * paints each glyph's rectangle so that the page image matches the descriptor.
 */
#include "FontTestSupport.h"

#include <cstdio>

#include "support/ImageFiles.h"

namespace fonttest {

namespace {

// Writes the low byte first; for example, 0x1234 goes out as 0x34 and then 0x12. Only the low 16
// bits of v are kept.
void put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The low half goes first, so the four bytes run from least to most significant.
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Each block is laid out as a one-byte type, a four-byte length and then the data, so a reader can
// step over blocks by their lengths.
void block(std::string& out, int type, const std::string& data) {
    out.push_back(static_cast<char>(type));
    put32(out, static_cast<uint32_t>(data.size()));
    out += data;
}

} // namespace

// lineEnd lets a test write the descriptor with endings other than "\n". Each line has to fit the
// 256-byte buffer, because snprintf cuts off anything longer.
std::string TestFont::text(const char* lineEnd) const {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line,
                  "info face=\"Test\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                  "padding=%d,%d,%d,%d spacing=1,1 outline=0%s",
                  padding[0], padding[1], padding[2], padding[3], lineEnd);
    out += line;
    std::snprintf(line, sizeof line, "common lineHeight=%d base=12 scaleW=128 scaleH=64 pages=1 packed=0%s",
                  lineHeight, lineEnd);
    out += line;
    std::snprintf(line, sizeof line, "page id=0 file=\"%s\"%s", page.c_str(), lineEnd);
    out += line;
    std::snprintf(line, sizeof line, "chars count=%zu%s", glyphs.size(), lineEnd);
    out += line;
    for (const Glyph& g : glyphs) {
        std::snprintf(line, sizeof line,
                      "char id=%u   x=%d    y=%d    width=%d    height=%d    xoffset=%d    yoffset=%d    "
                      "xadvance=%d    page=0  chnl=15%s",
                      g.id, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance, lineEnd);
        out += line;
    }
    std::snprintf(line, sizeof line, "kernings count=%zu%s", kernings.size(), lineEnd);
    out += line;
    for (const Kerning& k : kernings) {
        std::snprintf(line, sizeof line, "kerning first=%u  second=%u  amount=%d%s", k.first, k.second, k.amount,
                      lineEnd);
        out += line;
    }
    return out;
}

std::string TestFont::binary() const {
    std::string out = "BMF";
    out.push_back(3);
    // The info block is 14 zero bytes with the four padding values at bytes 7 to 10, followed by
    // the zero-terminated face name.
    std::string info(14, '\0');
    info[7] = static_cast<char>(padding[0]);
    info[8] = static_cast<char>(padding[1]);
    info[9] = static_cast<char>(padding[2]);
    info[10] = static_cast<char>(padding[3]);
    info += "Test";
    info.push_back('\0');
    block(out, 1, info);
    std::string common;
    // The values after the line height (12, 128, 64, 1) are the base, scaleW, scaleH and pages
    // that the text form's common line prints.
    put16(common, static_cast<unsigned>(lineHeight));
    put16(common, 12);
    put16(common, 128);
    put16(common, 64);
    put16(common, 1);
    common += std::string(5, '\0');
    block(out, 2, common);
    std::string pages = page;
    pages.push_back('\0');
    block(out, 3, pages);
    std::string chars;
    // Each glyph record takes 20 bytes: a 4-byte id, seven 2-byte fields and two single bytes. The
    // final 15 repeats the text form's chnl=15.
    for (const Glyph& g : glyphs) {
        put32(chars, g.id);
        put16(chars, static_cast<unsigned>(g.x));
        put16(chars, static_cast<unsigned>(g.y));
        put16(chars, static_cast<unsigned>(g.width));
        put16(chars, static_cast<unsigned>(g.height));
        // Negative offsets are kept as two's-complement 16-bit values; for example, -2 becomes
        // 0xFFFE.
        put16(chars, static_cast<unsigned>(g.xoffset) & 0xFFFF);
        put16(chars, static_cast<unsigned>(g.yoffset) & 0xFFFF);
        put16(chars, static_cast<unsigned>(g.xadvance) & 0xFFFF);
        chars.push_back(0);
        chars.push_back(15);
    }
    block(out, 4, chars);
    // The text form always writes "kernings count=0", but the binary form leaves the kerning block
    // out when there are no pairs.
    if (!kernings.empty()) {
        std::string pairs;
        for (const Kerning& k : kernings) {
            put32(pairs, k.first);
            put32(pairs, k.second);
            // Each pair takes 10 bytes; for example, A, V, -2 becomes 65, 86 and 0xFFFE.
            put16(pairs, static_cast<unsigned>(k.amount) & 0xFFFF);
        }
        block(out, 5, pairs);
    }
    return out;
}

TestFont smallFont() {
    TestFont font;
    // The glyphs sit side by side on row 0 at x = 0, 8, 16, 24, 32 and 48. The space has zero
    // size, so pagePng paints nothing for it.
    font.glyphs = {
        {'A', 0, 0, 8, 12, 0, 2, 9},
        {'B', 8, 0, 8, 12, 0, 2, 9},
        {'V', 16, 0, 8, 12, 0, 2, 9},
        {' ', 24, 0, 0, 0, 0, 0, 5},
        {0x6F22, 32, 0, 12, 12, 0, 2, 13},
        {0x5B57, 48, 0, 12, 12, 0, 2, 13},
    };
    // Kerning is directional: A then V moves by -2 and V then A by -1, which is why "VAV" gives
    // {0, -1, -2} in the bitmap-font tests.
    font.kernings = {{'A', 'V', -2}, {'V', 'A', -1}};
    return font;
}

std::string pagePng(const TestFont& font) {
    const int w = 128;
    const int h = 64;
    kitetest::Bytes rgba(static_cast<size_t>(w * h * 4), 0);
    for (const Glyph& g : font.glyphs) {
        // Both loops stop at the page edges, so a glyph lying past 128 x 64 is clipped rather than
        // written out of bounds.
        for (int y = g.y; y < g.y + g.height && y < h; ++y) {
            for (int x = g.x; x < g.x + g.width && x < w; ++x) {
                // Each pixel takes four bytes, all set to 255; for example, B's top-left pixel (8,
                // 0) fills bytes 32 to 35.
                for (int c = 0; c < 4; ++c) rgba[static_cast<size_t>((y * w + x) * 4 + c)] = 255;
            }
        }
    }
    const kitetest::Bytes png = kitetest::encodeRgbaPng(w, h, rgba);
    return std::string(png.begin(), png.end());
}

} // namespace fonttest
