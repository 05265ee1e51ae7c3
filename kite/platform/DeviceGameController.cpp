// kite::GCControllerConnectionEventHandler: game-controller connection
// notices for a program that asks for them.
#include "platform/Device.h"

#include <new>

#include "base/Log.h"
#include "platform/device/GameControllers.h"

namespace kite {

namespace {
// A function-local static, so the one handler pointer starts null and is shared by getInstance and
// destroyInstance; it is returned by reference so both can set it.
GCControllerConnectionEventHandler*& sharedHandler() {
    static GCControllerConnectionEventHandler* handler = nullptr;
    return handler;
}
} // namespace

// Creates the handler on first use only. If the allocation fails, it logs and returns null, and
// the pointer stays null, so the next call tries again.
GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance() {
    GCControllerConnectionEventHandler*& handler = sharedHandler();
    if (!handler) {
        handler = new (std::nothrow) GCControllerConnectionEventHandler();
        if (!handler) log("GCControllerConnectionEventHandler: out of memory");
    }
    return handler;
}

// The destructor removes the observer before the memory goes. Clearing the pointer lets a later
// getInstance build a fresh handler; with no handler, deleting null does nothing.
void GCControllerConnectionEventHandler::destroyInstance() {
    GCControllerConnectionEventHandler*& handler = sharedHandler();
    delete handler;
    handler = nullptr;
}

// Only a handler that registered holds a token, so one that never observed asks GameControllers
// for nothing.
GCControllerConnectionEventHandler::~GCControllerConnectionEventHandler() {
    if (_observing) {
        device::GameControllers::shared().removeObserver(_observerToken);
    }
}

// Every call replaces both callbacks. Only the first call registers with GameControllers; later
// calls keep the existing token and observer.
void GCControllerConnectionEventHandler::observerConnection(Callback connection, Callback disconnection) {
    _connectionBlock = std::move(connection);
    _disconnectionBlock = std::move(disconnection);
    if (_observing) {
        return; // listening already: the new callbacks take over
    }
    // The handler unregisters before it goes, so the observers may keep it.
    _observerToken = device::GameControllers::shared().addObserver(
        [this](const device::ControllerInfo& c) { onControllerConnected(GameController{c.id, c.name}); },
        [this](const device::ControllerInfo& c) { onControllerDisconnected(GameController{c.id, c.name}); });
    _observing = true;
}

// Connection notices pass on only while observing and only when a connection callback is set; an
// empty Callback is skipped.
void GCControllerConnectionEventHandler::onControllerConnected(const GameController& controller) {
    if (_observing && _connectionBlock) {
        // A copy: the callback may install others.
        Callback callback = _connectionBlock;
        callback(controller);
    }
}

// Copying before the call keeps the running callback alive even if it calls observerConnection and
// replaces _disconnectionBlock.
void GCControllerConnectionEventHandler::onControllerDisconnected(const GameController& controller) {
    if (_observing && _disconnectionBlock) {
        Callback callback = _disconnectionBlock;
        callback(controller);
    }
}

} // namespace kite
