// Widget: touch handling, hit tests and the passing of touch phases to ancestors.
#include "ui/Widget.h"

#include "3d/Camera.h"
#include "base/RefPtr.h"
#include "event/Touch.h"
#include "math/Rect.h"
#include "ui/ClippingContainer.h"

namespace gx {
namespace ui {

namespace {

// Whether every ancestor widget is enabled and every ancestor node visible.
bool ancestorsLetTouchThrough(Widget* widget) {
    for (Node* node = widget->getParent(); node; node = node->getParent()) {
        if (!node->isVisible())
            return false;
        if (auto* ancestor = dynamic_cast<Widget*>(node); ancestor && !ancestor->isEnabled())
            return false;
    }
    return true;
}

// The nearest ancestor widget that clips, or null.
Widget* findClippingAncestor(Widget* widget) {
    for (Node* node = widget->getParent(); node; node = node->getParent()) {
        auto* container = dynamic_cast<ClippingContainer*>(node);
        auto* ancestor = dynamic_cast<Widget*>(node);
        if (container && ancestor && container->isClippingEnabled())
            return ancestor;
    }
    return nullptr;
}

} // namespace

bool Widget::handleTouchBegan(Touch* touch, Event* /*event*/) {
    _hit = false;
    if (isVisible() && isEnabled() && ancestorsLetTouchThrough(this)) {
        _touchBeganPosition = touch->getLocation();
        const Camera* camera = Camera::getVisitingCamera();
        if (hitTest(_touchBeganPosition, camera, nullptr) &&
            isClippingParentContainsPoint(_touchBeganPosition)) {
            _hitCamera.reset(camera);
            _hit = true;
        }
    }
    if (!_hit)
        return false;
    setHighlighted(true);
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    dispatchPushDown();
    return true;
}

void Widget::handleTouchMoved(Touch* touch, Event* /*event*/) {
    _touchMovePosition = touch->getLocation();
    setHighlighted(hitTest(_touchMovePosition, _hitCamera.get(), nullptr));
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::MOVED, this, touch);
    dispatchMove();
}

void Widget::handleTouchEnded(Touch* touch, Event* /*event*/) {
    _touchEndPosition = touch->getLocation();
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::ENDED, this, touch);
    // The end position is not tested: the last move decided whether this is a release.
    const bool highlighted = _highlighted;
    setHighlighted(false);
    if (highlighted)
        dispatchReleaseUp();
    else
        dispatchCancelUp();
}

void Widget::handleTouchCancelled(Touch* touch, Event* /*event*/) {
    if (_propagateTouchEvents)
        propagateTouchEvent(TouchEventType::CANCELLED, this, touch);
    setHighlighted(false);
    dispatchCancelUp();
}

void Widget::propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    // Held: the parent's listeners may remove it (or this widget) while it intercepts.
    RefPtr<Widget> parent(dynamic_cast<Widget*>(getParent()));
    if (!parent)
        return;
    // The parent tests against the camera through which the touch began.
    parent->_hitCamera = _hitCamera;
    parent->interceptTouchEvent(event, sender, touch);
    parent->_hitCamera.reset();
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    propagateTouchEvent(event, sender, touch);
}

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const {
    // The content rectangle scaled about its centre; a factor of 0 or below leaves an
    // empty rectangle, which nothing hits.
    const float extraWidth = _contentSize.width * (_hitFactor.x - 1.0f);
    const float extraHeight = _contentSize.height * (_hitFactor.y - 1.0f);
    const Rect area(-0.5f * extraWidth, -0.5f * extraHeight, _contentSize.width + extraWidth,
                    _contentSize.height + extraHeight);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), area, hitPoint);
}

bool Widget::hitTest(const Vec2& point) const {
    return hitTest(point, Camera::getVisitingCamera(), nullptr);
}

bool Widget::isClippingParentContainsPoint(const Vec2& point) {
    _affectedByClipping = false;
    Widget* clippingParent = findClippingAncestor(this);
    if (!clippingParent)
        return true;
    _affectedByClipping = true;
    const Camera* camera = Camera::getVisitingCamera();
    if (!camera)
        camera = _hitCamera.get();
    if (!clippingParent->hitTest(point, camera, nullptr))
        return false;
    return clippingParent->isClippingParentContainsPoint(point);
}

} // namespace ui
} // namespace gx
