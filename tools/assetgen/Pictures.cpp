#include "Outputs.h"

#include <algorithm>
#include <cmath>

#include "Canvas.h"
#include "Draw.h"
#include "Figure.h"
#include "ImageFiles.h"

namespace assetgen {

const char* const kPromotedTitles[13] = {
    "",          "pogopanic", "cloudclimb", "reefrescue", "brickbrawl", "snowsled", "",
    "tankturn",  "gemgully",  "rocketrun",  "pirateplunk", "",          "farmfrenzy",
};

namespace {

// Full pictures are as wide as a 16:9 screen at the design height of 768;
// the 4:3 area the menus lay out in is centred, starting at kLeft.
constexpr int kPictureW = 1366, kPictureH = 768;
constexpr double kLeft = (kPictureW - 1024) / 2.0;
// The top of the ground the lanes stand on (zombies' soles are at 10 to 60
// design units times the play scale, up to about 100 on wide screens).
constexpr double kGroundTop = 165;

const char* const kTitle = "DREADMOOR";

// Moves the origin to the bottom-left corner of a w x h canvas.
void bottomLeft(cairo_t* cr, double w, double h) {
    cairo_translate(cr, -w / 2, -h / 2);
}

void rect(cairo_t* cr, double x, double y, double w, double h, Colour c) {
    cairo_rectangle(cr, x, y, w, h);
    setColour(cr, c);
    cairo_fill(cr);
}

void skyGradient(cairo_t* cr, double w, double h, Colour top, Colour horizon) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillVerticalGradient(cr, h, top, kGroundTop, horizon);
}

// Rolling hills along a base height.
void hills(cairo_t* cr, double w, double base, double amplitude, double wavelength, double phase, Colour c) {
    cairo_move_to(cr, 0, 0);
    for (double x = 0; x <= w + 10; x += 8) {
        const double y = base + amplitude * (0.6 * std::sin(x / wavelength + phase) + 0.4 * std::sin(x / (wavelength * 0.37) + phase * 2));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, 0);
    cairo_close_path(cr);
    setColour(cr, c);
    cairo_fill(cr);
}

void deadTree(cairo_t* cr, Vec base, double height, Colour c) {
    limb(cr, {base, base + Vec{6, height * 0.5}, base + Vec{-4, height}}, height * 0.07, c, 0);
    limb(cr, {base + Vec{5, height * 0.45}, base + Vec{height * 0.35, height * 0.75}}, height * 0.035, c, 0);
    limb(cr, {base + Vec{2, height * 0.65}, base + Vec{-height * 0.3, height * 0.9}}, height * 0.03, c, 0);
    limb(cr, {base + Vec{height * 0.2, height * 0.62}, base + Vec{height * 0.28, height * 0.52}}, height * 0.02, c, 0);
}

void tombstone(cairo_t* cr, Vec base, double w, double h, double tilt, Colour c) {
    cairo_save(cr);
    cairo_translate(cr, base.x, base.y);
    cairo_rotate(cr, radians(tilt));
    cairo_new_path(cr);
    cairo_move_to(cr, -w / 2, 0);
    cairo_line_to(cr, -w / 2, h - w / 2);
    cairo_arc_negative(cr, 0, h - w / 2, w / 2, kPi, 0);
    cairo_line_to(cr, w / 2, 0);
    cairo_close_path(cr);
    fillAndStroke(cr, c, kInk, 3);
    limb(cr, {{0, h * 0.35}, {0, h * 0.75}}, 4, shade(c, 0.7), 0);
    limb(cr, {{-w * 0.22, h * 0.62}, {w * 0.22, h * 0.62}}, 4, shade(c, 0.7), 0);
    cairo_restore(cr);
}

// The ground band: a base colour, faint lane lines, scattered specks, and a
// darker edge along its top.
void groundBand(cairo_t* cr, double w, Colour top, Colour bottom, Colour speck, unsigned seed) {
    cairo_rectangle(cr, 0, 0, w, kGroundTop);
    fillVerticalGradient(cr, kGroundTop, top, 0, bottom);
    for (int lane = 0; lane <= 10; lane += 2) {
        const double y = 12 + lane * 6.5;
        limb(cr, {{0, y}, {w, y}}, 2, withAlpha(shade(bottom, 1.25), 0.35), 0);
    }
    Random random(seed);
    for (int i = 0; i < 260; ++i) {
        const Vec p{random.range(0, w), random.range(0, kGroundTop - 8)};
        ellipsePath(cr, p, random.range(2, 6), random.range(1, 2.5));
        setColour(cr, withAlpha(speck, random.range(0.25, 0.6)));
        cairo_fill(cr);
    }
    limb(cr, {{0, kGroundTop}, {w, kGroundTop}}, 6, shade(top, 0.55), 0);
}

void moorField(cairo_t* cr, double w, double h) {
    skyGradient(cr, w, h, hex(0x1d1530), hex(0xb85a6e));
    circle(cr, {w * 0.74, h * 0.78}, 70, hex(0xf4e9c8), hex(0xd8c89a), 4);
    circle(cr, {w * 0.74 + 20, h * 0.78 + 14}, 12, hex(0xe4d7b0), kInk, 0);
    hills(cr, w, 300, 40, 160, 0.5, hex(0x3c2a48));
    hills(cr, w, 230, 30, 110, 2.1, hex(0x2c2036));
    deadTree(cr, {w * 0.12, 200}, 260, hex(0x1a1220));
    deadTree(cr, {w * 0.86, 190}, 230, hex(0x1a1220));
    // Fence posts along the graveyard.
    for (double x = 20; x < w; x += 46) {
        limb(cr, {{x, kGroundTop + 2}, {x, kGroundTop + 62}}, 5, hex(0x2a2230), 0);
        polygonPath(cr, {{x - 5, kGroundTop + 60}, {x, kGroundTop + 74}, {x + 5, kGroundTop + 60}});
        setColour(cr, hex(0x2a2230));
        cairo_fill(cr);
    }
    limb(cr, {{0, kGroundTop + 48}, {w, kGroundTop + 48}}, 4, hex(0x2a2230), 0);
    Random random(5);
    for (int i = 0; i < 9; ++i) {
        tombstone(cr, {random.range(60, w - 60), kGroundTop - 4}, random.range(40, 60), random.range(60, 95),
                  random.range(-8, 8), hex(0x8d8a9a));
    }
    groundBand(cr, w, hex(0x4a5230), hex(0x2f351f), hex(0x7b8a48), 7);
}

void farmField(cairo_t* cr, double w, double h) {
    skyGradient(cr, w, h, hex(0x0b1530), hex(0x4a6aa0));
    Random stars(9);
    for (int i = 0; i < 90; ++i) circle(cr, {stars.range(0, w), stars.range(h * 0.45, h)}, stars.range(0.8, 2.2), hex(0xfff8e0), kInk, 0);
    hills(cr, w, 270, 25, 200, 1.0, hex(0x1f3350));
    // Barn with a lit window, a silo and a windmill.
    const double bx = w * 0.66;
    polygonPath(cr, {{bx, kGroundTop}, {bx, 360}, {bx + 110, 450}, {bx + 220, 360}, {bx + 220, kGroundTop}});
    fillAndStroke(cr, hex(0x8e2a22), kInk, 4);
    polygonPath(cr, {{bx - 8, 356}, {bx + 110, 458}, {bx + 228, 356}});
    cairo_set_line_width(cr, 10);
    setColour(cr, hex(0xe8e0d0));
    cairo_stroke(cr);
    rect(cr, bx + 70, kGroundTop, 80, 120, hex(0x5a1a14));
    limb(cr, {{bx + 70, kGroundTop}, {bx + 150, kGroundTop + 120}}, 6, hex(0xe8e0d0), 0);
    limb(cr, {{bx + 150, kGroundTop}, {bx + 70, kGroundTop + 120}}, 6, hex(0xe8e0d0), 0);
    rect(cr, bx + 95, 360, 30, 30, hex(0xffd54f));
    roundedRectPath(cr, bx + 240, kGroundTop, 70, 260, 30);
    fillAndStroke(cr, hex(0x90a4ae), kInk, 4);
    const Vec hub{w * 0.2, 420};
    limb(cr, {{hub.x - 20, kGroundTop}, hub, {hub.x + 20, kGroundTop}}, 8, hex(0x37474f), 0);
    for (int b = 0; b < 4; ++b) {
        const Vec tip = hub + rotated(Vec{95, 0}, 20 + b * 90);
        limb(cr, {hub, tip}, 10, hex(0xb0bec5), 3);
    }
    circle(cr, hub, 10, hex(0x546e7a), kInk, 3);
    // Corn rows behind a fence.
    Random corn(11);
    for (double x = 0; x < w; x += 22) {
        const double top = kGroundTop + 60 + corn.range(0, 30);
        limb(cr, {{x, kGroundTop}, {x + 3, top}}, 4, hex(0x6d7f2a), 0);
        ellipsePath(cr, {x + 8, top - 20}, 10, 4, 30);
        setColour(cr, hex(0x8ea03a));
        cairo_fill(cr);
    }
    limb(cr, {{0, kGroundTop + 40}, {w, kGroundTop + 40}}, 6, hex(0x5d4037), 2);
    for (double x = 10; x < w; x += 90) limb(cr, {{x, kGroundTop}, {x, kGroundTop + 56}}, 8, hex(0x5d4037), 2);
    groundBand(cr, w, hex(0x7a5a3a), hex(0x4e3826), hex(0xa07a50), 13);
}

void townField(cairo_t* cr, double w, double h) {
    skyGradient(cr, w, h, hex(0x2a0a0c), hex(0xe0622a));
    // Smoke plumes.
    Random smoke(15);
    for (int i = 0; i < 16; ++i) {
        circle(cr, {smoke.range(0, w), smoke.range(h * 0.55, h)}, smoke.range(40, 90), hex(0x3a2020, 0.35), kInk, 0);
    }
    // Two rows of buildings with lit and broken windows.
    Random build(17);
    for (int row = 0; row < 2; ++row) {
        const Colour wall = row == 0 ? hex(0x3a2430) : hex(0x24161e);
        double x = row == 0 ? -30 : 10;
        while (x < w) {
            const double bw = build.range(90, 170);
            const double bh = row == 0 ? build.range(220, 420) : build.range(120, 260);
            rect(cr, x, kGroundTop, bw - 8, bh, wall);
            for (double wy = kGroundTop + 30; wy < kGroundTop + bh - 30; wy += 42) {
                for (double wx = x + 14; wx < x + bw - 36; wx += 32) {
                    const double roll = build.unit();
                    const Colour c = roll < 0.25 ? hex(0xffc14d) : roll < 0.35 ? hex(0xff7a2e) : shade(wall, 0.6);
                    rect(cr, wx, wy, 16, 22, c);
                }
            }
            x += bw;
        }
    }
    // Flames on the rubble.
    for (int i = 0; i < 5; ++i) {
        const double x = 120 + i * 280 + smoke.range(-40, 40);
        for (int f = 0; f < 3; ++f) {
            const Colour c = f == 0 ? hex(0xd84315) : f == 1 ? hex(0xff9800) : hex(0xffe082);
            const double s = 1 - f * 0.3;
            polygonPath(cr, {{x - 30 * s, kGroundTop}, {x - 10 * s, kGroundTop + 70 * s}, {x, kGroundTop + 45 * s},
                             {x + 12 * s, kGroundTop + 90 * s}, {x + 30 * s, kGroundTop}});
            setColour(cr, c);
            cairo_fill(cr);
        }
    }
    // Road: curb, asphalt and the dashed centre line.
    groundBand(cr, w, hex(0x4a4850), hex(0x2c2b30), hex(0x6a6870), 19);
    rect(cr, 0, kGroundTop - 12, w, 12, hex(0x8a8890));
    for (double x = 0; x < w; x += 120) rect(cr, x, 62, 60, 8, hex(0xf2c230, 0.8));
}

void drawField(cairo_t* cr, int stage, double w, double h) {
    if (stage == 0) moorField(cr, w, h);
    else if (stage == 1) farmField(cr, w, h);
    else townField(cr, w, h);
}

const char* const kStageNames[3] = {"THE MOOR", "THE FARM", "THE TOWN"};

// An area of a picture, y up.
struct Area {
    double left, right, bottom, top;
    double width() const { return right - left; }
    double height() const { return top - bottom; }
};

// Every device shows the middle 1024 of the full pictures' 1366 columns
// (the 4:3 tablet no more than that), so whatever must be read stays there.
constexpr Area kSafeArea = {kLeft, kLeft + 1024, 0, kPictureH};

// The game's name in dripping red letters: its outline reaches 0.06 of the
// size around the glyphs, the shadow 6 units right and down, the drips
// 0.385 of the size below the baseline.
constexpr double kTitleOutline = 0.06, kTitleShadow = 6, kTitleDrips = 0.385;

void titleText(cairo_t* cr, Vec at, double size) {
    drawText(cr, kTitle, size, at + Vec{kTitleShadow, -kTitleShadow}, 0.5, hex(0x000000, 0.6));
    drawText(cr, kTitle, size, at, 0.5, hex(0xc62828), hex(0x120608), size * kTitleOutline);
    const double w = textWidth(cr, kTitle, size);
    Random drips(23);
    for (int i = 0; i < 9; ++i) {
        const double x = at.x - w / 2 + drips.range(0.05, 0.95) * w;
        const double len = drips.range(size * 0.1, size * 0.35);
        limb(cr, {{x, at.y + 2}, {x, at.y - len}}, size * 0.045, hex(0xc62828), 0);
        circle(cr, {x, at.y - len}, size * 0.035, hex(0xc62828), kInk, 0);
    }
}

// The name as large as `area` holds it (up to `most`), its drips and shadow
// included, centred in it; the baseline it was drawn on.
double titleInArea(cairo_t* cr, const Area& area, double most) {
    double size = textSizeToFit(cr, kTitle, most, area.width() - kTitleShadow, kTitleOutline);
    const TextBox unit = textBox(cr, kTitle, 100, {0, 0}, 0.5);
    const double above = unit.top / 100 + kTitleOutline, below = kTitleDrips;
    size = std::min(size, (area.height() - kTitleShadow) / (above + below));
    const double baseline = area.bottom + (area.height() - size * (above + below)) / 2 + size * below;
    titleText(cr, {(area.left + area.right - kTitleShadow) / 2, baseline}, size);
    return baseline;
}

// A line of text as large as `area` is wide (up to `most`), centred in it
// on its baseline at `baselineY`; with its outline.
void lineInArea(cairo_t* cr, const std::string& text, const Area& area, double most, double baselineY,
                Colour fill, double outlinePerSize) {
    const double size = textSizeToFit(cr, text, most, area.width(), outlinePerSize);
    drawText(cr, text, size, {(area.left + area.right) / 2, baselineY}, 0.5, fill, kInk, size * outlinePerSize);
}

Pixels fieldPicture(int stage) {
    Canvas canvas(kPictureW, kPictureH);
    bottomLeft(canvas.cr(), kPictureW, kPictureH);
    drawField(canvas.cr(), stage, kPictureW, kPictureH);
    return canvas.pixels();
}

// A zombie drawn at `scale`, its soles on `ground`, facing right.
void sceneZombie(cairo_t* cr, int look, double x, double ground, double scale, int walkFrame) {
    cairo_save(cr);
    cairo_translate(cr, x, ground + 108 * scale);
    cairo_scale(cr, scale, scale);
    Pose p;
    const double ph = 2 * kPi * walkFrame / 13.0;
    p.hipNear = 22 * std::sin(ph), p.kneeNear = 20, p.hipFar = -16 * std::sin(ph), p.kneeFar = 12;
    p.pelvis = {0, -97 + std::max(legDrop(p.hipNear, p.kneeNear), legDrop(p.hipFar, p.kneeFar))};
    p.lean = 14, p.jaw = 0.8;
    drawZombie(cr, look, p, kAllParts);
    cairo_restore(cr);
}

Pixels loadingPicture() {
    Canvas canvas(kPictureW, kPictureH);
    cairo_t* cr = canvas.cr();
    bottomLeft(cr, kPictureW, kPictureH);
    cairo_rectangle(cr, 0, 0, kPictureW, kPictureH);
    fillVerticalGradient(cr, kPictureH, hex(0x0c0810), 0, hex(0x2a1420));
    // Hands reaching out of the ground.
    Random random(29);
    for (int i = 0; i < 7; ++i) {
        const double x = 140 + i * 180 + random.range(-30, 30);
        const double hgt = random.range(70, 140);
        limb(cr, {{x, 0}, {x + random.range(-10, 10), hgt}}, 22, hex(0x4a5a34), 3);
        for (int f = -2; f <= 2; ++f) limb(cr, {{x + f * 6.0, hgt}, {x + f * 9.0, hgt + 24 - std::abs(f) * 4}}, 6, hex(0x4a5a34), 2);
    }
    titleInArea(cr, {kSafeArea.left + 40, kSafeArea.right - 40, kPictureH * 0.47, kPictureH * 0.72}, 150);
    drawText(cr, "LOADING...", 46, {kPictureW / 2.0, kPictureH * 0.33}, 0.5, hex(0xf0e6d0), kInk, 4);
    return canvas.pixels();
}

Pixels titlePicture() {
    Canvas canvas(kPictureW, kPictureH);
    cairo_t* cr = canvas.cr();
    bottomLeft(cr, kPictureW, kPictureH);
    moorField(cr, kPictureW, kPictureH);
    rect(cr, 0, 0, kPictureW, kPictureH, hex(0x100818, 0.35));
    sceneZombie(cr, 2, kLeft + 150, 30, 1.45, 3);
    sceneZombie(cr, 0, kLeft + 380, 10, 1.7, 8);
    sceneZombie(cr, 1, kLeft + 600, 40, 1.35, 11);
    // The title menu puts its PLAY button at the right of the safe area, at
    // two thirds of the height, tilted by up to 23 degrees and shaken by up
    // to 4 units: it covers up to x 835 to 1215 and y 367 to 647 of this
    // picture. The options gear takes the top right corner. Name and line
    // stay left of both, inside the safe area.
    //
    // The options, the credits and the continue question are drawn over
    // this picture under a veil; their lines and buttons reach up to y 606
    // (the question's top line) and 684 (the credits' first line). The
    // white line, the brightest thing under the veil, sits above all of
    // them at the top, the name under it and above the question.
    const Area words = {kSafeArea.left + 24, 815, 612, kPictureH - 16};
    const std::string line = "HOLD THE LINE. SAVE YOUR SHELLS.";
    constexpr double kLineOutline = 0.1;
    const double lineSize = textSizeToFit(cr, line, 26, words.width(), kLineOutline);
    const TextBox lineBox = textBox(cr, line, lineSize, {0, 0}, 0.5);
    const double lineBaseline = words.top - lineSize * kLineOutline - lineBox.top;
    lineInArea(cr, line, words, lineSize, lineBaseline, hex(0xffffff), kLineOutline);
    const double lineBottom = lineBaseline + lineBox.bottom - lineSize * kLineOutline;
    titleInArea(cr, {words.left, words.right, words.bottom, lineBottom - 12}, 150);
    return canvas.pixels();
}

// A padlock, `scale` times its full size, centred on `centre`: it reaches
// 42 x scale below the centre and 45 x scale above it.
void padlock(cairo_t* cr, Vec centre, double scale) {
    cairo_save(cr);
    cairo_translate(cr, centre.x, centre.y);
    cairo_scale(cr, scale, scale);
    roundedRectPath(cr, -34, -40, 68, 56, 8);
    fillAndStroke(cr, hex(0xf2c230), kInk, 4);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 16, 22, 0, kPi);
    cairo_set_line_width(cr, 14);
    setColour(cr, kInk);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 8);
    setColour(cr, hex(0xb0bec5));
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The stage menu: three framed pictures of the fields in the regions that
// the menu's touches test, each under a band with its name, locked ones
// dark with a padlock.
Pixels stageMenuPicture(int unlocked) {
    Canvas canvas(kPictureW, kPictureH);
    cairo_t* cr = canvas.cr();
    bottomLeft(cr, kPictureW, kPictureH);
    cairo_rectangle(cr, 0, 0, kPictureW, kPictureH);
    fillVerticalGradient(cr, kPictureH, hex(0x1a1022), 0, hex(0x3a1a2a));
    struct Region {
        double x0, x1, y0, y1;
    };
    const Region regions[3] = {{25, 500, 315, 670}, {530, 990, 400, 740}, {555, 1005, 20, 365}};
    // The menu writes a locked stage's condition in three lines centred at
    // x 760 (stage 2) or 785 (stage 3), the first line's middle at y 548 or
    // 193, each line 16 units from its middle to its top. The padlock sits
    // between that first line and the band. (Stage 1 is never locked.)
    const Vec conditions[3] = {{0, 0}, {760, 548}, {785, 193}};
    constexpr double kConditionHalfLine = 16, kBand = 52, kLockScale = 0.8;
    for (int s = 0; s < 3; ++s) {
        const Region r = regions[s];
        const double x = kLeft + r.x0 + 8, y = r.y0 + 8, w = r.x1 - r.x0 - 16, h = r.y1 - r.y0 - 16;
        const double bandBottom = y + h - kBand;
        cairo_save(cr);
        roundedRectPath(cr, x, y, w, h, 18);
        cairo_clip(cr);
        // The field below the band: all of its height, the middle 4/5 of
        // its width.
        cairo_save(cr);
        cairo_rectangle(cr, x, y, w, bandBottom - y);
        cairo_clip(cr);
        cairo_translate(cr, x - w * 0.125, y);
        cairo_scale(cr, w / kPictureW * 1.25, (bandBottom - y) / kPictureH);
        drawField(cr, s, kPictureW, kPictureH);
        cairo_restore(cr);
        rect(cr, x, bandBottom, w, kBand, hex(0x140c1a));
        cairo_restore(cr);
        const bool open = s < unlocked;
        if (!open) {
            roundedRectPath(cr, x, y, w, h, 18);
            setColour(cr, hex(0x0a0610, 0.72));
            cairo_fill(cr);
            const double below = conditions[s].y + kConditionHalfLine;
            // Halfway between the lines and the band (the padlock reaches 3
            // x scale further up than down).
            padlock(cr, {kLeft + conditions[s].x, (below + bandBottom) / 2 - 1.5 * kLockScale}, kLockScale);
        }
        roundedRectPath(cr, x, y, w, h, 18);
        cairo_set_line_width(cr, 8);
        setColour(cr, open ? hex(0xf2c230) : hex(0x6a5a70));
        cairo_stroke(cr);
        // The name in the middle of the band: capitals 0.73 of the size tall.
        const std::string title = "STAGE " + std::to_string(s + 1) + " - " + kStageNames[s];
        constexpr double kTitleSize = 30;
        drawText(cr, title, kTitleSize, {x + w / 2, bandBottom + (kBand - 0.73 * kTitleSize) / 2}, 0.5,
                 open ? hex(0xffffff) : hex(0x9a8aa0), kInk, 3);
    }
    drawText(cr, "SELECT STAGE", 52, {kLeft + 262, 705}, 0.5, hex(0xf2c230), kInk, 4);
    // Back arrow in the back region.
    const Vec b{kLeft + 150, 60};
    polygonPath(cr, {b + Vec{-60, 0}, b + Vec{-20, 34}, b + Vec{-20, 14}, b + Vec{60, 14}, b + Vec{60, -14},
                     b + Vec{-20, -14}, b + Vec{-20, -34}});
    fillAndStroke(cr, hex(0xffffff), kInk, 4);
    return canvas.pixels();
}

