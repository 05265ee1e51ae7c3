// Shared pieces of the play-through tests: the game started as its program
// starts it (the application object, kite::ApplicationHost off-screen on an
// 1136 x 640 phone, the platform delegate's launch steps, the run, then the
// manager, the sound output and the host taken down in the program's
// order), in a fresh temporary data folder with the build's generated
// resources, playing the shipped play-through script. A frame callback sees
// every presented frame with the game's objects as they stand then.
//
// Ownership: a GameOnHost owns its data folder; the host, the manager and the
// controller live inside Run() only. Pointers the callback reads (scenes,
// layers, figures) are valid during the call only. One run at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "audio/PlatformSimpleAudioEngine.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "game/services/ServicesTestSupport.h"
#include "platform/ApplicationHost.h"
#include "base/FileUtils.h"
#include "platform/PlatformFolders.h"
#include "platform/UserDefault.h"
#include "platform/device/DeviceFacts.h"
#include "shell/AppConfig.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/GameManager.h"
#include "support/TempDir.h"

namespace playthrough {

// The script the off-screen demo plays; the test reads the same file.
inline std::string ScriptPath() { return std::string(GAME_DEMO_DIR) + "/playthrough.txt"; }

class GameOnHost {
public:
    // Called after every frame the director drew, with the frame's number
    // (1 for the first drawn), before the frame is presented.
    using DrawnCallback = std::function<void(uint64_t frame)>;
    // Called with the pixels of a frame Capture() asked for.
    using CaptureCallback = std::function<void(const kite::ApplicationHost::Frame& frame)>;

    GameOnHost() : m_savedFacts(kite::device::deviceFacts()) {}
    ~GameOnHost() { kite::device::setDeviceFacts(m_savedFacts); }

    // Runs the game for at most `frames` frames (the script's quit ends it
    // sooner). Returns the host's exit status, or -1 when no host could be
    // made.
    int Run(int64_t frames, const DrawnCallback& onDrawn, const CaptureCallback& onCapture,
            const std::string& script = ScriptPath()) {
        if (!m_folder.ok()) return -1;
        // A machine without a sound card: OpenAL's silent output, as the
        // demo run chooses it.
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        ResetGameSingletons();

        AppDelegate app; // made first, destroyed last
        kite::ApplicationHost::Options options;
        options.name = "dreadmoor";
        options.windowTitle = AppDelegate::kWindowTitle;
        options.surface = kite::ApplicationHost::Options::Surface::Offscreen;
        options.device = kite::ApplicationHost::Options::Device::Phone;
        options.pixelWidth = 1136;
        options.pixelHeight = 640;
        options.frames = frames;
        options.touchScript = script;
        options.dataDirectory = m_folder / "data";
        options.resourceDirectory = GAME_RESOURCE_DIR;
        std::unique_ptr<kite::ApplicationHost> host = kite::ApplicationHost::create(options);
        if (!host) return -1;

        // Reading a frame back costs about as much as drawing it in the
        // sanitizer build: the frame callback is set only for the frames
        // asked for, from the director's after-draw event (never from
        // inside the callback itself).
        m_host = host.get();
        m_drawn = 0;
        kite::EventDispatcher* events = kite::Director::getInstance()->getEventDispatcher();
        kite::EventListenerCustom* listener =
            events->addCustomEventListener(kite::Director::EVENT_AFTER_DRAW, [this, &onDrawn, &onCapture](kite::EventCustom*) {
                if (m_callbackSet) {
                    m_host->setFrameCallback(nullptr);
                    m_callbackSet = false;
                }
                m_captureAsked = false;
                onDrawn(++m_drawn);
                if (m_captureAsked) {
                    m_host->setFrameCallback(onCapture);
                    m_callbackSet = true;
                }
            });

        int result = 0;
        {
            AppController controller;
            controller.DidFinishLaunching();
            result = host->run(app);
            m_framesRun = host->framesRun();
            host->setFrameCallback(nullptr);
            m_callbackSet = false;
            if (listener != nullptr) events->removeEventListener(listener);
            GameManager::DestroyInstance();
        }
        kite::SimpleAudioEngine::end();
        host.reset();
        m_host = nullptr;
        ResetGameSingletons();
        return result;
    }

    // From the drawn callback: the pixels of this frame go to the capture
    // callback before it is presented.
    void Capture() { m_captureAsked = true; }
    // From the drawn callback: the run ends after this refresh.
    void Quit() { m_host->requestQuit(); }

    int64_t FramesRun() const { return m_framesRun; }
    const kitetest::TempDir& Folder() const { return m_folder; }

private:
    // The process-wide game and service objects back to their first state,
    // as a fresh process would have them.
    static void ResetGameSingletons() {
        GameManager::DestroyInstance();
        servicestest::resetServices();
        AppConfig::ResetForTesting();
        kite::UserDefault::destroyInstance();
        kite::FileUtils::destroyInstance();
        kite::PlatformFolders::reset();
    }

    kitetest::TempDir m_folder;
    kite::device::DeviceFacts m_savedFacts;
    kite::ApplicationHost* m_host = nullptr;
    uint64_t m_drawn = 0;
    bool m_captureAsked = false;
    bool m_callbackSet = false;
    int64_t m_framesRun = 0;
};

} // namespace playthrough
