// Smoke runs: CI runs every benchmark once (CTest label "bench") to prove it
// still runs to its end and compares with its reference, not to time
// anything. KITE_BENCH_SMOKE=1 (set by those CTest entries) makes the
// benchmarks that fix their own iteration and repetition counts, or replay
// long stretches of play, do the least that still exercises every step.
#pragma once

#include <cstdlib>

namespace benchsupport {

// True when KITE_BENCH_SMOKE is set to anything but "" or "0".
inline bool smokeRun() {
    const char* value = std::getenv("KITE_BENCH_SMOKE");
    return value != nullptr && value[0] != '\0' && !(value[0] == '0' && value[1] == '\0');
}

// `full` in a measuring run, 1 in a smoke run.
inline int smokeOrFull(int full) { return smokeRun() ? 1 : full; }

} // namespace benchsupport
