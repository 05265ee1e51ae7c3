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

// A round thing in the sky: its centre and radius in the field's units.
struct Disc {
    double x, y, radius;
};

// The moor's moon, high at the top left between the shells and grenades and
// the score's plate. The play screen shows the field from its left edge at
// every width from 1024 (4:3) to 1820.4 (21:9), and its pieces move with
// that width: the lives, the pause button and the game-over life offer
// with the right edge, the score's plate, PAUSED and the game-over
// statistics and SHARE with its middle or more. This corner is the one
// stretch of sky that none of them reaches at any width: the grenade count
// ends near x 185, the plate starts at x 390 at its leftmost (4:3), the
// first statistics row tops out at y 637. The moon, its rim included,
// keeps 13 units of sky or more to each of them and to the screen's top.
constexpr Disc kMoorMoon = {288, 702, 50};

// Stage 0 the moor, 1 the farm, 2 the town, over the columns left to right
// (left at most 0, right at least kFieldComposedW); kFieldH high.
void drawField(cairo_t* cr, int stage, double left, double right);
// The moor alone, its moon where given (the title stands on it and puts
// the moon by its own pieces).
void moorField(cairo_t* cr, double left, double right, const Disc& moon = kMoorMoon);

} // namespace assetgen
