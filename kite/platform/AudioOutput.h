// kite::AudioOutput: what the platform does with the program's OpenAL
// output. The sound engine registers the device and context it opens (and
// unregisters them before destroying them, so players streaming in that
// context let go of it first). When the application goes to the background
// every registered device's output is paused, as the phone suspends the
// program, and it resumes when the application comes back; the application
// notices (ApplicationNotices.h) tell of both.
//
// Nothing is owned; registrations hold plain pointers until removed.
// Main thread only.
#pragma once

#include <AL/alc.h>

#include <cstddef>
#include <functional>

namespace kite {

class AudioOutput {
public:
    static void registerDevice(ALCdevice* device, ALCcontext* context);
    static void unregisterDevice(ALCdevice* device);

    // Called by the application object: the will-resign-active notice
    // first, then the output pauses / the output resumes, then the
    // did-become-active notice.
    static void applicationDidEnterBackground();
    static void applicationWillEnterForeground();
    static bool isSuspended();

    // Hands a task to the main thread (any thread may call it).
    static void postToMainThread(std::function<void()> task);
    // Runs tasks other threads handed to the main thread (player notices);
    // the main run loop does this every refresh. Returns how many ran.
    static size_t runMainThreadTasks();
};

} // namespace kite
