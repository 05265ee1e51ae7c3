#include "Frames.h"

namespace assetgen {

const char* const kSheetNames[5] = {"game_sprites1.plist", "game_sprites2.plist", "game_sprites3.plist",
                                    "explosions.plist", "misc.plist"};

FrameList allFrames() {
    FrameList frames;
    addZombieFrames(frames);
    addPlayerFrames(frames);
    addEffectFrames(frames);
    addInterfaceFrames(frames);
    return frames;
}

} // namespace assetgen
