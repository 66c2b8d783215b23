/*
 * Fills a rectangle with colour by drawing four vertices as one triangle strip. The setters keep
 * the corners in the layer's own space and the colours as floats; draw transforms the corners on
 * the CPU and queues a custom command, whose callback runs onDraw to hand both arrays to OpenGL.
 * The command, its captured pointer and the vertex arrays all belong to the layer, so the layer
 * must still exist when the command runs.
 */
#include "2d/LayerColor.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <new>

#include "base/RefPtr.h"
#include "director/Director.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace gx {

namespace {
Size windowSize() {
    return Director::exists() ? Director::getInstance()->getWinSize() : Size();
}
} // namespace

LayerColor* LayerColor::create() {
    return createAutoreleased<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size size = windowSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor::LayerColor() : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED) {}

LayerColor::~LayerColor() = default;

bool LayerColor::init() {
    const Size size = windowSize();
    return initWithColor(Color4B(0, 0, 0, 0), size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size size = windowSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    Layer::init();
    // Replaces the constructor's premultiplied mode, because updateColor stores red, green and
    // blue without scaling them by alpha.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;
    for (Vec2& vertex : _squareVertices)
        vertex = Vec2();
    // The colour fields were written directly, so the vertex colours must be refreshed by hand.
    // The call is virtual: a subclass's override runs here and needs its own fields set before
    // this point.
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"));
    return true;
}

std::string LayerColor::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<LayerColor | Tag = %d>", _tag);
    return text;
}

void LayerColor::setContentSize(const Size& size) {
    // Corner 0 stays at the origin. A size of 200 by 100 gives (0,0), (200,0), (0,100), (200,100),
    // the order in which a four-vertex strip covers the rectangle with two triangles.
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].x = size.width;
    _squareVertices[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(_contentSize.width, height));
}

void LayerColor::updateColor() {
    // Bytes become floats from 0 to 1, so an opacity of 51 is stored as 0.2.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors)
        corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // The renderer receives the address of this member, not a fresh object, so it is set up again
    // on every draw.
    _customCommand.init(_globalZOrder, transform, flags);
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);

    for (int i = 0; i < 4; ++i) {
        Vec4 corner(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
        Vec4 out;
        _modelViewTransform.transformVector(corner, &out);
        // Dividing by w returns the corner to three coordinates; under a transform without
        // perspective w is 1 and nothing changes.
        _noMVPVertices[i] = Vec3(out.x / out.w, out.y / out.w, out.z / out.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, std::uint32_t /*flags*/) {
    if (!_glProgramState)
        return;
    GLProgram* program = _glProgramState->getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // With no buffer bound, OpenGL reads the pointers below as addresses in client memory; with
    // one bound it would take them as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (Renderer* renderer = Director::exists() ? Director::getInstance()->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

} // namespace gx
