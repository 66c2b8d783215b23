/*
 * Draws a flat, rippling quad that mixes a reflection texture with the node's colour.
 * setSurfaceSize lays out the corners, and the two texture setters fill slots that hold a
 * reference of their own. visit lets draw queue a command and then moves the flow offset on;
 * onDraw reads the offset when the renderer runs that command, so it sees the moved value. onDraw
 * also sends the colour and gather rate to the program before drawing.
 */
#include "game/skin/WaterSurface.h"

#include <GLES2/gl2.h>

#include "base/RefPtr.h"
#include "director/Director.h"
#include "game/skin/SkinPrograms.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {
// Corner order of the strip: the two far corners (z = -1) first.
const float kWaterUnitCorners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
// Same corner order as kWaterUnitCorners: V is 0 along the far edge and 1 along the near one.
const float kWaterTexCoords[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// Releases what the slot holds and fills it from the texture cache; null leaves it empty.
gx::Texture2D* replaceTexture(gx::Texture2D* held, const std::string& path) {
    if (held != nullptr)
        held->release();
    gx::Texture2D* texture = gx::Director::getInstance()->getTextureCache()->addImage(path);
    if (texture != nullptr)
        texture->retain();
    return texture;
}
} // namespace

WaterSurface* WaterSurface::create() {
    return gx::createAutoreleased<WaterSurface>();
}

bool WaterSurface::init() {
    // The state is null when the shader does not compile; init still succeeds, and onDraw tests
    // for it.
    setGLProgramState(getWaterProgramState(0));
    return true;
}

WaterSurface::~WaterSurface() {
    if (_flowTexture != nullptr)
        _flowTexture->release();
    if (_reflectionTexture != nullptr)
        _reflectionTexture->release();
}

// The corners sit at plus and minus the full size, so (3, 2) covers 6 by 4 units around the origin
// in the plane y = 0, with height running along z.
void WaterSurface::setSurfaceSize(const gx::Size& size) {
    for (int i = 0; i < 4; ++i)
        _corners[i] =
            gx::Vec3(kWaterUnitCorners[i][0] * size.width, 0.0f, kWaterUnitCorners[i][1] * size.height);
}

void WaterSurface::setFlowTexture(const std::string& path) {
    _flowTexture = replaceTexture(_flowTexture, path);
    // The shader adds the flow offset to V, which then runs past the edge, so the texture has to
    // repeat. GLES 2 by itself allows that only for power-of-two sizes.
    if (_flowTexture != nullptr)
        _flowTexture->setTexParameters({GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT});
}

void WaterSurface::setReflectionTexture(const std::string& path) {
    _reflectionTexture = replaceTexture(_reflectionTexture, path);
}

void WaterSurface::visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) {
    gx::Node::visit(renderer, parentTransform, parentFlags);
    // Every camera visits the scene; the water flows once a frame however many do.
    gx::Director* director = gx::Director::getInstance();
    const std::uint64_t frame = director->getTotalFrames();
    // _flowed marks that a frame number has been stored, so the first visit moves the water
    // whatever _flowedFrame started as.
    if (_flowed && frame == _flowedFrame)
        return;
    _flowed = true;
    _flowedFrame = frame;
    // 0.98 plus a step of 0.05 wraps to 0.03, the same place in a repeating texture. One
    // subtraction is enough while a step is at most 1.
    _flowOffset += director->getDeltaTime() * _speed;
    if (_flowOffset > 1.0f)
        _flowOffset -= 1.0f;
}

void WaterSurface::draw(gx::Renderer* renderer, const gx::Mat4& transform, std::uint32_t flags) {
    _command.init(_globalZOrder, transform, flags);
    _command.func = [this, renderer, transform] { onDraw(renderer, transform); };
    renderer->addCommand(&_command);
}

void WaterSurface::onDraw(gx::Renderer* renderer, const gx::Mat4& transform) {
    if (_glProgramState == nullptr)
        return;
    gx::GLProgram* program = _glProgramState->getGLProgram();
    if (program == nullptr)
        return;
    // GL uniform calls act on the program in use, so this comes before them.
    program->use();
    program->setUniformsForBuiltins(transform);
    const int colorLocation = program->getUniformLocation("u_color");
    if (colorLocation >= 0) {
        const float alpha = _displayedOpacity / 255.0f;
        program->setUniformLocationWith4f(colorLocation, _displayedColor.r / 255.0f * alpha,
                                          _displayedColor.g / 255.0f * alpha,
                                          _displayedColor.b / 255.0f * alpha, alpha);
    }
    const int offsetLocation = program->getUniformLocation("u_flowOffset");
    if (offsetLocation >= 0)
        program->setUniformLocationWith1f(offsetLocation, _flowOffset);
    const int gatherLocation = program->getUniformLocation("u_gatherRate");
    if (gatherLocation >= 0)
        program->setUniformLocationWith1f(gatherLocation, _gatherRate);
    if (_flowTexture != nullptr)
        gx::GL::bindTexture2DWithAlpha(_flowTexture);
    // Unit 1 is where waterFrag reads the reflection, as GX_Texture1.
    if (_reflectionTexture != nullptr)
        gx::GL::bindTexture2DN(1, _reflectionTexture->getName());

    gx::GL::enableVertexAttribs(gx::GL::VERTEX_ATTRIB_FLAG_POSITION | gx::GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    // Unbound so that both arrays are read from client memory during glDrawArrays.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(gx::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _corners);
    glVertexAttribPointer(gx::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, kWaterTexCoords);
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    if (culling)
        glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (culling)
        glEnable(GL_CULL_FACE);
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}
