// kite::GroupCommand: a render command that stands for a whole render queue.
// Where the renderer meets it, it draws that queue in place. The owner (for
// example a clipping container) adds the command to the current queue, then
// Renderer::pushGroup(getRenderQueueID()), lets its children queue their
// commands, then Renderer::popGroup().
//
// kite::GroupCommandManager hands out render-queue ids to group commands and
// takes them back for reuse; each renderer owns one. Queue 0 (the renderer's
// own) is never handed out.
//
// Ownership: a group command retains the manager it took its id from, so the
// id can be given back even when the command outlives the renderer (a
// manager whose renderer is gone still records ids but can make no new
// queue). The renderer holds one reference to its manager and drops it when
// it is destroyed.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "base/Ref.h"
#include "renderer/RenderCommand.h"

namespace kite {

class Renderer;

class GroupCommandManager : public Ref {
public:
    // A manager that makes new queues in `renderer` (not retained).
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override;

    // The lowest free id that has been handed out before, else a new render
    // queue's id. -1, with a log line, when no queue can be made (the
    // renderer is gone).
    int32_t getGroupID();
    // Marks the id free for reuse. Negative ids and 0 are ignored.
    void releaseGroupID(int32_t groupID);

    // Called by the renderer when it is destroyed: no more queues are made.
    void detachRenderer() { _renderer = nullptr; }
    Renderer* getRenderer() const { return _renderer; }

private:
    Renderer* _renderer = nullptr;
    // Queue id -> in use. Ordered, so the lowest free id is reused first.
    std::map<int32_t, bool> _groupMapping;
};

class GroupCommand : public RenderCommand {
public:
    // Takes an id from the director's renderer's manager.
    GroupCommand();
    // Takes an id from `manager` (retained); with a null manager the command
    // has id -1 and stands for no queue.
    explicit GroupCommand(GroupCommandManager* manager);
    // Gives the id back.
    ~GroupCommand() override;

    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    // Stores the order, gives the current id back and takes a free one (the
    // same one or another).
    void init(float globalOrder);

    // The queue this command stands for; -1 when none could be had.
    int32_t getRenderQueueID() const { return _renderQueueID; }

private:
    GroupCommandManager* _manager = nullptr;
    int32_t _renderQueueID = -1;
};

} // namespace kite
