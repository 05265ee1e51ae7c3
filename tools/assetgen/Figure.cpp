/*
 * Draws cartoon zombies with cairo from a Pose made of a pelvis position and joint angles, and
 * measures and places them. solve() turns a Pose into joint positions by chaining bone lengths
 * outward from the pelvis. drawZombie() then paints far arm, far leg, pelvis, near leg, neck,
 * torso, head or stump, and near arm, in that order, inside a rotation about the pelvis, using the
 * colours and extras of one of three looks. figureExtent() covers the same joints with circles
 * turned the same way, and settle() and keepInside() correct a pose by moving only its pelvis.
 * drawZombieEyes() repeats the rotation so its glow lands on the eyes the head drew.
 */
#include "Figure.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

const Colour kBlood = hex(0x9c1418);
const Colour kBloodLight = hex(0xd8332a);

namespace {

// Style 0, 1 or 2 picks the extras: hair spikes and a torn trouser leg, a collar and a showing
// brain, or vest stripes and a hard hat.
const ZombieLook kLooks[3] = {
    // Green shambler in a torn blue shirt.
    {hex(0x86b45a), hex(0x4d74b0), hex(0x6a4a30), hex(0x3a2a22), hex(0x2e3a22), hex(0xc9d8e8), 0},
    // Lavender bald one in a red shirt, brain showing.
    {hex(0xa994c2), hex(0xb8412e), hex(0x3c3c46), hex(0x26242a), hex(0xe58aa0), hex(0xf0e6d8), 1},
    // Ochre worker in an orange vest and hard hat.
    {hex(0xcdbb58), hex(0xe07b22), hex(0x2c4a78), hex(0x4a3422), hex(0xf2c230), hex(0xf4f4e0), 2},
};

struct Joints {
    Vec pelvis, neck, shoulderNear, shoulderFar, hipNear, hipFar;
    Vec kneeNear, ankleNear, kneeFar, ankleFar;
    Vec elbowNear, handNear, elbowFar, handFar;
    Vec headCentre;
    Vec torsoDir, torsoNormal;
    double headTilt;
};

Joints solve(const Pose& p) {
    Joints j;
    j.pelvis = p.pelvis;
    j.torsoDir = fromDown(180 - p.lean);
    // torsoDir points from pelvis to neck, and the normal is that direction turned a quarter turn,
    // (x, y) to (y, −x). The shoulders, hips and torso outline are offset along it.
    j.torsoNormal = {j.torsoDir.y, -j.torsoDir.x};
    j.neck = p.pelvis + j.torsoDir * Bones::torso;
    j.shoulderNear = p.pelvis + j.torsoDir * (Bones::torso - 8) + j.torsoNormal * 2;
    j.shoulderFar = j.shoulderNear + Vec{-5, 2};
    j.hipNear = p.pelvis + j.torsoNormal * 4;
    j.hipFar = p.pelvis - j.torsoNormal * 4 + Vec{0, 1};
    j.kneeNear = j.hipNear + fromDown(p.hipNear) * Bones::thigh;
    // The shin's angle is the thigh's angle minus kneeNear, so a kneeNear of 0 keeps the leg
    // straight.
    j.ankleNear = j.kneeNear + fromDown(p.hipNear - p.kneeNear) * Bones::shin;
    j.kneeFar = j.hipFar + fromDown(p.hipFar) * Bones::thigh;
    j.ankleFar = j.kneeFar + fromDown(p.hipFar - p.kneeFar) * Bones::shin;
    // Arm angles are relative to the torso, so a leaning figure keeps its reach.
    j.elbowNear = j.shoulderNear + fromDown(p.shoulderNear - p.lean) * Bones::upperArm;
    j.handNear = j.elbowNear + fromDown(p.shoulderNear - p.lean + p.elbowNear) * Bones::forearm;
    j.elbowFar = j.shoulderFar + fromDown(p.shoulderFar - p.lean) * Bones::upperArm;
    j.handFar = j.elbowFar + fromDown(p.shoulderFar - p.lean + p.elbowFar) * Bones::forearm;
    // The head follows 60% of the lean plus the neck angle, with the sign reversed. Its centre is
    // (4, 36) from the neck, turned by that tilt.
    j.headTilt = -(p.lean * 0.6 + p.neck);
    j.headCentre = j.neck + rotated(Vec{4, 36}, j.headTilt);
    return j;
}

void drawHand(cairo_t* cr, Vec elbow, Vec hand, Colour skin) {
    Vec dir = hand - elbow;
    // The floor avoids dividing by zero when elbow and hand coincide. dir is then (0, 0), and all
    // the fingers fold onto the hand.
    const double len = std::max(1e-6, length(dir));
    dir = dir * (1.0 / len);
    const Vec side = {-dir.y, dir.x};
    // Three clawed fingers.
    for (int f = -1; f <= 1; ++f) {
        const Vec base = hand + side * (f * 4.0);
        // Finger roots are 4 apart across the forearm, and the tips lie 10 further on, spread 2
        // more. The palm circle drawn afterwards covers the roots.
        const Vec tip = base + dir * 10 + side * (f * 2.0);
        limb(cr, {base, tip}, 3.5, skin, 1.8);
    }
    circle(cr, hand, 7, skin, kInk, 2.2);
}

void drawArm(cairo_t* cr, const ZombieLook& look, Vec shoulder, Vec elbow, Vec hand, bool far) {
    // The far arm is darkened to 0.78. The forearm goes first so the upper arm and ragged sleeve
    // lie over the elbow, and the hand comes last.
    const double k = far ? 0.78 : 1.0;
    limb(cr, {elbow, hand}, 11, shade(look.skin, k));
    limb(cr, {shoulder, elbow}, 15, shade(look.shirt, k));
    // Ragged sleeve end.
    limb(cr, {lerp(shoulder, elbow, 0.75), lerp(shoulder, elbow, 0.95)}, 16, shade(look.shirt, k * 0.85), 0);
    drawHand(cr, elbow, hand, shade(look.skin, k));
}

void drawLeg(cairo_t* cr, const ZombieLook& look, Vec hip, Vec knee, Vec ankle, bool far) {
    const double k = far ? 0.75 : 1.0;
    Vec shin = ankle - knee;
    const double len = std::max(1e-6, length(shin));
    shin = shin * (1.0 / len);
    // The foot is the shin turned a quarter turn. The shoe sits 6 along it and 3 past the ankle,
    // and is drawn before the trousers so they cover its top.
    const Vec foot = rotated(shin, 90);
    const Vec shoeCentre = ankle + foot * 6 + shin * 3;
    ellipsePath(cr, shoeCentre, 13, 7, std::atan2(foot.y, foot.x) * 180 / kPi);
    fillAndStroke(cr, shade(look.shoes, k), kInk, 2.2);
    // Trousers, torn short on the near leg of the green one.
    if (look.style == 0 && !far) {
        limb(cr, {knee, ankle}, 10, shade(look.skin, k));
        limb(cr, {hip, knee, lerp(knee, ankle, 0.45)}, 17, shade(look.pants, k));
    } else {
        limb(cr, {hip, knee, ankle}, 16, shade(look.pants, k));
    }
}

void drawTorso(cairo_t* cr, const ZombieLook& look, const Joints& j) {
    const Vec d = j.torsoDir, n = j.torsoNormal, p = j.pelvis;
    std::vector<Vec> body = {
        p - n * 21 - d * 6, p + n * 19 - d * 6,
        p + d * (Bones::torso - 4) + n * 20, p + d * Bones::torso + n * 6,
        p + d * Bones::torso - n * 14, p + d * (Bones::torso - 6) - n * 24,
    };
    polygonPath(cr, body);
    fillAndStroke(cr, look.shirt, kInk, 2.5);
    // Torn hem.
    std::vector<Vec> hem;
    for (int i = 0; i <= 6; ++i) {
        const double t = i / 6.0;
        // Seven points from −21 to +19 along the normal, alternately 9 and 2 below the pelvis,
        // make the zigzag. The strip closes 2 above the pelvis.
        hem.push_back(p - n * (21 - 40 * t) - d * (i % 2 ? 2.0 : 9.0));
    }
    cairo_move_to(cr, hem[0].x, hem[0].y);
    for (const Vec& h : hem) cairo_line_to(cr, h.x, h.y);
    cairo_line_to(cr, (p + n * 19 + d * 2).x, (p + n * 19 + d * 2).y);
    cairo_line_to(cr, (p - n * 21 + d * 2).x, (p - n * 21 + d * 2).y);
    cairo_close_path(cr);
    setColour(cr, shade(look.shirt, 0.8));
    cairo_fill(cr);
    // A tear with skin and a wound under it.
    ellipsePath(cr, p + d * 22 + n * 6, 7, 10, 20);
    fillAndStroke(cr, shade(look.skin, 0.9), kInk, 1.5);
    ellipsePath(cr, p + d * 20 + n * 7, 3, 4, 0);
    setColour(cr, kBlood);
    cairo_fill(cr);
    if (look.style == 2) {
        // Reflective vest stripes.
        limb(cr, {p + d * 10 - n * 20, p + d * 10 + n * 18}, 4, look.accent, 0);
        limb(cr, {p + d * 30 - n * 22, p + d * 30 + n * 20}, 4, look.accent, 0);
    } else if (look.style == 1) {
        // Collar.
        polygonPath(cr, {p + d * Bones::torso + n * 6, p + d * (Bones::torso - 10) + n * 2,
                         p + d * Bones::torso - n * 10});
        fillAndStroke(cr, look.accent, kInk, 1.5);
    }
}

void drawPelvis(cairo_t* cr, const ZombieLook& look, const Joints& j) {
    ellipsePath(cr, j.pelvis + j.torsoDir * -1.0, 22, 12, std::atan2(j.torsoNormal.y, j.torsoNormal.x) * 180 / kPi);
    fillAndStroke(cr, look.pants, kInk, 2.5);
    limb(cr, {j.pelvis - j.torsoNormal * 19 + j.torsoDir * 6, j.pelvis + j.torsoNormal * 18 + j.torsoDir * 6}, 4,
         shade(look.pants, 0.6), 0);
}

void drawStump(cairo_t* cr, const Joints& j, double amount) {
    const Vec top = j.neck + j.torsoDir * 4;
    ellipsePath(cr, top, 11, 5, std::atan2(j.torsoNormal.y, j.torsoNormal.x) * 180 / kPi);
    fillAndStroke(cr, kBlood, kInk, 2);
    if (amount > 0) {
        // A spurt rising from the neck.
        for (int i = 0; i < 4; ++i) {
            // Spurts fan out at −20, −7, 6 and 19 degrees from torsoDir. With amount 1 their
            // lengths are 44, 40.1, 36.2 and 32.3, and their widths run from 6 down to 3. Amount 0
            // leaves just the oval.
            const double a = -20 + i * 13;
            const Vec tip = top + rotated(j.torsoDir, a) * (18 + 26 * amount * (1 - i * 0.15));
            limb(cr, {top, tip}, 6 - i, i % 2 ? kBloodLight : kBlood, 0);
            circle(cr, tip, 3.5 - i * 0.5, i % 2 ? kBloodLight : kBlood, kInk, 0);
        }
    }
}

} // namespace

