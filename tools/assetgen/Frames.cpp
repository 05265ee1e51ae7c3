/*
 * Names the two sheets and gathers every frame from the four adders into one list.
 */
#include "Frames.h"

#include "CanvasFit.h"

namespace assetgen {

const char* const kPlaySheet = "game_sprites.plist";
const char* const kMenuSheet = "misc.plist";
const char* const kSheetNames[2] = {kPlaySheet, kMenuSheet};

FrameList allFrames() {
    FrameList frames;
    addZombieFrames(frames);
    addPlayerFrames(frames);
    addEffectFrames(frames);
    addInterfaceFrames(frames);
    // Runs after all four adders, so every frame's canvas gets fitted.
    fitCanvases(frames, 0);
    return frames;
}

} // namespace assetgen
