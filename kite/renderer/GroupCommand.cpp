// GroupCommand and GroupCommandManager: render-queue ids for nested queues.
#include "renderer/GroupCommand.h"

#include "base/Director.h"
#include "base/Log.h"
#include "renderer/Renderer.h"

namespace kite {

// The renderer is not retained; detachRenderer() clears it when the renderer is destroyed, after
// which no new queue can be made.
GroupCommandManager::GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}

GroupCommandManager::~GroupCommandManager() = default;

// The map is walked in ascending id order and the first free id is marked used and returned (with
// {1: used, 2: free, 3: free} the result is 2); a new queue is made only when every recorded id is
// in use.
int32_t GroupCommandManager::getGroupID() {
    for (auto& entry : _groupMapping) {
        if (!entry.second) {
            entry.second = true;
            return entry.first;
        }
    }
    if (_renderer == nullptr) {
        log("GroupCommandManager: no renderer to make a render queue in");
        return -1;
    }
    const int32_t id = _renderer->createRenderQueue();
    if (id < 0) return -1;
    _groupMapping[id] = true;
    return id;
}

void GroupCommandManager::releaseGroupID(int32_t groupID) {
    // 0 is the renderer's own queue and negatives mean no queue, so neither may enter the map and
    // be handed out later.
    if (groupID <= 0) return;
    _groupMapping[groupID] = false;
}

namespace {

GroupCommandManager* directorManager() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    return renderer != nullptr ? renderer->getGroupCommandManager() : nullptr;
}

} // namespace

GroupCommand::GroupCommand() : GroupCommand(directorManager()) {}

GroupCommand::GroupCommand(GroupCommandManager* manager) : _manager(manager) {
    _type = Type::GROUP_COMMAND;
    if (_manager == nullptr) {
        log("GroupCommand: no group-command manager; the command stands for no render queue");
        return;
    }
    // The reference keeps the manager alive for the destructor's releaseGroupID even after the
    // renderer has dropped its own.
    _manager->retain();
    _renderQueueID = _manager->getGroupID();
}

GroupCommand::~GroupCommand() {
    if (_manager != nullptr) {
        // The id goes back before the reference is dropped, since release may destroy the manager.
        _manager->releaseGroupID(_renderQueueID);
        _manager->release();
    }
}

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    if (_manager == nullptr) return;
    // Giving the id back first lets the lowest free id be taken, which may be this same one.
    _manager->releaseGroupID(_renderQueueID);
    _renderQueueID = _manager->getGroupID();
}

} // namespace kite