const ZombieLook& zombieLook(int look) {
    return kLooks[std::clamp(look, 0, 2)];
}

Pose blend(const Pose& a, const Pose& b, double t) {
    // Fields not listed below come whole from a while t < 0.5 and from b after that, so head
    // switches at the midpoint while the listed numbers ease across.
    Pose r = t < 0.5 ? a : b;
    r.pelvis = lerp(a.pelvis, b.pelvis, t);
    r.rot = lerp(a.rot, b.rot, t);
    r.lean = lerp(a.lean, b.lean, t);
    r.neck = lerp(a.neck, b.neck, t);
    r.hipNear = lerp(a.hipNear, b.hipNear, t);
    r.kneeNear = lerp(a.kneeNear, b.kneeNear, t);
    r.hipFar = lerp(a.hipFar, b.hipFar, t);
    r.kneeFar = lerp(a.kneeFar, b.kneeFar, t);
    r.shoulderNear = lerp(a.shoulderNear, b.shoulderNear, t);
    r.elbowNear = lerp(a.elbowNear, b.elbowNear, t);
    r.shoulderFar = lerp(a.shoulderFar, b.shoulderFar, t);
    r.elbowFar = lerp(a.elbowFar, b.elbowFar, t);
    r.jaw = lerp(a.jaw, b.jaw, t);
    r.stump = lerp(a.stump, b.stump, t);
    r.headBurst = lerp(a.headBurst, b.headBurst, t);
    return r;
}