Pixels sharePicture(int stage) {
    const int w = 1024, h = 576;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    bottomLeft(cr, w, h);
    cairo_save(cr);
    cairo_scale(cr, w / double(kPictureW), h / double(kPictureH));
    drawField(cr, stage, kPictureW, kPictureH);
    sceneZombie(cr, stage, 700, 20, 1.5, 4);
    sceneZombie(cr, (stage + 1) % 3, 1000, 40, 1.3, 9);
    cairo_restore(cr);
    titleText(cr, {w / 2.0, h * 0.78}, 100);
    drawText(cr, "STAGE " + std::to_string(stage + 1) + " - " + kStageNames[stage], 34, {w / 2.0, h * 0.64}, 0.5,
             hex(0xffffff), kInk, 3);
    return canvas.pixels();
}

Pixels posterPicture(int title) {
    const int w = 800, h = 600;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    bottomLeft(cr, w, h);
    const Colour base = hex(0x2040a0 + 0x1f3a17 * static_cast<unsigned>(title) % 0xa0a0a0);
    cairo_rectangle(cr, 0, 0, w, h);
    fillVerticalGradient(cr, h, shade(base, 1.4), 0, shade(base, 0.5));
    Random random(100 + static_cast<unsigned>(title));
    for (int i = 0; i < 12; ++i) {
        circle(cr, {random.range(0, w), random.range(0, h)}, random.range(20, 90), withAlpha(shade(base, 1.6), 0.35), kInk, 0);
    }
    circle(cr, {w / 2.0, h * 0.42}, 120, shade(base, 1.7), kInk, 6);
    circle(cr, {w / 2.0 - 40, h * 0.47}, 18, hex(0xffffff), kInk, 4);
    circle(cr, {w / 2.0 + 40, h * 0.47}, 18, hex(0xffffff), kInk, 4);
    circle(cr, {w / 2.0 - 36, h * 0.47}, 8, kInk, kInk, 0);
    circle(cr, {w / 2.0 + 44, h * 0.47}, 8, kInk, kInk, 0);
    std::string name = kPromotedTitles[title];
    for (char& c : name) c = static_cast<char>(c - 'a' + 'A');
    drawText(cr, name, 84, {w / 2.0, h * 0.8}, 0.5, hex(0xffffff), kInk, 7);
    drawText(cr, "A QUILLBECK GAME", 30, {w / 2.0, 40}, 0.5, hex(0xffffff), kInk, 3);
    return canvas.pixels();
}

