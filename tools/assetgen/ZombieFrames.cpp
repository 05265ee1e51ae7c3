// The zombies' frames: three looks, each with a 13-frame walk in two halves
// (legs and upper body, drawn on canvases of the same height so that both
// line up on the zombie's position), hits, throws, the fall over the top
// edge and its landing, rising out of the ground, seven deaths, the head with
// its glowing eyes, and the pieces of a burst.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CanvasFit.h"
#include "Figure.h"
#include "Frames.h"

namespace assetgen {

namespace {

// Canvas sizes, design units. Every canvas is centred on the zombie's
// position (the game anchors the sprites at their centre).
constexpr int kUpperW = 160, kUpperH = 224;
constexpr int kLegsW = 112, kLegsH = 224;
constexpr int kThrowW = 176, kThrowH = 216;
// The game shows the landing with the canvas raised by half its height, so
// that the bottom edge is the lane's line; the landing ends standing on it.
constexpr int kFallW = 176, kFallH = kFallingCanvasHeight;
constexpr int kDeathW = 208, kDeathH = 256;
constexpr int kHeadSize = 128;

std::string frameName(int look, const std::string& what, int index) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "zombie%d_%s_%02d.psd", look + 1, what.c_str(), index);
    return buffer;
}

std::string singleName(int look, const std::string& what) {
    return "zombie" + std::to_string(look + 1) + "_" + what + ".psd";
}

Pose walkPose(int k) {
    const double ph = 2 * kPi * k / 13.0;
    Pose p;
    p.hipNear = 24 * std::sin(ph);
    p.kneeNear = 6 + 32 * std::max(0.0, std::cos(ph));
    p.hipFar = -18 * std::sin(ph);
    p.kneeFar = 6 + 24 * std::max(0.0, -std::cos(ph));
    const double drop = std::max(legDrop(p.hipNear, p.kneeNear), legDrop(p.hipFar, p.kneeFar));
    p.pelvis = {1.5 * std::sin(ph), -97 + drop};
    p.lean = 14 + 3 * std::sin(2 * ph);
    p.neck = 5 * std::sin(ph + 1);
    p.shoulderNear = 80 + 7 * std::sin(ph);
    p.elbowNear = 14 + 6 * std::cos(ph);
    p.shoulderFar = 88 - 7 * std::sin(ph);
    p.elbowFar = 12 - 5 * std::cos(ph);
    p.jaw = 0.5 + 0.4 * std::sin(2 * ph);
    return p;
}

// A keyframed animation: poses at times 0..1, sampled once per frame.
struct Key {
    double t;
    Pose pose;
    bool air = false; // not resting on the ground
};

Pose sample(const std::vector<Key>& keys, double t, bool* air) {
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].t < t) ++i;
    if (i + 1 >= keys.size()) {
        *air = keys.back().air;
        return keys.back().pose;
    }
    const double span = keys[i + 1].t - keys[i].t;
    const double u = span > 0 ? (t - keys[i].t) / span : 1.0;
    const double eased = u * u * (3 - 2 * u);
    *air = keys[i].air && keys[i + 1].air;
    return blend(keys[i].pose, keys[i + 1].pose, eased);
}

void addAnimation(FrameList& frames, const std::string& sheet, int look, const std::string& what, int count,
                  int width, int height, double ground, const std::vector<Key>& keys) {
    for (int i = 0; i < count; ++i) {
        bool air = false;
        Pose pose = sample(keys, count > 1 ? i / double(count - 1) : 0.0, &air);
        if (!air) settle(pose, ground);
        keepInside(pose, width / 2.0 - 3);
        frames.push_back({frameName(look, what, i + 1), width, height, sheet,
                          [look, pose](cairo_t* cr) { drawZombie(cr, look, pose, kAllParts); }});
    }
}

Pose standing(Vec origin) {
    Pose p = walkPose(0);
    p.pelvis = p.pelvis + origin;
    return p;
}