double legDrop(double hip, double knee) {
    // This is the same thigh and shin chain as solve, begun at the origin. With y growing upward,
    // the result is how far the ankle sits below the hip.
    const Vec knee1 = fromDown(hip) * Bones::thigh;
    const Vec ankle = knee1 + fromDown(hip - knee) * Bones::shin;
    return -ankle.y;
}

void bloodSplash(cairo_t* cr, Vec at, double size, unsigned seed) {
    Random random(seed);
    // Seven drops land 0.2 to 1 size out from the centre, with radii of 0.15 to 0.35 size. Drops
    // 0, 3 and 6 use the lighter red.
    for (int i = 0; i < 7; ++i) {
        const double a = random.range(0, 360);
        const double r = random.range(0.2, 1.0) * size;
        const Vec c = at + rotated(Vec{r, 0}, a);
        circle(cr, c, random.range(0.15, 0.35) * size, i % 3 ? kBlood : kBloodLight, kInk, 0);
    }
    circle(cr, at, size * 0.45, kBlood, kInk, 0);
}

void drawGlowingEyes(cairo_t* cr, Vec c, double tilt) {
    // The centres (8, 20) and (27, 18) and radii 9 and 7 match the eye whites drawn by
    // drawZombieHead, so the glow covers them when given the same centre and tilt.
    const Vec eyes[2] = {c + rotated(Vec{8, 20}, tilt), c + rotated(Vec{27, 18}, tilt)};
    const double radii[2] = {9, 7};
    for (int i = 0; i < 2; ++i) {
        // Each glow fades to full transparency at 2.2 radii. Its pattern is destroyed after the
        // fill, before the next eye makes its own.
        cairo_pattern_t* glow = cairo_pattern_create_radial(eyes[i].x, eyes[i].y, 0, eyes[i].x, eyes[i].y, radii[i] * 2.2);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.95, 0.5, 1);
        cairo_pattern_add_color_stop_rgba(glow, 0.35, 1, 0.55, 0.1, 0.9);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.2, 0.0, 0);
        cairo_set_source(cr, glow);
        ellipsePath(cr, eyes[i], radii[i] * 2.2, radii[i] * 2.2);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        circle(cr, eyes[i], radii[i] * 0.55, hex(0xfff6c0), kInk, 0);
    }
}

