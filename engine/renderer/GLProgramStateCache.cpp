/*
 * Maps each program to one shared state, created on first request and kept until destroyInstance.
 */
#include "renderer/GLProgramStateCache.h"

#include "renderer/GLProgramState.h"

namespace gx {

namespace {
GLProgramStateCache* s_sharedStateCache = nullptr;
}

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (!s_sharedStateCache)
        s_sharedStateCache = new GLProgramStateCache();
    return s_sharedStateCache;
}

// Pointers handed out earlier are valid afterwards only if their holders retained the state. A
// later getInstance starts with an empty cache.
void GLProgramStateCache::destroyInstance() {
    delete s_sharedStateCache;
    s_sharedStateCache = nullptr;
}

GLProgramStateCache::~GLProgramStateCache() {
    for (auto& entry : _states)
        entry.second->release();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
    if (!program)
        return nullptr;
    auto found = _states.find(program);
    if (found != _states.end())
        return found->second;
    auto* state = new GLProgramState();
    // init retains the program, so the address used as key can't be reused by another program
    // while the state keeps it.
    state->init(program);
    // The creation reference becomes the cache's.
    _states.emplace(program, state);
    return state;
}

} // namespace gx
