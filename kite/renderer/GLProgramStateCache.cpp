/*
 * Hands out a single shared GLProgramState for each program pointer, creating and initialising it
 * on the first request. The cache holds the state's construction reference, and states are
 * returned without being retained. Keying by raw pointer works because each state retains its
 * program, so the key stays alive for as long as the entry exists. Destroying the cache releases
 * every state it holds.
 */
#include "renderer/GLProgramStateCache.h"

#include <new>

#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace kite {

namespace {
GLProgramStateCache* s_sharedStateCache = nullptr;
} // namespace

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (!s_sharedStateCache) {
        s_sharedStateCache = new (std::nothrow) GLProgramStateCache();
        if (!s_sharedStateCache) {
            log("GLProgramStateCache: out of memory");
        }
    }
    return s_sharedStateCache;
}

void GLProgramStateCache::destroyInstance() {
    delete s_sharedStateCache;
    s_sharedStateCache = nullptr;
}

GLProgramStateCache::~GLProgramStateCache() {
    for (auto& entry : _glProgramStates) {
        entry.second->release();
    }
    _glProgramStates.clear();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    if (!program) {
        return nullptr;
    }
    auto it = _glProgramStates.find(program);
    if (it != _glProgramStates.end()) {
        // The existing state is returned as is, so every caller of a program shares one state and
        // its values.
        return it->second;
    }
    GLProgramState* state = new (std::nothrow) GLProgramState();
    if (!state) {
        log("GLProgramStateCache: out of memory");
        return nullptr;
    }
    state->init(program);
    // The construction reference becomes the cache's one reference.
    try {
        _glProgramStates.emplace(program, state);
    } catch (const std::bad_alloc&) {
        log("GLProgramStateCache: out of memory");
        // Releasing the construction reference frees the new state, which in turn releases the
        // program that init retained.
        state->release();
        return nullptr;
    }
    return state;
}

} // namespace kite