void drawZombieHead(cairo_t* cr, int lookIndex, Vec c, double tilt, double jaw, double burst) {
    const ZombieLook& look = zombieLook(lookIndex);
    auto at = [&](double x, double y) { return c + rotated(Vec{x, y}, tilt); };
    if (burst > 0) {
        // The head coming apart: skull pieces and a spray.
        bloodSplash(cr, c, 34 * (0.6 + burst), 11u + static_cast<unsigned>(lookIndex));
        for (int i = 0; i < 5; ++i) {
            const Vec piece = at(-26 + i * 13, 10 + (i % 2) * 14) + rotated(Vec{0, 18 * burst}, -60 + i * 30);
            ellipsePath(cr, piece, 9, 7, i * 40);
            fillAndStroke(cr, look.skin, kInk, 2);
        }
        return;
    }
    // Ear at the back.
    ellipsePath(cr, at(-33, 4), 8, 11, tilt);
    fillAndStroke(cr, shade(look.skin, 0.85), kInk, 2.5);
    // Skull with a heavy jaw.
    cairo_new_path(cr);
    std::vector<Vec> skull;
    // The outline has 40 points. Below the middle the half-width grows to 40 at the bottom, and
    // front points under y −5 drop by 4 × jaw.
    for (int i = 0; i < 40; ++i) {
        const double a = i * 2 * kPi / 40;
        double rx = 37, ry = 41;
        if (std::sin(a) < 0) rx += 3 * -std::sin(a); // wider jaw
        Vec v = {std::cos(a) * rx, std::sin(a) * ry};
        if (v.x > 20 && v.y < -5) v.y -= 4 * jaw; // the jaw drops with the mouth
        skull.push_back(at(v.x, v.y));
    }
    polygonPath(cr, skull);
    fillAndStroke(cr, look.skin, kInk, 3);
    // Shading on the back of the head.
    ellipsePath(cr, at(-18, -6), 12, 26, tilt);
    setColour(cr, withAlpha(shade(look.skin, 0.7), 0.35));
    cairo_fill(cr);
    // Dark eye sockets and the eyes.
    ellipsePath(cr, at(9, 20), 13, 12, tilt);
    setColour(cr, shade(look.skin, 0.62));
    cairo_fill(cr);
    ellipsePath(cr, at(28, 18), 10, 10, tilt);
    cairo_fill(cr);
    circle(cr, at(8, 20), 9, hex(0xf4f0c8), kInk, 2);
    circle(cr, at(27, 18), 7, hex(0xf4f0c8), kInk, 2);
    circle(cr, at(10, 19), 3, hex(0xb01010), kInk, 0);
    circle(cr, at(29, 17), 2.5, hex(0xb01010), kInk, 0);
    // Nose bump.
    polygonPath(cr, {at(34, 10), at(41, 2), at(34, -1)});
    fillAndStroke(cr, shade(look.skin, 0.9), kInk, 2);
    // Open mouth with teeth.
    const double open = 6 + 12 * jaw;
    polygonPath(cr, {at(4, -14), at(34, -11), at(36, -12 - open), at(8, -16 - open)});
    fillAndStroke(cr, hex(0x4a0c10), kInk, 2.5);
    for (int t = 0; t < 3; ++t) {
        const double x = 10 + t * 8;
        polygonPath(cr, {at(x, -14), at(x + 5, -14), at(x + 2.5, -19)});
        fillAndStroke(cr, hex(0xf0ead0), kInk, 1);
    }
    // Stitches across the cheek.
    limb(cr, {at(-14, -2), at(-4, -18)}, 2, shade(look.skin, 0.5), 0);
    for (int s = 0; s < 3; ++s) {
        const Vec m = lerp(at(-14, -2), at(-4, -18), 0.2 + s * 0.3);
        limb(cr, {m + rotated(Vec{-4, -2}, tilt), m + rotated(Vec{4, 2}, tilt)}, 1.6, shade(look.skin, 0.5), 0);
    }
    // What is on top, by look.
    if (look.style == 0) {
        for (int i = 0; i < 7; ++i) {
            // Spikes stand from 35 to 155 degrees around the crown. Each tip is 12 degrees further
            // round and 16 further out than its 12-wide base.
            const double a = 35 + i * 20;
            const Vec base = at(std::cos(radians(a)) * 30, std::sin(radians(a)) * 34);
            const Vec tip = at(std::cos(radians(a + 12)) * 46, std::sin(radians(a + 12)) * 50);
            polygonPath(cr, {base + rotated(Vec{-6, 0}, a), tip, base + rotated(Vec{6, 0}, a)});
            fillAndStroke(cr, look.hair, kInk, 2);
        }
    } else if (look.style == 1) {
        // Cracked skull with the brain showing.
        ellipsePath(cr, at(-6, 30), 17, 10, tilt + 10);
        fillAndStroke(cr, look.hair, kInk, 2.5);
        limb(cr, {at(-16, 30), at(-8, 34), at(-2, 28), at(6, 33)}, 2, shade(look.hair, 0.7), 0);
    } else {
        // Hard hat.
        cairo_new_path(cr);
        std::vector<Vec> hat;
        for (int i = 0; i <= 16; ++i) {
            // Seventeen points from angle 0 to π make a dome of half-width 37 rising 19 over y 31.
            // The brim runs from −42 to 45.
            const double a = kPi * i / 16;
            hat.push_back(at(std::cos(a) * 37, 31 + std::sin(a) * 19));
        }
        polygonPath(cr, hat);
        fillAndStroke(cr, look.hair, kInk, 3);
        limb(cr, {at(-42, 31), at(45, 31)}, 7, shade(look.hair, 0.85), 2.5);
        limb(cr, {at(0, 47), at(0, 35)}, 6, shade(look.hair, 1.25), 0);
    }
}

