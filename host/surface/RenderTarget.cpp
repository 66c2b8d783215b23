#include "host/surface/RenderTarget.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>

#include "host/app/Failure.h"

namespace host {

namespace {

bool contextIsEs3() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    return version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2 && major >= 3;
}

// Blits ignore everything but the scissor test, which the engine may leave on.
class ScissorOff {
public:
    ScissorOff() : enabled_(glIsEnabled(GL_SCISSOR_TEST)) {
        if (enabled_)
            glDisable(GL_SCISSOR_TEST);
    }
    ~ScissorOff() {
        if (enabled_)
            glEnable(GL_SCISSOR_TEST);
    }

private:
    GLboolean enabled_;
};

} // namespace

bool RenderTarget::create(int width, int height, PixelFormat pixelFormat, unsigned depthFormat, int samples,
                          std::string* reason) {
    destroy();
    width_ = width;
    height_ = height;
    depthFormat_ = depthFormat;
    es3_ = contextIsEs3();
    const GLenum colorFormat = pixelFormat == PixelFormat::RGB565 ? GL_RGB565 : GL_RGBA8;

    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, colorFormat, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorbuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        destroy();
        return fail(reason, "colour frame buffer incomplete");
    }

    samples_ = 0;
    if (samples > 0 && es3_) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples_ = samples < maxSamples ? samples : maxSamples;
    }
    if (samples_ > 0) {
        glGenFramebuffers(1, &msaaFramebuffer_);
        glGenRenderbuffers(1, &msaaColorbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColorbuffer_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, colorFormat, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColorbuffer_);
    }

    // The depth buffer belongs to the drawing target (the multisample one when there is one).
    if (depthFormat_ != 0) {
        glGenRenderbuffers(1, &depthbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthbuffer_);
        if (samples_ > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, depthFormat_, width, height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, depthFormat_, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthbuffer_);
        if (depthFormat_ == GL_DEPTH24_STENCIL8)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthbuffer_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        char text[64];
        std::snprintf(text, sizeof text, "drawing frame buffer incomplete (0x%04X)", status);
        destroy();
        return fail(reason, text);
    }
    GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        char text[64];
        std::snprintf(text, sizeof text, "GL error 0x%04X making the frame buffers", glError);
        destroy();
        return fail(reason, text);
    }
    glViewport(0, 0, width, height);
    return true;
}

void RenderTarget::destroy() {
    unsigned* framebuffers[] = {&framebuffer_, &msaaFramebuffer_};
    for (unsigned* name : framebuffers) {
        if (*name)
            glDeleteFramebuffers(1, name);
        *name = 0;
    }
    unsigned* renderbuffers[] = {&colorbuffer_, &msaaColorbuffer_, &depthbuffer_};
    for (unsigned* name : renderbuffers) {
        if (*name)
            glDeleteRenderbuffers(1, name);
        *name = 0;
    }
    samples_ = 0;
}

void RenderTarget::resolve() {
    if (!msaaFramebuffer_)
        return;
    ScissorOff scissorOff;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void RenderTarget::discard() {
    if (!es3_)
        return; // glInvalidateFramebuffer is OpenGL ES 3
    GLenum attachments[3];
    GLsizei count = 0;
    if (msaaFramebuffer_)
        attachments[count++] = GL_COLOR_ATTACHMENT0;
    if (depthFormat_ != 0) {
        attachments[count++] = GL_DEPTH_ATTACHMENT;
        if (depthFormat_ == GL_DEPTH24_STENCIL8)
            attachments[count++] = GL_STENCIL_ATTACHMENT;
    }
    if (count > 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer());
        glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
    }
}

void RenderTarget::copyTo(unsigned framebuffer) {
    ScissorOff scissorOff;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void RenderTarget::bindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer());
}

bool RenderTarget::read(Pixels& out, bool resolveFirst) {
    if (!framebuffer_)
        return false;
    GLint drawBinding = 0;
    GLint readBinding = 0;
    GLint packAlignment = 4;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawBinding);
    if (es3_)
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);

    while (glGetError() != GL_NO_ERROR) {
        // earlier errors belong to the caller's drawing, not to this read
    }
    if (resolveFirst)
        resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * height_);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    bool ok = glGetError() == GL_NO_ERROR;

    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    if (es3_)
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    if (!ok)
        return false;

    // GL hands rows bottom first.
    out.width = width_;
    out.height = height_;
    out.rgba.resize(bottomUp.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.rgba.data() + rowBytes * y, bottomUp.data() + rowBytes * (height_ - 1 - y), rowBytes);
    return true;
}

} // namespace host
