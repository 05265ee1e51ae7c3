/*
 * Paints three backdrops (moor, farm, burning town) with cairo over any column range that contains
 * the composed width, and drawField picks one by stage. Each field paints back to front: sky and
 * far scenery come first, and the ground band comes at or near the end, over the feet of whatever
 * stands on it. Composed pieces come from fixed seeds and fixed grids, so they land in the same
 * places at every width. extensions() names the extra spans, share() scales piece counts to their
 * width, and extensionRandom() gives each span its own sequence, so the extra pieces never shift
 * the composed ones.
 */
#include "Fields.h"

#include <cmath>
#include <vector>

#include "Draw.h"

namespace assetgen {

namespace {

// A run of columns.
struct Span {
    double left, right;
    double width() const { return right - left; }
};

// The parts of left..right outside the composed columns: where the
// scenery goes on.
std::vector<Span> extensions(double left, double right) {
    // There are at most two spans, left to 0 and kFieldComposedW to right. A range of exactly 0 to
    // kFieldComposedW gives none, so each loop over the result adds nothing.
    std::vector<Span> spans;
    if (left < 0) spans.push_back({left, 0});
    if (right > kFieldComposedW) spans.push_back({kFieldComposedW, right});
    return spans;
}

// The scattered pieces beyond the composed columns come from their own
// sequences, so those within them stay where they were composed.
Random extensionRandom(unsigned seed, const Span& e) {
    // The left span adds 1000 and the right one 2000. Seed 17 therefore gives 1017 and 2017, which
    // differ from each other and from the composed sequence 17.
    return Random(seed + (e.left < 0 ? 1000u : 2000u));
}

// How many of `count` pieces scattered over the composed columns fall to
// a span of that width at the same density.
int share(int count, const Span& e) {
    // The count is rounded to nearest: 260 specks over a 227-wide span give 43.2, so 43. Nine
    // graves need a span of about 76 columns before the result reaches 1.
    return static_cast<int>(std::lround(count * e.width() / kFieldComposedW));
}

// The last point of the grid start + k x step at or before x.
double gridAtOrBefore(double start, double step, double x) {
    // Example: start 20, step 46 and x −100 give floor(−120 / 46) = −3, so −118. Grids begun here
    // keep the same columns for every left edge.
    return start + step * std::floor((x - start) / step);
}

void skyGradient(cairo_t* cr, double left, double right, Colour top, Colour horizon) {
    cairo_rectangle(cr, left, 0, right - left, kFieldH);
    fillVerticalGradient(cr, kFieldH, top, kGroundTop, horizon);
}

// Rolling hills along a base height, sampled every 8 columns from the same
// grid wherever they start.
void hills(cairo_t* cr, double left, double right, double base, double amplitude, double wavelength, double phase,
           Colour c) {
    // Sampling from the multiple of 8 at or before left gives every call the same x values, so
    // outlines drawn over different ranges agree where they overlap.
    const double first = gridAtOrBefore(0, 8, left);
    cairo_move_to(cr, first, 0);
    for (double x = first; x <= right + 10; x += 8) {
        const double y = base + amplitude * (0.6 * std::sin(x / wavelength + phase) + 0.4 * std::sin(x / (wavelength * 0.37) + phase * 2));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, right + 10, 0);
    cairo_close_path(cr);
    setColour(cr, c);
    cairo_fill(cr);
}

// A bare tree; `facing` -1 turns its branches the other way.
void deadTree(cairo_t* cr, Vec base, double height, Colour c, double facing = 1) {
    // Only x offsets take facing, so −1 mirrors the trunk and every branch about the base. Lengths
    // and widths scale with height.
    auto at = [&](double dx, double dy) { return base + Vec{facing * dx, dy}; };
    limb(cr, {base, at(6, height * 0.5), at(-4, height)}, height * 0.07, c, 0);
    limb(cr, {at(5, height * 0.45), at(height * 0.35, height * 0.75)}, height * 0.035, c, 0);
    limb(cr, {at(2, height * 0.65), at(-height * 0.3, height * 0.9)}, height * 0.03, c, 0);
    limb(cr, {at(height * 0.2, height * 0.62), at(height * 0.28, height * 0.52)}, height * 0.02, c, 0);
}

void tombstone(cairo_t* cr, Vec base, double w, double h, double tilt, Colour c) {
    cairo_save(cr);
    // Translating to the base before rotating by tilt degrees makes a tilted stone pivot on the
    // ground line. The restore keeps the transform from reaching later drawing.
    cairo_translate(cr, base.x, base.y);
    cairo_rotate(cr, radians(tilt));
    cairo_new_path(cr);
    cairo_move_to(cr, -w / 2, 0);
    cairo_line_to(cr, -w / 2, h - w / 2);
    // Sweeping from π down to 0 about (0, h − w/2) passes through (0, h), so the rounded top ends
    // at exactly height h.
    cairo_arc_negative(cr, 0, h - w / 2, w / 2, kPi, 0);
    cairo_line_to(cr, w / 2, 0);
    cairo_close_path(cr);
    fillAndStroke(cr, c, kInk, 3);
    limb(cr, {{0, h * 0.35}, {0, h * 0.75}}, 4, shade(c, 0.7), 0);
    limb(cr, {{-w * 0.22, h * 0.62}, {w * 0.22, h * 0.62}}, 4, shade(c, 0.7), 0);
    cairo_restore(cr);
}

void speck(cairo_t* cr, Random& random, double left, double right, Colour c) {
    const Vec p{random.range(left, right), random.range(0, kGroundTop - 8)};
    ellipsePath(cr, p, random.range(2, 6), random.range(1, 2.5));
    setColour(cr, withAlpha(c, random.range(0.25, 0.6)));
    cairo_fill(cr);
}

// The ground band: a base colour, faint lane lines, scattered specks, and a
// darker edge along its top.
void groundBand(cairo_t* cr, double left, double right, Colour top, Colour bottom, Colour speckColour, unsigned seed) {
    cairo_rectangle(cr, left, 0, right - left, kGroundTop);
    fillVerticalGradient(cr, kGroundTop, top, 0, bottom);
    // Lanes 0, 2, … 10 give six lines at y 12, 25, 38, 51, 64 and 77, each running 5 columns past
    // both ends of the range.
    for (int lane = 0; lane <= 10; lane += 2) {
        const double y = 12 + lane * 6.5;
        limb(cr, {{left - 5, y}, {right + 5, y}}, 2, withAlpha(shade(bottom, 1.25), 0.35), 0);
    }
    Random random(seed);
    // The 260 composed specks always come from seed over 0 to kFieldComposedW, whatever the range,
    // so they match at every width. Extra spans add their share at the same density.
    for (int i = 0; i < 260; ++i) speck(cr, random, 0, kFieldComposedW, speckColour);
    for (const Span& e : extensions(left, right)) {
        Random more = extensionRandom(seed, e);
        for (int i = share(260, e); i > 0; --i) speck(cr, more, e.left, e.right, speckColour);
    }
    limb(cr, {{left - 5, kGroundTop}, {right + 5, kGroundTop}}, 6, shade(top, 0.55), 0);
}

// A full moon with two craters.
void moonDisc(cairo_t* cr, const Disc& moon) {
    const Vec c{moon.x, moon.y};
    const double r = moon.radius;
    circle(cr, c, r, hex(0xf4e9c8), hex(0xd8c89a), 4);
    circle(cr, c + Vec{0.29 * r, 0.2 * r}, 0.17 * r, hex(0xe4d7b0), kInk, 0);
    circle(cr, c + Vec{-0.34 * r, -0.3 * r}, 0.1 * r, hex(0xe4d7b0), kInk, 0);
}

} // namespace

void moorField(cairo_t* cr, double left, double right, const Disc& moon) {
    const double w = kFieldComposedW;
    skyGradient(cr, left, right, hex(0x1d1530), hex(0xb85a6e));
    moonDisc(cr, moon);
    hills(cr, left, right, 300, 40, 160, 0.5, hex(0x3c2a48));
    hills(cr, left, right, 230, 30, 110, 2.1, hex(0x2c2036));
    const Colour bark = hex(0x1a1220);
    deadTree(cr, {w * 0.12, 200}, 260, bark);
    deadTree(cr, {w * 0.86, 190}, 230, bark);
    for (const Span& e : extensions(left, right)) {
        // An extra tree needs a span at least 150 wide and stands 55% across it, mirrored. A span
        // from −227 to 0 gets one at x −102.15.
        if (e.width() >= 150) deadTree(cr, {e.left + e.width() * 0.55, 196}, 250, bark, -1);
    }
    // Fence posts along the graveyard.
    const Colour fence = hex(0x2a2230);
    // Posts stand on 20 + 46k. They start from the grid point at or before left − 5 (−26 for left
    // 0) and run until they pass right + 5.
    for (double x = gridAtOrBefore(20, 46, left - 5); x < right + 5; x += 46) {
        limb(cr, {{x, kGroundTop + 2}, {x, kGroundTop + 62}}, 5, fence, 0);
        polygonPath(cr, {{x - 5, kGroundTop + 60}, {x, kGroundTop + 74}, {x + 5, kGroundTop + 60}});
        setColour(cr, fence);
        cairo_fill(cr);
    }
    limb(cr, {{left - 10, kGroundTop + 48}, {right + 10, kGroundTop + 48}}, 4, fence, 0);
    const Colour stone = hex(0x8d8a9a);
    Random random(5);
    for (int i = 0; i < 9; ++i) {
        tombstone(cr, {random.range(60, w - 60), kGroundTop - 4}, random.range(40, 60), random.range(60, 95),
                  random.range(-8, 8), stone);
    }
    // Further graves, spread out along the spans beyond.
    for (const Span& e : extensions(left, right)) {
        Random more = extensionRandom(5, e);
        const int n = share(9, e);
        for (int i = 0; i < n; ++i) {
            // Each extra grave gets a slot e.width() / n wide and stands 25% to 75% along it. A
            // 227-wide span has n 1, so the grave lands between e.left + 56.75 and e.left +
            // 170.25. With n 0 the loop, and its division, never runs.
            const double x = e.left + (i + more.range(0.25, 0.75)) * e.width() / n;
            tombstone(cr, {x, kGroundTop - 4}, more.range(40, 60), more.range(60, 95), more.range(-8, 8), stone);
        }
    }
    // The band goes last so it covers the bottom 4 units of each stone, which stands at kGroundTop
    // − 4.
    groundBand(cr, left, right, hex(0x4a5230), hex(0x2f351f), hex(0x7b8a48), 7);
}

namespace {

void stars(cairo_t* cr, Random& random, int count, double left, double right) {
    for (int i = 0; i < count; ++i) {
        circle(cr, {random.range(left, right), random.range(kFieldH * 0.45, kFieldH)}, random.range(0.8, 2.2),
               hex(0xfff8e0), kInk, 0);
    }
}

// A two-storey farmhouse centred on x, with a chimney and lit windows.
void farmhouse(cairo_t* cr, double x) {
    const double w = 170, eaves = kGroundTop + 175;
    fillRect(cr, x + 38, eaves + 20, 22, 70, hex(0x4e342e));
    polygonPath(cr, {{x - w / 2, kGroundTop}, {x - w / 2, eaves}, {x + w / 2, eaves}, {x + w / 2, kGroundTop}});
    fillAndStroke(cr, hex(0x8d7b68), kInk, 4);
    polygonPath(cr, {{x - w / 2 - 14, eaves}, {x, eaves + 80}, {x + w / 2 + 14, eaves}});
    fillAndStroke(cr, hex(0x3e2723), kInk, 4);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            // With y growing upward, row 1 is the upper floor. Both of its windows and the lower
            // left one are lit, and the lower right one stays dark.
            const bool lit = row == 1 || col == 0;
            const double wx = x - 52 + col * 74, wy = kGroundTop + 24 + row * 80;
            fillRect(cr, wx, wy, 30, 40, lit ? hex(0xffd54f) : hex(0x37474f));
            limb(cr, {{wx + 15, wy}, {wx + 15, wy + 40}}, 3, hex(0x5d4037), 0);
            limb(cr, {{wx, wy + 20}, {wx + 30, wy + 20}}, 3, hex(0x5d4037), 0);
        }
    }
}

