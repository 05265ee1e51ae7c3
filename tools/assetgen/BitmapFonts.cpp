/*
 * Builds the game's bitmap fonts with FreeType. fontJobs collects the character set of each font
 * from the game texts. For each job, writeBitmapFont renders every character into an outlined RGBA
 * glyph, reads the ASCII kerning pairs, and packs the glyphs onto the smallest listed page they
 * fit. It then copies them onto that page and writes the PNG and the text descriptor. A missing or
 * unloadable glyph is reported and stops the job only after every character has been tried, so one
 * run lists every missing glyph.
 */
#include "BitmapFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "GameTexts.h"
#include "ImageFiles.h"

namespace assetgen {

namespace {

constexpr int kOutline = 3;  // outline thickness, pixels
constexpr int kSpacing = 2;  // gap between glyphs on the page

// width and height stay 0 and rgba empty for a glyph with no bitmap, such as the space. x and y
// are set by pack.
struct Glyph {
    unsigned id = 0;
    int width = 0, height = 0;  // with the outline
    int xoffset = 0, yoffset = 0, xadvance = 0;
    std::vector<uint8_t> rgba; // straight alpha
    int x = 0, y = 0;          // on the page
};

// White fill over a black outline grown from the coverage by `radius`.
std::vector<uint8_t> outlined(const FT_Bitmap& bitmap, int radius, int* outW, int* outH) {
    const int bw = static_cast<int>(bitmap.width), bh = static_cast<int>(bitmap.rows);
    const int w = bw + 2 * radius, h = bh + 2 * radius;
    std::vector<uint8_t> fill(static_cast<size_t>(w) * h, 0), edge(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) {
            // Rows are read with pitch as their stride, since it may exceed the bitmap width.
            fill[static_cast<size_t>(y + radius) * w + x + radius] = bitmap.buffer[y * bitmap.pitch + x];
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int best = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    if (dx * dx + dy * dy > radius * radius + radius) continue;
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    best = std::max<int>(best, fill[static_cast<size_t>(sy) * w + sx]);
                }
            }
            edge[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(best);
        }
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < fill.size(); ++i) {
        // The white fill goes over the black outline: a = af + ao(1−af), and the colour is the
        // fill's share of that alpha. With af = 0.5 and ao = 1, a is 1 and grey is 128.
        const double af = fill[i] / 255.0, ao = edge[i] / 255.0;
        const double a = af + ao * (1 - af);
        const uint8_t grey = a > 0 ? static_cast<uint8_t>(af / a * 255 + 0.5) : 0;
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = grey;
        rgba[i * 4 + 3] = static_cast<uint8_t>(a * 255 + 0.5);
    }
    *outW = w;
    *outH = h;
    return rgba;
}

// Shelf packing, tallest first; false when the page is too small.
bool pack(std::vector<Glyph>& glyphs, int pageW, int pageH) {
    // Tallest first means each shelf's height is set by its first glyph, and the stable sort keeps
    // character order among equal heights. Positions are written even on failure; the next page
    // size overwrites them all.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
    int x = 0, y = 0, shelf = 0;
    for (Glyph* g : order) {
        if (x + g->width > pageW) {
            x = 0;
            y += shelf + kSpacing;
            shelf = 0;
        }
        if (y + g->height > pageH) return false;
        g->x = x;
        g->y = y;
        x += g->width + kSpacing;
        shelf = std::max(shelf, g->height);
    }
    return true;
}

// Both ends of the range are included.
void addRange(std::set<unsigned>& set, unsigned from, unsigned to) {
    for (unsigned c = from; c <= to; ++c) set.insert(c);
}

} // namespace

std::vector<FontJob> fontJobs(const std::string& latinFont, const std::string& cjkFont) {
    std::set<unsigned> ascii;
    addRange(ascii, 32, 126);
    // Each language set starts as a copy of ASCII, in the order Chinese, Japanese, Korean,
    // Russian.
    std::set<unsigned> languages[4]; // Chinese, Japanese, Korean, Russian
    for (auto& set : languages) set = ascii;
    for (const GameText& text : gameTexts()) {
        const char* translations[4] = {text.chinese, text.japanese, text.korean, text.russian};
        for (int l = 0; l < 4; ++l) {
            for (unsigned c : codePoints(translations[l])) languages[l].insert(c);
        }
    }
    // The range plus the two code points added below give the whole Russian alphabet, even where
    // the texts use fewer letters.
    addRange(languages[3], 0x0410, 0x044F); // the whole Russian alphabet
    languages[3].insert(0x0401);
    languages[3].insert(0x0451);
    auto job = [](const std::string& name, const std::string& file, const std::set<unsigned>& chars) {
        FontJob j;
        j.descriptor = name + ".fnt";
        j.page = name + ".png";
        j.fontFile = file;
        j.characters.assign(chars.begin(), chars.end());
        return j;
    };
    // The Latin font serves "font" and "font_ru", and the CJK font the other three. Each character
    // list comes from a set, so it is sorted and unique.
    return {job("font", latinFont, ascii), job("font_cn", cjkFont, languages[0]), job("font_jp", cjkFont, languages[1]),
            job("font_kr", cjkFont, languages[2]), job("font_ru", latinFont, languages[3])};
}

