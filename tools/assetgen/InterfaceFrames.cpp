// Pickups, the heads-up display, tutorial hints and menu buttons.
#include <cmath>
#include <string>

#include "Draw.h"
#include "Figure.h"
#include "Frames.h"

namespace assetgen {

namespace {

// kPanel has alpha 0.82, so whatever lies under the pause button and the score plate shows through
// them.
const Colour kGold = hex(0xf2c230);
const Colour kCyan = hex(0x0dffff);
const Colour kPanel = hex(0x1c1420, 0.82);

// The path starts at the tip, 0.85 x size below c (y grows upward), and two mirrored curves meet
// at the notch 0.45 x size above c. Only bright fills get the white shine on the upper left lobe.
// 0xe53935 has red 0xe5 of 0xff, about 0.9, so the red hearts shine. The dark 0x3a3036 of
// hud_lives_d has red about 0.23 and green about 0.19, so it gets none.
void heart(cairo_t* cr, Vec c, double size, Colour fill, double outline = 3) {
    cairo_new_path(cr);
    cairo_move_to(cr, c.x, c.y - size * 0.85);
    cairo_curve_to(cr, c.x - size * 1.3, c.y - size * 0.1, c.x - size * 0.9, c.y + size * 0.95, c.x, c.y + size * 0.45);
    cairo_curve_to(cr, c.x + size * 0.9, c.y + size * 0.95, c.x + size * 1.3, c.y - size * 0.1, c.x, c.y - size * 0.85);
    cairo_close_path(cr);
    fillAndStroke(cr, fill, kInk, outline);
    if (fill.r > 0.6 || fill.g > 0.6) {
        ellipsePath(cr, c + Vec{-size * 0.42, size * 0.32}, size * 0.16, size * 0.1, 30);
        setColour(cr, hex(0xffffff, 0.8));
        cairo_fill(cr);
    }
}

// The shell is h tall and 0.42 h wide, centred on c. The hull runs from 0.22 h below c to the top,
// and the base runs from the bottom to 0.2 h below c, so they overlap by 0.02 h and the base is 1
// unit wider on each side. For h 52 it is 21.8 wide, with the hull from -11.4 to 26 and the base
// from -26 to -10.4, which fits the 28 x 58 HUD frames.
void shell(cairo_t* cr, Vec c, double h, Colour hull, Colour base, double outline = 2.2) {
    const double w = h * 0.42;
    roundedRectPath(cr, c.x - w / 2, c.y - h / 2 + h * 0.28, w, h * 0.72, w * 0.25);
    fillAndStroke(cr, hull, kInk, outline);
    roundedRectPath(cr, c.x - w / 2 - 1, c.y - h / 2, w + 2, h * 0.3, 2);
    fillAndStroke(cr, base, kInk, outline);
}

// The body ellipse sits 0.12 r below c with two darker lines across it. The cap spans 0.72 r to
// 1.04 r above c, and the lever and ring are drawn last so that they lie over it.
void grenadeIcon(cairo_t* cr, Vec c, double r) {
    ellipsePath(cr, c + Vec{0, -r * 0.12}, r * 0.8, r * 0.92);
    fillAndStroke(cr, hex(0x4e6b32), kInk, 2.5);
    limb(cr, {c + Vec{-r * 0.6, -r * 0.1}, c + Vec{r * 0.6, -r * 0.1}}, 2.5, hex(0x34481f), 0);
    limb(cr, {c + Vec{0, -r * 0.95}, c + Vec{0, r * 0.7}}, 2.5, hex(0x34481f), 0);
    roundedRectPath(cr, c.x - r * 0.3, c.y + r * 0.72, r * 0.6, r * 0.32, 2);
    fillAndStroke(cr, hex(0x8a8f96), kInk, 2);
    limb(cr, {c + Vec{r * 0.3, r * 0.95}, c + Vec{r * 0.75, r * 0.45}}, 3.5, hex(0x8a8f96), 1.6);
    circle(cr, c + Vec{-r * 0.5, r * 0.95}, r * 0.2, hex(0xc0c4c8), kInk, 1.6);
}

// A plate centred on the origin with a 4-wide border; every frame that uses it is at least 8 units
// wider and taller than its plate.
void panel(cairo_t* cr, double w, double h, Colour fill, Colour border, double radius = 14) {
    roundedRectPath(cr, -w / 2, -h / 2, w, h, radius);
    fillAndStroke(cr, fill, border, 4);
}

// from and to must differ, because the direction is divided by their distance. The shaft stops 14
// short of the tip and the 28-wide head starts 22 short of it, so the shaft's end lies under the
// head. For {-76, 0} to {-120, 0}, u is (-1, 0), the shaft runs to x -106 and the head's base is
// at x -98.
void arrow(cairo_t* cr, Vec from, Vec to, Colour colour) {
    const Vec d = to - from;
    const double len = length(d);
    const Vec u = d * (1 / len), n = {-u.y, u.x};
    limb(cr, {from, to - u * 14}, 9, colour, 3);
    polygonPath(cr, {to, to - u * 22 + n * 14, to - u * 22 - n * 14});
    fillAndStroke(cr, colour, kInk, 3);
}

// Hints go on the play sheet like the HUD; this saves repeating the sheet in each entry.
void hint(FrameList& frames, const std::string& name, int w, int h, std::function<void(cairo_t*)> draw) {
    frames.push_back({name, w, h, kPlaySheet, std::move(draw)});
}

// The ink outline is 0.09 of the size. An align of 0.5 centres the text on `at`; the hints pass 0
// so that the text's left edge starts at `at`.
void label(cairo_t* cr, const std::string& text, double size, Vec at, double align = 0.5, Colour fill = hex(0xffffff)) {
    drawText(cr, text, size, at, align, fill, kInk, size * 0.09);
}

// A radius-27 rim in a darker shade, a 21 face outlined in a deeper one, and the value written
// over the middle.
void coin(cairo_t* cr, Colour face, const std::string& text) {
    circle(cr, {0, 0}, 27, shade(face, 0.75), kInk, 3);
    circle(cr, {0, 0}, 21, face, shade(face, 0.6), 2.5);
    label(cr, text, 22, {0, -8});
}

} // namespace

// Each draw function works around its frame's centre and is stored to run later, so it captures
// only by value.
void addInterfaceFrames(FrameList& frames) {
    // Pickups.
    frames.push_back({"item_life.psd", 64, 60, kPlaySheet, [](cairo_t* cr) { heart(cr, {0, -2}, 26, hex(0xe53935)); }});
    // Three shells fanned out: each is rotated about the origin and shifted 14 from the last, and
    // save and restore undo the rotation before the next.
    frames.push_back({"item_bullet.psd", 64, 64, kPlaySheet, [](cairo_t* cr) {
                          for (int i = -1; i <= 1; ++i) {
                              cairo_save(cr);
                              cairo_rotate(cr, radians(-i * 14.0));
                              shell(cr, {i * 14.0, 0}, 44, hex(0xc62828), hex(0xd4a017));
                              cairo_restore(cr);
                          }
                      }});
    // The colours and values pair up by index for item_bonuspoints1 to 4.
    const Colour coinColours[4] = {hex(0xc87533), hex(0xc0c8d0), kGold, hex(0x4fc3f7)};
    const char* coinTexts[4] = {"10", "25", "50", "75"};
    for (int i = 0; i < 4; ++i) {
        const Colour c = coinColours[i];
        const std::string t = coinTexts[i];
        // The lambda copies c and t, because it runs after the loop's variables are gone.
        frames.push_back({"item_bonuspoints" + std::to_string(i + 1) + ".psd", 64, 64, kPlaySheet,
                          [c, t](cairo_t* cr) { coin(cr, c, t); }});
    }
    // The grenade gets a green badge at (18, 18), with a white plus of two 12-long bars crossing
    // at the badge's centre.
    frames.push_back({"item_grenade.psd", 64, 64, kPlaySheet, [](cairo_t* cr) {
                          grenadeIcon(cr, {-2, -4}, 24);
                          circle(cr, {18, 18}, 11, hex(0x43a047), kInk, 2.5);
                          limb(cr, {{12, 18}, {24, 18}}, 3.5, hex(0xffffff), 0);
                          limb(cr, {{18, 12}, {18, 24}}, 3.5, hex(0xffffff), 0);
                      }});

    // Heads-up display.
    frames.push_back({"hud_pause.psd", 64, 64, kPlaySheet, [](cairo_t* cr) {
                          // Both 8 x 26 bars go into one path and are filled in a single step.
                          circle(cr, {0, 0}, 27, kPanel, hex(0xffffff), 3.5);
                          roundedRectPath(cr, -12, -13, 8, 26, 2);
                          roundedRectPath(cr, 4, -13, 8, 26, 2);
                          setColour(cr, hex(0xffffff));
                          cairo_fill(cr);
                      }});
    // The full and spent shells differ only in colour, as do the two hearts below.
    frames.push_back({"hud_bullets.psd", 28, 58, kPlaySheet,
                      [](cairo_t* cr) { shell(cr, {0, 0}, 52, hex(0xe53935), hex(0xf2c230), 2.5); }});
    frames.push_back({"hud_bullets_d.psd", 28, 58, kPlaySheet,
                      [](cairo_t* cr) { shell(cr, {0, 0}, 52, hex(0x2b2b30), hex(0x4a4a50), 2.5); }});
    frames.push_back({"hud_lives.psd", 56, 52, kPlaySheet, [](cairo_t* cr) { heart(cr, {0, -1}, 23, hex(0xe53935)); }});
    frames.push_back({"hud_lives_d.psd", 56, 52, kPlaySheet, [](cairo_t* cr) { heart(cr, {0, -1}, 23, hex(0x3a3036)); }});
    frames.push_back({"hud_score.psd", 300, 104, kPlaySheet, [](cairo_t* cr) {
                          // A plate under the score (centre, raised) and the best score (below).
                          panel(cr, 292, 96, kPanel, kGold, 20);
                          // A faint divider 12 below the plate's centre, between the score and the
                          // best score.
                          limb(cr, {{-120, -12}, {120, -12}}, 2, hex(0xf2c230, 0.5), 0);
                      }});
    frames.push_back({"hud_grenades.psd", 56, 56, kPlaySheet, [](cairo_t* cr) { grenadeIcon(cr, {0, -2}, 22); }});
    frames.push_back({"crosshair.psd", 64, 64, kPlaySheet, [](cairo_t* cr) {
                          // The ring is stroked twice: 6 wide in ink, then 3 wide in red over it,
                          // which leaves 1.5 of ink on each side.
                          ellipsePath(cr, {0, 0}, 20, 20);
                          cairo_set_line_width(cr, 6);
                          setColour(cr, kInk);
                          cairo_stroke(cr);
                          ellipsePath(cr, {0, 0}, 20, 20);
                          cairo_set_line_width(cr, 3);
                          setColour(cr, hex(0xff3b30));
                          cairo_stroke(cr);
                          // Four ticks a quarter turn apart run from radius 10 to 29 and cross the
                          // ring at radius 20.
                          for (int i = 0; i < 4; ++i) {
                              const Vec d = rotated(Vec{1, 0}, i * 90);
                              limb(cr, {d * 10, d * 29}, 3, hex(0xff3b30), 1.5);
                          }
                          circle(cr, {0, 0}, 2.5, hex(0xff3b30), kInk, 1);
                      }});

    // Game-over offers.
    frames.push_back({"ui_share_icon.psd", 184, 68, kPlaySheet, [](cairo_t* cr) {
                          panel(cr, 176, 60, hex(0x1e88e5), hex(0xffffff), 18);
                          // Lines run from b to a to c, then a node circle is drawn over each
                          // point to cover the line ends.
                          const Vec a{-62, 0}, b{-40, 14}, c{-40, -14};
                          limb(cr, {b, a, c}, 3.5, hex(0xffffff), 0);
                          for (Vec p : {a, b, c}) circle(cr, p, 6.5, hex(0xffffff), kInk, 1.5);
                          label(cr, "SHARE", 28, {18, -10});
                      }});
    frames.push_back({"ui_earn_life.psd", 200, 100, kPlaySheet, [](cairo_t* cr) {
                          panel(cr, 192, 92, hex(0x2e7d32), hex(0xffffff), 22);
                          // The "+1" sits over the heart, FREE sits above LIFE, and a small
                          // pointer sits at the right.
                          heart(cr, {-58, 8}, 22, hex(0xe53935));
                          label(cr, "+1", 26, {-58, -2});
                          label(cr, "FREE", 26, {26, 6});
                          label(cr, "LIFE", 26, {26, -24});
                          polygonPath(cr, {{66, 30}, {66, 10}, {82, 20}});
                          fillAndStroke(cr, hex(0xffffff), kInk, 1.5);
                      }});

    // Tutorial hints. The game sets their edges on the screen's edges and
    // on the icons they point at; each keeps a clear margin around its
    // drawing (see CanvasFit.h).

    // At the height of the shells it points at, the text right of the arrow
    // and short of the score's plate on the 4:3 tablet.
    hint(frames, "hud_tutorial_ammo.psd", 300, 84, [](cairo_t* cr) {
        // The text starts at x -66, 10 right of the shaft's start, and the tip at -120 is 30 in
        // from the frame's left edge at -150.
        arrow(cr, {-76, 0}, {-120, 0}, kGold);
        label(cr, "YOUR SHELLS", 28, {-66, -10}, 0);
    });
    hint(frames, "hud_tutorial_score.psd", 240, 110, [](cairo_t* cr) {
        // The arrow rises from just below the centre to 52 of the frame's half-height of 55, with
        // the word under it; LIVES uses the same layout.
        arrow(cr, {0, -4}, {0, 52}, kGold);
        label(cr, "SCORE", 34, {0, -46});
    });
    hint(frames, "hud_tutorial_lives.psd", 240, 110, [](cairo_t* cr) {
        arrow(cr, {0, -4}, {0, 52}, kGold);
        label(cr, "LIVES", 34, {0, -46});
    });
    hint(frames, "hud_tutorial_shoot_tap.psd", 440, 200, [](cairo_t* cr) {
        for (int r = 0; r < 3; ++r) {
            // Rings of radius 14, 28 and 42 around (0, 40), fading outward from alpha 0.9 through
            // 0.65 to 0.4.
            ellipsePath(cr, {0, 40}, 14 + r * 14, 14 + r * 14);
            cairo_set_line_width(cr, 4);
            setColour(cr, withAlpha(kCyan, 0.9 - r * 0.25));
            cairo_stroke(cr);
        }
        // A finger pointing at the ring.
        limb(cr, {{22, -30}, {4, 30}}, 18, hex(0xf1c27d), 3);
        // A thicker 34-wide segment over the 18-wide finger, whose end at (4, 30) lies inside the
        // smallest ring.
        limb(cr, {{30, -60}, {22, -30}}, 34, hex(0xf1c27d), 3);
        label(cr, "TAP TO AIM AND SHOOT", 36, {0, -92});
    });
    hint(frames, "hud_tutorial_reload_tap.psd", 420, 84, [](cairo_t* cr) {
        // The tip at x -206 is 4 in from the left edge of the 420-wide frame; the text starts 8
        // right of the shaft's start.
        arrow(cr, {-100, 0}, {-206, 0}, kGold);
        label(cr, "TAP YOURSELF TO RELOAD", 30, {-92, -11}, 0);
    });
    // Its top left corner sits level with the grenade icon's middle, as far
    // left as the icon is wide: the arrow, 45 in from the text's left edge,
    // points up at the icon's middle.
    hint(frames, "hud_tutorial_grenade.psd", 400, 130, [](cairo_t* cr) {
        arrow(cr, {-105, 4}, {-105, 62}, kGold);
        // The two baselines are 32 apart, TAP HERE TO THROW above A GRENADE.
        label(cr, "TAP HERE TO THROW", 30, {-150, -26}, 0);
        label(cr, "A GRENADE", 30, {-150, -58}, 0);
    });

    // Menus.
    frames.push_back({"ui_main_play.psd", 340, 150, kMenuSheet, [](cairo_t* cr) {
                          // The plate has a thin dark groove inset 12 on each side, a play
                          // triangle on the left and the word on the right.
                          panel(cr, 320, 132, hex(0xb71c1c), hex(0xffffff), 30);
                          roundedRectPath(cr, -148, -54, 296, 108, 24);
                          cairo_set_line_width(cr, 3);
                          setColour(cr, hex(0x7f0000));
                          cairo_stroke(cr);
                          polygonPath(cr, {{-118, 30}, {-118, -30}, {-72, 0}});
                          fillAndStroke(cr, hex(0xffffff), kInk, 3);
                          label(cr, "PLAY", 72, {26, -26});
                      }});
    frames.push_back({"ui_main_options.psd", 100, 100, kMenuSheet, [](cairo_t* cr) {
                          std::vector<Vec> gear;
                          // 48 points 7.5 apart go once round, and (i / 3) % 2 alternates runs of
                          // three. For i 0 to 2 the radius is 44, for 3 to 5 it is 34, and so on,
                          // which gives eight teeth.
                          for (int i = 0; i < 48; ++i) {
                              const double a = i * 7.5;
                              const bool tooth = (i / 3) % 2 == 0;
                              gear.push_back(rotated(Vec{tooth ? 44.0 : 34.0, 0}, a));
                          }
                          polygonPath(cr, gear);
                          fillAndStroke(cr, hex(0xb0bec5), kInk, 3.5);
                          circle(cr, {0, 0}, 14, hex(0x37474f), kInk, 3);
                      }});
    frames.push_back({"ui_selectstage_unlockablemusics.psd", 220, 120, kMenuSheet, [](cairo_t* cr) {
                          panel(cr, 204, 104, hex(0x6a1b9a), hex(0xffffff), 22);
                          // A double note.
                          limb(cr, {{-70, -24}, {-70, 24}, {-40, 32}, {-40, -16}}, 5, hex(0xffffff), 2);
                          circle(cr, {-78, -26}, 10, hex(0xffffff), kInk, 2);
                          circle(cr, {-48, -18}, 10, hex(0xffffff), kInk, 2);
                          label(cr, "MUSIC", 30, {28, -2});
                          label(cr, "TRACKS", 22, {28, -30});
                      }});
    frames.push_back({"ui_unlockablemusics_unlockedicon.psd", 96, 96, kMenuSheet, [](cairo_t* cr) {
                          circle(cr, {0, 0}, 42, hex(0x00c853), hex(0xffffff), 4);
                          limb(cr, {{4, -18}, {4, 24}, {20, 14}}, 5, hex(0xffffff), 0);
                          circle(cr, {-4, -20}, 10, hex(0xffffff), kInk, 0);
                      }});
    frames.push_back({"ui_unlockablemusics_locked.psd", 1000, 132, kMenuSheet, [](cairo_t* cr) {
                          // The strip behind a locked track's row, a padlock on its left.
                          panel(cr, 992, 124, hex(0x241a2c, 0.88), hex(0x9575cd), 24);
                          // The body is 52 x 42 and its top edge is at lock.y + 16, where the
                          // radius-17 shackle arc is centred.
                          const Vec lock{-440, -4};
                          roundedRectPath(cr, lock.x - 26, lock.y - 26, 52, 42, 6);
                          fillAndStroke(cr, kGold, kInk, 3);
                          // Without a new sub-path, cairo_arc would add a line from the current
                          // point, if there is one, to the arc's start.
                          cairo_new_sub_path(cr);
                          cairo_arc(cr, lock.x, lock.y + 16, 17, 0, kPi);
                          // An 11-wide ink stroke under a 6-wide grey one leaves 2.5 of ink on
                          // each side; stroke_preserve keeps the arc for the second pass.
                          cairo_set_line_width(cr, 11);
                          setColour(cr, kInk);
                          cairo_stroke_preserve(cr);
                          cairo_set_line_width(cr, 6);
                          setColour(cr, hex(0xb0bec5));
                          cairo_stroke(cr);
                          circle(cr, lock + Vec{0, -6}, 5, kInk, kInk, 0);
                      }});
    // The menu writes the track's number 4 right of and 10 below the spot's
    // centre, at 0.8 of the font's size ("10" is 47 x 29 there): the badge
    // is centred on the number and holds two digits with room to spare.
    frames.push_back({"ui_unlockablemusics_numberspot.psd", 92, 80, kMenuSheet, [](cairo_t* cr) {
                          const Vec c{4, -10};
                          // The outer badge spans x -32 to 40 and y -35 to 15, inside the frame's
                          // ±46 by ±40. The inner face is inset 5 and lighter.
                          roundedRectPath(cr, c.x - 36, c.y - 25, 72, 50, 20);
                          fillAndStroke(cr, kGold, kInk, 4);
                          roundedRectPath(cr, c.x - 31, c.y - 20, 62, 40, 15);
                          fillAndStroke(cr, shade(kGold, 1.3), shade(kGold, 0.7), 2);
                      }});
}

} // namespace assetgen
