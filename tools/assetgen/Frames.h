// The sprite frames of the game's sheets: each has the name the game loads,
// a canvas size in design units (the size the game is laid out for, which
// allFrames() fits to the drawing), the sheet it belongs in, and a function
// that draws it on a centre-origin, y-up canvas of that size. Frames are drawn
// whole: no trimming, no rotation, so a frame's texture rectangle is its full
// canvas and the game can cut it by texture rectangle.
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
};

using FrameList = std::vector<FrameSpec>;

// The five sheets, in the order the game loads them.
extern const char* const kSheetNames[5];

void addZombieFrames(FrameList& frames);
void addPlayerFrames(FrameList& frames);
void addEffectFrames(FrameList& frames);
void addInterfaceFrames(FrameList& frames);

// Every frame of every sheet, its canvas sized to what it draws
// (CanvasFit.h); the Latin picture font must be loaded.
FrameList allFrames();

} // namespace assetgen
