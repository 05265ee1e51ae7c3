/*
 * Lays out and rasterises text with FreeType for the device. resolveFontFile picks a readable font
 * file, FaceSet opens it together with lazily opened fallback faces from memory-mapped regular
 * files, and layOut places one glyph per character and breaks lines. measureText returns the
 * laid-out size. renderText also sizes a premultiplied RGBA bitmap, then draws every stroke and
 * every fill over it through blend. Each call builds and releases its own FreeType library and
 * faces, so nothing is shared between calls.
 */
#include "platform/device/TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <strings.h> // strcasecmp

#include "base/FileUtils.h"
#include "base/Log.h"

namespace kite {
namespace device {

namespace {

const char* const kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kCJKFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Maps a font's file or family name, compared without case, to the path of the file.
struct ShippedFont {
    const char* name;
    const char* file;
};

// The fonts the project ships (scripts/packages.txt), by file and family
// names.
const ShippedFont kShippedFonts[] = {
    {"DejaVuSans", kDefaultFont},
    {"DejaVu Sans", kDefaultFont},
    {"DejaVuSans-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"DejaVu Sans Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"DejaVuSansMono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    {"DejaVu Sans Mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    {"DejaVuSansMono-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"},
    {"DejaVuSerif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
    {"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
    {"DejaVuSerif-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"},
    {"WenQuanYiMicroHei", kCJKFont},
    {"WenQuanYi Micro Hei", kCJKFont},
    {"wqy-microhei", kCJKFont},
};

// An empty path is refused before access() is asked.
bool readable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

// The name's last path component without its extension.
std::string bareName(const std::string& name) {
    // Example: "fonts/My Font.ttf" gives "My Font"; because dot > 0 is required, ".hidden" stays
    // whole.
    const size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return base;
}

bool isSpace(char32_t c) {
    // The blanks are space, tab, the ideographic space and the no-break space; a line may break
    // after them, and they take no room at a line's end.
    return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0;
}

bool isCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// The faces of one call: the chosen font first, then DejaVu Sans and the CJK
// font for characters it lacks, opened when first needed.
class FaceSet {
public:
    // Each face is released before the mapping it reads, and the library last.
    ~FaceSet() {
        for (int i = 0; i < 3; ++i) {
            if (_faces[i]) FT_Done_Face(_faces[i]);
            if (_files[i].bytes) munmap(_files[i].bytes, _files[i].length);
        }
        if (_library) FT_Done_FreeType(_library);
    }

    bool open(const std::string& primary, float pixelSize) {
        // The negated comparison also refuses NaN. The 26.6 size is pixels times 64, so 12 px
        // gives 768, and a size as small as 0.01 gives 0 and is refused below.
        if (!(pixelSize > 0.0f) || pixelSize > 65535.0f) {
            log("Device: text of font size %g cannot be drawn", static_cast<double>(pixelSize));
            return false;
        }
        _size = static_cast<FT_F26Dot6>(pixelSize * 64.0f);
        if (_size <= 0 || FT_Init_FreeType(&_library) != 0) {
            // Reset so that the destructor does not release a library that was not made.
            _library = nullptr;
            return false;
        }
        _paths[0] = primary;
        _paths[1] = kDefaultFont;
        _paths[2] = kCJKFont;
        // Only the primary face must open; a missing fallback leaves its slot null and faceFor
        // skips it.
        if (!face(0)) {
            log("Device: the font '%s' cannot be opened%s%s", primary.c_str(), _notAFile.empty() ? "" : ": ",
                _notAFile.c_str());
            return false;
        }
        return true;
    }

    FT_Library library() const { return _library; }
    FT_Face primary() { return face(0); }

    // The first face that maps the character; the primary face (and its
    // missing-glyph box) when none does.
    FT_Face faceFor(char32_t c, FT_UInt& index) {
        // The faces are tried in order: the primary, then DejaVu Sans, then the CJK font. A glyph
        // index of 0 means that the face lacks the character.
        for (int i = 0; i < 3; ++i) {
            FT_Face f = face(i);
            if (!f) continue;
            index = FT_Get_Char_Index(f, c);
            if (index != 0) return f;
        }
        index = 0;
        return face(0);
    }

private:
    FT_Face face(int i) {
        // One attempt per slot: a failure is remembered as a null face and is not retried.
        if (!_tried[i]) {
            _tried[i] = true;
            // A fallback with the same path as the primary would only repeat it, so it stays null.
            if (i > 0 && _paths[i] == _paths[0]) return nullptr;
            FT_Face f = nullptr;
            if (map(i) && FT_New_Memory_Face(_library, static_cast<const FT_Byte*>(_files[i].bytes),
                                             static_cast<FT_Long>(_files[i].length), 0, &f) == 0) {
                // The Unicode charmap lets FT_Get_Char_Index take code points, and at 72 dpi a
                // 26.6 point size equals pixels.
                FT_Select_Charmap(f, FT_ENCODING_UNICODE);
                if (FT_Set_Char_Size(f, 0, _size, 72, 72) != 0) {
                    FT_Done_Face(f);
                    f = nullptr;
                }
            }
            _faces[i] = f;
        }
        return _faces[i];
    }

    // Maps the font's file, as FreeType maps one it opens itself, but opens
    // only a regular file: FreeType's own open would wait on a FIFO for
    // ever. What else has the name is kept for the primary font's line.
    bool map(int i) {
        int64_t size = 0;
        std::string notAFile;
        // A negative descriptor means nothing was opened; only the primary's reason is kept, for
        // the log line in open().
        const int fd = FileUtils::openRegularFile(_paths[i], size, notAFile);
        if (i == 0) _notAFile = notAFile;
        if (fd < 0) return false;
        // A zero-length file is treated like a failed mapping, and the mapping outlives the
        // descriptor closed next.
        void* bytes = size > 0 ? mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
        ::close(fd);
        if (bytes == MAP_FAILED) return false;
        _files[i] = {bytes, static_cast<size_t>(size)};
        return true;
    }

    struct MappedFile {
        void* bytes = nullptr;
        size_t length = 0;
    };

    FT_Library _library = nullptr;
    FT_F26Dot6 _size = 0;
    std::string _paths[3];
    // Each face reads its file's mapping, unmapped after the face is done.
    MappedFile _files[3];
    FT_Face _faces[3] = {nullptr, nullptr, nullptr};
    bool _tried[3] = {false, false, false};
    std::string _notAFile;
};

// One entry per character of the text, including line feeds and controls, which keep a null face
// and no advance.
struct PlacedGlyph {
    FT_Face face = nullptr;
    FT_UInt index = 0;
    float kern = 0.0f;     // before the glyph, pixels
    float advance = 0.0f;  // pixels
    bool drawn = false;    // has ink to draw
};

// Indices into the text and glyphs, with end exclusive; the width leaves out trailing blanks.
struct Line {
    size_t begin = 0;
    size_t end = 0;
    float width = 0.0f;
};

struct Layout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<Line> lines;
    float width = 0.0f;
    float height = 0.0f;
    float lineHeight = 0.0f;
    float ascender = 0.0f;
};

// Example: for "ab  " with begin 0 and end 4, end drops to 2 and w = advance(a) + kern(b) +
// advance(b); the first glyph's kern is ignored because nothing precedes it on the line.
float lineWidth(const std::u32string& text, const std::vector<PlacedGlyph>& glyphs, size_t begin, size_t end) {
    // Trailing blanks take no room.
    while (end > begin && isSpace(text[end - 1])) --end;
    float w = 0.0f;
    for (size_t i = begin; i < end; ++i) {
        w += (i == begin ? 0.0f : glyphs[i].kern) + glyphs[i].advance;
    }
    return w;
}

bool layOut(const std::u32string& text, const TextStyle& style, FaceSet& faces, Layout& layout) {
    FT_Face primary = faces.primary();
    // FreeType metrics are 26.6 fixed point, so each is divided by 64 to give pixels.
    layout.lineHeight = static_cast<float>(primary->size->metrics.height) / 64.0f;
    layout.ascender = static_cast<float>(primary->size->metrics.ascender) / 64.0f;

    const size_t n = text.size();
    layout.glyphs.assign(n, PlacedGlyph());
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = text[i];
        PlacedGlyph& g = layout.glyphs[i];
        if (c < 0x20) continue; // line feeds and other controls take no room
        g.face = faces.faceFor(c, g.index);
        // A glyph that fails to load keeps advance 0 and is not drawn, but it still occupies its
        // place in the layout.
        if (FT_Load_Glyph(g.face, g.index, FT_LOAD_NO_BITMAP) == 0) {
            g.advance = static_cast<float>(g.face->glyph->advance.x) / 64.0f;
            g.drawn = !isSpace(c);
        }
        // Kerning is looked up only between neighbours from the same face, because kerning pairs
        // belong to one font.
        if (i > 0 && layout.glyphs[i - 1].face == g.face && FT_HAS_KERNING(g.face)) {
            FT_Vector delta;
            if (FT_Get_Kerning(g.face, layout.glyphs[i - 1].index, g.index, FT_KERNING_DEFAULT, &delta) == 0) {
                g.kern = static_cast<float>(delta.x) / 64.0f;
            }
        }
    }

    // Lines wrap only when the box has a positive width; otherwise they break only at line feeds.
    const float maxWidth = style.boxWidth > 0 ? static_cast<float>(style.boxWidth) : 0.0f;
    size_t start = 0;
    size_t i = 0;
    float x = 0.0f;
    size_t lastBreak = 0; // 0: no break opportunity in this line yet
    while (i < n) {
        const char32_t c = text[i];
        if (c == U'\n') {
            layout.lines.push_back({start, i, lineWidth(text, layout.glyphs, start, i)});
            start = ++i;
            x = 0.0f;
            lastBreak = 0;
            continue;
        }
        const float step = (i == start ? 0.0f : layout.glyphs[i].kern) + layout.glyphs[i].advance;
        // A blank never causes a break, because blanks may hang past the edge, and a line's first
        // character never causes one either, so each line holds at least one character. Example:
        // with glyphs 10 px wide and a limit of 35, "ab cd" reaches x = 30 after the blank
        // (lastBreak 3), and 'c' would make 40, so the line is [0,3) of width 20 and 'c' starts
        // the next.
        if (maxWidth > 0.0f && !isSpace(c) && i > start && x + step > maxWidth) {
            // Break at the last blank or CJK boundary, else inside the word.
            // A CJK character may always start the next line.
            const size_t end = isCJK(c) ? i : (lastBreak > start ? lastBreak : i);
            layout.lines.push_back({start, end, lineWidth(text, layout.glyphs, start, end)});
            start = end;
            while (start < n && isSpace(text[start])) ++start;
            i = start;
            x = 0.0f;
            lastBreak = 0;
            continue;
        }
        x += step;
        ++i;
        if (isSpace(c) || isCJK(c)) lastBreak = i;
    }
    // Empty text gives no lines, so its width and height are 0, and a final line feed adds no
    // empty line.
    if (start < n) {
        layout.lines.push_back({start, n, lineWidth(text, layout.glyphs, start, n)});
    }
    for (const Line& line : layout.lines) layout.width = std::max(layout.width, line.width);
    layout.height = layout.lineHeight * static_cast<float>(layout.lines.size());
    return true;
}

// Composites 8-bit coverage in a colour over the premultiplied bitmap.
void blend(TextBitmap& out, const FT_Bitmap& bitmap, long left, long top, const Color3B& color) {
    // Only 8-bit grey coverage is blended, and rows shorter than the width are refused.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer) return;
    const long w = static_cast<long>(bitmap.width);
    const long h = static_cast<long>(bitmap.rows);
    const long pitch = bitmap.pitch;
    const long absPitch = pitch < 0 ? -pitch : pitch;
    if (absPitch < w) return;
    // With a negative pitch the rows are stored bottom up, so first points at the top row and
    // stepping by the pitch walks down the glyph.
    const unsigned char* first = bitmap.buffer + (pitch < 0 ? (h - 1) * absPitch : 0);
    for (long y = 0; y < h; ++y) {
        const long py = top + y;
        if (py < 0 || py >= out.height) continue;
        const unsigned char* row = first + y * pitch;
        for (long x = 0; x < w; ++x) {
            const long px = left + x;
            if (px < 0 || px >= out.width) continue;
            const unsigned a = row[x];
            if (a == 0) continue;
            uint8_t* d = &out.rgba[static_cast<size_t>((py * out.width + px) * 4)];
            const unsigned keep = 255u - a;
            // Premultiplied "over": colour times coverage plus destination times 255 minus
            // coverage, rounded by adding 127 before dividing. Example: coverage 128 of red 255
            // over 0 gives (32640 + 127) / 255 = 128.
            d[0] = static_cast<uint8_t>((color.r * a + d[0] * keep + 127u) / 255u);
            d[1] = static_cast<uint8_t>((color.g * a + d[1] * keep + 127u) / 255u);
            d[2] = static_cast<uint8_t>((color.b * a + d[2] * keep + 127u) / 255u);
            d[3] = static_cast<uint8_t>((255u * a + d[3] * keep + 127u) / 255u);
        }
    }
}

// A glyph (26.6 sizes) no larger than the bitmap with room to spare; a
// damaged font could otherwise have FreeType render glyphs of any size.
bool withinBitmap(FT_Pos width, FT_Pos height, const TextBitmap& out) {
    // Shifting right by 6 turns 26.6 into whole pixels; for a 100 x 40 bitmap the limit is 264 px.
    const FT_Pos limit = static_cast<FT_Pos>(std::max(out.width, out.height)) * 2 + 64;
    return (width >> 6) <= limit && (height >> 6) <= limit;
}

void drawStroke(TextBitmap& out, FT_Stroker stroker, const PlacedGlyph& g, long penX,
                long baseline, const Color3B& color) {
    // Only outline glyphs can be stroked; bitmap-only glyphs get no stroke.
    if (FT_Load_Glyph(g.face, g.index, FT_LOAD_NO_BITMAP) != 0 || g.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(g.face->glyph, &glyph) != 0) return;
    // With destroy set to 1, the stroked glyph and then the bitmap replace the glyph in place, so
    // the single FT_Done_Glyph below releases whichever one is left.
    bool drawable = FT_Glyph_Stroke(&glyph, stroker, 1) == 0;
    if (drawable) {
        FT_BBox box;
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_SUBPIXELS, &box);
        drawable = withinBitmap(box.xMax - box.xMin, box.yMax - box.yMin, out) &&
                   FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
    }
    if (drawable) {
        const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        // The bitmap's top is measured upward from the baseline, so it is subtracted in the
        // bitmap's downward rows.
        blend(out, bitmapGlyph->bitmap, penX + bitmapGlyph->left, baseline - bitmapGlyph->top, color);
    }
    FT_Done_Glyph(glyph);
}

void drawFill(TextBitmap& out, const PlacedGlyph& g, long penX, long baseline, const Color3B& color) {
    // The glyph is loaded again because the face's slot holds only the glyph loaded last.
    if (FT_Load_Glyph(g.face, g.index, FT_LOAD_NO_BITMAP) != 0) return;
    const FT_GlyphSlot slot = g.face->glyph;
    if (!withinBitmap(slot->metrics.width, slot->metrics.height, out) ||
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return;
    }
    blend(out, slot->bitmap, penX + slot->bitmap_left, baseline - slot->bitmap_top, color);
}

} // namespace

// Order: the given file if readable, then a shipped font whose name matches the bare font name,
// else DejaVu Sans, whose path is not checked here, so open() logs if it is missing.
std::string resolveFontFile(const std::string& fontFile, const std::string& fontName) {
    if (readable(fontFile)) return fontFile;
    const std::string base = bareName(fontName);
    for (const ShippedFont& font : kShippedFonts) {
        if (strcasecmp(font.name, base.c_str()) == 0 && readable(font.file)) return font.file;
    }
    return kDefaultFont;
}

// Measures without allocating a bitmap: the size holds no stroke margin and no box, but wrapping
// still follows the box width.
bool measureText(const std::u32string& text, const TextStyle& style, float& width, float& height) {
    FaceSet faces;
    if (!faces.open(resolveFontFile(style.fontFile, style.fontName), style.fontSize)) return false;
    Layout layout;
    try {
        layOut(text, style, faces, layout);
    } catch (const std::bad_alloc&) {
        log("Device: out of memory laying out a text of %zu characters", text.size());
        return false;
    }
    width = layout.width;
    height = layout.height;
    return true;
}

bool renderText(const std::u32string& text, const TextStyle& style, int maxSide, TextBitmap& out) {
    FaceSet faces;
    if (!faces.open(resolveFontFile(style.fontFile, style.fontName), style.fontSize)) return false;
    Layout layout;
    try {
        layOut(text, style, faces, layout);
    } catch (const std::bad_alloc&) {
        log("Device: out of memory laying out a text of %zu characters", text.size());
        return false;
    }

    // Sizes in 64 bits: boxes and texts of any size are measured before
    // anything is allocated.
    const int64_t textW = static_cast<int64_t>(std::ceil(layout.width));
    const int64_t textH = static_cast<int64_t>(std::ceil(layout.height));
    const int64_t boxW = style.boxWidth;
    const int64_t boxH = style.boxHeight;
    int64_t verticalStart = 0;
    // A vertical of 1 keeps the text at the top, 3 centres it, and any other value puts it at the
    // bottom. Example: a box height of 100 and a text height of 40 with 3 gives 30.
    if (boxH > textH && style.vertical != 1) {
        verticalStart = style.vertical == 3 ? (boxH - textH) / 2 : boxH - textH;
    }
    // The stroke adds ceil(strokeSize) on each side, with a negative size counted as 0. Example:
    // 1.5 makes 2, so 4 px are added to each dimension.
    const int64_t stroke = style.stroke ? static_cast<int64_t>(std::ceil(std::max(style.strokeSize, 0.0f))) : 0;
    const int64_t width = (boxW > textW ? boxW : textW) + 2 * stroke;
    const int64_t height = (boxH > textH ? boxH : textH) + 2 * stroke;
    if (width <= 0 || height <= 0) {
        log("Device: the text has no size to draw");
        return false;
    }
    // Checked before allocation, so the casts to int and size_t below stay in range.
    if (width > maxSide || height > maxSide) {
        log("Device: a text bitmap of %lld x %lld exceeds the largest texture side, %d",
            static_cast<long long>(width), static_cast<long long>(height), maxSide);
        return false;
    }
    TextBitmap bitmap;
    try {
        bitmap.rgba.assign(static_cast<size_t>(width * height * 4), 0);
    } catch (const std::bad_alloc&) {
        log("Device: out of memory for a text bitmap of %lld x %lld", static_cast<long long>(width),
            static_cast<long long>(height));
        return false;
    }
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);

