#pragma once

#include <string>

#include "2d/MenuItem.h"

namespace gx {

// An item that shows a label node: it zooms to 1.2 times its scale while selected and
// takes a grey colour while disabled.
class MenuItemLabel : public MenuItem {
public:
    // Autoreleased.
    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, const Callback& callback);

    bool initWithLabel(Node* label, const Callback& callback);

    // The label becomes a child anchored at its corner and gives the item its size; one that
    // has a parent already is refused with a log line.
    void setLabel(Node* label);
    // Null once the label has left the item (removeChild, removeAllChildren, ...).
    Node* getLabel() const { return _label; }
    // Through the label's text operations; nothing (or empty) for a label without them.
    void setString(const std::string& text);
    std::string getString() const;
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }
    const Color3B& getDisabledColor() const { return _disabledColor; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // The tag of the zoom action, so that selecting again replaces the running zoom.
    static constexpr int kZoomActionTag = static_cast<int>(0xC0C05002);

protected:
    void onChildDetached(Node* child) override;

    Color3B _colorBackup{255, 255, 255};
    float _originalScale = 1.0f;
    Color3B _disabledColor{126, 126, 126};

    Node* _label = nullptr; // a child; cleared when it leaves
};

} // namespace gx
