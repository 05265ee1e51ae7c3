// Drawing helpers shared by every picture: flat colours, outlined shapes and
// text. All take the canvas's y-up, centre-origin coordinates.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "Geometry.h"

namespace assetgen {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB.
Colour hex(unsigned rgb, double alpha = 1.0);
// Darker (factor < 1) or lighter (factor > 1), towards black or white.
Colour shade(Colour c, double factor);
Colour mix(Colour a, Colour b, double t);
Colour withAlpha(Colour c, double alpha);

extern const Colour kInk; // outline colour of every figure

void setColour(cairo_t* cr, Colour c);

// Fills the current path, then strokes it with the outline (keeps nothing).
void fillAndStroke(cairo_t* cr, Colour fill, Colour outline, double outlineWidth);

// A limb: segments through the points, round ends, `width` thick, with an
// outline of `outlineWidth` on each side.
void limb(cairo_t* cr, const std::vector<Vec>& points, double width, Colour fill, double outlineWidth = 2.5,
          Colour outline = kInk);

void ellipsePath(cairo_t* cr, Vec centre, double rx, double ry, double rotation = 0);
void polygonPath(cairo_t* cr, const std::vector<Vec>& points);
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double radius);
void circle(cairo_t* cr, Vec centre, double radius, Colour fill, Colour outline = kInk, double outlineWidth = 2.5);
// A filled rectangle without outline, (x, y) its bottom-left corner.
void fillRect(cairo_t* cr, double x, double y, double w, double h, Colour c);

// Linear gradient helper: vertical from y0 (colour a) to y1 (colour b).
void fillVerticalGradient(cairo_t* cr, double y0, Colour a, double y1, Colour b);

// Text in the bundled Latin font (bold), centred on `at` horizontally by
// `align` (0 left, 0.5 centre, 1 right), its baseline at `at.y`. An outline
// of `outlineWidth` (0 for none) is drawn under the fill.
void drawText(cairo_t* cr, const std::string& utf8, double size, Vec at, double align, Colour fill,
              Colour outline = kInk, double outlineWidth = 0);
// Width of the text at that size.
double textWidth(cairo_t* cr, const std::string& utf8, double size);

// Where the glyphs of a text drawn by drawText at `at` with `align` put ink
// (y up; the outline not included).
struct TextBox {
    double left = 0, right = 0, bottom = 0, top = 0;
};
TextBox textBox(cairo_t* cr, const std::string& utf8, double size, Vec at, double align);
// The largest size up to `most` at which the text's glyphs, with an outline
// of outlinePerSize x size around them, are no wider than `width`.
double textSizeToFit(cairo_t* cr, const std::string& utf8, double most, double width, double outlinePerSize = 0);

// Loads the Latin font used in pictures; false when the file cannot be read.
bool loadPictureFont(const std::string& path);
void releasePictureFont();

// A deterministic pseudo-random sequence (xorshift), so that scattered
// details are the same in every run.
class Random {
public:
    explicit Random(unsigned seed) : _state(seed * 2654435761u + 0x9E3779B9u) { if (!_state) _state = 1; }
    unsigned next();
    // Uniform in [0, 1).
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }
    double range(double a, double b) { return a + (b - a) * unit(); }

private:
    unsigned _state;
};

} // namespace assetgen