// A water tower on four legs, its tank centred on x.
void waterTower(cairo_t* cr, double x) {
    const double tankBottom = 340, tankTop = 430;
    const Colour steel = hex(0x455a64);
    // Each foot sits 1.3 times its leg's top offset from the centre, so the legs splay: −44 runs
    // from x − 57.2 at the ground to x − 44 under the tank.
    for (double leg : {-44.0, -16.0, 16.0, 44.0}) {
        limb(cr, {{x + leg * 1.3, kGroundTop}, {x + leg, tankBottom}}, 7, steel, 2);
    }
    limb(cr, {{x - 54, 250}, {x + 54, 250}}, 5, steel, 2);
    limb(cr, {{x - 56, 250}, {x + 44, tankBottom}}, 4, steel, 0);
    limb(cr, {{x + 56, 250}, {x - 44, tankBottom}}, 4, steel, 0);
    roundedRectPath(cr, x - 58, tankBottom, 116, tankTop - tankBottom, 10);
    fillAndStroke(cr, hex(0x90a4ae), kInk, 4);
    for (double band : {tankBottom + 30, tankBottom + 60}) {
        limb(cr, {{x - 56, band}, {x + 56, band}}, 3, hex(0x607d8b), 0);
    }
    polygonPath(cr, {{x - 64, tankTop}, {x, tankTop + 44}, {x + 64, tankTop}});
    fillAndStroke(cr, hex(0x546e7a), kInk, 4);
}

