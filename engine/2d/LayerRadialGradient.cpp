/*
 * Paints the layer as a four-vertex strip covering its content size, shaded by a GL program that
 * takes the colours, centre, radius and expand as uniforms. initWithColor stores these values and
 * looks up the uniform locations; onDraw uploads the current values whenever it runs, so the
 * setters need only change members. draw makes no GL call itself: it hands the renderer a command
 * whose function calls onDraw. Both colours are held as bytes for the getters and as floats for
 * the shader, and the two forms must change together.
 */
#include "2d/LayerRadialGradient.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <new>

#include "director/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace gx {

namespace {
// Scales bytes 0 to 255 onto 0 to 1, so 51 becomes 0.2.
Color4F rendOf(const Color4B& color) {
    return Color4F(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}
} // namespace

LayerRadialGradient* LayerRadialGradient::create() {
    return create(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), 0.0f, Vec2(), 0.0f);
}

LayerRadialGradient* LayerRadialGradient::create(const Color4B& startColor, const Color4B& endColor,
                                                 float radius, const Vec2& center, float expand) {
    auto* layer = new (std::nothrow) LayerRadialGradient();
    if (layer && layer->initWithColor(startColor, endColor, radius, center, expand)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerRadialGradient::LayerRadialGradient() : _blendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED) {}

LayerRadialGradient::~LayerRadialGradient() = default;

bool LayerRadialGradient::initWithColor(const Color4B& startColor, const Color4B& endColor, float radius,
                                        const Vec2& center, float expand) {
    for (Vec2& vertex : _vertices)
        vertex = Vec2();
    // Must follow the clearing of the vertices, since setContentSize writes just the coordinates
    // that are not zero. Without a director the size is zero and the strip covers nothing until a
    // size is set.
    setContentSize(Director::exists() ? Director::getInstance()->getWinSize() : Size());
    _startColor = startColor;
    _startColorRend = rendOf(startColor);
    _endColor = endColor;
    _endColorRend = rendOf(endColor);
    _expand = expand;
    _radius = radius;
    _center = center;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderLayerRadialGradient"));
    // The locations belong to the program current at this point; onDraw reuses them without
    // looking them up again.
    if (GLProgram* program = getGLProgram()) {
        _startColorLocation = program->getUniformLocation("u_startColor");
        _endColorLocation = program->getUniformLocation("u_endColor");
        _expandLocation = program->getUniformLocation("u_expand");
        _radiusLocation = program->getUniformLocation("u_radius");
        _centerLocation = program->getUniformLocation("u_center");
    }
    return true;
}

std::string LayerRadialGradient::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<Layer | Tag = %d>", _tag);
    return text;
}

// Keeps the strip in step with the size. A 100 by 50 layer gets (0,0), (100,0), (0,50), (100,50),
// an order that makes the strip's two triangles fill the rectangle.
void LayerRadialGradient::setContentSize(const Size& size) {
    _vertices[1].x = size.width;
    _vertices[2].y = size.height;
    _vertices[3].x = size.width;
    _vertices[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerRadialGradient::setStartOpacity(std::uint8_t opacity) {
    _startColor.a = opacity;
    _startColorRend.a = opacity / 255.0f;
}

void LayerRadialGradient::setEndOpacity(std::uint8_t opacity) {
    _endColor.a = opacity;
    _endColorRend.a = opacity / 255.0f;
}

void LayerRadialGradient::setStartColor(const Color3B& color) {
    setStartColor(Color4B(color.r, color.g, color.b, 255));
}

void LayerRadialGradient::setStartColor(const Color4B& color) {
    _startColor = color;
    _startColorRend = rendOf(color);
}

void LayerRadialGradient::setEndColor(const Color3B& color) {
    setEndColor(Color4B(color.r, color.g, color.b, 255));
}

void LayerRadialGradient::setEndColor(const Color4B& color) {
    _endColor = color;
    _endColorRend = rendOf(color);
}

void LayerRadialGradient::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    _customCommand.init(_globalZOrder, transform, flags);
    // The function holds a plain pointer to the layer and the command is a member passed by
    // address, so the layer must live until the renderer has run it.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void LayerRadialGradient::onDraw(const Mat4& transform, std::uint32_t /*flags*/) {
    GLProgram* program = getGLProgram();
    if (!program)
        return;
    // The program has to be in use before the uniforms are set, as GL applies them to the current
    // program.
    program->use();
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith4f(_startColorLocation, _startColorRend.r, _startColorRend.g,
                                      _startColorRend.b, _startColorRend.a);
    program->setUniformLocationWith4f(_endColorLocation, _endColorRend.r, _endColorRend.g, _endColorRend.b,
                                      _endColorRend.a);
    program->setUniformLocationWith2f(_centerLocation, _center.x, _center.y);
    program->setUniformLocationWith1f(_radiusLocation, _radius);
    program->setUniformLocationWith1f(_expandLocation, _expand);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // With no buffer bound, GL takes the last argument of glVertexAttribPointer as a memory
    // address and reads _vertices directly; with one bound it would be an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (Renderer* renderer = Director::exists() ? Director::getInstance()->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

} // namespace gx
