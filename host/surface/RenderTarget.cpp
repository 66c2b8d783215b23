/*
 * Builds the off-screen buffers, moves finished frames between them by blit and reads them back to
 * memory. Drawing goes to the multisample frame buffer if one was made, else straight to the
 * single-sample one; resolve() carries the first into the second, and copyTo() and read() take the
 * picture from there. A multisampled frame therefore needs resolve() before copyTo(), and before
 * discard(), which gives up its samples. Destruction frees no GL names: the owner calls destroy()
 * while the context is current.
 */
#include "host/surface/RenderTarget.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>

#include "host/app/Failure.h"

namespace host {

namespace {

// A request for an ES 2 context may yield a 3.x one, so the version string decides: "OpenGL ES
// 3.2" gives major 3. A null string or another pattern counts as not ES 3.
bool contextIsEs3() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    return version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2 && major >= 3;
}

// Blits ignore everything but the scissor test, which the engine may leave on.
class ScissorOff {
public:
    ScissorOff() : _enabled(glIsEnabled(GL_SCISSOR_TEST)) {
        if (_enabled)
            glDisable(GL_SCISSOR_TEST);
    }
    ~ScissorOff() {
        if (_enabled)
            glEnable(GL_SCISSOR_TEST);
    }

private:
    GLboolean _enabled;
};

} // namespace

bool RenderTarget::create(int width, int height, PixelFormat pixelFormat, unsigned depthFormat, int samples,
                          std::string* reason) {
    // Lets create() run again, for a new size say, without leaking the earlier buffers.
    destroy();
    _width = width;
    _height = height;
    _depthFormat = depthFormat;
    _es3 = contextIsEs3();
    const GLenum colorFormat = pixelFormat == PixelFormat::RGB565 ? GL_RGB565 : GL_RGBA8;

    glGenFramebuffers(1, &_framebuffer);
    glGenRenderbuffers(1, &_colorbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _colorbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, colorFormat, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorbuffer);
    // Checked now because with multisampling the later check sees only the multisample frame
    // buffer.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        destroy();
        return fail(reason, "colour frame buffer incomplete");
    }

    _samples = 0;
    if (samples > 0 && _es3) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Asking for 8 where the driver allows 4 gives 4.
        _samples = samples < maxSamples ? samples : maxSamples;
    }
    if (_samples > 0) {
        glGenFramebuffers(1, &_msaaFramebuffer);
        glGenRenderbuffers(1, &_msaaColorbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _msaaColorbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, colorFormat, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, _msaaFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaaColorbuffer);
    }

    // The depth buffer belongs to the drawing target (the multisample one when there is one).
    if (_depthFormat != 0) {
        glGenRenderbuffers(1, &_depthbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthbuffer);
        // The attachments of one frame buffer must agree in sample count, or it is incomplete.
        if (_samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, _depthFormat, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, _depthFormat, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthbuffer);
        // The packed format serves both attachment points from one renderbuffer.
        if (_depthFormat == GL_DEPTH24_STENCIL8)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthbuffer);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, _colorbuffer);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char text[64];
        std::snprintf(text, sizeof text, "drawing frame buffer incomplete (0x%04X)", status);
        destroy();
        return fail(reason, text);
    }
    // Running out of memory for storage is reported as a GL error, so the status alone is not
    // enough.
    GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        char text[64];
        std::snprintf(text, sizeof text, "GL error 0x%04X making the frame buffers", glError);
        destroy();
        return fail(reason, text);
    }
    // A context's first viewport has the size of the surface it was first made current with, 1x1
    // for the headless pbuffer, so it has to be set to the target's size.
    glViewport(0, 0, width, height);
    return true;
}

// Names are zeroed, so a second call deletes nothing and drawFramebuffer() cannot return a deleted
// name.
void RenderTarget::destroy() {
    unsigned* framebuffers[] = {&_framebuffer, &_msaaFramebuffer};
    for (unsigned* name : framebuffers) {
        if (*name)
            glDeleteFramebuffers(1, name);
        *name = 0;
    }
    unsigned* renderbuffers[] = {&_colorbuffer, &_msaaColorbuffer, &_depthbuffer};
    for (unsigned* name : renderbuffers) {
        if (*name)
            glDeleteRenderbuffers(1, name);
        *name = 0;
    }
    _samples = 0;
}

void RenderTarget::resolve() {
    if (!_msaaFramebuffer)
        return;
    ScissorOff scissorOff;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _msaaFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _framebuffer);
    // A multisample blit needs equal rectangles and matching colour formats; create() gives both
    // buffers the same. The read and draw bindings stay split afterwards, so callers rebind what
    // they need.
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void RenderTarget::discard() {
    if (!_es3)
        return; // glInvalidateFramebuffer is OpenGL ES 3
    GLenum attachments[3];
    GLsizei count = 0;
    // Without multisampling, attachment 0 is the finished frame itself and must survive.
    if (_msaaFramebuffer)
        attachments[count++] = GL_COLOR_ATTACHMENT0;
    if (_depthFormat != 0) {
        attachments[count++] = GL_DEPTH_ATTACHMENT;
        if (_depthFormat == GL_DEPTH24_STENCIL8)
            attachments[count++] = GL_STENCIL_ATTACHMENT;
    }
    if (count > 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer());
        glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
    }
}

// The blit needs ES 3, which canBlit() reports.
void RenderTarget::copyTo(unsigned framebuffer) {
    ScissorOff scissorOff;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void RenderTarget::bindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer());
}

bool RenderTarget::read(Pixels& out, bool resolveFirst) {
    if (!_framebuffer)
        return false;
    GLint drawBinding = 0;
    GLint readBinding = 0;
    GLint packAlignment = 4;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawBinding);
    if (_es3)
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);

    while (glGetError() != GL_NO_ERROR) {
        // earlier errors belong to the caller's drawing, not to this read
    }
    if (resolveFirst)
        resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    // With an alignment of 8, a row of 3 pixels (12 bytes) would be padded to 16 and overrun the
    // buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const std::size_t rowBytes = static_cast<std::size_t>(_width) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * _height);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    bool ok = glGetError() == GL_NO_ERROR;

    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    // Comes second, because binding GL_FRAMEBUFFER sets the read binding as well.
    if (_es3)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    if (!ok)
        return false;

    // GL hands rows bottom first.
    out.width = _width;
    out.height = _height;
    out.rgba.resize(bottomUp.size());
    // With three rows, output row 0 comes from row 2 of the read and output row 2 from row 0.
    for (int y = 0; y < _height; ++y)
        std::memcpy(out.rgba.data() + rowBytes * y, bottomUp.data() + rowBytes * (_height - 1 - y), rowBytes);
    return true;
}

} // namespace host
