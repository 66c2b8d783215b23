/*
 * Wraps the framebuffer that is bound when the default frame buffer is first asked for, and clears
 * the live frame buffers through a shared registry. Creation reads the binding and the size from
 * GL, so it needs a current context with the view's framebuffer bound. Clearing binds, clears and
 * rebinds, using the one previous binding that each object remembers.
 */
#include "renderer/FrameBuffer.h"

#include <new>

#include <GLES2/gl2.h>

namespace gx {
namespace experimental {

FrameBuffer* FrameBuffer::s_defaultFBO = nullptr;

// Holds raw pointers without a reference: the constructor inserts and the destructor erases, so an
// entry lasts exactly as long as its object.
std::set<FrameBuffer*>& FrameBuffer::registry() {
    static auto* frameBuffers = new std::set<FrameBuffer*>();
    return *frameBuffers;
}

FrameBuffer::FrameBuffer() {
    registry().insert(this);
}

FrameBuffer::~FrameBuffer() {
    // The view made and owns the adopted framebuffer object, so it is not deleted here.
    registry().erase(this);
    // The static pointer holds no reference, so it is reset here and the next
    // getOrCreateDefaultFBO makes a new object.
    if (s_defaultFBO == this)
        s_defaultFBO = nullptr;
}

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(GLView* view) {
    if (s_defaultFBO || !view)
        return s_defaultFBO;
    auto* fbo = new (std::nothrow) FrameBuffer();
    if (!fbo)
        return nullptr;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    fbo->_fbo = static_cast<unsigned>(bound);
    fbo->_isDefault = true;
    fbo->measureBound();
    fbo->autorelease();
    s_defaultFBO = fbo;
    return fbo;
}

void FrameBuffer::measureBound() {
    GLint width = 0;
    GLint height = 0;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLint type = GL_NONE;
    // The window system's framebuffer (0) cannot be asked about its attachments.
    if (bound != 0)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type == GL_RENDERBUFFER) {
        GLint renderbuffer = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &renderbuffer);
        // The renderbuffer binding is borrowed for the size query and then put back, so the caller
        // finds it unchanged.
        GLint previous = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
    } else {
        // Nothing to ask: the view has just set the viewport over its whole frame.
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2];
        height = viewport[3];
    }
    // A negative size would wrap to a huge unsigned number, so it becomes 0.
    _width = static_cast<std::uint32_t>(width > 0 ? width : 0);
    _height = static_cast<std::uint32_t>(height > 0 ? height : 0);
}

void FrameBuffer::clearAllFBOs() {
    for (FrameBuffer* fbo : registry())
        fbo->clearFBO();
}

void FrameBuffer::applyFBO() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // Only one binding is remembered, so a pair of applyFBO and restoreFBO must not enclose
    // another pair, clearFBO included, on the same object.
    _previousFBO = bound;
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // An incomplete framebuffer is left to the draws that follow.
    (void)glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void FrameBuffer::restoreFBO() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_previousFBO));
}

void FrameBuffer::clearFBO() {
    applyFBO();
    // These clear values stay set in GL afterwards; restoreFBO brings back only the framebuffer
    // binding.
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepthf(_clearDepth);
    glClearStencil(_clearStencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    restoreFBO();
}

} // namespace experimental
} // namespace gx
