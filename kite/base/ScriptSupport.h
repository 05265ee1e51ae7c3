// The hook through which a script binding would learn of object destruction
// and node life-cycle events. No script engine exists in this system: the
// manager is created empty on first use and every hook is consulted and does
// nothing. Kept so node code has one place to ask.
#pragma once

namespace kite {

class Node;
class Ref;

enum ScriptType { kScriptTypeNone = 0, kScriptTypeLua = 1, kScriptTypeJavascript = 2 };

// Node events a script engine can receive.
enum ScriptNodeEvent {
    kNodeOnEnter = 0,
    kNodeOnExit = 1,
    kNodeOnEnterTransitionDidFinish = 2,
    kNodeOnExitTransitionDidStart = 3,
};

class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
    virtual ScriptType getScriptType() const { return kScriptTypeNone; }
    virtual void removeScriptObjectByObject(Ref* /*obj*/) {}
    // Returns whether the engine handled the node event.
    virtual bool sendNodeEvent(Node* /*node*/, int /*event*/) { return false; }
    virtual bool isCalledFromScript() const { return false; }
    virtual void setCalledFromScript(bool /*callFromScript*/) {}
};

// Owns the installed script engine (none in this system).
class ScriptEngineManager {
public:
    // Created with no engine on first use; null only when allocation fails.
    // The pointer stays valid until destroyInstance.
    static ScriptEngineManager* getInstance();
    // Deletes the engine (if any) and the manager; nothing when none exists.
    static void destroyInstance();

    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine; }
    // Takes ownership of the engine; deletes the previous one.
    void setScriptEngine(ScriptEngineProtocol* engine);
    void removeScriptEngine();

    // Forwarders for node events; all need an installed engine. The checked
    // forms return false without sending when the call came from script.
    static bool sendNodeEventToScript(Node* node, int action);
    static bool sendNodeEventToScriptUnchecked(Node* node, int action);
    static bool sendNodeEventToScriptExtended(Node* node, int action);

    ~ScriptEngineManager();

private:
    ScriptEngineManager() = default;
    ScriptEngineProtocol* _scriptEngine = nullptr;
};

} // namespace kite
