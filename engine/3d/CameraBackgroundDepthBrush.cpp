#include "3d/CameraBackgroundDepthBrush.h"

#include <GLES2/gl2.h>

#include "base/Log.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

#include <algorithm>
#include <cstddef>

namespace gx {

namespace {

const GLushort kQuadIndices[6] = {0, 1, 2, 3, 2, 1};

// Position, colour and texture coordinates of the 24-byte quad vertices.
void pointQuadAttributes() {
    const auto stride = static_cast<GLsizei>(sizeof(V3F_C4B_T2F));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
}

} // namespace

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth) {
    auto* brush = new CameraBackgroundDepthBrush();
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    brush->_depth = depth;
    brush->autorelease();
    return brush;
}

CameraBackgroundDepthBrush::~CameraBackgroundDepthBrush() {
    if (_vertexBuffer)
        glDeleteBuffers(1, &_vertexBuffer);
    if (_indexBuffer)
        glDeleteBuffers(1, &_indexBuffer);
}

bool CameraBackgroundDepthBrush::init() {
    // Depth alone is cleared without a program or a quad, so the brush every camera
    // starts with needs no GL until it draws.
    if (!_clearColor)
        return true;
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderCameraClear");
    if (!state) {
        log("CameraBackgroundDepthBrush: no \"ShaderCameraClear\" program");
        return false;
    }
    state->retain();
    if (_glProgramState)
        _glProgramState->release();
    _glProgramState = state;

    const Color4B black(0, 0, 0, 255);
    _quad[0] = {Vec3(-1, 1, 0), black, Tex2F(0, 1)};
    _quad[1] = {Vec3(-1, -1, 0), black, Tex2F(0, 0)};
    _quad[2] = {Vec3(1, 1, 0), black, Tex2F(1, 1)};
    _quad[3] = {Vec3(1, -1, 0), black, Tex2F(1, 0)};

    if (!_vertexBuffer)
        glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(_quad), _quad, GL_STATIC_DRAW);
    if (!_indexBuffer)
        glGenBuffers(1, &_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kQuadIndices), kQuadIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return _vertexBuffer != 0 && _indexBuffer != 0;
}

// A clear rather than a quad: no draw call per camera and frame. It also reaches past the
// viewport, which changes nothing drawn, since every camera draws with the one default
// viewport and geometry is clipped to it.
void CameraBackgroundDepthBrush::clearDepth() const {
    GLfloat depthRange[2] = {0.0f, 1.0f};
    glGetFloatv(GL_DEPTH_RANGE, depthRange);
    GLfloat clearDepth = 1.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);

    // The window depth the quad would write at this clip depth.
    const float clipDepth = std::min(std::max(_depth, -1.0f), 1.0f);
    glClearDepthf(depthRange[0] + (depthRange[1] - depthRange[0]) * (clipDepth + 1.0f) * 0.5f);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);

    glDepthMask(depthWrite);
    glClearDepthf(clearDepth);
}

void CameraBackgroundDepthBrush::drawBackground(Camera* /*camera*/) {
    if (!_clearColor) {
        clearDepth();
        return;
    }
    const GLboolean colorWrite = _clearColor ? GL_TRUE : GL_FALSE;
    glColorMask(colorWrite, colorWrite, colorWrite, colorWrite);
    glStencilMask(0);

    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    GLint depthFunction = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);

    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);

    _glProgramState->setUniformFloat("depth", _depth);
    _glProgramState->apply(Mat4::IDENTITY);

    // Vertex array objects are never offered here, so the attributes are pointed each time.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    pointQuadAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    if (!depthTest)
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(static_cast<GLenum>(depthFunction));
    if (!depthWrite)
        glDepthMask(GL_FALSE);
    // Twenty bits: wider than any stencil buffer the engine asks for.
    glStencilMask(0xFFFFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

} // namespace gx
