#include "Frames.h"

#include "CanvasFit.h"

namespace assetgen {

const char* const kSheetNames[5] = {"game_sprites1.plist", "game_sprites2.plist", "game_sprites3.plist",
                                    "explosions.plist", "misc.plist"};

FrameList allFrames() {
    FrameList frames;
    addZombieFrames(frames);
    addPlayerFrames(frames);
    addEffectFrames(frames);
    addInterfaceFrames(frames);
    fitCanvases(frames, 0);
    return frames;
}

} // namespace assetgen
