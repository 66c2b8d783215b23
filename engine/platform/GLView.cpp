#include "platform/GLView.h"

#include <map>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Touch.h"

namespace gx {

namespace {

GLContextAttrs s_glContextAttrs = {8, 8, 8, 8, 24, 8};

// The touch table is shared by every view and outlives soft restarts: a finger down
// across a restart still ends in its own slot.
Touch* s_touches[EventTouch::MAX_TOUCHES] = {};
unsigned int s_indexBitsUsed = 0;
// Platform touch id to slot.
std::map<intptr_t, int> s_touchIdReorderMap;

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
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&touchEvent);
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

void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) {
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        if (s_touchIdReorderMap.count(ids[i]))
            continue;
        int index = takeUnusedIndex();
        if (index < 0)
            continue;
        Touch* touch = new Touch();
        s_touches[index] = touch;
        touch->setTouchInfo(index, touchX(xs[i]), touchY(ys[i]));
        s_touchIdReorderMap.emplace(ids[i], index);
        touchEvent.getTouches().push_back(touch);
    }
    if (!touchEvent.getTouches().empty())
        dispatchTouches(touchEvent, EventTouch::EventCode::BEGAN);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) {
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

std::vector<Touch*> GLView::getAllTouches() const {
    std::vector<Touch*> touches;
    for (int i = 0; i < EventTouch::MAX_TOUCHES; ++i) {
        if (s_indexBitsUsed & (1u << i))
            touches.push_back(s_touches[i]);
    }
    return touches;
}

} // namespace gx
