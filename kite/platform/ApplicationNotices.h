// kite::ApplicationNotices: the application's own notices to whoever in the
// engine observes them, as the phone's notification centre posted them: the
// application will resign active (it goes to the background), did become
// active (it came back), will terminate (the run is ending). The audio
// manager's resign handling observes them.
//
// Posted by the platform: AudioOutput around the background (see there for
// the order with the sound output) and ApplicationHost once at the end of
// its run, before the director ends. A notice is delivered at once, on the
// main thread, to every observer registered when its turn comes.
//
// Observers are kept until removed. Main thread only.
#pragma once

#include <functional>

namespace kite {

enum class ApplicationNotice { WillResignActive, DidBecomeActive, WillTerminate };

class ApplicationNotices {
public:
    ApplicationNotices() = delete;

    // Returns an id for removeObserver.
    static int addObserver(std::function<void(ApplicationNotice notice)> observer);
    static void removeObserver(int id);
    // Observers may add or remove observers while they are called.
    static void post(ApplicationNotice notice);
};

} // namespace kite
