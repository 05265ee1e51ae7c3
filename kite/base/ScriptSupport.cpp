/*
 * Keeps the process-wide script engine manager in a file-local pointer, created on first
 * getInstance and deleted by destroyInstance, and lets the manager own at most one engine,
 * deleting the old one when another is set or the manager dies. The static forwarders read that
 * pointer directly instead of calling getInstance, so sending a node event never creates the
 * manager and returns false when there is no manager or no engine. Only sendNodeEventToScript also
 * clears the engine's called-from-script flag when it refuses.
 */
#include "base/ScriptSupport.h"

#include <new>

namespace kite {

namespace {
ScriptEngineManager* g_scriptManager = nullptr;
}

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!g_scriptManager) {
        g_scriptManager = new (std::nothrow) ScriptEngineManager();
    }
    return g_scriptManager;
}

void ScriptEngineManager::destroyInstance() {
    if (g_scriptManager) {
        // Clear the global first: the engine's destructor may destroy Refs,
        // whose destructors consult the manager.
        ScriptEngineManager* manager = g_scriptManager;
        g_scriptManager = nullptr;
        delete manager;
    }
}

ScriptEngineManager::~ScriptEngineManager() {
    removeScriptEngine();
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) {
    if (_scriptEngine != engine) {
        removeScriptEngine();
        _scriptEngine = engine;
    }
}

void ScriptEngineManager::removeScriptEngine() {
    ScriptEngineProtocol* engine = _scriptEngine;
    // The member is cleared before the delete, so code run by the engine's destructor finds no
    // engine instead of a dangling one.
    _scriptEngine = nullptr;
    delete engine;
}

namespace {
ScriptEngineProtocol* installedEngine() {
    ScriptEngineManager* manager = g_scriptManager;
    return manager ? manager->getScriptEngine() : nullptr;
}
} // namespace

bool ScriptEngineManager::sendNodeEventToScript(Node* node, int action) {
    ScriptEngineProtocol* engine = installedEngine();
    if (!engine) return false;
    if (engine->isCalledFromScript()) {
        engine->setCalledFromScript(false);
        return false;
    }
    return engine->sendNodeEvent(node, action);
}

bool ScriptEngineManager::sendNodeEventToScriptUnchecked(Node* node, int action) {
    ScriptEngineProtocol* engine = installedEngine();
    return engine ? engine->sendNodeEvent(node, action) : false;
}

bool ScriptEngineManager::sendNodeEventToScriptExtended(Node* node, int action) {
    ScriptEngineProtocol* engine = installedEngine();
    if (!engine || engine->isCalledFromScript()) return false;
    return engine->sendNodeEvent(node, action);
}

} // namespace kite
