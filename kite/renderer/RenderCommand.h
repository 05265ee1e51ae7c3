// kite::RenderCommand: one queued drawing step. Nodes own their commands as
// members, fill them in their draw() every frame and hand them to
// kite::Renderer::addCommand; the renderer sorts, batches and executes them
// later in the same frame.
//
// Ownership: commands are not reference-counted. The owner (usually a node)
// keeps its command alive; the renderer only refers to it between addCommand
// and the end of Renderer::render, and never frees it.
//
// Main thread only.
#pragma once

#include <cstdint>

namespace kite {

class RenderCommand {
public:
    // The kind of a command; the renderer decides how to draw it by this.
    enum class Type : int32_t {
        UNKNOWN_COMMAND = 0,
        QUAD_COMMAND = 1,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        TRIANGLES_COMMAND = 7,
    };

    // Kind UNKNOWN_COMMAND, global order 0, not transparent. Each subclass sets
    // its own kind.
    RenderCommand() = default;
    virtual ~RenderCommand();

    Type getType() const { return _type; }
    // Sorting key inside a render queue: below 0 drawn first (ascending),
    // then the commands of order 0 (and NaN) in arrival order, then above 0
    // (ascending).
    float getGlobalOrder() const { return _globalOrder; }
    // A transparent command goes to the renderer's transparent list (drawn
    // after everything else, highest order first, with depth testing on).
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }

protected:
    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
    bool _isTransparent = false;
};

} // namespace kite
