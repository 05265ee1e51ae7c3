// kite::GLProgramStateCache: shares one kite::GLProgramState per program, so
// every node that draws with the same program uses the same state object (and
// render commands can compare states by identity when batching).
//
// Ownership: the cache holds the only reference the cache itself takes on
// each state (one per state); a state lives at least until destroyInstance().
// The returned states are not autoreleased: a caller that keeps one past the
// cache's life retains it. Not reference-counted itself; one per process,
// created on first use. Main thread only.
#pragma once

#include <unordered_map>

namespace kite {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    // Releases every state and deletes the cache; the next getInstance()
    // starts an empty one.
    static void destroyInstance();

    // The state for the program, made and init()ed on first request. Null
    // for a null program or when memory runs out.
    GLProgramState* getGLProgramState(GLProgram* program);

    GLProgramStateCache(const GLProgramStateCache&) = delete;
    GLProgramStateCache& operator=(const GLProgramStateCache&) = delete;

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    // Keyed by program identity; each state retained once.
    std::unordered_map<GLProgram*, GLProgramState*> _glProgramStates;
};

} // namespace kite
