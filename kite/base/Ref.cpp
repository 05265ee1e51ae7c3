#include "base/Ref.h"

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"

namespace kite {

namespace {
unsigned int g_objectCount = 0;
}

Ref::Ref() : _referenceCount(1) {
    _ID = ++g_objectCount;
}

Ref::~Ref() {
    // Script peers only exist with a script engine installed; without one this
    // merely makes sure the (empty) manager exists, as the hooks expect.
    ScriptEngineManager* manager = ScriptEngineManager::getInstance();
    if (manager) {
        ScriptEngineProtocol* engine = manager->getScriptEngine();
        if (engine && (_luaID != 0 || engine->getScriptType() == kScriptTypeJavascript)) {
            engine->removeScriptObjectByObject(this);
        }
    }
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace kite
