// The player's frames. Legs, body, left hand (the far arm, which holds the
// shotgun) and right hand (the near arm) are drawn on one shared canvas
// centred on the player's position, so that the game's matrices line them
// up: the body turns about the hips at (-24, -30), the arms about the
// shoulder at (-32, 16), and the muzzle is at (82, -16).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Draw.h"
#include "Figure.h"
#include "Frames.h"

namespace assetgen {

namespace {

constexpr int kW = 176, kH = 232;

const Colour kSkin = hex(0xf1c27d);
const Colour kCap = hex(0xc0392b);
const Colour kJacket = hex(0x5d7040);
const Colour kJeans = hex(0x34558b);
const Colour kBoots = hex(0x4b3021);
const Colour kBeard = hex(0x6b4423);
const Colour kMetal = hex(0x3b3f46);
const Colour kWood = hex(0x8b5a2b);
const Colour kShellRed = hex(0xc62828);
const Colour kBrass = hex(0xd4a017);

const Vec kHips{-24, -30};
const Vec kShoulder{-32, 16};
const double kGunY = -16;

// Two-bone reach from `a` to `c`: the middle joint, bent to `side` (+1
// counter-clockwise from the line, -1 clockwise).
Vec reach(Vec a, Vec c, double l1, double l2, double side) {
    Vec d = c - a;
    double dist = std::max(1e-3, length(d));
    const Vec dir = d * (1.0 / dist);
    dist = std::clamp(dist, std::fabs(l1 - l2) + 0.01, l1 + l2 - 0.01);
    const double cosA = (l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist);
    const double angle = std::acos(std::clamp(cosA, -1.0, 1.0)) * 180 / kPi;
    return a + rotated(dir, side * angle) * l1;
}

std::string numbered(const std::string& stem, int i) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "player_%s_%02d.psd", stem.c_str(), i);
    return buffer;
}

void drawLegs(cairo_t* cr, double bob) {
    const Vec hips = kHips + Vec{0, -bob};
    const Vec ankleNear{-2, -102}, ankleFar{-48, -102};
    auto leg = [&](Vec hip, Vec ankle, double k) {
        const Vec knee = reach(hip, ankle, 39, 39, 1);
        ellipsePath(cr, ankle + Vec{7, -4}, 15, 7.5);
        fillAndStroke(cr, shade(kBoots, k), kInk, 2.5);
        limb(cr, {hip, knee, ankle}, 18, shade(kJeans, k));
        limb(cr, {lerp(knee, ankle, 0.75), ankle + Vec{0, -1}}, 19, shade(kBoots, k));
    };
    leg(hips + Vec{-6, 0}, ankleFar, 0.75);
    ellipsePath(cr, hips + Vec{0, 2}, 21, 11);
    fillAndStroke(cr, kJeans, kInk, 2.5);
    limb(cr, {hips + Vec{-19, 8}, hips + Vec{19, 8}}, 5, hex(0x2a1a10), 0);
    leg(hips + Vec{5, 0}, ankleNear, 1.0);
}

// Torso and head, leaning `lean` degrees back about the hips, head tilted.
void drawBody(cairo_t* cr, double lean, double breath, double headTilt) {
    cairo_save(cr);
    cairo_translate(cr, kHips.x, kHips.y);
    cairo_rotate(cr, radians(lean));
    cairo_translate(cr, -kHips.x, -kHips.y);
    const double w = 21 * (1 + breath);
    // Jacket.
    polygonPath(cr, {kHips + Vec{-w, -4}, kHips + Vec{w - 2, -4}, {-12 + breath * 10, 22}, {-24, 30}, {-44 - breath * 10, 22}});
    fillAndStroke(cr, kJacket, kInk, 2.5);
    limb(cr, {{-22, 20}, {-18, -30}}, 3, shade(kJacket, 0.7), 0); // zip
    polygonPath(cr, {{-36, 24}, {-24, 16}, {-14, 24}, {-24, 31}}); // collar
    fillAndStroke(cr, shade(kJacket, 1.2), kInk, 2);
    // Neck and head.
    limb(cr, {{-24, 26}, {-23, 36}}, 14, shade(kSkin, 0.9));
    const Vec c{-22, 56};
    auto at = [&](double x, double y) { return c + rotated(Vec{x, y}, headTilt); };
    ellipsePath(cr, at(-22, 0), 6, 8, headTilt);
    fillAndStroke(cr, shade(kSkin, 0.9), kInk, 2);
    ellipsePath(cr, c, 25, 27, headTilt);
    fillAndStroke(cr, kSkin, kInk, 2.5);
    // Beard along the jaw.
    polygonPath(cr, {at(-20, -4), at(24, -6), at(18, -22), at(2, -28), at(-14, -20)});
    fillAndStroke(cr, kBeard, kInk, 2);
    limb(cr, {at(8, -12), at(20, -12)}, 3, hex(0x3a1c10), 0); // mouth
    circle(cr, at(12, 6), 3.2, kInk, kInk, 0);                   // eye
    limb(cr, {at(6, 13), at(17, 12)}, 3, kBeard, 0);             // brow
    polygonPath(cr, {at(22, 8), at(30, -2), at(22, -4)});        // nose
    fillAndStroke(cr, shade(kSkin, 0.92), kInk, 2);
    // Cap with its bill forward.
    std::vector<Vec> cap;
    for (int i = 0; i <= 12; ++i) {
        const double a = kPi * i / 12;
        cap.push_back(at(std::cos(a) * 27, 10 + std::sin(a) * 21));
    }
    polygonPath(cr, cap);
    fillAndStroke(cr, kCap, kInk, 2.5);
    limb(cr, {at(10, 11), at(40, 8)}, 6, shade(kCap, 0.8), 2);
    circle(cr, at(-2, 31), 3, shade(kCap, 1.3), kInk, 1.5);
    cairo_restore(cr);
}