void drawZombie(cairo_t* cr, int lookIndex, const Pose& pose, unsigned parts) {
    const ZombieLook& look = zombieLook(lookIndex);
    const Joints j = solve(pose);
    cairo_save(cr);
    cairo_translate(cr, pose.pelvis.x, pose.pelvis.y);
    cairo_rotate(cr, radians(pose.rot));
    cairo_translate(cr, -pose.pelvis.x, -pose.pelvis.y);
    // Each group is drawn only when its bit in parts is set, and the groups keep the same
    // back-to-front order.
    if (parts & kUpper) drawArm(cr, look, j.shoulderFar, j.elbowFar, j.handFar, true);
    if (parts & kLegs) {
        drawLeg(cr, look, j.hipFar, j.kneeFar, j.ankleFar, true);
        drawPelvis(cr, look, j);
        drawLeg(cr, look, j.hipNear, j.kneeNear, j.ankleNear, false);
    }
    if (parts & kUpper) {
        // The neck is drawn before the torso so the shirt covers its lower end.
        if (pose.head) limb(cr, {j.neck - j.torsoDir * 4, j.headCentre - j.torsoDir * 20}, 18, shade(look.skin, 0.85));
        drawTorso(cr, look, j);
        // A bursting head is drawn even when head is false. Otherwise the stump shows, spurting by
        // pose.stump.
        if (pose.head || pose.headBurst > 0) {
            drawZombieHead(cr, lookIndex, j.headCentre, j.headTilt, pose.jaw, pose.headBurst);
        } else {
            drawStump(cr, j, pose.stump);
        }
        drawArm(cr, look, j.shoulderNear, j.elbowNear, j.handNear, false);
    }
    cairo_restore(cr);
}

