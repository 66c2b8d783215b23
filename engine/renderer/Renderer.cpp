#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

namespace gx {

void Renderer::clear() {
    // A depth mask left off by the last draw would keep the depth buffer from clearing.
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
}

void Renderer::setDepthTest(bool enable) {
    if (enable) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void Renderer::render() {
    // Nothing can queue render commands yet: the frame is the clear colour alone.
}

} // namespace gx
