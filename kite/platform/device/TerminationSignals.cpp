#include "platform/device/TerminationSignals.h"

#include <cstring>

namespace kite {
namespace device {

namespace {

volatile sig_atomic_t g_signal = 0;

// Async-signal-safe: it only records which signal came.
void onTerminationSignal(int number) {
    g_signal = number;
}

struct sigaction g_previousInt;
struct sigaction g_previousTerm;

} // namespace

TerminationSignals::TerminationSignals() {
    g_signal = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls (a window's wait for events) resume.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
}

TerminationSignals::~TerminationSignals() {
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
}

int terminationSignal() {
    return g_signal;
}

void clearTerminationSignal() {
    g_signal = 0;
}

} // namespace device
} // namespace kite
