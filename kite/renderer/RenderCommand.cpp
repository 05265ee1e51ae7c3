// RenderCommand: the base of every queued drawing step.
#include "renderer/RenderCommand.h"

namespace kite {

RenderCommand::~RenderCommand() = default;

} // namespace kite
