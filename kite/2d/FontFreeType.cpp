/*
 * Backs a font with FreeType: a face is opened over one shared in-memory copy of the font file,
 * glyphs are rendered to tight 8-bit coverage (or two-byte outline-and-letter pixels when an
 * outline is set), kerning comes from the face, and rendered glyphs are copied into atlas pages.
 * One library instance is shared by all fonts; every face and stroker takes one use of it with
 * acquireLibrary and gives it back with releaseLibrary, and a shutdown requested while uses remain
 * is carried out by the last release. The font-data cache is counted separately per font name, so
 * bytes stay alive while any face reads them.
 */
#include "2d/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

#include "2d/FontAtlas.h"
#include "2d/FontDistanceField.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/StringUtils.h"

namespace kite {

namespace {

// Glyphs larger than an atlas page on a side are not rendered: no page
// could hold them, and a damaged font could ask for any size.
constexpr long kMaxGlyphSide = kFontAtlasPageSize;


// The library, and how many fonts hold faces or strokers made from it: a
// shutdown asked for while some remain waits for the last one.
struct FreeTypeState {
    FT_Library library = nullptr;
    bool initialized = false;
    // Successful acquireLibrary calls not yet matched by releaseLibrary.
    int users = 0;
    // Set by shutdownFreeType while uses remain; a later acquire clears it, cancelling the
    // shutdown.
    bool shutdownPending = false;
};

FreeTypeState& freeType() {
    static FreeTypeState state;
    return state;
}

// Initialises the library on first use; each true return must be matched by exactly one
// releaseLibrary, and a false return takes no use.
bool acquireLibrary() {
    FreeTypeState& ft = freeType();
    if (!ft.initialized) {
        if (FT_Init_FreeType(&ft.library) != 0) {
            log("FontFreeType: FreeType could not be initialised");
            ft.library = nullptr;
            return false;
        }
        ft.initialized = true;
    }
    ft.shutdownPending = false;
    ++ft.users;
    return true;
}

// Leaves users alone: it is reached only when users is zero, from shutdownFreeType or the last
// releaseLibrary.
void doneLibrary() {
    FreeTypeState& ft = freeType();
    FT_Done_FreeType(ft.library);
    ft.library = nullptr;
    ft.initialized = false;
    ft.shutdownPending = false;
}

void releaseLibrary() {
    FreeTypeState& ft = freeType();
    // Without a pending shutdown the library stays initialised at zero users, ready for the next
    // font.
    if (--ft.users == 0 && ft.shutdownPending) {
        doneLibrary();
    }
}

// The font-data cache: one copy of a file's bytes per font name, shared by
// every face opened on it.
struct FontDataEntry {
    Data bytes;
    // Fonts that opened a face on this name; the entry is erased when the count falls to zero.
    int users = 0;
};

std::unordered_map<std::string, FontDataEntry>& fontDataCache() {
    static std::unordered_map<std::string, FontDataEntry> cache;
    return cache;
}

// Bytes per row that a bitmap of this mode and width needs at least.
long rowBytes(const FT_Bitmap& bitmap) {
    const long w = static_cast<long>(bitmap.width);
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_GRAY: return w;
    case FT_PIXEL_MODE_MONO: return (w + 7) / 8;
    case FT_PIXEL_MODE_GRAY2: return (w + 3) / 4;
    case FT_PIXEL_MODE_GRAY4: return (w + 1) / 2;
    case FT_PIXEL_MODE_BGRA: return w * 4;
    default: return -1;
    }
}

// Copies a FreeType bitmap row by row (its pitch may pad the rows or run
// bottom up) into tight 8-bit coverage. False for a mode without coverage.
bool copyCoverage(const FT_Bitmap& bitmap, std::vector<unsigned char>& out) {
    out.clear();
    const long w = static_cast<long>(bitmap.width);
    const long h = static_cast<long>(bitmap.rows);
    // An empty bitmap (a space, say) succeeds with no pixels.
    if (!bitmap.buffer || w == 0 || h == 0) return true;
    const long needed = rowBytes(bitmap);
    const long pitch = bitmap.pitch;
    const long absPitch = pitch < 0 ? -pitch : pitch;
    // A pitch shorter than the row's bytes would read past each row, so such a bitmap fails
    // instead.
    if (needed < 0 || absPitch < needed) {
        log("FontFreeType: glyph bitmap of pixel mode %d is not supported", bitmap.pixel_mode);
        return false;
    }
    out.assign(static_cast<size_t>(w * h), 0);
    // With a negative pitch the rows are stored bottom up: reading starts at the last stored row
    // and steps back by |pitch|, so out is always top row first.
    const unsigned char* top = bitmap.buffer + (pitch < 0 ? (h - 1) * absPitch : 0);
    const int grays = bitmap.num_grays;
    for (long y = 0; y < h; ++y) {
        const unsigned char* row = top + y * pitch;
        unsigned char* dst = out.data() + y * w;
        for (long x = 0; x < w; ++x) {
            unsigned v = 0;
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_GRAY:
                v = row[x];
                // Other gray ranges are stretched to 0..255: with 16 grays, 15 becomes 15 * 255 /
                // 15 = 255.
                if (grays > 1 && grays != 256) v = v * 255u / static_cast<unsigned>(grays - 1);
                break;
            // Bit 7 of each byte is the leftmost pixel; a set bit is full coverage. GRAY2 and
            // GRAY4 scale their top level (3 or 15) to 255 the same way.
            case FT_PIXEL_MODE_MONO: v = ((row[x >> 3] >> (7 - (x & 7))) & 1u) * 255u; break;
            case FT_PIXEL_MODE_GRAY2: v = ((row[x >> 2] >> (6 - 2 * (x & 3))) & 3u) * 85u; break;
            case FT_PIXEL_MODE_GRAY4: v = ((row[x >> 1] >> (4 - 4 * (x & 1))) & 15u) * 17u; break;
            case FT_PIXEL_MODE_BGRA: v = row[x * 4 + 3]; break;
            default: break;
            }
            // A GRAY value above num_grays - 1 could scale past 255, so it is clamped.
            dst[x] = static_cast<unsigned char>(v > 255u ? 255u : v);
        }
    }
    return true;
}

