/*
 * Implements the colour arithmetic, path builders, outlined shapes, text and the xorshift
 * generator declared in Draw.h. Text goes through a single FreeType face kept in a function-local
 * static. loadPictureFont must succeed before any text call, and releasePictureFont tears the face
 * down again. Shape helpers build a path, then fill or stroke it, leaving no path behind.
 */
#include "Draw.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace assetgen {

const Colour kInk = {0.10, 0.07, 0.09, 1.0};

Colour hex(unsigned rgb, double alpha) {
    // Each channel is shifted out and scaled to 0..1: 0x9ab0c8 gives 154/255, 176/255 and 200/255.
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Colour shade(Colour c, double factor) {
    if (factor <= 1.0) return {c.r * factor, c.g * factor, c.b * factor, c.a};
    // Above 1, the excess blends towards white and is capped at 1. A factor of 1.25 moves each
    // channel a quarter of the way to 1, and anything from 2 upwards gives white. Alpha is kept in
    // both branches.
    const double t = std::min(1.0, factor - 1.0);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Colour mix(Colour a, Colour b, double t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

Colour withAlpha(Colour c, double alpha) {
    c.a = alpha;
    return c;
}

void setColour(cairo_t* cr, Colour c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void fillAndStroke(cairo_t* cr, Colour fill, Colour outline, double outlineWidth) {
    setColour(cr, fill);
    if (outlineWidth > 0) {
        // The path is preserved so that the outline strokes the same shape; the stroke then clears
        // it.
        cairo_fill_preserve(cr);
        setColour(cr, outline);
        cairo_set_line_width(cr, outlineWidth);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

void limb(cairo_t* cr, const std::vector<Vec>& points, double width, Colour fill, double outlineWidth,
          Colour outline) {
    if (points.empty()) return;
    auto path = [&]() {
        cairo_move_to(cr, points[0].x, points[0].y);
        // A lone point gets a tiny segment so that its round caps still stroke a dot.
        if (points.size() == 1) cairo_line_to(cr, points[0].x + 0.01, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (outlineWidth > 0) {
        // The outline is a wider stroke, outlineWidth on each side, laid down first. The path is
        // rebuilt because cairo_stroke consumes it, and the fill-coloured stroke then covers the
        // middle.
        path();
        setColour(cr, outline);
        cairo_set_line_width(cr, width + 2 * outlineWidth);
        cairo_stroke(cr);
    }
    path();
    setColour(cr, fill);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void ellipsePath(cairo_t* cr, Vec centre, double rx, double ry, double rotation) {
    // The transform is undone by cairo_restore, but the path keeps the scaled circle's shape.
    // new_sub_path stops a line being drawn from any earlier current point.
    cairo_save(cr);
    cairo_translate(cr, centre.x, centre.y);
    cairo_rotate(cr, radians(rotation));
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void polygonPath(cairo_t* cr, const std::vector<Vec>& points) {
    if (points.empty()) return;
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
}

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // The radius is capped at half the shorter side so the corner arcs cannot overlap; the four
    // arcs then run corner to corner.
    radius = std::min(radius, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, Vec centre, double radius, Colour fill, Colour outline, double outlineWidth) {
    ellipsePath(cr, centre, radius, radius);
    fillAndStroke(cr, fill, outline, outlineWidth);
}

void fillRect(cairo_t* cr, double x, double y, double w, double h, Colour c) {
    cairo_rectangle(cr, x, y, w, h);
    setColour(cr, c);
    cairo_fill(cr);
}

void fillVerticalGradient(cairo_t* cr, double y0, Colour a, double y1, Colour b) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, a.r, a.g, a.b, a.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, b.r, b.g, b.b, b.a);
    // The source holds its own reference to the pattern, so the pattern can be destroyed right
    // after the fill.
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

namespace {

struct PictureFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
};

PictureFont& pictureFont() {
    // One instance serves the whole process; its null members mean that no font is loaded.
    static PictureFont font;
    return font;
}

// Text is laid out in a flipped frame so that glyphs stand upright in the
// y-up canvas.
void prepareText(cairo_t* cr, double size) {
    cairo_set_font_face(cr, pictureFont().cairoFace);
    cairo_set_font_size(cr, size);
}

} // namespace

bool loadPictureFont(const std::string& path) {
    PictureFont& font = pictureFont();
    // A second load is a no-op that reports success, whatever the path.
    if (font.cairoFace) return true;
    if (FT_Init_FreeType(&font.library) != 0) return false;
    if (FT_New_Face(font.library, path.c_str(), 0, &font.face) != 0) {
        std::fprintf(stderr, "assetgen: cannot read the font %s\n", path.c_str());
        FT_Done_FreeType(font.library);
        font.library = nullptr;
        return false;
    }
    font.cairoFace = cairo_ft_font_face_create_for_ft_face(font.face, 0);
    return true;
}

void releasePictureFont() {
    PictureFont& font = pictureFont();
    // Teardown runs in order: the cairo face, then cairo's static caches, then the FreeType face
    // and library. Resetting the struct lets loadPictureFont run again afterwards.
    if (font.cairoFace) cairo_font_face_destroy(font.cairoFace);
    // cairo may keep the face in its caches a little longer; let it go first.
    cairo_debug_reset_static_data();
    if (font.face) FT_Done_Face(font.face);
    if (font.library) FT_Done_FreeType(font.library);
    font = PictureFont();
}

double textWidth(cairo_t* cr, const std::string& utf8, double size) {
    cairo_save(cr);
    prepareText(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    cairo_restore(cr);
    // This is the pen advance, not the ink width, so it includes the side bearings.
    return extents.x_advance;
}

TextBox textBox(cairo_t* cr, const std::string& utf8, double size, Vec at, double align) {
    cairo_save(cr);
    prepareText(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    cairo_restore(cr);
    // Glyph extents run y down from the baseline; the canvas runs y up.
    TextBox box;
    box.left = at.x - extents.x_advance * align + extents.x_bearing;
    box.right = box.left + extents.width;
    // Cairo's y_bearing is negative above the baseline, so subtracting it lifts the top above at.y
    // in the y-up canvas.
    box.top = at.y - extents.y_bearing;
    box.bottom = box.top - extents.height;
    return box;
}

double textSizeToFit(cairo_t* cr, const std::string& utf8, double most, double width, double outlinePerSize) {
    // Glyph widths grow with the size, so one measure gives the scale.
    const TextBox unit = textBox(cr, utf8, 100, {0, 0}, 0);
    // The width per unit of size includes the outline on both sides. For example, 300 pixels of
    // ink at size 100 with outlinePerSize 0.05 gives 3.1 per unit of size, so a width of 62 yields
    // size 20, capped by `most`. Empty text gives 0 per size and returns `most`.
    const double perSize = (unit.right - unit.left) / 100 + 2 * outlinePerSize;
    return perSize > 0 ? std::min(most, width / perSize) : most;
}

void drawText(cairo_t* cr, const std::string& utf8, double size, Vec at, double align, Colour fill,
              Colour outline, double outlineWidth) {
    cairo_save(cr);
    prepareText(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    // The origin moves back by `align` of the advance, then y is flipped so that glyphs, which
    // cairo lays out y down, stand upright.
    cairo_translate(cr, at.x - extents.x_advance * align, at.y);
    cairo_scale(cr, 1, -1);
    cairo_move_to(cr, 0, 0);
    cairo_text_path(cr, utf8.c_str());
    if (outlineWidth > 0) {
        setColour(cr, outline);
        // The stroke is twice outlineWidth wide and drawn before the fill, so only its outer half
        // shows. stroke_preserve keeps the path for that fill.
        cairo_set_line_width(cr, outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColour(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

unsigned Random::next() {
    // Xorshift with shifts 13, 17 and 5 never turns a nonzero state into zero; the constructor's
    // guard against zero keeps the sequence from sticking.
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return _state;
}

} // namespace assetgen
