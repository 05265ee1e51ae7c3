// The three play fields (the moor, the farm, the town), drawn in design
// units on y-up, bottom-left coordinates. Each field is composed on the
// columns 0 to kFieldComposedW (a 16:9 screen at the design height) and
// can be drawn over any wider span: beyond the composed columns the same
// scenery goes on (the sky, hills, fences and ground run on, and the
// scattered and single pieces continue with new ones), so a wider screen
// sees more of the place rather than a stretched or repeated picture.
#pragma once

#include <cairo.h>

namespace assetgen {

constexpr double kFieldComposedW = 1366, kFieldH = 768;
// The top of the ground the lanes stand on (zombies' soles are at 10 to 60
// design units times the play scale, up to about 100 on wide screens).
constexpr double kGroundTop = 165;

// Stage 0 the moor, 1 the farm, 2 the town, over the columns left to right
// (left at most 0, right at least kFieldComposedW); kFieldH high.
void drawField(cairo_t* cr, int stage, double left, double right);
// The moor alone (the title stands on it).
void moorField(cairo_t* cr, double left, double right);

} // namespace assetgen