Extent figureExtent(const Pose& pose) {
    const Joints j = solve(pose);
    struct Blob {
        Vec at;
        double r;
    };
    // Shoe circles sit (6, −3) off the ankles. The head's 44-radius circle counts only while head
    // is set.
    std::vector<Blob> blobs = {
        {j.ankleNear + Vec{6, -3}, 10}, {j.ankleFar + Vec{6, -3}, 10}, {j.kneeNear, 10}, {j.kneeFar, 10},
        {j.pelvis, 20}, {j.neck, 14}, {j.shoulderNear, 12}, {j.elbowNear, 9}, {j.elbowFar, 9},
        {j.handNear, 13}, {j.handFar, 13},
    };
    if (pose.head) blobs.push_back({j.headCentre, 44});
    Extent e = {1e9, -1e9, 1e9, -1e9};
    for (const Blob& b : blobs) {
        // Each circle is turned by pose.rot about the pelvis, as drawZombie does, so the box
        // follows the drawn pose.
        const Vec p = pose.pelvis + rotated(b.at - pose.pelvis, pose.rot);
        e.minX = std::min(e.minX, p.x - b.r);
        e.maxX = std::max(e.maxX, p.x + b.r);
        e.minY = std::min(e.minY, p.y - b.r);
        e.maxY = std::max(e.maxY, p.y + b.r);
    }
    return e;
}

Vec nearHand(const Pose& pose) {
    const Joints j = solve(pose);
    return pose.pelvis + rotated(j.handNear - pose.pelvis, pose.rot);
}

void settle(Pose& pose, double ground) {
    // Every joint is solved from the pelvis and turned about it, so moving the pelvis moves the
    // whole extent by the same amount. A minY of 12 with ground 0 lowers the pelvis by 12.
    pose.pelvis.y += ground - figureExtent(pose).minY;
}

void keepInside(Pose& pose, double halfWidth) {
    const Extent e = figureExtent(pose);
    // Right overflow is checked first, and only one side is moved per call.
    if (e.maxX > halfWidth) pose.pelvis.x -= e.maxX - halfWidth;
    else if (e.minX < -halfWidth) pose.pelvis.x += -halfWidth - e.minX;
}

void drawZombieEyes(cairo_t* cr, const Pose& pose) {
    const Joints j = solve(pose);
    cairo_save(cr);
    cairo_translate(cr, pose.pelvis.x, pose.pelvis.y);
    cairo_rotate(cr, radians(pose.rot));
    cairo_translate(cr, -pose.pelvis.x, -pose.pelvis.y);
    drawGlowingEyes(cr, j.headCentre, j.headTilt);
    cairo_restore(cr);
}

} // namespace assetgen
