/*
 * Shades a LayerColor by giving each corner its own mix of a start and an end colour, which OpenGL
 * then interpolates across the rectangle. The start colour is the node's own colour; the end
 * colour, both opacities and the direction are kept here, and their setters call updateColor to
 * work out the corners again. Drawing is inherited unchanged.
 */
#include "2d/LayerGradient.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "director/Director.h"

namespace gx {

LayerGradient* LayerGradient::create() {
    return create(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0.0f, -1.0f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->initWithColor(start, end, vector)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerGradient::init() {
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // The fields come first because the base initialiser calls the virtual updateColor, which
    // reads them. The node's opacity starts at 255, as start.a is already held in _startOpacity
    // and would otherwise count twice.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<LayerGradient | Tag = %d>", _tag);
    return text;
}

void LayerGradient::setEndColor(const Color3B& color) {
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(std::uint8_t opacity) {
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(std::uint8_t opacity) {
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
    _alongVector = vector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed) {
    _compressedInterpolation = compressed;
    updateColor();
}

void LayerGradient::updateColor() {
    // Gives all corners the flat node colour, which is what remains when the vector has no length
    // and no direction can be computed.
    LayerColor::updateColor();
    const float h = std::sqrt(_alongVector.x * _alongVector.x + _alongVector.y * _alongVector.y);
    if (h == 0.0f)
        return;
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    if (_compressedInterpolation) {
        // Makes |x| + |y| equal the square root of 2, so the outermost corners get weights of 0
        // and 1. The vector (0,-1) becomes (0,-1.4142), while a 45-degree one already has that sum
        // and keeps its length.
        const float stretch = 1.4142135f / (std::fabs(u.x) + std::fabs(u.y));
        u = u * stretch;
    }
    const float opacity = _displayedOpacity / 255.0f;
    const Color4F start(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        opacity * _startOpacity / 255.0f);
    const Color4F end(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                      opacity * _endOpacity / 255.0f);
    const float c = 1.4142135f;
    // A weight of 1 is the full start colour and 0 the full end colour, in the corner order of
    // _squareVertices. For (0,-1) the compressed weights are 0, 0, 1, 1, with the start at the
    // top; uncompressed they are about 0.15 and 0.85.
    const float weights[4] = {(c + u.x + u.y) / 2.828427f, (c - u.x + u.y) / 2.828427f,
                              (c + u.x - u.y) / 2.828427f, (c - u.x - u.y) / 2.828427f};
    for (int i = 0; i < 4; ++i) {
        const float w = weights[i];
        _squareColors[i] = Color4F(end.r + (start.r - end.r) * w, end.g + (start.g - end.g) * w,
                                   end.b + (start.b - end.b) * w, end.a + (start.a - end.a) * w);
    }
}

} // namespace gx
