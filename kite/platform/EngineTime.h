// The engine's wall clock: the device clock (platform/device/Clock.h) split
// into seconds and microseconds. The director measures its frames with it;
// code outside kite/platform reads the device clock only through here.
// Tests install a device clock of their choice (a virtual one, one going
// backwards, one that cannot be read). Main thread only.
#pragma once

#include <cstdint>

namespace kite {

// Reads the installed device clock; false when it cannot be read.
bool readEngineTime(int64_t& seconds, int64_t& microseconds);

} // namespace kite
