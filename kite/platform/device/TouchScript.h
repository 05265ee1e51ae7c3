// Scripted input for off-screen runs and tests: a text file with one event
// per line, timed in seconds from the start of the run (a run plays it with
// RunLoop::playScript, which counts those seconds in refreshes).
//
//   # comment (also after an event)
//   0.50 began 1 100 200      touch id 1 goes down at (100, 200) points
//   0.60 moved 1 110 200
//   0.70 ended 1 110 200      (also: cancelled)
//   2.00 keydown 27           key events carry a KeyCode (Input.h)
//   2.10 keyup 27
//   4.00 background           the application leaves for the background
//   5.00 foreground           ... and comes back
//   6.00 accel 0.1 -0.2 -0.97 an accelerometer sample: x y z in units of
//                             gravity along the device's axes (Input.h)
//   7.00 controlleradded 3 Pad  game controller 3 connects (name optional)
//   8.00 controllerremoved 3  ... and disconnects
//   9.00 quit                 ends the run
//
// Times must be finite and not negative, ids and controller ids integers,
// positions and samples finite.
#pragma once

#include <string>
#include <vector>

#include "platform/device/Input.h"

namespace kite {
namespace device {

class EventQueue;

// Parses script text. On the first malformed line: a log line naming
// `source` and the line number, false, and `out` left empty.
bool parseTouchScript(const std::string& text, const std::string& source, std::vector<InputEvent>& out);
// Reads and parses a script file; false with a log line when it cannot be
// read whole (a missing file, a folder, a read error).
bool loadTouchScript(const std::string& path, std::vector<InputEvent>& out);
// Queues the events with their times offset by `startTime` (device clock).
void scheduleTouchScript(const std::vector<InputEvent>& events, double startTime, EventQueue& queue);

} // namespace device
} // namespace kite