void farmField(cairo_t* cr, double left, double right) {
    const double w = kFieldComposedW;
    skyGradient(cr, left, right, hex(0x0b1530), hex(0x4a6aa0));
    Random starRandom(9);
    stars(cr, starRandom, 90, 0, w);
    for (const Span& e : extensions(left, right)) {
        Random more = extensionRandom(9, e);
        stars(cr, more, share(90, e), e.left, e.right);
    }
    hills(cr, left, right, 270, 25, 200, 1.0, hex(0x1f3350));
    // Barn with a lit window, a silo and a windmill.
    const double bx = w * 0.66;
    // The barn is 220 wide, starts at 0.66 of the composed width (x 901.56), has walls up to 360
    // and its roof peak at 450. The trim stroke runs 8 wider on each side and 8 higher at the
    // peak.
    polygonPath(cr, {{bx, kGroundTop}, {bx, 360}, {bx + 110, 450}, {bx + 220, 360}, {bx + 220, kGroundTop}});
    fillAndStroke(cr, hex(0x8e2a22), kInk, 4);
    polygonPath(cr, {{bx - 8, 356}, {bx + 110, 458}, {bx + 228, 356}});
    cairo_set_line_width(cr, 10);
    setColour(cr, hex(0xe8e0d0));
    cairo_stroke(cr);
    fillRect(cr, bx + 70, kGroundTop, 80, 120, hex(0x5a1a14));
    limb(cr, {{bx + 70, kGroundTop}, {bx + 150, kGroundTop + 120}}, 6, hex(0xe8e0d0), 0);
    limb(cr, {{bx + 150, kGroundTop}, {bx + 70, kGroundTop + 120}}, 6, hex(0xe8e0d0), 0);
    fillRect(cr, bx + 95, 360, 30, 30, hex(0xffd54f));
    roundedRectPath(cr, bx + 240, kGroundTop, 70, 260, 30);
    fillAndStroke(cr, hex(0x90a4ae), kInk, 4);
    const Vec hub{w * 0.2, 420};
    limb(cr, {{hub.x - 20, kGroundTop}, hub, {hub.x + 20, kGroundTop}}, 8, hex(0x37474f), 0);
    for (int b = 0; b < 4; ++b) {
        const Vec tip = hub + rotated(Vec{95, 0}, 20 + b * 90);
        limb(cr, {hub, tip}, 10, hex(0xb0bec5), 3);
    }
    circle(cr, hub, 10, hex(0x546e7a), kInk, 3);
    // Beyond the silo: the farmhouse and its water tower.
    for (const Span& e : extensions(left, right)) {
        // Only spans at least 300 wide get the farmhouse, at 32% across, and the water tower, at
        // 76%.
        if (e.width() >= 300) {
            farmhouse(cr, e.left + e.width() * 0.32);
            waterTower(cr, e.left + e.width() * 0.76);
        }
    }
    // Corn rows behind a fence.
    const auto stalk = [cr](double x, Random& random) {
        const double top = kGroundTop + 60 + random.range(0, 30);
        limb(cr, {{x, kGroundTop}, {x + 3, top}}, 4, hex(0x6d7f2a), 0);
        ellipsePath(cr, {x + 8, top - 20}, 10, 4, 30);
        setColour(cr, hex(0x8ea03a));
        cairo_fill(cr);
    };
    Random corn(11);
    for (double x = 0; x < w; x += 22) stalk(x, corn);
    // The rows go on at the same spacing past the composed columns.
    for (const Span& e : extensions(left, right)) {
        Random more = extensionRandom(11, e);
        const bool before = e.left < 0;
        // Left spans start at the grid point at or before e.left − 22 (−264 for e.left −227) and
        // stop short of 0, where the composed rows begin. Right spans start after the last
        // composed stalk at 1364, that is at 1386.
        const double from = before ? gridAtOrBefore(0, 22, e.left - 22) : gridAtOrBefore(0, 22, w - 1) + 22;
        const double to = before ? 0 : e.right + 22;
        for (double x = from; x < to; x += 22) stalk(x, more);
    }
    limb(cr, {{left - 10, kGroundTop + 40}, {right + 10, kGroundTop + 40}}, 6, hex(0x5d4037), 2);
    for (double x = gridAtOrBefore(10, 90, left - 10); x < right + 10; x += 90) {
        limb(cr, {{x, kGroundTop}, {x, kGroundTop + 56}}, 8, hex(0x5d4037), 2);
    }
    groundBand(cr, left, right, hex(0x7a5a3a), hex(0x4e3826), hex(0xa07a50), 13);
}

