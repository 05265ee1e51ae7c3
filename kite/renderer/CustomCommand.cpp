// CustomCommand: a queued callback.
#include "renderer/CustomCommand.h"

namespace kite {

CustomCommand::CustomCommand() { _type = Type::CUSTOM_COMMAND; }

CustomCommand::~CustomCommand() = default;

// Leaves func as it is, so an earlier frame's callback stays until the owner assigns a new one.
void CustomCommand::init(float globalOrder) { _globalOrder = globalOrder; }

void CustomCommand::execute() {
    if (func) func();
}

} // namespace kite
