#pragma once

#include <functional>
#include <string>

#include "ui/AbstractCheckButton.h"

namespace gx {
namespace ui {

// A check button whose selection toggles on every completed tap, after the touch and
// click callbacks have run.
class CheckBox : public AbstractCheckButton {
public:
    // The numbers reach the scripts.
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    typedef std::function<void(Ref*, EventType)> CheckBoxCallback;

    // Autoreleased; null when init fails.
    static CheckBox* create();
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled,
                            TextureSource textureSource = TextureSource::LOCAL);
    static CheckBox* create(const std::string& backGround, const std::string& cross,
                            TextureSource textureSource = TextureSource::LOCAL);
    // The object factory's creator.
    static Ref* createInstance();

    CheckBox();
    ~CheckBox() override;

    std::string getDescription() const override;
    // Replaces the callback set before.
    void addEventListener(const CheckBoxCallback& callback) { _checkBoxCallback = callback; }

    void handleTouchEnded(Touch* touch, Event* event) override;

protected:
    void notifySelectionChanged(bool selected) override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;

    CheckBoxCallback _checkBoxCallback;
};

} // namespace ui
} // namespace gx