// One building with its rows of lit, burning and dark windows, its left
// side at x.
void building(cairo_t* cr, Random& random, double x, double bw, double bh, Colour wall) {
    // The wall is 8 narrower than bw while callers advance by bw, which leaves an 8-column gap
    // between buildings.
    fillRect(cr, x, kGroundTop, bw - 8, bh, wall);
    for (double wy = kGroundTop + 30; wy < kGroundTop + bh - 30; wy += 42) {
        for (double wx = x + 14; wx < x + bw - 36; wx += 32) {
            // Each window takes one roll: below 0.25 it is lit, below 0.35 burning, otherwise
            // dark. With bw 90 and bh 220, columns at x + 14 and x + 46 and rows 30, 72, 114 and
            // 156 above kGroundTop give eight windows and eight rolls.
            const double roll = random.unit();
            const Colour c = roll < 0.25 ? hex(0xffc14d) : roll < 0.35 ? hex(0xff7a2e) : shade(wall, 0.6);
            fillRect(cr, wx, wy, 16, 22, c);
        }
    }
}

struct BuildingSize {
    double width, height;
};

BuildingSize nextBuilding(Random& random, int row) {
    const double bw = random.range(90, 170);
    return {bw, row == 0 ? random.range(220, 420) : random.range(120, 260)};
}

