// Work that other threads hand to the main thread, as the phone delivers
// player notices on its main run loop: the main run loop runs what was
// posted at the start of every refresh; code without a running loop (tests)
// calls runMainThreadTasks() itself.
//
// Tasks are owned by the queue until they run; a task must not assume that
// the object it was posted for still exists (capture a weak reference).
#pragma once

#include <cstddef>
#include <functional>

namespace kite {
namespace device {

// Any thread.
void postToMainThread(std::function<void()> task);
// Main thread: runs the tasks posted before the call, in order, and returns
// how many ran. Tasks they post wait for the next call.
size_t runMainThreadTasks();

} // namespace device
} // namespace kite
