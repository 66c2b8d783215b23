#include "ui/RadioButtonGroup.h"

#include "2d/CalloutHold.h"
#include "base/Log.h"
#include "ui/RadioButton.h"

namespace gx {
namespace ui {

RadioButtonGroup* RadioButtonGroup::create() {
    return createAutoreleased<RadioButtonGroup>();
}

RadioButtonGroup::RadioButtonGroup() = default;

RadioButtonGroup::~RadioButtonGroup() {
    _groupCallback = nullptr;
    _selectedButton = nullptr;
    // A button may have moved on to another group since: only this group is forgotten.
    for (const RefPtr<RadioButton>& button : _radioButtons) {
        if (button->_group == this)
            button->_group = nullptr;
    }
    _radioButtons.clear();
}

std::string RadioButtonGroup::getDescription() const {
    return "RadioButtonGroup";
}

int RadioButtonGroup::indexOf(const RadioButton* radioButton) const {
    for (std::size_t i = 0; i < _radioButtons.size(); ++i) {
        if (_radioButtons[i].get() == radioButton)
            return static_cast<int>(i);
    }
    return -1;
}

bool RadioButtonGroup::validIndex(int index, const char* operation) const {
    if (index >= 0 && index < getNumberOfRadioButtons())
        return true;
    log("RadioButtonGroup: %s refused index %d of %d buttons", operation, index, getNumberOfRadioButtons());
    return false;
}

RadioButton* RadioButtonGroup::getRadioButtonByIndex(int index) const {
    if (index < 0 || index >= getNumberOfRadioButtons())
        return nullptr;
    return _radioButtons[static_cast<std::size_t>(index)].get();
}

int RadioButtonGroup::getSelectedButtonIndex() const {
    return indexOf(_selectedButton);
}

void RadioButtonGroup::setSelectedButton(int index) {
    if (validIndex(index, "setSelectedButton"))
        setSelectedButton(getRadioButtonByIndex(index));
}

void RadioButtonGroup::setSelectedButton(RadioButton* radioButton) {
    setSelectedButtonWithoutEvent(radioButton);
    // Reported also when the request was refused: the current selection again.
    onButtonSelected(_selectedButton);
}

void RadioButtonGroup::setSelectedButtonWithoutEvent(int index) {
    if (validIndex(index, "setSelectedButtonWithoutEvent"))
        setSelectedButtonWithoutEvent(getRadioButtonByIndex(index));
}

void RadioButtonGroup::setSelectedButtonWithoutEvent(RadioButton* radioButton) {
    if ((!radioButton && !_allowedNoSelection) || radioButton == _selectedButton)
        return;
    if (!radioButton) {
        deselectCurrent();
        return;
    }
    if (indexOf(radioButton) < 0)
        return;
    // Held: a listener told of the deselection may remove the group or the button.
    const CalloutHold hold(this);
    const CalloutHold holdButton(radioButton);
    deselectCurrent();
    // That listener may also have taken the button out of the group, or chosen another.
    if (_selectedButton || indexOf(radioButton) < 0)
        return;
    _selectedButton = radioButton;
    radioButton->setSelected(true);
}

void RadioButtonGroup::deselectCurrent() {
    if (!_selectedButton)
        return;
    // Cleared first: a listener that selects another button finds none to deselect again.
    const RefPtr<RadioButton> previous(_selectedButton);
    _selectedButton = nullptr;
    previous->setSelected(false);
    previous->notifySelectionChanged(false);
}

void RadioButtonGroup::onButtonSelected(RadioButton* radioButton) {
    const CalloutHold hold(this);
    const CalloutHold holdButton(radioButton);
    if (radioButton != _selectedButton) {
        deselectCurrent();
        // A listener told of the deselection may have taken the button out of the group, or
        // chosen another.
        if (!_selectedButton && indexOf(radioButton) >= 0)
            _selectedButton = radioButton;
    }
    if (RadioButtonGroupCallback callback = _groupCallback)
        callback(_selectedButton, indexOf(radioButton), EventType::SELECT_CHANGED);
    dispatchWidgetEvent(static_cast<int>(EventType::SELECT_CHANGED));
}

bool RadioButtonGroup::addRadioButton(RadioButton* radioButton) {
    if (!radioButton) {
        log("RadioButtonGroup: cannot add a null button");
        return false;
    }
    if (holdWouldCloseLoop(this, radioButton)) {
        log("RadioButtonGroup::addRadioButton: the button holds the group, a cycle");
        return false;
    }
    if (!mayHoldPart(radioButton, "RadioButtonGroup::addRadioButton"))
        return false;
    radioButton->_group = this;
    _radioButtons.emplace_back(radioButton);
    if (!_allowedNoSelection && !_selectedButton)
        setSelectedButtonWithoutEvent(radioButton);
    return true;
}

void RadioButtonGroup::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    for (const RefPtr<RadioButton>& button : _radioButtons)
        holds.push_back(button.get());
}

void RadioButtonGroup::removeRadioButton(RadioButton* radioButton) {
    const int index = indexOf(radioButton);
    if (!radioButton || index < 0)
        return;
    // Held until the notifications below have run: a listener may remove the group too.
    const CalloutHold keep(this);
    const RefPtr<RadioButton> hold(radioButton);
    if (radioButton->_group == this)
        radioButton->_group = nullptr;
    if (radioButton == _selectedButton) {
        _selectedButton = nullptr;
        radioButton->setSelected(false);
        radioButton->notifySelectionChanged(false);
    }
    const int at = indexOf(radioButton);
    if (at >= 0)
        _radioButtons.erase(_radioButtons.begin() + at);
    if (!_allowedNoSelection && !_selectedButton && !_radioButtons.empty())
        setSelectedButtonWithoutEvent(0);
}

void RadioButtonGroup::removeAllRadioButtons() {
    while (!_radioButtons.empty())
        removeRadioButton(_radioButtons.front().get());
}

void RadioButtonGroup::setAllowedNoSelection(bool allowed) {
    _allowedNoSelection = allowed;
    if (!allowed && !_selectedButton && !_radioButtons.empty())
        setSelectedButton(_radioButtons.front().get());
}

Widget* RadioButtonGroup::createCloneInstance() {
    return create();
}

void RadioButtonGroup::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<RadioButtonGroup*>(widget);
    if (!model)
        return;
    _groupCallback = model->_groupCallback;
    _eventCallback = model->_eventCallback;
    _selectedButton = model->_selectedButton;
    _allowedNoSelection = model->_allowedNoSelection;
    // The buttons are shared, not cloned, and keep the model as their group.
    _radioButtons = model->_radioButtons;
}

} // namespace ui
} // namespace gx
