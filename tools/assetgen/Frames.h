// The sprite frames of the game's sheets: each has the name the game loads,
// a canvas size in design units (the size the game is laid out for, which
// allFrames() fits to the drawing), the sheet it belongs in, and a function
// that draws it on a centre-origin, y-up canvas of that size. Frames are drawn
// whole on their canvas; the sheet packer trims their clear margins (the
// frame keeps its canvas as its size) unless the game cuts the frame by its
// texture rectangle, and never rotates them.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct FrameSpec {
    std::string name;
    int width = 0;
    int height = 0;
    std::string sheet; // the property list the frame belongs in
    std::function<void(cairo_t*)> draw;
    // The game cuts this frame by its texture rectangle (a figure rising out
    // of the ground), which only works on the whole canvas: not trimmed.
    bool keepWhole = false;
};

using FrameList = std::vector<FrameSpec>;

// Everything the play screen draws (figures, effects, pickups, heads-up
// display) is on one sheet, so that the lanes, which interleave every
// zombie look with blood, pellets and shells, draw from one texture; the
// title and the menus draw from a small sheet of their own, so that the
// title's first frame does not wait for the play sheet.
extern const char* const kPlaySheet; // "game_sprites.plist"
extern const char* const kMenuSheet; // "misc.plist"
// The sheets, in the order the game loads them.
extern const char* const kSheetNames[2];

void addZombieFrames(FrameList& frames);
void addPlayerFrames(FrameList& frames);
void addEffectFrames(FrameList& frames);
void addInterfaceFrames(FrameList& frames);

// Every frame of every sheet, its canvas sized to what it draws
// (CanvasFit.h); the Latin picture font must be loaded.
FrameList allFrames();

} // namespace assetgen
