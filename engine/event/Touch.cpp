/*
 * Keeps the start, previous and current points of a touch in view coordinates and converts them to
 * GL on each request, through one converter shared by all touches.
 */
#include "event/Touch.h"

namespace gx {

namespace {
Touch::ViewToGLConverter s_viewToGL = nullptr;
}

void Touch::setViewToGLConverter(ViewToGLConverter converter) {
    s_viewToGL = converter;
}

Vec2 Touch::convertToGL(const Vec2& point) {
    return s_viewToGL ? s_viewToGL(point) : point;
}

void Touch::setTouchInfo(int id, float x, float y) {
    setTouchInfo(id, x, y, 0.0f, 0.0f);
}

void Touch::setTouchInfo(int id, float x, float y, float force, float maxForce) {
    _id = id;
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    _curForce = force;
    _maxForce = maxForce;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
        // Replaces the default point copied above: a first update at (10, 20) shows no movement,
        // and a second at (13, 20) has (10, 20) as its previous point.
        _prevPoint = _point;
    }
}

Vec2 Touch::getLocation() const {
    return convertToGL(_point);
}

Vec2 Touch::getPreviousLocation() const {
    return convertToGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const {
    return convertToGL(_startPoint);
}

Vec2 Touch::getDelta() const {
    return getLocation() - getPreviousLocation();
}

} // namespace gx