    // The text box: inset by the stroke on every side.
    const float boxLeft = static_cast<float>(stroke);
    // The inner width is the larger of the box and the text, and lines are aligned inside it.
    const float boxInner = static_cast<float>(width - 2 * stroke);
    const float boxTop = static_cast<float>(stroke + verticalStart);

    FT_Stroker stroker = nullptr;
    if (style.stroke && style.strokeSize > 0.0f) {
        if (FT_Stroker_New(faces.library(), &stroker) == 0) {
            // strokeSize * 32 is half the stroke size in 26.6 units. Example: a strokeSize of 4
            // gives 128.
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(style.strokeSize * 32.0f), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        } else {
            // If no stroker can be made, the loop below starts at the fill pass and the text is
            // drawn without a stroke.
            stroker = nullptr;
        }
    }
    // Two passes: every stroke, then every fill over them.
    for (int pass = stroker ? 0 : 1; pass < 2; ++pass) {
        for (size_t l = 0; l < layout.lines.size(); ++l) {
            const Line& line = layout.lines[l];
            float pen = boxLeft;
            // A horizontal of 3 centres each line, 2 puts it at the right edge, and any other
            // value keeps it at the left edge.
            if (style.horizontal == 3) {
                pen += (boxInner - line.width) / 2.0f;
            } else if (style.horizontal == 2) {
                pen += boxInner - line.width;
            }
            const long baseline = std::lround(boxTop + layout.ascender + layout.lineHeight * static_cast<float>(l));
            for (size_t i = line.begin; i < line.end; ++i) {
                const PlacedGlyph& g = layout.glyphs[i];
                // A line's first kern is skipped, as in lineWidth, so the pen matches the measured
                // width.
                if (i > line.begin) pen += g.kern;
                if (g.drawn) {
                    // The pen is rounded for each glyph while the sum stays in floats, so rounding
                    // errors do not add up along the line.
                    const long penX = std::lround(pen);
                    if (pass == 0) {
                        drawStroke(bitmap, stroker, g, penX, baseline, style.strokeColor);
                    } else {
                        drawFill(bitmap, g, penX, baseline, style.fill);
                    }
                }
                pen += g.advance;
            }
        }
    }
    if (stroker) FT_Stroker_Done(stroker);
    // The output is replaced only here; every earlier failure leaves the caller's bitmap
    // untouched.
    out = std::move(bitmap);
    return true;
}

} // namespace device
} // namespace kite
