/*
 * Holds the one shared surface and brings its GL state to a known start before a test. SetUp
 * fetches the instance, which creates the surface on first use, stops the test with the stored
 * reason if there is none, then makes it current, resets state and clears. The order counts: the
 * clear comes last because masks and the scissor box would limit it.
 */
#include "support/GLContext.h"

#include <GLES2/gl2.h>

#include "host/surface/SurfaceFactory.h"

namespace testsupport {

GLContext& GLContext::instance() {
    // Never destroyed: the EGL display may already be gone while static objects end.
    static GLContext* context = new GLContext();
    return *context;
}

GLContext::GLContext() {
    host::SurfaceConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.forceHeadless = true;
    _surface = host::SurfaceFactory::create(config, &_reason);
}

bool GLContext::makeCurrent() {
    // Fails the same way for a missing surface and one that cannot be made current, before any GL
    // call.
    if (!_surface || !_surface->makeCurrent())
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, _surface->drawFramebuffer());
    glViewport(0, 0, kWidth, kHeight);
    return true;
}

host::Pixels GLContext::read() {
    host::Pixels pixels;
    if (_surface)
        _surface->readPixels(pixels);
    return pixels;
}

void GLTest::SetUp() {
    GLContext& context = GLContext::instance();
    ASSERT_NE(context.surface(), nullptr) << context.reason();
    ASSERT_TRUE(context.makeCurrent());

    glUseProgram(0);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    // The loop below moves the active unit, so it is read first and put back after.
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    GLint units = 8;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // At most 16 units are unbound: with 32 reported, units 16 to 31 keep their textures.
    for (GLint unit = 0; unit < units && unit < 16; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    glActiveTexture(static_cast<GLenum>(active));

    GLint attributes = 16;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (GLint index = 0; index < attributes; ++index)
        glDisableVertexAttribArray(static_cast<GLuint>(index));

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

} // namespace testsupport