Pixels closeButton() {
    Canvas canvas(72, 72);
    cairo_t* cr = canvas.cr();
    circle(cr, {0, 0}, 31, hex(0xd32f2f), hex(0xffffff), 4);
    limb(cr, {{-12, -12}, {12, 12}}, 7, hex(0xffffff), 0);
    limb(cr, {{-12, 12}, {12, -12}}, 7, hex(0xffffff), 0);
    return canvas.pixels();
}

Pixels playNowBadge() {
    Canvas canvas(230, 86);
    cairo_t* cr = canvas.cr();
    roundedRectPath(cr, -108, -36, 216, 72, 30);
    fillAndStroke(cr, hex(0x43a047), hex(0xffffff), 5);
    drawText(cr, "PLAY NOW", 40, {0, -14}, 0.5, hex(0xffffff), kInk, 3);
    return canvas.pixels();
}

Pixels whiteTexture() {
    Canvas canvas(16, 16);
    cairo_paint(canvas.cr());
    cairo_set_source_rgb(canvas.cr(), 1, 1, 1);
    cairo_paint(canvas.cr());
    return canvas.pixels();
}

std::string& previewFolder() {
    static std::string folder;
    return folder;
}

OutputFile pvr(const std::string& name, std::function<Pixels()> draw) {
    return {name, [name, draw](const std::string& path) {
                const Pixels pixels = draw();
                if (!previewFolder().empty() &&
                    !writePng(previewFolder() + "/" + name.substr(0, name.rfind('.')) + ".png", pixels, false)) {
                    return false;
                }
                return writePvr(path, pixels, PvrFormat::RGB565);
            }};
}

} // namespace

