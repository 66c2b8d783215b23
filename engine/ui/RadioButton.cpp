/*
 * Turns a tap into a selection and reports it outward. A release selects an unselected button,
 * then notifySelectionChanged tells the button's callback, the widget event and last the group.
 * The group deselects its previous button, which passes through notifySelectionChanged with false
 * and does not call the group again.
 */
#include "ui/RadioButton.h"

#include "base/ObjectFactory.h"
#include "base/RefPtr.h"
#include "ui/RadioButtonGroup.h"

namespace gx {
namespace ui {

namespace {

const ObjectFactory::TInfo radioButtonFactoryEntry("RadioButton", &RadioButton::createInstance);

} // namespace

RadioButton* RadioButton::create() {
    return createAutoreleased<RadioButton>();
}

RadioButton* RadioButton::create(const std::string& backGround, const std::string& backGroundSelected,
                                 const std::string& cross, const std::string& backGroundDisabled,
                                 const std::string& frontCrossDisabled, TextureSource textureSource) {
    return createAutoreleased<RadioButton>(backGround, backGroundSelected, cross, backGroundDisabled,
                                           frontCrossDisabled, textureSource);
}

RadioButton* RadioButton::create(const std::string& backGround, const std::string& cross,
                                 TextureSource textureSource) {
    return create(backGround, "", cross, "", "", textureSource);
}

Ref* RadioButton::createInstance() {
    return create();
}

RadioButton::RadioButton() = default;

RadioButton::~RadioButton() {
    _radioButtonCallback = nullptr;
    _group = nullptr;
}

std::string RadioButton::getDescription() const {
    return "RadioButton";
}

void RadioButton::dispatchReleaseUp() {
    Widget::dispatchReleaseUp();
    // A tap on a selected button ends here, so it stays selected and reports no change.
    if (_selected)
        return;
    setSelected(true);
    notifySelectionChanged(true);
}

void RadioButton::notifySelectionChanged(bool selected) {
    // Keeps the button alive when a listener drops the last other reference to it.
    RefPtr<RadioButton> hold(this);
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    // Called through a copy, so a listener that replaces the callback does not destroy the
    // function being run.
    if (RadioButtonCallback callback = _radioButtonCallback)
        callback(this, type);
    dispatchWidgetEvent(static_cast<int>(type));
    // Tested after the listeners: one that removed the button from its group has cleared _group,
    // and the group is then not told.
    if (selected && _group)
        _group->onButtonSelected(this);
}

Widget* RadioButton::createCloneInstance() {
    return create();
}

void RadioButton::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<RadioButton*>(widget);
    if (!model)
        return;
    AbstractCheckButton::copyTypeSpecificProperties(model);
    _radioButtonCallback = model->_radioButtonCallback;
    _eventCallback = model->_eventCallback;
    // The clone stays out of the model's group: a group only reaches the buttons in its
    // list, so a pointer to it from outside would outlive it.
    _group = nullptr;
}

} // namespace ui
} // namespace gx
