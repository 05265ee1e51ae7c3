// kite::GCControllerConnectionEventHandler: game-controller connection
// notices for a program that asks for them.
#include "platform/Device.h"

#include <new>

#include "base/Log.h"

namespace kite {

namespace {
GCControllerConnectionEventHandler*& sharedHandler() {
    static GCControllerConnectionEventHandler* handler = nullptr;
    return handler;
}
} // namespace

GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance() {
    GCControllerConnectionEventHandler*& handler = sharedHandler();
    if (!handler) {
        handler = new (std::nothrow) GCControllerConnectionEventHandler();
        if (!handler) log("GCControllerConnectionEventHandler: out of memory");
    }
    return handler;
}

void GCControllerConnectionEventHandler::destroyInstance() {
    GCControllerConnectionEventHandler*& handler = sharedHandler();
    delete handler;
    handler = nullptr;
}

void GCControllerConnectionEventHandler::observerConnection(Callback connection, Callback disconnection) {
    _connectionBlock = std::move(connection);
    _disconnectionBlock = std::move(disconnection);
    _observing = true;
}

void GCControllerConnectionEventHandler::onControllerConnected(void* controller) {
    if (_observing && _connectionBlock) _connectionBlock(controller);
}

void GCControllerConnectionEventHandler::onControllerDisconnected(void* controller) {
    if (_observing && _disconnectionBlock) _disconnectionBlock(controller);
}

} // namespace kite