// The shotgun along y = -16, muzzle at x = 82, its pump slid back by `pump`.
void drawGun(cairo_t* cr, double pump) {
    polygonPath(cr, {{-50, -30}, {-14, -20}, {-14, -10}, {-50, -18}}); // stock
    fillAndStroke(cr, kWood, kInk, 2.5);
    roundedRectPath(cr, -16, kGunY - 9, 30, 15, 3); // receiver
    fillAndStroke(cr, kMetal, kInk, 2.5);
    limb(cr, {{12, kGunY + 2}, {80, kGunY + 2}}, 6, shade(kMetal, 1.2), 2); // barrel
    limb(cr, {{12, kGunY - 6}, {70, kGunY - 6}}, 5, kMetal, 2);              // magazine tube
    roundedRectPath(cr, 30 - pump, kGunY - 12, 28, 11, 4);                   // pump
    fillAndStroke(cr, kWood, kInk, 2.5);
    circle(cr, {80, kGunY + 6}, 2, kMetal, kInk, 1.5); // bead sight
}

void drawSleeveArm(cairo_t* cr, Vec shoulder, Vec elbow, Vec hand, double k) {
    limb(cr, {elbow, hand}, 12, shade(kJacket, k * 0.9));
    limb(cr, {shoulder, elbow}, 15, shade(kJacket, k));
    circle(cr, hand, 7.5, shade(kSkin, k), kInk, 2.2);
}

// The far arm with the shotgun, turned `recoil` degrees about the shoulder.
void drawLeftHand(cairo_t* cr, double recoil, double pump) {
    cairo_save(cr);
    cairo_translate(cr, kShoulder.x, kShoulder.y);
    cairo_rotate(cr, radians(recoil));
    cairo_translate(cr, -kShoulder.x, -kShoulder.y);
    const Vec shoulder = kShoulder + Vec{4, 3};
    const Vec hand{42 - pump, kGunY - 8};
    const Vec elbow = reach(shoulder, hand, 40, 40, -1);
    drawGun(cr, pump);
    drawSleeveArm(cr, shoulder, elbow, hand, 0.8);
    cairo_restore(cr);
}

// The near arm, its hand at `hand` (on the grip unless it is busy), turned
// with the gun by `recoil`.
void drawRightHand(cairo_t* cr, double recoil, Vec hand, int holding) {
    cairo_save(cr);
    cairo_translate(cr, kShoulder.x, kShoulder.y);
    cairo_rotate(cr, radians(recoil));
    cairo_translate(cr, -kShoulder.x, -kShoulder.y);
    const Vec shoulder = kShoulder + Vec{-2, 0};
    const double side = hand.y > shoulder.y + 10 ? 1 : -1;
    const Vec elbow = reach(shoulder, hand, 34, 34, side);
    if (holding == 1) {
        // A shell between the fingers.
        limb(cr, {hand + Vec{-4, 6}, hand + Vec{10, 10}}, 7, kShellRed, 1.8);
        limb(cr, {hand + Vec{-6, 5.5}, hand + Vec{-3, 6.5}}, 7, kBrass, 1.8);
    } else if (holding == 2) {
        circle(cr, hand + Vec{0, 8}, 10, hex(0x4e6b32), kInk, 2.5); // grenade
        limb(cr, {hand + Vec{-3, 17}, hand + Vec{4, 19}}, 4, kMetal, 1.5);
    }
    drawSleeveArm(cr, shoulder, elbow, hand, 1.0);
    cairo_restore(cr);
}

const Vec kGrip{-14, -24};

void addPart(FrameList& frames, int index, int w, int h, std::function<void(cairo_t*)> draw) {
    frames.push_back({"player_part" + std::to_string(index) + ".psd", w, h, kPlaySheet, std::move(draw)});
}

} // namespace

