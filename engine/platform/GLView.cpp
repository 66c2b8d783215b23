/*
 * Maps a design area onto the drawing surface and turns raw touch reports into touch events. A
 * frame size and a design size with its policy yield two scales and a centred viewport rectangle,
 * and the viewport, scissor and touch conversions all work from these. Touches live in a table
 * shared by all views: a begin report takes a slot, moves look it up by platform id, and an end or
 * cancel frees it. Each batch of reports goes to the Director's dispatcher as one event.
 */
#include "platform/GLView.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <map>
#include <vector>

#include "2d/Scene.h"
#include "3d/Camera.h"
#include "base/ClampedInt.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/Touch.h"
#include "renderer/Viewport.h"

namespace gx {

namespace {

GLContextAttrs s_glContextAttrs = {8, 8, 8, 8, 24, 8};

// The touch table is shared by every view and outlives soft restarts: a finger down
// across a restart still ends in its own slot.
Touch* s_touches[EventTouch::MAX_TOUCHES] = {};
// Bit i is set while slot i of s_touches is taken.
unsigned int s_indexBitsUsed = 0;
// Platform touch id to slot.
std::map<intptr_t, int> s_touchIdReorderMap;

// Takes the lowest free slot: with slots 0 and 2 in use (mask 5) it returns 1 and the mask becomes
// 7. Returns -1 when all are taken.
int takeUnusedIndex() {
    for (int i = 0; i < EventTouch::MAX_TOUCHES; ++i) {
        unsigned int bit = 1u << i;
        if (!(s_indexBitsUsed & bit)) {
            s_indexBitsUsed |= bit;
            return i;
        }
    }
    return -1;
}

void dispatchTouches(EventTouch& touchEvent, EventTouch::EventCode eventCode) {
    touchEvent.setEventCode(eventCode);
    // The event holds its touches while it is dispatched: a handler that ends or cancels one
    // (handleTouchesCancel) drops the table's reference under the dispatch.
    const std::vector<Touch*> touches = touchEvent.getTouches();
    for (Touch* touch : touches)
        touch->retain();
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&touchEvent);
    // Walks the copied list, so each retain above has its release even if a handler changes the
    // event's own vector.
    for (Touch* touch : touches)
        touch->release();
}

} // namespace

void GLView::setGLContextAttrs(GLContextAttrs& glContextAttrs) {
    s_glContextAttrs = glContextAttrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return s_glContextAttrs;
}

void GLView::setFrameSize(float width, float height) {
    _screenSize = Size(width, height);
    if (_designResolutionSize.equals(Size()))
        _designResolutionSize = _screenSize;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) {
    if (width == 0.0f || height == 0.0f)
        return;
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = resolutionPolicy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
    // The sizes are divisors below. The size and policy just stored by setDesignResolutionSize are
    // kept, but the scales and viewport stay unchanged until a later call finds a usable frame
    // size.
    if (_screenSize.width <= 0.0f || _screenSize.height <= 0.0f || _designResolutionSize.width <= 0.0f ||
        _designResolutionSize.height <= 0.0f)
        return;

    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
    case ResolutionPolicy::NO_BORDER:
        // A 960 x 640 design on a 1920 x 1080 surface has scales 2 and 1.6875. The larger one, 2,
        // makes the design 1280 pixels high, 200 more than the surface.
        _scaleX = _scaleY = _scaleX < _scaleY ? _scaleY : _scaleX;
        break;
    case ResolutionPolicy::SHOW_ALL:
        // The same sizes take 1.6875 here: the design becomes 1620 pixels wide and leaves 300 for
        // the borders.
        _scaleX = _scaleY = _scaleX > _scaleY ? _scaleY : _scaleX;
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        // Rounded up so the design never falls short of the surface: 1920 / 1.6875 is 1137.8 and
        // becomes 1138. The scaled width is then 1920.375, a fraction of a pixel too wide.
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    default:
        break;
    }

    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    // Centres the scaled area. In the examples above the origin is y = -100 under NO_BORDER and x
    // = 150 under SHOW_ALL; touches and scissor boxes are shifted by it.
    _viewPortRect.setRect((_screenSize.width - viewPortW) * 0.5f, (_screenSize.height - viewPortH) * 0.5f,
                          viewPortW, viewPortH);

    Director* director = Director::getInstance();
    // Set before the projection is applied again, so that a projection built from the window size
    // uses the new one.
    director->_winSizeInPoints = getDesignResolutionSize();
    director->setProjection(director->getProjection());

    // Covers the whole surface, borders included, and not just _viewPortRect.
    glViewport(0, 0, static_cast<GLsizei>(_screenSize.width), static_cast<GLsizei>(_screenSize.height));
}