// Copies `h` rows of `w` pixels of `bpp` bytes from src to the page at
// (x, y), leaving out what falls outside it.
void blitClipped(unsigned char* page, int pageHeight, int bpp, int x, int y, const unsigned char* src, long w,
                 long h) {
    // Page rows are kFontAtlasPageSize pixels wide; only the height is passed in.
    const long pageRow = static_cast<long>(kFontAtlasPageSize) * bpp;
    for (long r = 0; r < h; ++r) {
        const long py = y + r;
        if (py < 0 || py >= pageHeight) continue;
        long from = 0;
        long to = w;
        // Horizontal clipping, e.g. x = -3 and w = 10 copies source columns 3..9 to page columns
        // 0..6.
        if (x < 0) from = -static_cast<long>(x);
        if (x + to > kFontAtlasPageSize) to = kFontAtlasPageSize - x;
        // The row lies wholly left or right of the page.
        if (from >= to) continue;
        std::memcpy(page + py * pageRow + (x + from) * bpp, src + (r * w + from) * bpp,
                    static_cast<size_t>((to - from) * bpp));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Creation and lifetime

FontFreeType* FontFreeType::create(const std::string& fontName, int fontSize, GlyphSetKind glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline) {
    // Nothrow allocation; on any later failure release() drops the creation reference, destroying
    // the half-made font.
    FontFreeType* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
    if (!font) {
        log("FontFreeType: out of memory for '%s'", fontName.c_str());
        return nullptr;
    }
    font->setGlyphSet(glyphs, customGlyphs);
    // Null bytes makes openFace read the file through FileUtils.
    if (!font->openFace(fontName, fontSize, nullptr)) {
        font->release();
        return nullptr;
    }
    return font;
}

// The given bytes are used only when no data is cached under fontName yet; otherwise the cached
// copy is shared and these bytes are ignored.
FontFreeType* FontFreeType::createWithData(const std::string& fontName, const Data& bytes, int fontSize,
                                           GlyphSetKind glyphs, const char* customGlyphs,
                                           bool distanceFieldEnabled, int outline) {
    FontFreeType* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
    if (!font) {
        log("FontFreeType: out of memory for '%s'", fontName.c_str());
        return nullptr;
    }
    font->setGlyphSet(glyphs, customGlyphs);
    if (!font->openFace(fontName, fontSize, &bytes)) {
        font->release();
        return nullptr;
    }
    return font;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _distanceFieldEnabled(distanceFieldEnabled) {
    if (outline > 0) {
        // The outline width is scaled like the font size, so it stays in proportion on
        // high-density screens.
        _outlineSize = static_cast<float>(outline) * Director::contentScaleOrOne();
        if (acquireLibrary()) {
            if (FT_Stroker_New(freeType().library, &_stroker) == 0) {
                // The radius is 26.6 fixed point: outline 2 at scale 1 gives 128.
                FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(_outlineSize * 64.0f), FT_STROKER_LINECAP_ROUND,
                               FT_STROKER_LINEJOIN_ROUND, 0);
            } else {
                _stroker = nullptr;
                // A stroker that could not be made holds no library use.
                releaseLibrary();
            }
        }
    }
}

FontFreeType::~FontFreeType() {
    // The stroker and the face each hold one library use, given back here in the same order they
    // can be taken.
    if (_stroker) {
        FT_Stroker_Done(_stroker);
        releaseLibrary();
    }
    if (_face) {
        FT_Done_Face(_face);
        releaseLibrary();
    }
    // The data use is counted even when openFace failed after caching, so this always balances it.
    if (_dataCached) {
        auto& cache = fontDataCache();
        auto it = cache.find(_fontName);
        if (it != cache.end() && --it->second.users <= 0) {
            cache.erase(it);
        }
    }
}

// Takes a data-cache use first, then one library use for the face; the destructor undoes both.
bool FontFreeType::openFace(const std::string& fontName, int fontSize, const Data* bytes) {
    _fontName = fontName;
    auto& cache = fontDataCache();
    auto it = cache.find(fontName);
    // A cache hit reuses the stored bytes; nothing is read or copied.
    if (it != cache.end()) {
        ++it->second.users;
    } else {
        Data data;
        if (bytes) {
            data = *bytes;
        } else if (FileUtils* files = FileUtils::getInstance()) {
            data = files->getDataFromFile(files->fullPathForFilename(fontName));
        }
        // Unreadable data fails before anything is added to the cache.
        if (data.isNull()) {
            return false;
        }
        try {
            // Creating the map entry can throw; it is caught so the failure returns false with a
            // log line.
            it = cache.emplace(fontName, FontDataEntry()).first;
        } catch (const std::bad_alloc&) {
            log("FontFreeType: out of memory for the font data of '%s'", fontName.c_str());
            return false;
        }
        it->second.bytes = std::move(data);
        it->second.users = 1;
    }
    // Set before the face steps below, so even a font whose face fails still gives its data use
    // back.
    _dataCached = true;

    if (fontSize <= 0 || !acquireLibrary()) {
        return false;
    }
    const Data& data = it->second.bytes;
    FT_Face face = nullptr;
    // The face reads the cached bytes in place; the cache entry outlives it because this font
    // holds a use of it, and map nodes do not move on rehash.
    if (FT_New_Memory_Face(freeType().library, data.getBytes(), static_cast<FT_Long>(data.getSize()), 0, &face) != 0) {
        releaseLibrary();
        return false;
    }
    // 26.6 points at 72 dpi equal pixels: size 20 at content scale 2 gives 2560, i.e. 40 pixels.
    const FT_F26Dot6 size = static_cast<FT_F26Dot6>(static_cast<float>(fontSize) * 64.0f * Director::contentScaleOrOne());
    // A font without a Unicode charmap is rejected, since glyphs are looked up by UTF-16 code
    // unit.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || size <= 0 ||
        FT_Set_Char_Size(face, size, size, 72, 72) != 0) {
        FT_Done_Face(face);
        releaseLibrary();
        return false;
    }
    _face = face;
    return true;
}

void FontFreeType::shutdownFreeType() {
    FreeTypeState& ft = freeType();
    if (!ft.initialized) return;
    // With no users left the library is freed now; otherwise the font that makes users zero frees
    // it.
    if (ft.users == 0) {
        doneLibrary();
    } else {
        // Fonts still hold faces: the last of them releases the library.
        ft.shutdownPending = true;
    }
}

bool FontFreeType::isFreeTypeInitialized() {
    return freeType().initialized;
}

// Zero for a name not in the cache.
int FontFreeType::fontDataUseCount(const std::string& fontName) {
    const auto& cache = fontDataCache();
    const auto it = cache.find(fontName);
    return it == cache.end() ? 0 : it->second.users;
}

// ---------------------------------------------------------------------------
// Metrics and kerning

int FontFreeType::getFontMaxHeight() const {
    // Face metrics are 26.6 fixed point; the shift keeps whole pixels, rounding down.
    return _face ? static_cast<int>(_face->size->metrics.height >> 6) : 0;
}

int FontFreeType::getFontAscender() const {
    return _face ? static_cast<int>(_face->size->metrics.ascender >> 6) : 0;
}

int FontFreeType::kerningForPair(char16_t first, char16_t second) const {
    if (!_face) return 0;
    const FT_UInt a = FT_Get_Char_Index(_face, first);
    const FT_UInt b = FT_Get_Char_Index(_face, second);
    // Index 0 is the missing glyph, which has no kerning.
    if (a == 0 || b == 0) return 0;
    FT_Vector delta;
    if (FT_Get_Kerning(_face, a, b, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return static_cast<int>(delta.x >> 6);
}

// The caller owns the returned array (delete[]). Entry i is the kerning between letters i-1 and i,
// so entry 0 is always 0; for "AV", kernings[1] holds the A-V amount. Empty text sets the count to
// 0 and returns null.
int* FontFreeType::kerningForText(const std::u16string& text, int& outNumLetters) const {
    if (!_face) return nullptr;
    outNumLetters = static_cast<int>(text.size());
    if (text.empty()) return nullptr;
    int* kernings = new (std::nothrow) int[text.size()]();
    if (!kernings) {
        log("FontFreeType: out of memory for the kerning of %zu letters", text.size());
        return nullptr;
    }
    if (FT_HAS_KERNING(_face) && text.size() >= 2) {
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            kernings[i + 1] = kerningForPair(text[i], text[i + 1]);
        }
    }
    return kernings;
}

// ---------------------------------------------------------------------------
// Glyphs

bool FontFreeType::renderGlyph(char16_t ch, GlyphBitmap& out) const {
    out = GlyphBitmap();
    if (!_face) return false;
    const FT_UInt index = FT_Get_Char_Index(_face, ch);
    if (index == 0) return false;
    // The autohinter is never used; distance-field fonts also skip hinting, which would distort
    // the shapes the field is built from.
    FT_Int32 flags = FT_LOAD_NO_AUTOHINT;
    if (_distanceFieldEnabled) flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Glyph(_face, index, flags) != 0) return false;
    const FT_GlyphSlot slot = _face->glyph;
    out.advance = static_cast<int>(slot->metrics.horiAdvance >> 6);
    // A glyph larger than a page (a huge size, or a damaged font that may
    // describe any size) is not rendered: it keeps its advance, as a gap.
    if ((slot->metrics.width >> 6) > kMaxGlyphSide || (slot->metrics.height >> 6) > kMaxGlyphSide) {
        log("FontFreeType: the glyph of U+%04X in '%s' is too large to render", static_cast<unsigned>(ch),
            _fontName.c_str());
        // The oversized glyph still widens by the outline on both sides, matching an outlined
        // glyph that rendered.
        if (_outlineSize > 0.0f) out.advance += static_cast<int>(2.0f * _outlineSize);
        return true;
    }
    // A glyph already in bitmap form (an embedded bitmap) is used as loaded.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        out = GlyphBitmap();
        return false;
    }
    // Bearings give the box from the pen position, y negated so it grows downward from the
    // baseline; a rendered bitmap replaces it below.
    out.rect = Rect(static_cast<float>(slot->metrics.horiBearingX >> 6),
                    static_cast<float>(-(slot->metrics.horiBearingY >> 6)),
                    static_cast<float>(slot->metrics.width >> 6), static_cast<float>(slot->metrics.height >> 6));
    std::vector<unsigned char> coverage;
    try {
        if (!copyCoverage(slot->bitmap, coverage)) {
            out = GlyphBitmap();
            return false;
        }
    } catch (const std::bad_alloc&) {
        log("FontFreeType: out of memory for the glyph of U+%04X", static_cast<unsigned>(ch));
        out = GlyphBitmap();
        return false;
    }
    const long gw = coverage.empty() ? 0 : static_cast<long>(slot->bitmap.width);
    const long gh = coverage.empty() ? 0 : static_cast<long>(slot->bitmap.rows);
    if (gw > 0) {
        // The rectangle describes the pixels that are copied: where and how
        // large the rendered bitmap is.
        out.rect = Rect(static_cast<float>(slot->bitmap_left), static_cast<float>(-slot->bitmap_top),
                        static_cast<float>(gw), static_cast<float>(gh));
    }

    // Without an outline the glyph is single-channel coverage.
    if (_outlineSize <= 0.0f) {
        out.pixels = std::move(coverage);
        out.width = gw;
        out.height = gh;
        return true;
    }

    std::vector<unsigned char> border;
    long ow = 0;
    long oh = 0;
    if (!renderGlyphBorder(ch, border, ow, oh)) {
        out = GlyphBitmap();
        return false;
    }
    // The blend box is the larger of the border and letter sizes on each axis.
    const long bw = std::max(ow, gw);
    const long bh = std::max(oh, gh);
    // Advance grows by the outline on both sides: outline 2 adds 4 pixels.
    out.advance += static_cast<int>(2.0f * _outlineSize);
    out.bytesPerPixel = 2;
    // Neither part has pixels: the glyph keeps its advance and an empty size.
    if (bw == 0 || bh == 0) {
        out.rect.size = Size(0.0f, 0.0f);
        return true;
    }
    try {
        out.pixels.assign(static_cast<size_t>(bw * bh * 2), 0);
    } catch (const std::bad_alloc&) {
        log("FontFreeType: out of memory for the outlined glyph of U+%04X", static_cast<unsigned>(ch));
        out = GlyphBitmap();
        return false;
    }
    // Outline in byte 0 and letter in byte 1, each centred in the blend.
    const long ox = (bw - ow) / 2;
    const long oy = (bh - oh) / 2;
    for (long y = 0; y < oh; ++y) {
        for (long x = 0; x < ow; ++x) {
            out.pixels[static_cast<size_t>(((y + oy) * bw + x + ox) * 2)] = border[static_cast<size_t>(y * ow + x)];
        }
    }
    const long gx = (bw - gw) / 2;
    const long gy = (bh - gh) / 2;
    for (long y = 0; y < gh; ++y) {
        for (long x = 0; x < gw; ++x) {
            out.pixels[static_cast<size_t>(((y + gy) * bw + x + gx) * 2 + 1)] =
                coverage[static_cast<size_t>(y * gw + x)];
        }
    }
    out.width = bw;
    out.height = bh;
    out.rect.size = Size(static_cast<float>(bw), static_cast<float>(bh));
    return true;
}

