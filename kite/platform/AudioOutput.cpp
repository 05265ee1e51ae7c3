/*
 * Forwards each call to the device layer's OpenAL functions, adding only the application notices
 * around the change to and from the background.
 */
#include "platform/AudioOutput.h"

#include "platform/ApplicationNotices.h"
#include "platform/device/MainThreadQueue.h"
#include "platform/device/OpenALOutput.h"

namespace kite {

void AudioOutput::registerDevice(ALCdevice* device, ALCcontext* context) {
    device::registerOpenALDevice(device, context);
}

void AudioOutput::unregisterDevice(ALCdevice* device) {
    device::unregisterOpenALDevice(device);
}

void AudioOutput::applicationDidEnterBackground() {
    // Observers hear the notice before the output is suspended. On return the output resumes
    // before the notice, so did-become-active observers find it running.
    ApplicationNotices::post(ApplicationNotice::WillResignActive);
    device::suspendOpenALOutput();
}

void AudioOutput::applicationWillEnterForeground() {
    device::resumeOpenALOutput();
    ApplicationNotices::post(ApplicationNotice::DidBecomeActive);
}

bool AudioOutput::isSuspended() {
    return device::isOpenALOutputSuspended();
}

void AudioOutput::postToMainThread(std::function<void()> task) {
    device::postToMainThread(std::move(task));
}

size_t AudioOutput::runMainThreadTasks() {
    return device::runMainThreadTasks();
}

} // namespace kite
