// The OpenAL output devices the program has open, as the phone's audio
// system sees them: it pauses their output while the program is in the
// background (the phone suspends the program, and its sound with it) and
// names the current route after the first device.
//
// The sound engine registers the device and context it opens and
// unregisters them before it destroys them; clients that made OpenAL
// objects in a context (music players) register for that context and are
// told to drop those objects before it goes. Nothing here is owned: each
// pointer is valid from its registration to its unregistration.
// Main thread only.
#pragma once

#include <AL/alc.h>

#include <string>

namespace kite {
namespace device {

class OpenALContextClient {
public:
    virtual ~OpenALContextClient() = default;
    // The context is about to be destroyed: delete every OpenAL object made
    // in it and make no further OpenAL call there.
    virtual void openALContextClosing() = 0;
};

// A device opened while the program is in the background is paused at once.
void registerOpenALDevice(ALCdevice* device, ALCcontext* context);
// Tells the context's clients first. Unknown devices are ignored.
void unregisterOpenALDevice(ALCdevice* device);

void addOpenALContextClient(ALCcontext* context, OpenALContextClient* client);
void removeOpenALContextClient(OpenALContextClient* client);

// Pauses (alcDevicePauseSOFT) or resumes every registered device's output.
// Repeated calls in the same direction do nothing more.
void suspendOpenALOutput();
void resumeOpenALOutput();
bool isOpenALOutputSuspended();

// The first registered device's name; empty when none is open.
std::string openALRouteName();

} // namespace device
} // namespace kite
