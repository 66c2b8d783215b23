/*
 * Confines drawing to the inside of a shape, or the outside when inverted, by marking the shape in
 * the stencil buffer. s_layer is shared by all instances and counts nesting, while the saved GL
 * state lives in the instance. Control runs from onBeforeVisit through the owner's shape,
 * onAfterDrawStencil and the content to onAfterVisit. An instance has room for one set of saved
 * values, so it must not be entered again before its onAfterVisit.
 */
#include "renderer/StencilStateManager.h"

#include <GLES2/gl2.h>

#include "base/Log.h"
#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"

namespace gx {

namespace {

int s_layer = -1;
bool s_loggedUnclipped = false;

// Keeps the default block in step with the direct glDepthMask calls here; otherwise bindNoRestore
// would compare against an old value and could skip a call it needs.
void recordDepthWrite(bool enabled) {
    if (RenderState::StateBlock* block = RenderState::StateBlock::getDefault())
        block->setDepthWrite(enabled);
}

} // namespace

int StencilStateManager::getCurrentLayer() {
    return s_layer;
}

void StencilStateManager::onBeforeVisit() {
    ++s_layer;

    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    // Levels count from 0, so an 8-bit stencil buffer serves levels 0 to 7. With 0 bits even the
    // outermost level is unclipped.
    _unclipped = s_layer >= stencilBits;
    if (_unclipped) {
        if (!s_loggedUnclipped) {
            s_loggedUnclipped = true;
            log("StencilStateManager: clipping level %d needs a stencil bit the target lacks (%d bits); "
                "drawing unclipped",
                s_layer, stencilBits);
        }
        // The shape must still not show.
        GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        for (int i = 0; i < 4; ++i)
            _savedColorMask[i] = colorMask[i] != GL_FALSE;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        GLboolean depthWrite = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        _currentDepthWriteMask = depthWrite != GL_FALSE;
        glDepthMask(GL_FALSE);
        recordDepthWrite(false);
        // The stencil state is left alone on this path, so the clipping of enclosing levels still
        // applies.
        return;
    }

    // Level 2 gives mask 4 and _layerMask 4 | 3 = 7: its own bit plus those of levels 0 and 1.
    const GLint mask = 1 << s_layer;
    _layerMask = mask | (mask - 1);

    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST) != GL_FALSE;
    GLint value = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    _currentStencilWriteMask = static_cast<unsigned>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    _currentStencilFunc = static_cast<unsigned>(value);
    glGetIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _currentStencilValueMask = static_cast<unsigned>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    _currentStencilFail = static_cast<unsigned>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _currentStencilPassDepthFail = static_cast<unsigned>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _currentStencilPassDepthPass = static_cast<unsigned>(value);

    glEnable(GL_STENCIL_TEST);
    // Only this level's bit can be written, which preserves the marks of enclosing levels.
    glStencilMask(static_cast<GLuint>(mask));

    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _currentDepthWriteMask = depthWrite != GL_FALSE;
    glDepthMask(GL_FALSE);
    recordDepthWrite(false);

    // GL_NEVER fails each fragment before the depth test, so the full-screen quad changes only the
    // stencil, through the fail operation.
    glStencilFunc(GL_NEVER, mask, static_cast<GLuint>(mask));
    glStencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    clearStencilLayer();

    // The same test with the fail operation swapped: normally the quad cleared the bit and the
    // shape sets it; inverted, the quad set it and the shape clears it.
    glStencilFunc(GL_NEVER, mask, static_cast<GLuint>(mask));
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterDrawStencil() {
    glDepthMask(_currentDepthWriteMask ? GL_TRUE : GL_FALSE);
    recordDepthWrite(_currentDepthWriteMask);
    if (_unclipped) {
        glColorMask(_savedColorMask[0] ? GL_TRUE : GL_FALSE, _savedColorMask[1] ? GL_TRUE : GL_FALSE,
                    _savedColorMask[2] ? GL_TRUE : GL_FALSE, _savedColorMask[3] ? GL_TRUE : GL_FALSE);
        return;
    }
    // A fragment passes only if all bits of _layerMask are set: at level 2 a stored 7 passes and a
    // 5 fails. The KEEP operations let any amount of content draw against the same marks.
    glStencilFunc(GL_EQUAL, _layerMask, static_cast<GLuint>(_layerMask));
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterVisit() {
    if (!_unclipped) {
        glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
        glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
        glStencilMask(_currentStencilWriteMask);
        if (!_currentStencilEnabled)
            glDisable(GL_STENCIL_TEST);
    }
    // Unclipped levels are counted too, so this stays outside the condition.
    --s_layer;
}

void StencilStateManager::clearStencilLayer() {
    // With both matrices at identity, corners from -1 to 1 cover the whole viewport.
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadIdentityMatrix(Director::MatrixStackType::MODELVIEW);
    director->pushMatrix(Director::MatrixStackType::PROJECTION);
    director->loadIdentityMatrix(Director::MatrixStackType::PROJECTION);

    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    const int colorLocation = program->getUniformLocation("u_color");
    program->use();
    program->setUniformsForBuiltins();
    program->setUniformLocationWith4f(colorLocation, 1.0f, 1.0f, 1.0f, 1.0f);

    static const GLfloat vertices[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    if (Renderer* renderer = Renderer::current()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }

    director->popMatrix(Director::MatrixStackType::PROJECTION);
    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

} // namespace gx
