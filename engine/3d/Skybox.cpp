/*
 * Draws a cube map behind the scene as one quad, looking the texture up by the camera's rotation
 * and field of view. Initialisation sets up the program state first and then the GL buffers, with
 * a vertex array object where supported; the texture may come later. During the scene visit draw
 * only queues a command, and the renderer later calls onDraw, which sets the GL state and issues
 * the draw call.
 */
#include "3d/Skybox.h"

#include <GLES2/gl2.h>

#include <new>

#include "3d/Camera.h"
#include "base/Log.h"
#include "director/Director.h"
#include "renderer/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/StateBlock.h"
#include "renderer/TextureCube.h"

namespace gx {

namespace {

// The far-plane quad; the program places it at depth 1 whatever the camera.
const GLfloat kQuadCorners[4][3] = {{1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}};
// Both triangles run counter-clockwise in x and y, GL's default front side, which matters because
// onDraw culls back faces. The byte type has to match the one passed to glDrawElements.
const GLubyte kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

} // namespace

Skybox* Skybox::create() {
    auto* skybox = new (std::nothrow) Skybox();
    if (skybox && skybox->init()) {
        skybox->autorelease();
        return skybox;
    }
    delete skybox;
    return nullptr;
}

Skybox* Skybox::create(const std::string& positiveX, const std::string& negativeX,
                       const std::string& positiveY, const std::string& negativeY,
                       const std::string& positiveZ, const std::string& negativeZ) {
    auto* skybox = new (std::nothrow) Skybox();
    if (!skybox)
        return nullptr;
    // A failed texture still gives a sky box, ready for a later setTexture.
    skybox->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
    skybox->autorelease();
    return skybox;
}

Skybox::Skybox() = default;

Skybox::~Skybox() {
    // Deletes GL objects, so the destructor needs the context that owns them to be current.
    deleteBuffers();
    if (_texture)
        _texture->release();
}

bool Skybox::init() {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("Shader3DSkybox");
    GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
    if (!state) {
        log("Skybox: no \"Shader3DSkybox\" program");
        return false;
    }
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, false, 3 * sizeof(GLfloat), nullptr);
    setGLProgramState(state);
    initBuffers();
    // The vertex array object is optional, so only the two buffers decide success.
    return _vertexBuffer != 0 && _indexBuffer != 0;
}

// Returns false for a missing texture too, but by then the program and buffers are in place and
// setTexture can still complete the sky box.
bool Skybox::init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                  const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ) {
    if (!init())
        return false;
    // TextureCube logs the face it cannot read.
    TextureCube* texture =
        TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
    if (!texture)
        return false;
    setTexture(texture);
    return true;
}

void Skybox::initBuffers() {
    // Lets a repeated init replace the buffers instead of leaking the earlier ones.
    deleteBuffers();
    if (Configuration::getInstance()->supportsShareableVAO()) {
        _vertexArray = GL::genVertexArray();
        // Bound before the index buffer, so that the vertex array object records that binding and
        // drawing needs nothing else bound.
        GL::bindVAO(_vertexArray);
    }
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuadCorners), kQuadCorners, GL_STATIC_DRAW);
    glGenBuffers(1, &_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kQuadIndices), kQuadIndices, GL_STATIC_DRAW);
    if (_vertexArray) {
        // Recorded in the vertex array object, past the state cache's attribute flags,
        // which follow the default vertex array.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(GLfloat),
                              nullptr);
        GL::bindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // With the vertex array object unbound: its own index buffer binding stays.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Skybox::deleteBuffers() {
    if (_vertexBuffer)
        glDeleteBuffers(1, &_vertexBuffer);
    if (_indexBuffer)
        glDeleteBuffers(1, &_indexBuffer);
    GL::deleteVertexArray(_vertexArray);
    // Zero marks the names as gone: a second call deletes no buffer again, and draw skips the sky
    // box while there is no vertex buffer.
    _vertexBuffer = _indexBuffer = _vertexArray = 0;
}