// Lying poses: on the back (head to -x) or on the face (head to +x).
Pose onBack(Vec pelvis) {
    Pose p;
    p.pelvis = pelvis;
    p.rot = 90;
    p.lean = 0;
    p.neck = -15;
    p.hipNear = 12, p.kneeNear = 20, p.hipFar = 4, p.kneeFar = 10;
    p.shoulderNear = 140, p.elbowNear = 20, p.shoulderFar = 165, p.elbowFar = 10;
    p.jaw = 1;
    return p;
}

Pose onFace(Vec pelvis) {
    Pose p;
    p.pelvis = pelvis;
    p.rot = -90;
    p.lean = 0;
    p.neck = -35;
    p.hipNear = -8, p.kneeNear = 30, p.hipFar = 0, p.kneeFar = 10;
    p.shoulderNear = 150, p.elbowNear = 30, p.shoulderFar = 30, p.elbowFar = 40;
    p.jaw = 0.8;
    return p;
}

void addDeaths(FrameList& frames, const std::string& sheet, int look) {
    const double ground = -125; // the soles' line, 20 below the canvas centre's line
    const Vec origin{0, -20};
    const Pose stand = standing(origin);

    // 1: the head bursts, the body drops onto its back.
    {
        Pose a = stand;
        a.headBurst = 0.5, a.jaw = 1, a.lean = 0, a.neck = -20, a.shoulderNear = 125, a.shoulderFar = 135;
        Pose b = a;
        b.head = false, b.headBurst = 0, b.stump = 1, b.lean = -10, b.shoulderNear = 150, b.shoulderFar = 160;
        Pose c = b;
        c.stump = 0.8, c.rot = 12, c.hipNear = 20, c.kneeNear = 50, c.hipFar = 15, c.kneeFar = 45;
        Pose d = c;
        d.stump = 0.5, d.rot = 45, d.hipNear = 35, d.kneeNear = 60;
        Pose e = onBack({20, 0});
        e.head = false, e.stump = 0.3, e.hipNear = 30, e.kneeNear = 45;
        Pose f = onBack({20, 0});
        f.head = false, f.stump = 0;
        addAnimation(frames, sheet, look, "death1", 8, kDeathW, kDeathH, ground,
                     {{0, a}, {0.15, b}, {0.3, c}, {0.5, d}, {0.7, e}, {0.85, f}, {1, f}});
    }
    // 2: the head snaps back, two steps backwards, a fall onto the back and a twitch.
    {
        Pose a = stand;
        a.lean = -20, a.neck = -40, a.jaw = 1, a.shoulderNear = 130, a.shoulderFar = 140;
        Pose b = a;
        b.pelvis.x -= 10, b.hipNear = -15, b.hipFar = 25, b.kneeFar = 30;
        Pose c = a;
        c.pelvis.x -= 22, c.hipNear = 20, c.kneeNear = 30, c.hipFar = -20;
        Pose d = c;
        d.rot = 40, d.hipNear = 40, d.kneeNear = 60;
        Pose e = onBack({22, 0});
        Pose f = e;
        f.hipNear = 60, f.kneeNear = 90;
        addAnimation(frames, sheet, look, "death2", 11, kDeathW, kDeathH, ground,
                     {{0, a}, {0.16, b}, {0.32, c}, {0.5, d}, {0.65, e}, {0.75, f}, {0.88, e}, {1, e}});
    }
    // 3: blown off its feet, flies back and lands flat.
    {
        Pose a = stand;
        a.lean = -30, a.neck = -30, a.jaw = 1, a.shoulderNear = 120, a.shoulderFar = 120;
        Pose b = a;
        b.rot = 35, b.pelvis = {-6, -20}, b.hipNear = 40, b.kneeNear = 40, b.hipFar = 55, b.kneeFar = 30;
        Pose c = b;
        c.rot = 65, c.pelvis = {0, -40};
        Pose d = onBack({22, -60});
        d.hipNear = 70, d.kneeNear = 30, d.hipFar = 60, d.kneeFar = 20;
        Pose e = onBack({22, 0});
        e.hipNear = 35, e.kneeNear = 30;
        addAnimation(frames, sheet, look, "death3", 8, kDeathW, kDeathH, ground,
                     {{0, a}, {0.15, b, true}, {0.35, c, true}, {0.55, d}, {0.7, e}, {0.85, onBack({22, 0})}, {1, onBack({22, 0})}});
    }
    // 4: the knees buckle and it falls on its face.
    {
        Pose a = stand;
        a.lean = 30, a.kneeNear = 25, a.kneeFar = 25, a.jaw = 1;
        Pose b = a;
        b.hipNear = 70, b.kneeNear = 150, b.hipFar = 60, b.kneeFar = 140, b.lean = 35, b.shoulderNear = 40;
        Pose c = b;
        c.lean = 60, c.shoulderNear = 60, c.shoulderFar = 70;
        Pose d = c;
        d.rot = -45, d.hipNear = 40, d.kneeNear = 100;
        Pose e = onFace({-22, 0});
        addAnimation(frames, sheet, look, "death4", 7, kDeathW, kDeathH, ground,
                     {{0, a}, {0.17, b}, {0.33, c}, {0.55, d}, {0.8, e}, {1, e}});
    }
    // 5: twists round and crumples into a heap.
    {
        Pose a = stand;
        a.rot = 8, a.lean = 20, a.shoulderNear = 160, a.shoulderFar = 20, a.jaw = 1;
        Pose b = a;
        b.rot = -12, b.kneeNear = 45, b.kneeFar = 35, b.shoulderNear = 30, b.shoulderFar = 150;
        Pose c = b;
        c.rot = 0, c.hipNear = 70, c.kneeNear = 130, c.hipFar = 65, c.kneeFar = 125, c.lean = 60;
        Pose d = c;
        d.rot = -50;
        Pose e = onFace({-18, 0});
        e.hipNear = 30, e.kneeNear = 70;
        addAnimation(frames, sheet, look, "death5", 6, kDeathW, kDeathH, ground,
                     {{0, a}, {0.2, b}, {0.4, c}, {0.6, d}, {0.8, e}, {1, e}});
    }
    // 6 and 7: the head flies off (the game launches it); the body falls
    // backwards from 50 right of the centre, or forwards from 70 left of it.
    {
        const double ground67 = -106;
        Pose a = standing({50, 0});
        a.head = false, a.stump = 1, a.lean = -10, a.shoulderNear = 150, a.shoulderFar = 120;
        Pose b = a;
        b.rot = 20, b.kneeNear = 25, b.stump = 0.8;
        Pose c = b;
        c.rot = 50, c.stump = 0.5, c.hipNear = 30, c.kneeNear = 50;
        Pose d = onBack({10, 0});
        d.head = false, d.stump = 0.2;
        addAnimation(frames, sheet, look, "death6", 5, kDeathW, kDeathH, ground67,
                     {{0, a}, {0.25, b}, {0.5, c}, {0.75, d}, {1, d}});
        Pose e = standing({-70, 0});
        e.head = false, e.stump = 1, e.lean = 10;
        Pose f = e;
        f.pelvis.x += 12, f.lean = 28, f.hipNear = 25, f.kneeNear = 35, f.stump = 0.8;
        Pose g = f;
        g.rot = -30, g.stump = 0.5;
        Pose h = g;
        h.rot = -60, h.hipNear = 10;
        Pose i = onFace({0, 0});
        i.head = false, i.stump = 0.2;
        addAnimation(frames, sheet, look, "death7", 6, kDeathW, kDeathH, ground67,
                     {{0, e}, {0.2, f}, {0.4, g}, {0.6, h}, {0.8, i}, {1, i}});
    }
}

