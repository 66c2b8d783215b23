// Widget: the clone of a widget and of its widget children.
#include "ui/Widget.h"

namespace gx {
namespace ui {

Widget* Widget::clone() {
    Widget* widget = createCloneInstance();
    if (!widget)
        return nullptr;
    widget->copyWidgetProperties(this);
    widget->cloneChildWidgets(this);
    return widget;
}

Widget* Widget::createCloneInstance() {
    return Widget::create();
}

void Widget::copyTypeSpecificProperties(Widget* /*model*/) {}

void Widget::cloneChildWidgets(Widget* model) {
    for (Node* child : model->getChildren()) {
        auto* childWidget = dynamic_cast<Widget*>(child);
        if (!childWidget)
            continue;
        Widget* copy = childWidget->createCloneInstance();
        if (!copy)
            continue;
        copy->copyWidgetProperties(childWidget);
        copy->cloneChildWidgets(childWidget);
        addChild(copy);
    }
}

// Not copied: the widget event callback, the hit factor, the unify-size and layout-component
// flags, the callback type and name, the swallow setting and the focus callables.
void Widget::copyWidgetProperties(Widget* model) {
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    _ignoreSize = model->_ignoreSize;

    setContentSize(model->_contentSize);
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;

    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());

    _touchCallback = model->_touchCallback;
    _clickCallback = model->_clickCallback;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;

    copyTypeSpecificProperties(model);

    for (const auto& entry : model->_layoutParameters)
        setLayoutParameter(entry.second->clone());
    // The clone answers the same kind as its model, whatever order the kinds came in.
    _currentLayoutType = model->_currentLayoutType;
}

} // namespace ui
} // namespace gx
