// kite::CustomCommand: a render command that runs a callback when the
// renderer reaches it, after everything queued before it has been drawn.
// Drawing nodes, labels and colour layers draw with GL directly from it.
//
// Ownership: the command is a member of its owner. The callback is copied
// into the command (it usually captures the owner and this frame's transform
// and flags) and lives until it is replaced or the command goes.
//
// Main thread only.
#pragma once

#include <functional>

#include "renderer/RenderCommand.h"

namespace kite {

class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    // Sets only the global order; the owner assigns func right after.
    void init(float globalOrder);

    // Runs func; nothing when func is empty.
    void execute();

    // What execute() runs; empty after construction.
    std::function<void()> func;
};

} // namespace kite
