// dreadmoor: the game's program. The application object comes first, then
// the engine's host (the surface, the surface view and the GL view), then
// the platform delegate's launch steps; the host's run launches the game
// (the loading scene) and runs frames until the window closes, the frame
// limit or, off-screen, the end of the touch script.
#include <memory>

#include "audio/PlatformSimpleAudioEngine.h"
#include "platform/ApplicationHost.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/GameManager.h"

int main(int argc, char** argv) {
    AppDelegate app; // made first, destroyed last

    kite::ApplicationHost::Options options;
    options.name = "dreadmoor";
    options.windowTitle = AppDelegate::kWindowTitle;
    // The layout keeps a centred 4:3 area whole on a landscape screen: a
    // narrower or square one would cut the menus at both sides. The
    // full-screen pictures are 1824 x 768, 19:8: a wider screen would show
    // bands beside them.
    options.screen = kite::ApplicationHost::Options::Screen::LandscapeFrom4To3To19To8;
#ifdef DREADMOOR_RESOURCE_DIR
    // The build's generated resources, unless --resources names others.
    options.resourceDirectory = DREADMOOR_RESOURCE_DIR;
#endif
    // What the first screens draw, with the page and the textures the font
    // and the sheets name: without these the game has nothing to show, or a
    // title without its buttons, so a folder that cannot serve them stops
    // the start with a line naming it.
    options.requiredResources = {"loading.pvr", "ui_main.pvr", "font.fnt", "game_sprites.plist", "misc.plist",
                                 "font.png", "game_sprites.pvr", "misc.pvr"};
    int status = 0;
    std::unique_ptr<kite::ApplicationHost> host = kite::ApplicationHost::create(argc, argv, options, status);
    if (!host) return status;

    int result = 0;
    {
        AppController controller;
        controller.DidFinishLaunching();
        result = host->run(app);
        // The manager lets its scenes go while the engine still runs.
        GameManager::DestroyInstance();
    }
    // The sound output closes before the engine goes.
    kite::SimpleAudioEngine::end();
    host.reset();
    return result;
}
