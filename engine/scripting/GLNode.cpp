#include "scripting/GLNode.h"

#include <new>

#include <GLES2/gl2.h>
#include <lua.hpp>

#include "base/FrameHold.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "scripting/ScriptHandlerMgr.h"

namespace gx {

namespace {

// The depth, stencil, culling, scissor, viewport, colour-mask and frame-buffer state the
// renderer set before a script drew, put back afterwards.
struct RendererGLState {
    GLboolean depthTest = GL_FALSE;
    GLboolean depthWrite = GL_FALSE;
    GLint depthFunc = GL_LESS;
    GLboolean stencilTest = GL_FALSE;
    GLint stencilFunc = GL_ALWAYS;
    GLint stencilRef = 0;
    GLint stencilValueMask = ~0;
    GLint stencilWriteMask = ~0;
    GLint stencilFail = GL_KEEP;
    GLint stencilDepthFail = GL_KEEP;
    GLint stencilDepthPass = GL_KEEP;
    GLboolean cullFace = GL_FALSE;
    GLint framebuffer = 0;
    GLboolean scissorTest = GL_FALSE;
    GLint scissorBox[4] = {0, 0, 0, 0};
    GLint viewport[4] = {0, 0, 0, 0};
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};

    void save() {
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        stencilTest = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_FUNC, &stencilFunc);
        glGetIntegerv(GL_STENCIL_REF, &stencilRef);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &stencilValueMask);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilWriteMask);
        glGetIntegerv(GL_STENCIL_FAIL, &stencilFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &stencilDepthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &stencilDepthPass);
        cullFace = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    }

    void restore() const {
        enable(GL_DEPTH_TEST, depthTest);
        glDepthMask(depthWrite);
        glDepthFunc(static_cast<GLenum>(depthFunc));
        enable(GL_STENCIL_TEST, stencilTest);
        glStencilFunc(static_cast<GLenum>(stencilFunc), stencilRef, static_cast<GLuint>(stencilValueMask));
        glStencilMask(static_cast<GLuint>(stencilWriteMask));
        glStencilOp(static_cast<GLenum>(stencilFail), static_cast<GLenum>(stencilDepthFail),
                    static_cast<GLenum>(stencilDepthPass));
        enable(GL_CULL_FACE, cullFace);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        enable(GL_SCISSOR_TEST, scissorTest);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    }

    static void enable(GLenum capability, GLboolean on) {
        if (on)
            glEnable(capability);
        else
            glDisable(capability);
    }
};

// No vertex attribute array stays enabled: one left pointing at memory an earlier draw
// has freed would be read by the next draw that does not set it.
void disableVertexAttributes() {
    GLint count = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    for (GLint i = 0; i < count; ++i)
        glDisableVertexAttribArray(static_cast<GLuint>(i));
}

// What the engine's state cache believes is forgotten and GL is put where the engine's
// drawing expects it: no buffers bound (the engine draws from client memory), the usual
// blend equation, no vertex attribute enabled, nothing current in the cache.
void resetForEngine() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBlendEquation(GL_FUNC_ADD);
    disableVertexAttributes();
    GL::forgetState();
}

} // namespace

GLNode* GLNode::create() {
    auto* node = new (std::nothrow) GLNode();
    if (node != nullptr)
        node->autorelease();
    return node;
}

void GLNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    _customCommand.init(_globalZOrder);
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void GLNode::onDraw(const Mat4& transform, std::uint32_t flags) {
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(this, ScriptHandlerMgr::HandlerType::GL_NODE_DRAW);
    if (handler == 0)
        return;
    LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();

    RendererGLState rendererState;
    rendererState.save();
    resetForEngine();

    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, transform.m[i]);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushnumber(L, flags);
    // Keeps the node alive to the end of the frame if the function removes it from the scene.
    FrameHold::keep(this);
    stack->executeFunctionByHandler(handler, 2);
    stack->clean();

    resetForEngine();
    rendererState.restore();
}

} // namespace gx
