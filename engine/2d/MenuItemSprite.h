#pragma once

#include "2d/MenuItem.h"

namespace gx {

// An item that shows one of three image nodes: normal, selected (while a finger is on
// it) or disabled. Each image is a child anchored at its corner; any of them may be
// missing, and the normal image stands in for a missing one.
class MenuItemSprite : public MenuItem {
public:
    // Autoreleased.
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const Callback& callback);

    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const Callback& callback);

    // The normal image also gives the item its size.
    // Each getter answers null once its image has left the item.
    void setNormalImage(Node* image);
    Node* getNormalImage() const { return _normalImage; }
    void setSelectedImage(Node* image);
    Node* getSelectedImage() const { return _selectedImage; }
    void setDisabledImage(Node* image);
    Node* getDisabledImage() const { return _disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    // Shows the image for the enabled state.
    virtual void updateImagesVisibility();
    // Swaps the image of one role; nothing when it is already there or is the normal one,
    // and a log line for an image that has a parent already.
    void replaceImage(Node*& role, Node* image);
    void onChildDetached(Node* child) override;

    // Children; each is cleared when it leaves the item.
    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

} // namespace gx
