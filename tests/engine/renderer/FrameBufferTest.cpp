/*
 * Checks the wrapper for the default frame buffer against what GL itself reports. Each test notes
 * the framebuffer bound at its start, calls FrameBuffer, and compares the binding or the pixels
 * afterwards. The tests also move the binding by hand, to 0 or to a scratch framebuffer, so that a
 * call which restores it can be told from one that does nothing. Each ends with the starting
 * framebuffer bound again.
 */
#include "RendererTestSupport.h"
#include "renderer/FrameBuffer.h"

using gx::experimental::FrameBuffer;

namespace {

GLint boundFramebuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

// A clear colour of 0.2 is stored as 0.2 * 255 = 51. One step either way is allowed for rounding,
// but alpha must be exactly 255.
bool isGrey51(const host::Pixels& frame, int x, int y) {
    const std::uint8_t* p = frame.at(x, y);
    return std::abs(p[0] - 51) <= 1 && std::abs(p[1] - 51) <= 1 && std::abs(p[2] - 51) <= 1 && p[3] == 255;
}

} // namespace

// The Director's view adopted the test target's framebuffer as the default frame buffer.
class FrameBufferTest : public RendererGLTest {};

TEST_F(FrameBufferTest, TheDefaultFrameBufferIsAdoptedOnceFromTheBindingOfTheMoment) {
    const GLint target = boundFramebuffer();
    FrameBuffer* first = FrameBuffer::getOrCreateDefaultFBO(director->getOpenGLView());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isDefaultFBO());
    EXPECT_EQ(static_cast<GLint>(first->getFBO()), target);
    // A later binding changes nothing: the same object answers.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(director->getOpenGLView()), first);
    EXPECT_EQ(static_cast<GLint>(first->getFBO()), target);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

TEST_F(FrameBufferTest, ClearAllFBOsClearsToTheDirectorsColourAndRestoresTheBinding) {
    const GLint target = boundFramebuffer();
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    GLuint colour = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    // The storage gives the scratch framebuffer a colour attachment, without which it would be
    // incomplete.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 4, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);

    director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1.0f));
    // Neither value is the one expected at the end, so the later checks prove that clearAllFBOs
    // sets its own depth and stencil clear values.
    glClearStencil(5);
    glClearDepthf(0.5f);
    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(other));

    // The scratch framebuffer is still current here, so the target must be bound before its pixels
    // are read.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    const host::Pixels frame = readPixels();
    EXPECT_TRUE(isGrey51(frame, 10, 10));
    EXPECT_TRUE(isGrey51(frame, 900, 600));
    GLfloat depth = 0;
    GLint stencil = -1;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
    EXPECT_EQ(depth, 1.0f);
    EXPECT_EQ(stencil, 0);

    glDeleteFramebuffers(1, &other);
    glDeleteRenderbuffers(1, &colour);
}

TEST_F(FrameBufferTest, ApplyThenRestoreLeavesTheOriginalBindingEvenWhenAlreadyBound) {
    const GLint target = boundFramebuffer();
    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(director->getOpenGLView());
    ASSERT_NE(fbo, nullptr);
    fbo->applyFBO();
    EXPECT_EQ(boundFramebuffer(), target);
    fbo->restoreFBO();
    EXPECT_EQ(boundFramebuffer(), target);

    // Starting from 0 makes both calls visible: applying has to switch to the target, and
    // restoring has to return to 0 rather than to a fixed framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fbo->applyFBO();
    EXPECT_EQ(boundFramebuffer(), target);
    fbo->restoreFBO();
    EXPECT_EQ(boundFramebuffer(), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}