void addThrows(FrameList& frames, const std::string& sheet, int look) {
    auto add = [&](const std::string& what, int count, const std::function<Pose(double)>& poseAt) {
        for (int i = 0; i < count; ++i) {
            Pose pose = poseAt(count > 1 ? i / double(count - 1) : 0.0);
            // Centre the figure on the canvas.
            const Extent e = figureExtent(pose);
            pose.pelvis.x -= (e.minX + e.maxX) / 2;
            pose.pelvis.y -= (e.minY + e.maxY) / 2;
            frames.push_back({frameName(look, what, i + 1), kThrowW, kThrowH, sheet,
                              [look, pose](cairo_t* cr) { drawZombie(cr, look, pose, kAllParts); }});
        }
    };
    // 1: flailing, looped while it spins.
    add("throw1", 6, [](double t) {
        const double ph = 2 * kPi * t * 5 / 6;
        Pose p;
        p.lean = 20, p.jaw = 1;
        p.shoulderNear = 150 + 35 * std::sin(ph), p.elbowNear = 30;
        p.shoulderFar = 150 - 35 * std::sin(ph), p.elbowFar = 30;
        p.hipNear = 50 + 30 * std::sin(ph), p.kneeNear = 70;
        p.hipFar = 20 - 30 * std::sin(ph), p.kneeFar = 60;
        return p;
    });
    // 2: from a tuck into a dive, arms first.
    add("throw2", 5, [](double t) {
        Pose p;
        p.rot = -50 * t, p.lean = 10, p.jaw = 1;
        p.shoulderNear = lerp(120, 175, t), p.shoulderFar = lerp(100, 165, t), p.elbowNear = 10, p.elbowFar = 15;
        p.hipNear = lerp(60, -15, t), p.kneeNear = lerp(90, 30, t), p.hipFar = lerp(40, -25, t), p.kneeFar = 40;
        return p;
    });
    // 3: a lunge with the arms reaching.
    add("throw3", 3, [](double t) {
        Pose p;
        p.rot = -30 + 10 * t, p.lean = 20, p.jaw = 1;
        p.shoulderNear = 105 - 10 * t, p.shoulderFar = 115 - 10 * t, p.elbowNear = 5, p.elbowFar = 10;
        p.hipNear = 40, p.kneeNear = 20, p.hipFar = -30, p.kneeFar = 50;
        return p;
    });
    // 4: a cannonball that opens up.
    add("throw4", 5, [](double t) {
        Pose p;
        p.rot = 20 * t, p.lean = lerp(45, 10, t), p.neck = 10, p.jaw = t;
        p.shoulderNear = lerp(60, 150, t), p.elbowNear = lerp(100, 20, t);
        p.shoulderFar = lerp(50, 140, t), p.elbowFar = lerp(100, 25, t);
        p.hipNear = lerp(110, 40, t), p.kneeNear = lerp(150, 50, t);
        p.hipFar = lerp(100, 20, t), p.kneeFar = lerp(140, 40, t);
        return p;
    });
}

