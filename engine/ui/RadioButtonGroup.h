#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "ui/Widget.h"

namespace gx {
namespace ui {

class RadioButton;

// An invisible widget keeping an ordered list of radio buttons of which at most one is
// selected, and, unless an empty selection is allowed, exactly one once it has any.
// Every change of selection is reported to the group's callback.
class RadioButtonGroup : public Widget {
public:
    // The numbers reach the scripts.
    enum class EventType { SELECT_CHANGED = 0 };
    typedef std::function<void(RadioButton*, int, EventType)> RadioButtonGroupCallback;

    // Autoreleased; null when init fails.
    static RadioButtonGroup* create();

    RadioButtonGroup();
    ~RadioButtonGroup() override;

    std::string getDescription() const override;
    // Replaces the callback set before.
    void addEventListener(const RadioButtonGroupCallback& callback) { _groupCallback = callback; }

    // -1 when nothing is selected.
    virtual int getSelectedButtonIndex() const;
    // The index forms refuse an index outside the list with one log line.
    virtual void setSelectedButton(int index);
    virtual void setSelectedButton(RadioButton* radioButton);
    virtual void setSelectedButtonWithoutEvent(int index);
    virtual void setSelectedButtonWithoutEvent(RadioButton* radioButton);
    // Retained, not a child. Null, or a button that holds this group (as a child, say), which
    // would never be freed, is refused with a log line, and false.
    virtual bool addRadioButton(GX_NOT_NULL RadioButton* radioButton);
    virtual void removeRadioButton(RadioButton* radioButton);
    virtual void removeAllRadioButtons();

    int getNumberOfRadioButtons() const { return static_cast<int>(_radioButtons.size()); }
    // Null for an index outside the list.
    RadioButton* getRadioButtonByIndex(int index) const;

    void setAllowedNoSelection(bool allowed);
    bool isAllowedNoSelection() const { return _allowedNoSelection; }

protected:
    // Also the buttons.
    void listHolds(std::vector<const Ref*>& holds) const override;

    friend class RadioButton;

    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;

    // A member button became selected: moves the selection and reports it.
    void onButtonSelected(RadioButton* radioButton);
    void deselectCurrent();
    int indexOf(const RadioButton* radioButton) const;
    bool validIndex(int index, const char* operation) const;

    std::vector<RefPtr<RadioButton>> _radioButtons;
    RadioButtonGroupCallback _groupCallback;
    // One of the list's buttons, or null.
    RadioButton* _selectedButton = nullptr;
    bool _allowedNoSelection = false;
};

} // namespace ui
} // namespace gx
