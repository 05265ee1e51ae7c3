// The zombie figure: a pose of joint angles drawn with flat colours and dark
// outlines. The figure faces right (+x); the game flips it to walk left.
// Standing, its body spans y = -105 (soles) to +105 (top of the head) around
// the origin, the game's hit zones: legs below -22, body to +50, head above.
#pragma once

#include <cairo.h>

#include "Draw.h"
#include "Geometry.h"

namespace assetgen {

struct ZombieLook {
    Colour skin, shirt, pants, shoes, hair, accent;
    int style = 0; // 0 messy hair, 1 bald with the brain showing, 2 hard hat
};

const ZombieLook& zombieLook(int look); // look 0, 1 or 2

// Angles in degrees. Limbs use fromDown(): 0 points down, 90 forward (+x),
// 180 up. A knee bends the shin backwards, an elbow bends the forearm up.
struct Pose {
    Vec pelvis{0, -22};
    double rot = 0;   // the whole figure, counter-clockwise about the pelvis
    double lean = 12; // torso from upright, positive forward
    double neck = 0;  // head tilt relative to the torso, positive forward
    double hipNear = 0, kneeNear = 6, hipFar = 0, kneeFar = 6;
    double shoulderNear = 80, elbowNear = 15, shoulderFar = 86, elbowFar = 15;
    double jaw = 0.5;  // 0 closed, 1 wide open
    bool head = true;  // head on the shoulders
    double stump = 0;  // blood from the neck when the head is gone, 0 to 1
    double headBurst = 0; // 0 whole, 1 a head bursting apart
};

Pose blend(const Pose& a, const Pose& b, double t);

enum FigureParts : unsigned {
    kLegs = 1,  // pelvis and both legs
    kUpper = 2, // torso, arms and head
    kAllParts = 3,
};

// Lengths of the figure.
struct Bones {
    static constexpr double thigh = 37, shin = 38, torso = 46, upperArm = 29, forearm = 28;
};

// Ankle height below the pelvis for a leg pose (positive number).
double legDrop(double hip, double knee);

void drawZombie(cairo_t* cr, int look, const Pose& pose, unsigned parts);
// Only the glowing eyes of the pose (the game lays them over the body).
void drawZombieEyes(cairo_t* cr, const Pose& pose);

// The head alone, centred at `centre`, tilted by `tilt` degrees.
void drawZombieHead(cairo_t* cr, int look, Vec centre, double tilt, double jaw, double burst = 0);
void drawGlowingEyes(cairo_t* cr, Vec headCentre, double tilt);

// The box the drawn figure covers, roughly (joints with their thickness).
struct Extent {
    double minX, maxX, minY, maxY;
};
Extent figureExtent(const Pose& pose);
// Where the near hand ends up, in canvas coordinates.
Vec nearHand(const Pose& pose);
// A falling zombie's canvas: the game puts its bottom edge on the lane's
// line when the zombie lands; the landing figure's soles stand this far
// below the canvas's centre, just clear of that edge.
constexpr int kFallingCanvasHeight = 288;
constexpr double kFallingSoles = kFallingCanvasHeight / 2.0 - 5;

// Moves the pose down or up so that its lowest point rests on `ground`.
void settle(Pose& pose, double ground);
// Moves the pose sideways so that it stays within +-halfWidth.
void keepInside(Pose& pose, double halfWidth);

// A blob of blood, for stumps and splashes.
void bloodSplash(cairo_t* cr, Vec at, double size, unsigned seed);

extern const Colour kBlood;
extern const Colour kBloodLight;

} // namespace assetgen
