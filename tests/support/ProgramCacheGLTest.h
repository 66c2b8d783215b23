#pragma once
// The shared GL context for tests of generated programs: the program caches are dropped
// after each test, so every test builds and links its own.

#include <GLES2/gl2.h>

#include "base/AutoreleasePool.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "support/GLContext.h"

namespace testsupport {

class ProgramCacheGLTest : public GLTest {
protected:
    void TearDown() override {
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        gx::GLProgramStateCache::destroyInstance();
        gx::GLProgramCache::destroyInstance();
        gx::GL::invalidateStateCache();
    }

    static bool linked(gx::GLProgramState* state) {
        if (state == nullptr || state->getGLProgram() == nullptr)
            return false;
        GLint status = GL_FALSE;
        glGetProgramiv(state->getGLProgram()->getProgram(), GL_LINK_STATUS, &status);
        return status == GL_TRUE;
    }
};

} // namespace testsupport
