/*
 * Lends one frame buffer object to an effect: grab attaches the texture, beforeRender redirects
 * drawing into it and afterRender undoes that. _oldFBO and _oldClearColor carry the saved GL state
 * from beforeRender to afterRender, so the two must be called in pairs and not nested, with no
 * grab in between.
 */
#include "renderer/Grabber.h"

#include <GLES2/gl2.h>

#include "renderer/Texture2D.h"

namespace gx {

Grabber::Grabber() {
    glGenFramebuffers(1, &_fbo);
}

Grabber::~Grabber() {
    if (_fbo != 0)
        glDeleteFramebuffers(1, &_fbo);
}

void Grabber::grab(Texture2D* texture) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    // Only asked; an incomplete buffer shows as a blank grid.
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
}

void Grabber::beforeRender(Texture2D*) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    // glClear uses the current clear colour, so that is saved before it is changed.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, _oldClearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Grabber::afterRender(Texture2D*) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    glClearColor(_oldClearColor[0], _oldClearColor[1], _oldClearColor[2], _oldClearColor[3]);
}

} // namespace gx