// A flame of three tongues on the rubble at x.
void flame(cairo_t* cr, double x) {
    for (int f = 0; f < 3; ++f) {
        // The tongues scale to 1, 0.7 and 0.4 of full size, and each smaller, lighter one is drawn
        // over the one before.
        const Colour c = f == 0 ? hex(0xd84315) : f == 1 ? hex(0xff9800) : hex(0xffe082);
        const double s = 1 - f * 0.3;
        polygonPath(cr, {{x - 30 * s, kGroundTop}, {x - 10 * s, kGroundTop + 70 * s}, {x, kGroundTop + 45 * s},
                         {x + 12 * s, kGroundTop + 90 * s}, {x + 30 * s, kGroundTop}});
        setColour(cr, c);
        cairo_fill(cr);
    }
}

void townField(cairo_t* cr, double left, double right) {
    const double w = kFieldComposedW, h = kFieldH;
    skyGradient(cr, left, right, hex(0x2a0a0c), hex(0xe0622a));
    // Smoke plumes.
    const auto plume = [cr, h](Random& random, double from, double to) {
        circle(cr, {random.range(from, to), random.range(h * 0.55, h)}, random.range(40, 90), hex(0x3a2020, 0.35),
               kInk, 0);
    };
    Random smoke(15);
    for (int i = 0; i < 16; ++i) plume(smoke, 0, w);
    for (const Span& e : extensions(left, right)) {
        Random more = extensionRandom(15, e);
        for (int i = share(16, e); i > 0; --i) plume(more, e.left, e.right);
    }
    // Two rows of buildings with lit and broken windows; each row goes on
    // past the composed columns with buildings of its own kind.
    Random build(17);
    for (int row = 0; row < 2; ++row) {
        const Colour wall = row == 0 ? hex(0x3a2430) : hex(0x24161e);
        const double start = row == 0 ? -30 : 10;
        double x = start;
        // The last composed building may run past w. x is then left at the column after it, which
        // is where the right span's buildings go on.
        while (x < w) {
            const BuildingSize b = nextBuilding(build, row);
            building(cr, build, x, b.width, b.height, wall);
            x += b.width;
        }
        for (const Span& e : extensions(left, right)) {
            Random more = extensionRandom(17 + static_cast<unsigned>(row), e);
            if (e.left < 0) {
                // Going leftward, each building ends where the previous one began, until a left
                // edge reaches e.left or beyond.
                for (double end = start; end > e.left;) {
                    const BuildingSize b = nextBuilding(more, row);
                    end -= b.width;
                    building(cr, more, end, b.width, b.height, wall);
                }
            } else {
                for (double from = x; from < e.right;) {
                    const BuildingSize b = nextBuilding(more, row);
                    building(cr, more, from, b.width, b.height, wall);
                    from += b.width;
                }
            }
        }
    }
    // Flames on the rubble, every 280 columns or so.
    for (int i = 0; i < 5; ++i) flame(cr, 120 + i * 280 + smoke.range(-40, 40));
    // The five composed flames take their jitter from smoke after its plumes, which extension
    // plumes never touch, so they stay at 120 + 280i ± 40 at any width. Extension flames start at
    // the first grid point past e.left and skip points inside the composed columns: −227..0 gets
    // one near −160, and 1366..1593 gets one near 1520.
    for (const Span& e : extensions(left, right)) {
        Random more = extensionRandom(16, e);
        for (double x = gridAtOrBefore(120, 280, e.left) + 280; x < e.right + 30; x += 280) {
            if (x >= 0 && x < w) continue;
            flame(cr, x + more.range(-40, 40));
        }
    }
    // Road: curb, asphalt and the dashed centre line.
    groundBand(cr, left, right, hex(0x4a4850), hex(0x2c2b30), hex(0x6a6870), 19);
    fillRect(cr, left, kGroundTop - 12, right - left, 12, hex(0x8a8890));
    for (double x = gridAtOrBefore(0, 120, left); x < right; x += 120) fillRect(cr, x, 62, 60, 8, hex(0xf2c230, 0.8));
}

} // namespace

void drawField(cairo_t* cr, int stage, double left, double right) {
    // Any stage other than 0 or 1 draws the town, and the moor gets kMoorMoon.
    if (stage == 0) moorField(cr, left, right);
    else if (stage == 1) farmField(cr, left, right);
    else townField(cr, left, right);
}

} // namespace assetgen