void addFalling(FrameList& frames, const std::string& sheet, int look) {
    // 1: hanging by the hands from the top edge; the game turns the zombie
    // about the hands at (68, 103) from the centre.
    {
        Pose p;
        p.lean = -5, p.neck = -10, p.jaw = 0.8;
        p.shoulderNear = 155, p.elbowNear = 5, p.shoulderFar = 150, p.elbowFar = 10;
        p.hipNear = 8, p.kneeNear = 15, p.hipFar = -10, p.kneeFar = 25;
        const Vec hand = nearHand(p);
        p.pelvis = p.pelvis + (Vec{68, 103} - hand);
        frames.push_back({frameName(look, "falling", 1), kFallW, kFallH, sheet,
                          [look, p](cairo_t* cr) { drawZombie(cr, look, p, kAllParts); }});
    }
    // 2 to 8: the landing. The body's centre is 180 above the lane's line at
    // the first landing frame, 85 at the second, on the line after; with the
    // canvas bottom on the line, it ends standing on the bottom edge (its
    // soles' outline just clear of it).
    const double bottom = -kFallingSoles;
    for (int i = 0; i < 7; ++i) {
        Pose p;
        p.jaw = 1;
        bool air = false;
        if (i == 0) {
            p.hipNear = 40, p.kneeNear = 70, p.hipFar = 30, p.kneeFar = 60;
            p.shoulderNear = 125, p.shoulderFar = 135, p.lean = 5;
            p.pelvis = {0, 180 - kFallH / 2.0 - 15};
            air = true;
        } else if (i == 1) {
            p.hipNear = 75, p.kneeNear = 135, p.hipFar = 65, p.kneeFar = 125, p.lean = 40;
            p.shoulderNear = 60, p.shoulderFar = 50, p.elbowNear = 30;
        } else {
            const double t = (i - 2) / 4.0;
            const Pose crouch = [] {
                Pose c;
                c.hipNear = 60, c.kneeNear = 110, c.hipFar = 50, c.kneeFar = 100, c.lean = 35;
                c.shoulderNear = 70, c.shoulderFar = 60, c.jaw = 1;
                return c;
            }();
            p = blend(crouch, walkPose(0), t);
        }
        if (!air) settle(p, bottom);
        keepInside(p, kFallW / 2.0 - 3);
        FrameSpec frame{frameName(look, "falling", i + 2), kFallW, kFallH, sheet,
                        [look, p](cairo_t* cr) { drawZombie(cr, look, p, kAllParts); }};
        // The rough extent misses a hat's brim and a crouch's boots: what is
        // drawn is kept inside.
        const Shift shift = shiftIntoCanvas(frame);
        if (shift.x != 0 || shift.y != 0) {
            frame.draw = [look, p, shift](cairo_t* cr) {
                cairo_translate(cr, shift.x, shift.y);
                drawZombie(cr, look, p, kAllParts);
            };
        }
        frames.push_back(std::move(frame));
    }
}

