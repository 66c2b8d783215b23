#pragma once

#include <functional>
#include <string>

#include "ui/AbstractCheckButton.h"

namespace gx {
namespace ui {

class RadioButtonGroup;

// A check button that a tap selects but never unselects; in a group, selecting it moves
// the group's selection here.
class RadioButton : public AbstractCheckButton {
public:
    // The numbers reach the scripts.
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    typedef std::function<void(RadioButton*, EventType)> RadioButtonCallback;

    // Autoreleased; null when init fails.
    static RadioButton* create();
    static RadioButton* create(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled,
                               TextureSource textureSource = TextureSource::LOCAL);
    static RadioButton* create(const std::string& backGround, const std::string& cross,
                               TextureSource textureSource = TextureSource::LOCAL);
    // The object factory's creator.
    static Ref* createInstance();

    RadioButton();
    ~RadioButton() override;

    std::string getDescription() const override;
    // Replaces the callback set before.
    void addEventListener(const RadioButtonCallback& callback) { _radioButtonCallback = callback; }
    // The group holding the button; null when it is in none.
    RadioButtonGroup* getGroup() const { return _group; }

protected:
    friend class RadioButtonGroup;

    void dispatchReleaseUp() override;
    void notifySelectionChanged(bool selected) override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;

    RadioButtonCallback _radioButtonCallback;
    // Not owned: the group holds the button and clears this when either leaves.
    RadioButtonGroup* _group = nullptr;
};

} // namespace ui
} // namespace gx