bool writeBitmapFont(const std::string& folder, const FontJob& job) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face;
    if (FT_New_Face(library, job.fontFile.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "assetgen: cannot read the font %s\n", job.fontFile.c_str());
        FT_Done_FreeType(library);
        return false;
    }
    // FreeType metrics are 26.6 fixed point, so >>6 floors them to whole pixels: an ascender of
    // 2432 gives 38.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(job.pixelSize));
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    // The outline pads the glyphs on both sides, so it is added twice to the line height and once
    // to the baseline.
    const int lineHeight = static_cast<int>(face->size->metrics.height >> 6) + 2 * kOutline;
    const int base = ascender + kOutline;
    std::vector<Glyph> glyphs;
    bool ok = true;
    for (unsigned id : job.characters) {
        const FT_UInt index = FT_Get_Char_Index(face, id);
        // Index 0 means the font has no glyph. The space is exempt, and other misses mark failure
        // but let the loop go on to report the rest.
        if (index == 0 && id != 32) {
            std::fprintf(stderr, "assetgen: %s has no glyph for U+%04X\n", job.fontFile.c_str(), id);
            ok = false;
            continue;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
            ok = false;
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.id = id;
        // With kOutline 3 the extra advance is 3/2+1 = 2 pixels, so an advance of 20 becomes 22.
        g.xadvance = static_cast<int>(slot->advance.x >> 6) + kOutline / 2 + 1;
        if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
            g.rgba = outlined(slot->bitmap, kOutline, &g.width, &g.height);
            // The offsets move back by the outline, so the grown image covers the spot the bare
            // bitmap would. yoffset counts down from the top of the line.
            g.xoffset = slot->bitmap_left - kOutline;
            g.yoffset = base - slot->bitmap_top - kOutline;
        }
        glyphs.push_back(std::move(g));
    }
    // Kerning of the Latin pairs, when the font has a kerning table.
    std::ostringstream kerning;
    int kerningCount = 0;
    if (FT_HAS_KERNING(face)) {
        for (const Glyph& a : glyphs) {
            for (const Glyph& b : glyphs) {
                // Only pairs in which both characters are ASCII are looked up; every other pair in
                // the double loop is skipped.
                if (a.id > 126 || b.id > 126) continue;
                FT_Vector delta;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a.id), FT_Get_Char_Index(face, b.id),
                                   FT_KERNING_DEFAULT, &delta) == 0 && (delta.x >> 6) != 0) {
                    kerning << "kerning first=" << a.id << " second=" << b.id << " amount=" << (delta.x >> 6) << "\n";
                    ++kerningCount;
                }
            }
        }
    }
    // The names are copied into a string before FT_Done_Face frees the face that holds them.
    const std::string faceName = std::string(face->family_name ? face->family_name : "font") + " " +
                                 (face->style_name ? face->style_name : "");
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok) return false;

    // Sizes are tried from the smallest, and the first that fits is kept.
    const int sizes[][2] = {{256, 256}, {512, 256}, {512, 512}, {1024, 512}, {1024, 1024}, {2048, 1024}, {2048, 2048}};
    int pageW = 0, pageH = 0;
    for (const auto& size : sizes) {
        if (pack(glyphs, size[0], size[1])) {
            pageW = size[0];
            pageH = size[1];
            break;
        }
    }
    if (!pageW) {
        std::fprintf(stderr, "assetgen: the glyphs of %s do not fit one page\n", job.descriptor.c_str());
        return false;
    }
    // The page starts fully transparent. Glyphs with no bitmap copy no rows.
    std::vector<uint8_t> page(static_cast<size_t>(pageW) * pageH * 4, 0);
    for (const Glyph& g : glyphs) {
        for (int y = 0; y < g.height; ++y) {
            std::copy_n(&g.rgba[static_cast<size_t>(y) * g.width * 4], static_cast<size_t>(g.width) * 4,
                        &page[(static_cast<size_t>(g.y + y) * pageW + g.x) * 4]);
        }
    }
    std::ostringstream out;
    out << "info face=\"" << faceName << "\" size=" << job.pixelSize
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing="
        << kSpacing << "," << kSpacing << " outline=" << kOutline << "\n"
        << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageW << " scaleH=" << pageH
        << " pages=1 packed=0\n"
        << "page id=0 file=\"" << job.page << "\"\n"
        << "chars count=" << glyphs.size() << "\n";
    for (const Glyph& g : glyphs) {
        out << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.width << " height=" << g.height
            << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset << " xadvance=" << g.xadvance
            << " page=0 chnl=15\n";
    }
    // The kerning section is written only when at least one pair was found.
    if (kerningCount) out << "kernings count=" << kerningCount << "\n" << kerning.str();
    // The page is written first, and && skips the descriptor when it fails.
    return writePng(folder + "/" + job.page, pageW, pageH, page, true) &&
           writeFile(folder + "/" + job.descriptor, out.str());
}

} // namespace assetgen