// A piece of a burst zombie: a bloody torn end and the part itself.
void addParts(FrameList& frames, const std::string& sheet, int look) {
    const ZombieLook& z = zombieLook(look);
    auto name = [&](int i) { return singleName(look, "part" + std::to_string(i)); };
    frames.push_back({name(1), 76, 76, sheet, [look](cairo_t* cr) {
                          cairo_scale(cr, 0.75, 0.75);
                          bloodSplash(cr, {-4, -30}, 16, 31);
                          drawZombieHead(cr, look, {-6, 4}, 0, 0.6);
                      }});
    frames.push_back({name(2), 64, 72, sheet, [z](cairo_t* cr) {
                          polygonPath(cr, {{-24, -22}, {22, -26}, {26, 24}, {-22, 28}});
                          fillAndStroke(cr, z.shirt, kInk, 2.5);
                          for (int r = 0; r < 3; ++r) limb(cr, {{-10, 10.0 - r * 10}, {12, 6.0 - r * 10}}, 4, hex(0xf0e6d0), 1.5);
                          bloodSplash(cr, {0, 26}, 10, 32);
                          bloodSplash(cr, {2, -24}, 9, 33);
                      }});
    auto arm = [z](cairo_t* cr, bool upper) {
        if (upper) limb(cr, {{-26, 4}, {0, 2}}, 15, z.shirt);
        limb(cr, {{0, 2}, {22, -2}}, 11, z.skin);
        circle(cr, {24, -2}, 7, z.skin);
        bloodSplash(cr, {upper ? -28.0 : -2.0, 4}, 8, upper ? 34u : 35u);
    };
    frames.push_back({name(3), 72, 40, sheet, [arm](cairo_t* cr) { arm(cr, true); }});
    frames.push_back({name(4), 56, 32, sheet, [arm](cairo_t* cr) {
                          cairo_translate(cr, -10, 0);
                          arm(cr, false);
                      }});
    frames.push_back({name(5), 44, 88, sheet, [z](cairo_t* cr) {
                          limb(cr, {{0, 34}, {2, 0}, {0, -28}}, 16, z.pants);
                          ellipsePath(cr, {6, -34}, 13, 7);
                          fillAndStroke(cr, z.shoes, kInk, 2.2);
                          bloodSplash(cr, {0, 36}, 9, 36);
                      }});
    frames.push_back({name(6), 44, 56, sheet, [z](cairo_t* cr) {
                          limb(cr, {{0, 18}, {0, -10}}, 14, z.pants);
                          ellipsePath(cr, {6, -16}, 13, 7);
                          fillAndStroke(cr, z.shoes, kInk, 2.2);
                          bloodSplash(cr, {0, 20}, 8, 37);
                      }});
}

} // namespace

