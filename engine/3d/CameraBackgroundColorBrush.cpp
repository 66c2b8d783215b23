#include "3d/CameraBackgroundColorBrush.h"

#include <GLES2/gl2.h>

#include "renderer/GLStateCache.h"

#include <algorithm>
#include <cstdint>

namespace gx {

namespace {

// Clamped to 0..1 first; NaN reads as 0.
std::uint8_t colorByte(float value) {
    if (!(value > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(std::min(value, 1.0f) * 255.0f);
}

} // namespace

CameraBackgroundColorBrush* CameraBackgroundColorBrush::create(const Color4F& color, float depth) {
    auto* brush = new CameraBackgroundColorBrush();
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    brush->setColor(color);
    brush->setDepth(depth);
    brush->autorelease();
    return brush;
}

bool CameraBackgroundColorBrush::init() {
    _clearColor = true;
    // The depth brush's set-up writes a black quad: a camera drawing with this brush would
    // clear to black from then on.
    if (!CameraBackgroundDepthBrush::init())
        return false;
    setColor(_color);
    return true;
}

void CameraBackgroundColorBrush::setColor(const Color4F& color) {
    _color = color;
    const Color4B bytes(colorByte(color.r), colorByte(color.g), colorByte(color.b), colorByte(color.a));
    for (V3F_C4B_T2F& vertex : _quad)
        vertex.colors = bytes;
    if (_vertexBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(_quad), _quad, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void CameraBackgroundColorBrush::drawBackground(Camera* camera) {
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    CameraBackgroundDepthBrush::drawBackground(camera);
}

} // namespace gx