// Strokes the glyph's vector outline and rasterises only the outside border into tight 8-bit
// coverage; false when the glyph is missing, not an outline, too large or cannot be rendered.
bool FontFreeType::renderGlyphBorder(char16_t ch, std::vector<unsigned char>& out, long& width,
                                     long& height) const {
    out.clear();
    width = 0;
    height = 0;
    if (!_face || !_stroker) return false;
    const FT_UInt index = FT_Get_Char_Index(_face, ch);
    // NO_BITMAP forces the vector outline, since an embedded bitmap cannot be stroked.
    if (index == 0 || FT_Load_Glyph(_face, index, FT_LOAD_NO_BITMAP) != 0) return false;
    if (_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_face->glyph, &glyph) != 0) return false;
    // Replaces (and destroys) the glyph with its outside border.
    if (FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1) != 0 || glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(glyph);
        return false;
    }
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    FT_BBox box;
    // The grid-fitted box is whole pixels, so its size shifted by 6 is exact.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
    const long w = static_cast<long>((box.xMax - box.xMin) >> 6);
    const long h = static_cast<long>((box.yMax - box.yMin) >> 6);
    bool ok = w <= kMaxGlyphSide && h <= kMaxGlyphSide;
    if (!ok) {
        log("FontFreeType: the outline of U+%04X is too large to render", static_cast<unsigned>(ch));
        FT_Done_Glyph(glyph);
        return false;
    }
    if (w > 0 && h > 0) {
        try {
            out.assign(static_cast<size_t>(w * h), 0);
            FT_Bitmap bitmap;
            FT_Bitmap_Init(&bitmap);
            bitmap.rows = static_cast<unsigned>(h);
            bitmap.width = static_cast<unsigned>(w);
            bitmap.pitch = static_cast<int>(w);
            bitmap.buffer = out.data();
            bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
            bitmap.num_grays = 256;
            // Moving the box's corner to the origin makes the bitmap cover the whole border.
            FT_Outline_Translate(outline, -box.xMin, -box.yMin);
            // Renders into out's own buffer through the bitmap descriptor, which points at it.
            ok = FT_Outline_Get_Bitmap(freeType().library, outline, &bitmap) == 0;
        } catch (const std::bad_alloc&) {
            log("FontFreeType: out of memory for the outline of U+%04X", static_cast<unsigned>(ch));
            ok = false;
        }
        width = w;
        height = h;
    }
    FT_Done_Glyph(glyph);
    // Any failure leaves no pixels and zero sizes, even after width and height were set.
    if (!ok) {
        out.clear();
        width = 0;
        height = 0;
    }
    return ok;
}