void addZombieFrames(FrameList& frames) {
    for (int look = 0; look < 3; ++look) {
        const std::string sheet = kPlaySheet;
        for (int k = 0; k < 13; ++k) {
            const Pose pose = walkPose(k);
            frames.push_back({frameName(look, "walk_lower", k + 1), kLegsW, kLegsH, sheet,
                              [look, pose](cairo_t* cr) { drawZombie(cr, look, pose, kLegs); }});
            frames.push_back({frameName(look, "walk_upper", k + 1), kUpperW, kUpperH, sheet,
                              [look, pose](cairo_t* cr) { drawZombie(cr, look, pose, kUpper); }});
        }
        const Pose first = walkPose(0);
        frames.push_back({"zombie" + std::to_string(look + 1) + "_walk_upper_01_eye.psd", kUpperW, kUpperH, sheet,
                          [first](cairo_t* cr) { drawZombieEyes(cr, first); }});
        // Hits: the upper body only; the legs keep walking beneath it.
        const Pose hits[2][2] = {
            {[&] { Pose p = first; p.lean = -8, p.neck = -28, p.jaw = 1, p.shoulderNear = 125, p.shoulderFar = 140; return p; }(),
             [&] { Pose p = first; p.lean = 4, p.neck = -12, p.jaw = 0.9, p.shoulderNear = 100, p.shoulderFar = 110; return p; }()},
            {[&] { Pose p = first; p.lean = 18, p.neck = 6, p.jaw = 1, p.shoulderNear = 35, p.shoulderFar = 45; return p; }(),
             [&] { Pose p = first; p.lean = 14, p.neck = 2, p.jaw = 0.8, p.shoulderNear = 55, p.shoulderFar = 60; return p; }()},
        };
        for (int h = 0; h < 2; ++h) {
            for (int i = 0; i < 2; ++i) {
                const Pose pose = hits[h][i];
                frames.push_back({frameName(look, "hit" + std::to_string(h + 1), i + 1), kUpperW, kUpperH, sheet,
                                  [look, pose](cairo_t* cr) { drawZombie(cr, look, pose, kUpper); }});
            }
        }
        addThrows(frames, sheet, look);
        addFalling(frames, sheet, look);
        {
            // Jumping out of the ground, arms up.
            Pose p;
            p.lean = 0, p.jaw = 1, p.neck = -10;
            p.shoulderNear = 165, p.elbowNear = 10, p.shoulderFar = 155, p.elbowFar = 15;
            p.hipNear = 45, p.kneeNear = 80, p.hipFar = 25, p.kneeFar = 60;
            p.pelvis = {0, -14};
            frames.push_back({singleName(look, "rising"), kUpperW, kUpperH, sheet,
                              [look, p](cairo_t* cr) { drawZombie(cr, look, p, kAllParts); }});
            frames.back().keepWhole = true; // cut at the ground line as it rises
        }
        addDeaths(frames, sheet, look);
        // The head, centred a little high so that its eyes clear the ground
        // line when it peeks out of a hole; the eyes alone are the fuse and
        // the peeking overlay.
        frames.push_back({singleName(look, "head"), kHeadSize, kHeadSize, sheet, [look](cairo_t* cr) {
                              limb(cr, {{-6, -30}, {-8, -44}}, 16, shade(zombieLook(look).skin, 0.85));
                              ellipsePath(cr, {-8, -46}, 10, 5);
                              fillAndStroke(cr, kBlood, kInk, 2);
                              drawZombieHead(cr, look, {0, 6}, 0, 0.6);
                          }});
        frames.back().keepWhole = true; // cut at the ground line as it peeks out
        frames.push_back({singleName(look, "head_eye"), kHeadSize, kHeadSize, sheet,
                          [](cairo_t* cr) { drawGlowingEyes(cr, {0, 6}, 0); }});
        addParts(frames, sheet, look);
    }
}

} // namespace assetgen
