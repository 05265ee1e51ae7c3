#include "platform/AudioOutput.h"

#include <algorithm>
#include <vector>

#include "platform/device/MainThreadQueue.h"
#include "platform/device/OpenALOutput.h"

namespace kite {

namespace {

struct Observer {
    int id;
    std::function<void(bool)> callback;
};

std::vector<Observer>& observers() {
    static std::vector<Observer> list;
    return list;
}

int& nextObserverId() {
    static int id = 1;
    return id;
}

void tellObservers(bool enteringBackground) {
    std::vector<Observer> copy = observers();
    for (const Observer& o : copy) {
        bool stillThere = std::any_of(observers().begin(), observers().end(),
                                      [&o](const Observer& current) { return current.id == o.id; });
        if (stillThere) {
            o.callback(enteringBackground);
        }
    }
}

} // namespace

void AudioOutput::registerDevice(ALCdevice* device, ALCcontext* context) {
    device::registerOpenALDevice(device, context);
}

void AudioOutput::unregisterDevice(ALCdevice* device) {
    device::unregisterOpenALDevice(device);
}

void AudioOutput::applicationDidEnterBackground() {
    tellObservers(true);
    device::suspendOpenALOutput();
}

void AudioOutput::applicationWillEnterForeground() {
    device::resumeOpenALOutput();
    tellObservers(false);
}

bool AudioOutput::isSuspended() {
    return device::isOpenALOutputSuspended();
}

int AudioOutput::addObserver(std::function<void(bool enteringBackground)> observer) {
    int id = nextObserverId()++;
    if (observer) {
        observers().push_back(Observer{id, std::move(observer)});
    }
    return id;
}

void AudioOutput::removeObserver(int id) {
    std::vector<Observer>& list = observers();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Observer& o) { return o.id == id; }),
               list.end());
}

void AudioOutput::postToMainThread(std::function<void()> task) {
    device::postToMainThread(std::move(task));
}

size_t AudioOutput::runMainThreadTasks() {
    return device::runMainThreadTasks();
}

} // namespace kite
