/*
 * Turns a completed tap into a selection change and reports it. Control runs from handleTouchEnded
 * through the base touch handling to setSelected, then to notifySelectionChanged, which calls the
 * stored callback before dispatching the widget event. Cloning starts from a blank box and then
 * copies the model's properties and callbacks.
 */
#include "ui/CheckBox.h"

#include <new>

#include "base/ObjectFactory.h"
#include "base/RefPtr.h"

namespace gx {
namespace ui {

namespace {

const ObjectFactory::TInfo checkBoxFactoryEntry("CheckBox", &CheckBox::createInstance);

} // namespace

CheckBox* CheckBox::create() {
    return createAutoreleased<CheckBox>();
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureSource textureSource) {
    return createAutoreleased<CheckBox>(backGround, backGroundSelected, cross, backGroundDisabled,
                                        frontCrossDisabled, textureSource);
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& cross,
                           TextureSource textureSource) {
    return create(backGround, "", cross, "", "", textureSource);
}

Ref* CheckBox::createInstance() {
    return create();
}

CheckBox::CheckBox() = default;

CheckBox::~CheckBox() = default;

std::string CheckBox::getDescription() const {
    return "CheckBox";
}

void CheckBox::handleTouchEnded(Touch* touch, Event* event) {
    // Read before the base handler runs, so nothing it does to the highlight can alter the answer.
    const bool completedTap = _highlighted;
    Widget::handleTouchEnded(touch, event);
    if (!completedTap)
        return;
    const bool selected = !_selected;
    setSelected(selected);
    notifySelectionChanged(selected);
}

void CheckBox::notifySelectionChanged(bool selected) {
    // Keeps the box alive until the dispatch below, even if the callback drops the last other
    // reference.
    RefPtr<CheckBox> hold(this);
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    // Runs a copy, so a callback that calls addEventListener does not destroy the function being
    // executed.
    if (CheckBoxCallback callback = _checkBoxCallback)
        callback(this, type);
    dispatchWidgetEvent(static_cast<int>(type));
}

Widget* CheckBox::createCloneInstance() {
    return create();
}

void CheckBox::copyTypeSpecificProperties(Widget* widget) {
    // A model of another type copies nothing, base properties included.
    auto* model = dynamic_cast<CheckBox*>(widget);
    if (!model)
        return;
    AbstractCheckButton::copyTypeSpecificProperties(model);
    _checkBoxCallback = model->_checkBoxCallback;
    _eventCallback = model->_eventCallback;
}

} // namespace ui
} // namespace gx
