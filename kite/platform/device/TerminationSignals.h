// SIGINT and SIGTERM end a run the way closing the window does: while a
// TerminationSignals object lives, either signal only marks the run to end,
// and the run loop ends it after the current refresh, so the program takes
// its usual way out (the will-terminate notice, the settings written, the
// sound closed) instead of dying where it stands.
//
// The object installs its handlers on construction and puts the previous
// ones back on destruction; a signal that comes after that acts as it did
// before (a second Ctrl-C during the shut-down is not held back). One at a
// time. Main thread only, except the handler itself.
#pragma once

#include <signal.h>

namespace kite {
namespace device {

class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
};

// The signal that asked the run to end (0: none). Clearing it is for the
// run loop once it has acted, and for tests.
int terminationSignal();
void clearTerminationSignal();

} // namespace device
} // namespace kite