void setPicturePreviewFolder(const std::string& folder) {
    previewFolder() = folder;
}

void addPictures(std::vector<OutputFile>& outputs) {
    for (int s = 0; s < 3; ++s) {
        outputs.push_back(pvr("playscreen" + std::to_string(s + 1) + ".pvr", [s] { return fieldPicture(s); }));
        outputs.push_back(pvr("ui_selectstage" + std::to_string(s + 1) + ".pvr", [s] { return stageMenuPicture(s + 1); }));
        outputs.push_back({"share_stage" + std::to_string(s + 1) + ".jpg",
                           [s](const std::string& path) { return writeJpeg(path, sharePicture(s), 88); }});
    }
    outputs.push_back(pvr("loading.pvr", loadingPicture));
    outputs.push_back(pvr("ui_main.pvr", titlePicture));
    for (int t = 1; t <= 12; ++t) {
        if (!*kPromotedTitles[t]) continue;
        outputs.push_back(pvr(std::string("ad_") + kPromotedTitles[t] + ".pvr", [t] { return posterPicture(t); }));
    }
    outputs.push_back({"ad_close.png", [](const std::string& path) { return writePng(path, closeButton()); }});
    outputs.push_back({"qbkad_playnow.png", [](const std::string& path) { return writePng(path, playNowBadge()); }});
    outputs.push_back({"empty_texture.png", [](const std::string& path) { return writePng(path, whiteTexture(), false); }});
}

} // namespace assetgen
