#include "game/skin/ModelViewWidget.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "base/RefPtr.h"
#include "event/Touch.h"

namespace {

gx::Quaternion squaredUnit(const gx::Quaternion& rotation) {
    const gx::Quaternion& q = rotation;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length == 0.0f)
        return gx::Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    const gx::Quaternion u(q.x / length, q.y / length, q.z / length, q.w / length);
    // u x u: twice the turn about the same axis.
    return gx::Quaternion(2.0f * u.w * u.x, 2.0f * u.w * u.y, 2.0f * u.w * u.z,
                          u.w * u.w - u.x * u.x - u.y * u.y - u.z * u.z);
}

} // namespace

ModelViewWidget* ModelViewWidget::create() {
    return gx::createAutoreleased<ModelViewWidget>();
}

bool ModelViewWidget::init() {
    // The widget's own set-up (centre anchor, renderers) is left out on purpose: the
    // preview is placed by its lower left corner.
    // Kept only once it is a child: the pointer does not retain it.
    gx::Node* content = gx::Node::create();
    if (!tryAddChild(content))
        return false;
    _contentNode = content;
    setTouchEnabled(true);
    return true;
}

namespace {

// A size or point in whole points for the trackball, from a script's size or a transform's
// result: within an int, NaN as 0.
int wholePoints(float value) {
    return value == value ? static_cast<int>(std::clamp(value, -2147483520.0f, 2147483520.0f)) : 0;
}

} // namespace

void ModelViewWidget::setContentSize(const gx::Size& contentSize) {
    gx::ui::Widget::setContentSize(contentSize);
    _trackball.width = wholePoints(contentSize.width);
    _trackball.height = wholePoints(contentSize.height);
    const float shorter = std::min(contentSize.width, contentSize.height);
    const float longer = std::max(contentSize.width, contentSize.height);
    _trackball.radiusFactor = longer > 0.0f ? shorter / longer : 1.0f;
    if (_contentNode != nullptr)
        _contentNode->setPosition(gx::Vec2(_trackball.width / 2.0f, _trackball.height / 2.0f));
}

void ModelViewWidget::reset() {
    _accumulated = gx::Mat4::IDENTITY;
    applyRotation();
}

void ModelViewWidget::applyRotation() {
    gx::Mat4 r;
    r.rotate(squaredUnit(_trackball.rotation));
    gx::Mat4 undo = _applied.getInversed();
    gx::Mat4 step;
    gx::Mat4::multiply(r, undo, &step);
    gx::Mat4::multiply(step, _accumulated, &_accumulated);
    _applied = r;
    if (_contentNode != nullptr)
        _contentNode->setNodeToParentTransform(_accumulated);
}

void ModelViewWidget::onChildDetached(gx::Node* child) {
    gx::ui::Widget::onChildDetached(child);
    if (child == _contentNode)
        _contentNode = nullptr;
}

void ModelViewWidget::touchPoint(gx::Touch* touch, int* x, int* y) const {
    const gx::Vec2 point = convertToNodeSpace(touch->getLocation());
    *x = wholePoints(point.x);
    *y = wholePoints(point.y);
}

bool ModelViewWidget::handleTouchBegan(gx::Touch* touch, gx::Event* event) {
    if (touch == nullptr) {
        gx::log("ModelViewWidget::handleTouchBegan: the touch is null");
        return false;
    }
    if (!gx::ui::Widget::handleTouchBegan(touch, event))
        return false;
    int x = 0, y = 0;
    touchPoint(touch, &x, &y);
    // A new touch starts from no turn, so an old drag's increment is never applied again.
    _trackball.rotation = gx::Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    _trackball.beginDrag(x, y);
    _applied = gx::Mat4::IDENTITY;
    return true;
}

void ModelViewWidget::handleTouchMoved(gx::Touch* touch, gx::Event* /*event*/) {
    // A finger that left the area ended the drag: applying the kept increment again
    // would turn the model on every further move.
    if (!_trackball.dragging)
        return;
    if (touch == nullptr) {
        gx::log("ModelViewWidget::handleTouchMoved: the touch is null");
        return;
    }
    int x = 0, y = 0;
    touchPoint(touch, &x, &y);
    _trackball.drag(x, y);
    applyRotation();
    _trackball.dragging = false;
    _trackball.beginDrag(x, y);
    _applied = gx::Mat4::IDENTITY;
}

// The last move has folded its increment in already: the release adds none, and the
// increment is spent, so a later reset or apply does not turn by it again.
void ModelViewWidget::handleTouchEnded(gx::Touch* /*touch*/, gx::Event* /*event*/) {
    _trackball.dragging = false;
    _trackball.rotation = gx::Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
}

void ModelViewWidget::handleTouchCancelled(gx::Touch* touch, gx::Event* event) {
    handleTouchEnded(touch, event);
}
