// CpuMarker: a node that draws nothing; when the scene's visit reaches it, it
// writes the main thread's CPU time (milliseconds, CLOCK_THREAD_CPUTIME_ID)
// into a slot the caller owns. Two of them, first and last among a scene's
// children, split a frame into what comes before the visit, the visit and
// the rendering after it. The slot must outlive the node's draws.
#pragma once

#include <time.h>

#include <cstdint>

#include "2d/Node.h"

namespace benchsupport {

inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

class CpuMarker : public kite::Node {
public:
    // Autoreleased; whoever adds it as a child retains it.
    static CpuMarker* create(double* slot) {
        auto* marker = new CpuMarker();
        marker->init();
        marker->autorelease();
        marker->_slot = slot;
        return marker;
    }
    void draw(kite::Renderer* /*renderer*/, const kite::Mat4& /*transform*/, uint32_t /*flags*/) override {
        *_slot = threadCpuMs();
    }

private:
    double* _slot = nullptr;
};

} // namespace benchsupport