Size GLView::getVisibleSize() const {
    // The surface measured in design units: 1920 x 1080 at scale 2 shows 960 x 540 of a 960 x 640
    // design.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    // Half of what is cut off: (640 - 540) / 2 hides 50 units at the bottom and 50 at the top.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    return Vec2();
}

Rect GLView::getVisibleRect() const {
    const Vec2 origin = getVisibleOrigin();
    const Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    // Scale first, then shift, because the origin is already in pixels: y = 50 at scale 2 with
    // origin -100 lands on pixel 0.
    const experimental::Viewport viewport(x * _scaleX + _viewPortRect.origin.x,
                                          y * _scaleY + _viewPortRect.origin.y, w * _scaleX, h * _scaleY);
    Camera::setDefaultViewport(viewport);
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    // A script's rectangle: within an int (GL refuses a negative size itself).
    glScissor(clampedInt(x * _scaleX + _viewPortRect.origin.x),
              clampedInt(y * _scaleY + _viewPortRect.origin.y), clampedInt(w * _scaleX),
              clampedInt(h * _scaleY));
}

bool GLView::isScissorEnabled() const {
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

Rect GLView::getScissorRect() const {
    GLfloat box[4] = {};
    glGetFloatv(GL_SCISSOR_BOX, box);
    // Undoes setScissorInPoints by shifting before dividing. The box went through whole pixels, so
    // the result can differ slightly from the rectangle that was set.
    return Rect((box[0] - _viewPortRect.origin.x) / _scaleX, (box[1] - _viewPortRect.origin.y) / _scaleY,
                box[2] / _scaleX, box[3] / _scaleY);
}

void GLView::renderScene(Scene* scene, Renderer* renderer) {
    if (scene)
        scene->render(renderer, Mat4::IDENTITY, nullptr);
}

void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) {
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        // A second slot for a known id would leave the first one without any report that could end
        // it.
        if (s_touchIdReorderMap.count(ids[i]))
            continue;
        int index = takeUnusedIndex();
        // With the table full the id is never mapped, so its later moves and its end are skipped
        // as well.
        if (index < 0)
            continue;
        Touch* touch = new Touch();
        // The table owns the reference from new until handleTouchesOfEndOrCancel gives it up.
        s_touches[index] = touch;
        touch->setTouchInfo(index, touchX(xs[i]), touchY(ys[i]));
        s_touchIdReorderMap.emplace(ids[i], index);
        touchEvent.getTouches().push_back(touch);
    }
    if (!touchEvent.getTouches().empty())
        dispatchTouches(touchEvent, EventTouch::EventCode::BEGAN);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) {
    // Without the two optional arrays both extra values are passed on as 0.
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[]) {
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        auto it = s_touchIdReorderMap.find(ids[i]);
        if (it == s_touchIdReorderMap.end())
            continue;
        Touch* touch = s_touches[it->second];
        if (!touch)
            return;
        touch->setTouchInfo(it->second, touchX(xs[i]), touchY(ys[i]), fs ? fs[i] : 0.0f, ms ? ms[i] : 0.0f);
        touchEvent.getTouches().push_back(touch);
    }
    if (!touchEvent.getTouches().empty())
        dispatchTouches(touchEvent, EventTouch::EventCode::MOVED);
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]) {
    handleTouchesOfEndOrCancel(EventTouch::EventCode::CANCELLED, num, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, intptr_t ids[], float xs[],
                                        float ys[]) {
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        auto it = s_touchIdReorderMap.find(ids[i]);
        if (it == s_touchIdReorderMap.end())
            continue;
        int index = it->second;
        Touch* touch = s_touches[index];
        if (!touch)
            return;
        touch->setTouchInfo(index, touchX(xs[i]), touchY(ys[i]));
        touchEvent.getTouches().push_back(touch);
        // The slot and id are freed before the dispatch, so handlers no longer find this touch
        // through getAllTouches, and a begin report arriving meanwhile can reuse both. The event
        // still carries the touch.
        s_touches[index] = nullptr;
        s_indexBitsUsed &= ~(1u << index);
        s_touchIdReorderMap.erase(it);
    }
    if (touchEvent.getTouches().empty())
        return;
    dispatchTouches(touchEvent, eventCode);
    // The table's references go; a listener that wants a touch longer retains it.
    for (Touch* touch : touchEvent.getTouches())
        touch->release();
}

// The pointers come without a reference of their own: a caller that keeps one past the touch's end
// must retain it.
std::vector<Touch*> GLView::getAllTouches() const {
    std::vector<Touch*> touches;
    for (int i = 0; i < EventTouch::MAX_TOUCHES; ++i) {
        if (s_indexBitsUsed & (1u << i))
            touches.push_back(s_touches[i]);
    }
    return touches;
}

} // namespace gx
