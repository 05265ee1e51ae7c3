// Effects on the play field: the grenade explosion (drawn at a third of its
// size on screen, since the game shows it at scale 3, and standing on the
// point 15% above its bottom edge), pellets and their trail, the muzzle
// flash, shells, the grenade, blood, and the molehill a riser comes out of.
#include <cmath>
#include <cstdio>

#include "Draw.h"
#include "Figure.h"
#include "Frames.h"

namespace assetgen {

namespace {

constexpr int kExplosionSize = 128;

struct Puff {
    Vec drift;      // where it moves over the explosion, per unit of time
    double size;    // its largest radius
    double delay;   // when it appears, 0..1
};

void drawExplosion(cairo_t* cr, int frame) {
    const double t = frame / 19.0;
    const Vec ground{0, -kExplosionSize / 2.0 + 0.15 * kExplosionSize};
    Random random(77);
    // Smoke: grey puffs that grow, rise and thin out.
    for (int i = 0; i < 9; ++i) {
        const Puff p = {{random.range(-40, 40), random.range(20, 70)}, random.range(14, 24), random.range(0.15, 0.4)};
        const double u = (t - p.delay) / (1 - p.delay);
        if (u <= 0) continue;
        const Vec c = ground + Vec{p.drift.x * u, 12 + p.drift.y * u};
        const double r = p.size * (0.5 + 0.8 * u);
        const double a = 0.85 * (1 - u * u);
        circle(cr, c, r, withAlpha(mix(hex(0x5a4a44), hex(0x8a8580), u), a), withAlpha(kInk, a * 0.6), 2);
    }
    // Fireball: yellow core, orange and red rims, flaring then shrinking.
    if (t < 0.6) {
        const double u = t / 0.6;
        const double r = 46 * std::sin(kPi * std::min(1.0, u * 1.6) / 2) * (1 - 0.55 * u);
        Random flames(78);
        for (int layer = 0; layer < 3; ++layer) {
            const Colour colours[3] = {hex(0xc62d12), hex(0xf08a1c), hex(0xffe36a)};
            const double k = 1.0 - layer * 0.28;
            for (int i = 0; i < 7; ++i) {
                const double a = i * 51.0 + flames.range(0, 30);
                const Vec c = ground + Vec{0, 20 + 10 * u} + rotated(Vec{r * 0.45 * k, 0}, a);
                circle(cr, c, r * 0.62 * k, withAlpha(colours[layer], 1 - u * 0.4), kInk, layer == 0 ? 2.5 : 0);
            }
        }
    }
    // The first flash and flying sparks.
    if (frame < 3) circle(cr, ground + Vec{0, 18}, 26 + frame * 12, withAlpha(hex(0xffe680), 0.95 - frame * 0.25), hex(0xf08a1c), 3);
    if (t < 0.5) {
        Random sparks(79);
        for (int i = 0; i < 10; ++i) {
            const double a = sparks.range(20, 160);
            const double d = 20 + 90 * t * sparks.range(0.6, 1.0);
            const Vec c = ground + Vec{0, 14} + rotated(Vec{d, 0}, a);
            circle(cr, c, 2.5 * (1 - t), hex(0xffd54a), kInk, 1);
        }
    }
}

void drawMolehill(cairo_t* cr) {
    // A mound whose crest (the hole) meets the top edge: the game lines the
    // crest up with the line where a rising zombie is cut off.
    const Colour dirt = hex(0x6b4a2e);
    std::vector<Vec> mound;
    for (int i = 0; i <= 24; ++i) {
        const double x = -118 + i * (236.0 / 24);
        const double u = x / 118;
        mound.push_back({x, 78 - 150 * u * u * (1.2 - 0.2 * std::fabs(u)) + (i % 3 == 1 ? 3 : 0)});
    }
    mound.push_back({118, -86});
    mound.push_back({-118, -86});
    polygonPath(cr, mound);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fillAndStroke(cr, dirt, kInk, 3);
    // Lighter top, clods, and the dark hole at the crest.
    ellipsePath(cr, {0, 60}, 60, 18);
    setColour(cr, withAlpha(shade(dirt, 1.25), 0.6));
    cairo_fill(cr);
    Random random(91);
    for (int i = 0; i < 14; ++i) {
        const Vec c{random.range(-90, 90), random.range(-60, 50)};
        if (std::fabs(c.x) > 100 - (50 - c.y) * 0.2) continue;
        circle(cr, c, random.range(4, 8), shade(dirt, random.range(0.7, 1.2)), kInk, 1.5);
    }
    ellipsePath(cr, {0, 74}, 34, 9);
    fillAndStroke(cr, hex(0x1e120a), kInk, 2);
}

} // namespace

void addEffectFrames(FrameList& frames) {
    for (int f = 0; f < 20; ++f) {
        char name[40];
        std::snprintf(name, sizeof name, "grenade_explosion%02d.png", f + 1);
        frames.push_back({name, kExplosionSize, kExplosionSize, kPlaySheet,
                          [f](cairo_t* cr) { drawExplosion(cr, f); }});
    }
    frames.push_back({"bullet.psd", 12, 12, kPlaySheet, [](cairo_t* cr) {
                          circle(cr, {0, 0}, 4.2, hex(0xfff3b0), hex(0xd08a10), 1.5);
                      }});
    frames.push_back({"fx_bullet.psd", 96, 6, kPlaySheet, [](cairo_t* cr) {
                          // Faint at the tail (left), bright at the pellet (right).
                          cairo_pattern_t* p = cairo_pattern_create_linear(-48, 0, 48, 0);
                          cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.9, 0.5, 0);
                          cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.97, 0.75, 0.85);
                          cairo_set_source(cr, p);
                          polygonPath(cr, {{-48, 0}, {46, 2.6}, {48, 0}, {46, -2.6}});
                          cairo_fill(cr);
                          cairo_pattern_destroy(p);
                      }});
    frames.push_back({"fx_shotgun.psd", 112, 64, kPlaySheet, [](cairo_t* cr) {
                          // Starts at the left edge (the muzzle) and points right.
                          std::vector<Vec> star;
                          for (int i = 0; i < 14; ++i) {
                              const double a = -80 + i * (160.0 / 13);
                              const double r = (i % 2 ? 34 : 54) * (1 - std::fabs(a) / 140);
                              star.push_back(Vec{-50, 0} + rotated(Vec{r * 1.9, 0}, a));
                          }
                          star.push_back({-56, 0});
                          polygonPath(cr, star);
                          fillAndStroke(cr, hex(0xffb02e), hex(0xe0501a), 2.5);
                          ellipsePath(cr, {-22, 0}, 30, 11);
                          setColour(cr, hex(0xfff6c8));
                          cairo_fill(cr);
                      }});
    frames.push_back({"shotgun_shell.psd", 26, 14, kPlaySheet, [](cairo_t* cr) {
                          roundedRectPath(cr, -8, -5, 19, 10, 2);
                          fillAndStroke(cr, hex(0xc62828), kInk, 1.8);
                          roundedRectPath(cr, -12, -5.5, 6, 11, 1.5);
                          fillAndStroke(cr, hex(0xd4a017), kInk, 1.8);
                      }});
    frames.push_back({"grenade.psd", 30, 32, kPlaySheet, [](cairo_t* cr) {
                          ellipsePath(cr, {0, -2}, 11, 13);
                          fillAndStroke(cr, hex(0x4e6b32), kInk, 2.2);
                          limb(cr, {{-8, -2}, {8, -2}}, 2, hex(0x34481f), 0);
                          limb(cr, {{0, -13}, {0, 9}}, 2, hex(0x34481f), 0);
                          roundedRectPath(cr, -4, 10, 8, 5, 1);
                          fillAndStroke(cr, hex(0x777b80), kInk, 1.6);
                          limb(cr, {{4, 13}, {10, 6}}, 2.5, hex(0x777b80), 1.2);
                          circle(cr, {-7, 13}, 3, hex(0xc0c4c8), kInk, 1.2);
                      }});
    frames.push_back({"fx_bloodstreak.psd", 34, 14, kPlaySheet, [](cairo_t* cr) {
                          polygonPath(cr, {{-16, 0}, {4, 5.5}, {12, 4}, {16, 0}, {12, -4}, {4, -5.5}});
                          fillAndStroke(cr, kBlood, shade(kBlood, 0.6), 1.2);
                          ellipsePath(cr, {8, 1.5}, 4, 1.5);
                          setColour(cr, kBloodLight);
                          cairo_fill(cr);
                      }});
    frames.push_back({"fx_blooddrop.psd", 22, 22, kPlaySheet, [](cairo_t* cr) {
                          bloodSplash(cr, {0, 0}, 9, 5);
                      }});
    frames.push_back({"molehill.psd", 240, 172, kPlaySheet, [](cairo_t* cr) { drawMolehill(cr); }});
}

} // namespace assetgen