void addPlayerFrames(FrameList& frames) {
    const double bobs[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int i = 0; i < 8; ++i) {
        const double bob = bobs[i];
        const double breath = 0.02 * std::sin(2 * kPi * i / 8);
        frames.push_back({numbered("idle_legs", i + 1), kW, kH, kPlaySheet, [bob](cairo_t* cr) { drawLegs(cr, bob); }});
        frames.push_back({numbered("idle_body", i + 1), kW, kH, kPlaySheet,
                          [breath](cairo_t* cr) { drawBody(cr, 0, breath, 0); }});
        const double sway = 0.4 * std::sin(2 * kPi * i / 8);
        frames.push_back({numbered("idle_lefthand", i + 1), kW, kH, kPlaySheet,
                          [sway](cairo_t* cr) { drawLeftHand(cr, sway, 0); }});
        frames.push_back({numbered("idle_righthand", i + 1), kW, kH, kPlaySheet,
                          [sway](cairo_t* cr) { drawRightHand(cr, sway, kGrip, 0); }});
    }
    // Firing: the kick, the shell out at frame 2, the pump at frame 3.
    const double kick[5] = {9, 6, 3, 1.5, 0};
    const double pump[5] = {0, 6, 14, 7, 0};
    for (int i = 0; i < 5; ++i) {
        const double k = kick[i], p = pump[i];
        frames.push_back({numbered("fire_body", i + 1), kW, kH, kPlaySheet,
                          [k](cairo_t* cr) { drawBody(cr, k * 0.4, 0, k * 0.5); }});
        frames.push_back({numbered("fire_lefthand", i + 1), kW, kH, kPlaySheet,
                          [k, p](cairo_t* cr) { drawLeftHand(cr, k, p); }});
        frames.push_back({numbered("fire_righthand", i + 1), kW, kH, kPlaySheet,
                          [k](cairo_t* cr) { drawRightHand(cr, k, kGrip, 0); }});
    }
    // Reloading: a shell in at frames 1 and 3, the pump at frame 2.
    const double tilt[4] = {-10, -14, -14, -6};
    const double reloadPump[4] = {0, 12, 0, 0};
    const Vec reloadHand[4] = {{2, -34}, {-14, -24}, {4, -34}, {-12, -26}};
    const int holding[4] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        const double t = tilt[i], p = reloadPump[i];
        const Vec h = reloadHand[i];
        const int held = holding[i];
        frames.push_back({numbered("reload_body", i + 1), kW, kH, kPlaySheet,
                          [t](cairo_t* cr) { drawBody(cr, 0, 0, -t * 0.8); }});
        frames.push_back({numbered("reload_lefthand", i + 1), kW, kH, kPlaySheet,
                          [t, p](cairo_t* cr) { drawLeftHand(cr, t, p); }});
        frames.push_back({numbered("reload_righthand", i + 1), kW, kH, kPlaySheet,
                          [t, h, held](cairo_t* cr) { drawRightHand(cr, t, h, held); }});
    }
    // The near arm throws a grenade: back, overhead, forward (let go).
    const Vec throwHand[3] = {{-74, 4}, {-40, 62}, {24, 40}};
    for (int i = 0; i < 3; ++i) {
        const Vec h = throwHand[i];
        const int held = i < 2 ? 2 : 0;
        frames.push_back({numbered("grenade_righthand", i + 1), kW, kH, kPlaySheet,
                          [h, held](cairo_t* cr) { drawRightHand(cr, 0, h, held); }});
    }
    // The pieces of the player when the last life is lost.
    addPart(frames, 1, 64, 64, [](cairo_t* cr) {
        cairo_translate(cr, 22, -58);
        bloodSplash(cr, {-22, 18}, 10, 41);
        drawBody(cr, 0, 0, 0);
    });
    addPart(frames, 2, 56, 68, [](cairo_t* cr) {
        polygonPath(cr, {{-20, -28}, {20, -28}, {22, 26}, {-22, 26}});
        fillAndStroke(cr, kJacket, kInk, 2.5);
        limb(cr, {{0, 24}, {0, -26}}, 3, shade(kJacket, 0.7), 0);
        bloodSplash(cr, {0, 28}, 9, 42);
    });
    addPart(frames, 3, 64, 26, [](cairo_t* cr) {
        limb(cr, {{-24, 0}, {18, 0}}, 14, kJacket);
        circle(cr, {22, 0}, 7, kSkin);
        bloodSplash(cr, {-26, 0}, 7, 43);
    });
    addPart(frames, 4, 56, 26, [](cairo_t* cr) {
        limb(cr, {{-18, 0}, {14, 0}}, 12, shade(kJacket, 0.9));
        circle(cr, {18, 0}, 7, kSkin);
        bloodSplash(cr, {-20, 0}, 7, 44);
    });
    addPart(frames, 5, 34, 80, [](cairo_t* cr) {
        limb(cr, {{0, 30}, {0, -24}}, 17, kJeans);
        ellipsePath(cr, {6, -30}, 14, 7);
        fillAndStroke(cr, kBoots, kInk, 2.5);
        bloodSplash(cr, {0, 32}, 8, 45);
    });
    addPart(frames, 6, 40, 50, [](cairo_t* cr) {
        limb(cr, {{0, 16}, {0, -8}}, 18, kBoots);
        ellipsePath(cr, {6, -14}, 14, 7);
        fillAndStroke(cr, kBoots, kInk, 2.5);
        bloodSplash(cr, {0, 18}, 7, 46);
    });
    addPart(frames, 7, 136, 32, [](cairo_t* cr) {
        cairo_translate(cr, -16, 16);
        drawGun(cr, 0);
    });
}

} // namespace assetgen