void Skybox::setTexture(TextureCube* texture) {
    // Retained before the old one is released, so that setting the texture already held cannot
    // destroy it in between.
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
    // A null texture leaves the uniform as it was; draw returns early in that case, so the old
    // value is not used.
    if (_texture && _glProgramState)
        _glProgramState->setUniformTexture("u_Env", _texture);
}

// For use after the GL context was lost with its objects. The names are dropped, not deleted,
// because in the new context the same numbers may belong to something else; deleteBuffers inside
// initBuffers then finds no buffer to delete.
void Skybox::reload() {
    _vertexBuffer = _indexBuffer = _vertexArray = 0;
    initBuffers();
}

void Skybox::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // Without a program, buffers or texture there is no sky to show.
    if (!_glProgramState || !_texture || !_vertexBuffer)
        return;
    _customCommand.init(_globalZOrder, transform, flags);
    // The command is a member and the callback holds a plain this, so the sky box must stay alive
    // until the renderer has run it.
    _customCommand.func = [this, renderer] { onDraw(renderer); };
    _customCommand.setTransparent(false);
    _customCommand.set3D(true);
    renderer->addCommand(&_customCommand);
}

void Skybox::onDraw(Renderer* renderer) {
    Camera* camera = Camera::getVisitingCamera();
    if (!camera)
        return;
    // Only the turn: the sky is infinitely far away. The projection's scales widen the
    // look-up directions to the camera's field of view.
    Mat4 cameraRotation = camera->getNodeToWorldTransform();
    // Elements 12 to 14 hold the translation. Clearing them keeps the sky from shifting as the
    // camera moves.
    cameraRotation.m[12] = cameraRotation.m[13] = cameraRotation.m[14] = 0.0f;
    const Mat4& projection = camera->getProjectionMatrix();
    Mat4 scale;
    // The inverse of the projection's scale: a vertical field of view of 60 degrees has m[5] near
    // 1.732, so y is scaled by about 0.577, the tangent of 30 degrees.
    scale.m[0] = 1.0f / projection.m[0];
    scale.m[5] = 1.0f / projection.m[5];
    Mat4 lookup;
    // The scale applies first, in camera space, and the rotation then turns the widened direction
    // into world space.
    Mat4::multiply(cameraRotation, scale, &lookup);

    const Color3B& color = getDisplayedColor();
    // Colour bytes become 0 to 1, so 255 leaves a channel unchanged and 51 gives 0.2.
    _glProgramState->setUniformVec4("u_color",
                                    Vec4(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f));
    _glProgramState->setUniformMat4("u_cameraRot", lookup);
    // The node's own transform is not used, so moving or turning the sky box node does not change
    // the picture.
    _glProgramState->apply(Mat4::IDENTITY);

    RenderState::StateBlock* recorded = RenderState::StateBlock::getDefault();
    glEnable(GL_DEPTH_TEST);
    // The quad lies at depth 1, the usual cleared depth. GL_LESS would reject it there, while
    // GL_LEQUAL fills the pixels nothing nearer has covered.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // The GL calls above bypass the state block, so the same values are recorded in it; otherwise
    // later state changes would be judged against stale ones.
    if (recorded) {
        recorded->setDepthTest(true);
        recorded->setDepthFunction(GL_LEQUAL);
        recorded->setCullFace(true);
        recorded->setCullFaceSide(GL_BACK);
        recorded->setBlend(false);
    }

    // The buffers stay usable on their own should vertex array objects be switched off.
    if (_vertexArray && Configuration::getInstance()->supportsShareableVAO()) {
        GL::bindVAO(_vertexArray);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
        GL::bindVAO(0);
    } else {
        // Without a vertex array object, the attribute and both buffers have to be bound again for
        // each draw.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(GLfloat),
                              nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, nullptr);
        // Unbound so that later code passing client-side pointers does not have them read as
        // offsets into these buffers.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    renderer->addDrawnBatches(1);
    // Counts the quad's four distinct corners, not the six indices drawn.
    renderer->addDrawnVertices(4);
}

} // namespace gx
