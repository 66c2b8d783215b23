#pragma once

#include <unordered_map>

namespace gx {

class GLProgram;
class GLProgramState;

// The shared program states, one per program; the cache holds the only reference to
// each. Main thread only.
class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    // Releases every shared state.
    static void destroyInstance();

    // The program's shared state, made on first request; null without a program.
    GLProgramState* getGLProgramState(GLProgram* program);

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    std::unordered_map<GLProgram*, GLProgramState*> _states;
};

} // namespace gx
