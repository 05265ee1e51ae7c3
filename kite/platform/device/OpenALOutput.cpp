/*
 * Keeps a never-freed registry of the open OpenAL devices with their contexts, the clients bound
 * to each context, and a suspended flag. Suspending and resuming walk the devices through the
 * pause extension, and a device registered while suspended is paused at once. Unregistering a
 * device tells the clients of its context to drop their objects, then forgets those clients, so
 * they need not remove themselves.
 */
#include "platform/device/OpenALOutput.h"

#include <AL/alext.h>

#include <algorithm>
#include <vector>

#include "base/Log.h"

namespace kite {
namespace device {

namespace {

struct Registered {
    ALCdevice* device;
    ALCcontext* context;
};

struct ContextClient {
    ALCcontext* context;
    OpenALContextClient* client;
};

struct OutputState {
    std::vector<Registered> devices;
    std::vector<ContextClient> clients;
    bool suspended = false;
};

// Never destroyed: a sound engine held by another static may unregister its
// device during exit, after a function-local static here would be gone.
OutputState& outputState() {
    static OutputState* s = new OutputState();
    return *s;
}

// The pause extension is looked up per device: another implementation may
// lack it, and then its output simply keeps running.
void setPaused(ALCdevice* device, bool paused) {
    if (!alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
        log("OpenALOutput: the audio device cannot pause its output");
        return;
    }
    // Each pointer is checked before it is called; a null one leaves the device as it is.
    auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
    auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    if (paused && pause) {
        pause(device);
    } else if (!paused && resume) {
        resume(device);
    }
}

} // namespace

void registerOpenALDevice(ALCdevice* device, ALCcontext* context) {
    // A null device is ignored, so it never enters the list and is never paused.
    if (!device) {
        return;
    }
    OutputState& s = outputState();
    s.devices.push_back(Registered{device, context});
    if (s.suspended) {
        setPaused(device, true);
    }
}

void unregisterOpenALDevice(ALCdevice* device) {
    OutputState& s = outputState();
    auto it = std::find_if(s.devices.begin(), s.devices.end(),
                           [device](const Registered& r) { return r.device == device; });
    if (it == s.devices.end()) {
        return;
    }
    // The context is saved because the erase below invalidates the iterator.
    ALCcontext* context = it->context;
    s.devices.erase(it);
    // A client may unregister itself while being told: work on a copy.
    std::vector<ContextClient> clients = s.clients;
    for (const ContextClient& c : clients) {
        if (c.context == context) {
            c.client->openALContextClosing();
        }
    }
    // Afterwards every client of the context is dropped, including those that stayed registered
    // while being told.
    s.clients.erase(std::remove_if(s.clients.begin(), s.clients.end(),
                                   [context](const ContextClient& c) { return c.context == context; }),
                    s.clients.end());
}

void addOpenALContextClient(ALCcontext* context, OpenALContextClient* client) {
    // There is no duplicate check: a client added twice hears the closing twice.
    outputState().clients.push_back(ContextClient{context, client});
}

void removeOpenALContextClient(OpenALContextClient* client) {
    std::vector<ContextClient>& clients = outputState().clients;
    // Removes every entry for this client, whatever its context.
    clients.erase(std::remove_if(clients.begin(), clients.end(),
                                 [client](const ContextClient& c) { return c.client == client; }),
                  clients.end());
}

void suspendOpenALOutput() {
    OutputState& s = outputState();
    // The flag makes repeated calls do nothing, so each device is paused only once per suspension.
    if (s.suspended) {
        return;
    }
    s.suspended = true;
    for (const Registered& r : s.devices) {
        setPaused(r.device, true);
    }
}

void resumeOpenALOutput() {
    OutputState& s = outputState();
    if (!s.suspended) {
        return;
    }
    s.suspended = false;
    for (const Registered& r : s.devices) {
        setPaused(r.device, false);
    }
}

bool isOpenALOutputSuspended() {
    return outputState().suspended;
}

std::string openALRouteName() {
    OutputState& s = outputState();
    if (s.devices.empty()) {
        return std::string();
    }
    // The route is the first registered device's specifier; a null name gives an empty string, as
    // no device does.
    const ALCchar* name = alcGetString(s.devices.front().device, ALC_DEVICE_SPECIFIER);
    return name ? std::string(name) : std::string();
}

} // namespace device
} // namespace kite
