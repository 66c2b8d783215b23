/*
 * Keeps up to three child nodes, one for each role, and switches their visibility as the item is
 * selected, released, enabled or disabled. All three setters go through replaceImage, which works
 * on a reference to the role's member, and onChildDetached clears that member however the child
 * leaves. updateImagesVisibility derives the resting state from _enabled; selected lays the
 * pressed look over it and unselected returns to it.
 */
#include "2d/MenuItemSprite.h"

#include <new>

#include "base/Log.h"
#include "base/RefPtr.h"

namespace gx {

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite) {
    return create(normalSprite, selectedSprite, disabledSprite, Callback());
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    if (item && item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const Callback& callback) {
    initItem(callback);
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    // Needed when the item is initialised again with the same normal image: setNormalImage then
    // returns early without setting the size.
    if (_normalImage)
        setContentSize(_normalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (image == _normalImage)
        return;
    replaceImage(_normalImage, image);
    if (_normalImage)
        setContentSize(_normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::replaceImage(Node*& role, Node* image) {
    // One node can't fill two roles. If the same node is given as normal and selected, the normal
    // role takes it, the selected role stays as it was, and with no selected image the normal one
    // remains visible while pressed.
    if (image == role || (image && image == _normalImage))
        return;
    if (image && (image->getParent() || image == this)) {
        log("MenuItemSprite: the image already has a parent");
        return;
    }
    RefPtr<Node> keep(image); // removing the old image may run scripts
    if (role)
        removeChild(role, true); // onChildDetached clears the role
    if (image) {
        addChild(image);
        image->setAnchorPoint(Vec2(0, 0));
        // The role is filled only if addChild really made this item the parent; otherwise it stays
        // null.
        if (image->getParent() == this)
            role = image;
    }
    updateImagesVisibility();
}

void MenuItemSprite::onChildDetached(Node* child) {
    MenuItem::onChildDetached(child);
    // Goes through the addresses of the members so that the matching role itself is set to null,
    // not a copy of its pointer.
    for (Node** role : {&_normalImage, &_selectedImage, &_disabledImage})
        if (*role == child)
            *role = nullptr;
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(_selectedImage, image);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(_disabledImage, image);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    if (!_normalImage)
        return;
    if (_disabledImage)
        _disabledImage->setVisible(false);
    if (_selectedImage) {
        // The normal image is hidden only when there is a selected one to take its place.
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    if (_enabled != enabled) {
        // The base call comes first because updateImagesVisibility reads the new _enabled.
        MenuItem::setEnabled(enabled);
        updateImagesVisibility();
    }
}

void MenuItemSprite::updateImagesVisibility() {
    // A disabled item without a disabled image gives false here, so its normal image stays
    // visible.
    const bool showDisabled = !_enabled && _disabledImage;
    if (_normalImage)
        _normalImage->setVisible(!showDisabled);
    if (_selectedImage)
        _selectedImage->setVisible(false);
    if (_disabledImage)
        _disabledImage->setVisible(showDisabled);
}

} // namespace gx
