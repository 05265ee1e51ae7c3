// Sizes the frames' canvases from what their drawings cover, so that no
// frame cuts its own art: every frame is drawn once on a roomy canvas and
// the box of the pixels it touched is measured.
//
// - A frame whose size the game measures keeps it: the zombies' walking
//   halves, hits, throws, falls and rises (spawn and turning edges, the
//   landing line on the canvas's bottom edge, the cut at the ground), the
//   player (its place at the field's edge and its reach), pellets and
//   their trails, grenades, pickups and shells (collision radii, travel),
//   the HUD (its layout). Its figure is drawn a little smaller instead,
//   about the point the game pins it by, just enough to fit: every frame
//   of a zombie's look at one scale, so it keeps its size from walking to
//   dying; a thrown zombie's animation at its own.
// - A zombie's deaths, the pieces of a burst, blasts and marks the game
//   never measures keep their laid-out size where the art fits and grow,
//   evenly on both sides of the centre they are anchored by, as far as the
//   drawings of their whole animation reach.
// - Pictures of text (the tutorial hints) take the size of what is drawn
//   and a clear margin of kHintMargin around it, the drawing moved to sit
//   in the middle: the game places them by their edges, on the screen's
//   edges and beside the icons they point at, and the margin keeps their
//   ink off both.
// - Frames meant to be cut by their edges keep their size (none so far).
// Every fitted frame keeps at least kClearBorder clear pixels on each side.
#pragma once

#include <string>

#include "Frames.h"

namespace assetgen {

constexpr int kClearBorder = 1;
constexpr int kHintMargin = 10;

// What the pixels of a drawing cover, in pixel columns and rows of the
// frame's canvas as it stands (from the top left, both ends included; they
// may lie outside the canvas). Empty for a drawing that touches nothing.
struct InkBox {
    bool empty = true;
    int left = 0, right = 0, top = 0, bottom = 0;
};

InkBox measureInk(const FrameSpec& frame);
// The whole pixels to move a drawing by (x right, y up) so that it keeps
// the clear border inside the frame; 0 on an axis where it fits or is
// larger than the frame.
struct Shift {
    int x = 0, y = 0;
};
Shift shiftIntoCanvas(const FrameSpec& frame);

// How a frame's canvas is sized.
enum class CanvasFit {
    GrowAboutCentre, // the laid-out size, grown evenly where the group's drawings reach beyond it
    KeepSize,        // the laid-out size; the figure's scale makes the drawing fit it
    ToDrawing,       // the drawing's own box, the drawing centred in it
    Fixed,           // the laid-out size, the drawing cut at its edges by design
};
struct CanvasRule {
    CanvasFit fit = CanvasFit::GrowAboutCentre;
    // The point a frame that keeps its size is scaled about, in drawing
    // units from the centre: where the game pins it (a landing zombie's
    // soles stand on the canvas's bottom edge, a hanging one's hands on
    // the point it swings about). Only frames pinned at the centre set the
    // figure's scale; the others must fit at it (the test of the generated
    // frames says when one does not).
    double pivotX = 0, pivotY = 0;
    // A figure keeps its proportions; a single small picture (a pellet's
    // trail, a shell) may be squeezed along one side only.
    bool uniform = true;
    // Frames that grow together: an animation (the name without its frame
    // number) or a set the game lines up on one point.
    std::string group;
    // Frames drawn at one scale, the largest at which the figure's frames
    // that keep their size fit them (empty: drawn as they are).
    std::string figure;
    // Clear pixels kept around a drawing that sizes its canvas.
    int border = kClearBorder;
};
CanvasRule canvasRuleFor(const std::string& frameName);

// Resizes every frame's canvas by those rules, on `threads` threads (0 for
// one per processor); wraps the drawing of a frame it moves or scales.
void fitCanvases(FrameList& frames, unsigned threads);

} // namespace assetgen
