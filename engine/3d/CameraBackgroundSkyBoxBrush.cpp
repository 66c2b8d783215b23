/*
 * Draws the inside of a cube textured with a cube map as a camera's background. init finds the
 * program, gives the brush its own program state and uploads the cube's corners and indices;
 * setTexture then binds the sky to that state, so init has to succeed first. Each draw hands over
 * the camera's rotation, sets the depth, culling and blend state it needs and issues one indexed
 * draw. That GL state stays in place afterwards and is noted in the default state block.
 */
#include "3d/CameraBackgroundSkyBoxBrush.h"

#include <GLES2/gl2.h>

#include "3d/Camera.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/TextureCube.h"

namespace gx {

namespace {

// Eight corners serve all six faces, as a vertex carries a position and nothing else. The faces
// wind for a viewer inside the cube: the first front triangle 2, 1, 0 runs (-1, 1), (1, 1), (1,
// -1) at z = 1, clockwise from outside but counter-clockwise from the centre, so back-face culling
// keeps it.
const GLfloat kCubeCorners[8][3] = {{1, -1, 1},  {1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},
                                    {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}};
// Two triangles a face: front, right, back, left, top, bottom.
const GLubyte kCubeIndices[36] = {2, 1, 0, 3, 2, 0, 1, 5, 4, 1, 4, 0, 4, 5, 6, 4, 6, 7,
                                  7, 6, 2, 7, 2, 3, 2, 6, 5, 2, 5, 1, 3, 0, 4, 3, 4, 7};

} // namespace

CameraBackgroundSkyBoxBrush*
CameraBackgroundSkyBoxBrush::create(const std::string& positiveX, const std::string& negativeX,
                                    const std::string& positiveY, const std::string& negativeY,
                                    const std::string& positiveZ, const std::string& negativeZ) {
    RefPtr<TextureCube> texture(
        TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ));
    if (!texture)
        return nullptr;
    // Clamping keeps the filter from blending a face's edge with its opposite edge, which would
    // show as seams along the cube.
    texture->setTexParameters({GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});

    auto* brush = new CameraBackgroundSkyBoxBrush();
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    // The brush takes its own reference here, so the cube map outlives the local one.
    brush->setTexture(texture.get());
    brush->autorelease();
    return brush;
}

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create() {
    auto* brush = new CameraBackgroundSkyBoxBrush();
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    brush->autorelease();
    return brush;
}

CameraBackgroundSkyBoxBrush::~CameraBackgroundSkyBoxBrush() {
    if (_texture)
        _texture->release();
    deleteBuffers();
}

void CameraBackgroundSkyBoxBrush::deleteBuffers() {
    if (_vertexBuffer)
        glDeleteBuffers(1, &_vertexBuffer);
    if (_indexBuffer)
        glDeleteBuffers(1, &_indexBuffer);
    // Zeroed ids let init make new buffers, and let this run again without deleting an id twice.
    _vertexBuffer = _indexBuffer = 0;
}

bool CameraBackgroundSkyBoxBrush::init() {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("Shader3DSkybox");
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    if (!state) {
        log("CameraBackgroundSkyBoxBrush: no \"Shader3DSkybox\" program");
        return false;
    }
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, false, 3 * sizeof(GLfloat), nullptr);
    state->retain();
    if (_glProgramState)
        _glProgramState->release();
    _glProgramState = state;
    // The new state has no sky yet: a camera drawing with this brush would show none.
    if (_texture)
        _glProgramState->setUniformTexture("u_Env", _texture);

    deleteBuffers();
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCubeCorners), kCubeCorners, GL_STATIC_DRAW);
    glGenBuffers(1, &_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kCubeIndices), kCubeIndices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // An id is still 0 when GL could make no buffer; create then gives null.
    return _vertexBuffer != 0 && _indexBuffer != 0;
}

void CameraBackgroundSkyBoxBrush::setTexture(TextureCube* texture) {
    // Retaining before releasing keeps the texture alive when the same one is set again.
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
    if (_texture)
        _glProgramState->setUniformTexture("u_Env", _texture);
}

void CameraBackgroundSkyBoxBrush::drawBackground(Camera* camera) {
    if (!_actived)
        return;

    Mat4 cameraRotation = camera->getNodeToWorldTransform();
    _glProgramState->setUniformVec4("u_color", Vec4(1, 1, 1, 1));
    // Only the turn: the sky is infinitely far away.
    cameraRotation.m[12] = cameraRotation.m[13] = cameraRotation.m[14] = 0.0f;
    _glProgramState->setUniformMat4("u_cameraRot", cameraRotation);
    _glProgramState->apply(Mat4::IDENTITY);

    RenderState::StateBlock* recorded = RenderState::StateBlock::getDefault();
    // GL writes depth only while the depth test is on, so the test is enabled and made to pass
    // whatever the buffer holds.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_ALWAYS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // The calls above go straight to GL; the default block is given the same values to keep its
    // record in step.
    if (recorded) {
        recorded->setDepthTest(true);
        recorded->setDepthWrite(true);
        recorded->setDepthFunction(GL_ALWAYS);
        recorded->setCullFace(true);
        recorded->setCullFaceSide(GL_BACK);
        recorded->setBlend(false);
    }

    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    // The pointer takes in the buffer bound at this moment, so the bind has to come first.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(GLfloat),
                          nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    if (Director::exists()) {
        Renderer* renderer = Director::getInstance()->getRenderer();
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(8);
    }
}

} // namespace gx