// Copies a glyph's pixels to (x, y) of an atlas page, clipping at the page edges; a glyph without
// an image draws nothing.
void FontFreeType::copyGlyphToPage(unsigned char* page, int pageHeight, int x, int y,
                                   const GlyphBitmap& glyph) const {
    if (!page || !glyph.hasImage()) return;
    // Only single-channel glyphs become distance maps; outlined two-byte glyphs are copied as they
    // are.
    if (_distanceFieldEnabled && glyph.bytesPerPixel == 1) {
        const std::vector<unsigned char> map = buildDistanceMap(glyph.pixels.data(), glyph.width, glyph.height);
        if (map.empty()) return;
        // The map is larger by kDistanceMapSpread on every side, and its top-left corner goes at
        // (x, y).
        blitClipped(page, pageHeight, 1, x, y, map.data(), glyph.width + 2 * kDistanceMapSpread,
                    glyph.height + 2 * kDistanceMapSpread);
        return;
    }
    blitClipped(page, pageHeight, glyph.bytesPerPixel, x, y, glyph.pixels.data(), glyph.width, glyph.height);
}

// Returns an atlas holding this font and hands it the font's creation reference; on allocation
// failure the font is released as well, so the caller must not use it after either outcome.
FontAtlas* FontFreeType::createFontAtlas() {
    FontAtlas* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas) {
        log("FontFreeType: out of memory for an atlas of '%s'", _fontName.c_str());
        release();
        return nullptr;
    }
    // A fixed glyph set is rendered into the atlas now; if its collection cannot be converted, the
    // atlas starts empty.
    if (_glyphSetKind != GlyphSetKind::DYNAMIC) {
        std::u16string glyphs;
        const char* collection = getCurrentGlyphCollection();
        if (collection && StringUtils::UTF8ToUTF16(collection, glyphs)) {
            atlas->renderMissingLetters(glyphs);
        }
    }
    // The creation reference passes to the atlas, which holds the font now.
    release();
    return atlas;
}

} // namespace kite
