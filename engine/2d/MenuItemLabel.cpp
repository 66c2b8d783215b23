/*
 * Wraps one label node as a menu item and gives feedback through the item's own scale and colour,
 * which the label inherits as a child. setLabel swaps the child and onChildDetached keeps _label
 * in step with the child list. selected and unselected share one tagged zoom action and the
 * resting scale in _originalScale, while setEnabled swaps the colour with _colorBackup.
 */
#include "2d/MenuItemLabel.h"

#include <new>

#include "2d/LabelProtocol.h"
#include "actions/ActionScale.h"
#include "base/Log.h"
#include "base/RefPtr.h"

namespace gx {

MenuItemLabel* MenuItemLabel::create(Node* label) {
    return create(label, Callback());
}

MenuItemLabel* MenuItemLabel::create(Node* label, const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemLabel();
    if (item && item->initWithLabel(label, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemLabel::initWithLabel(Node* label, const Callback& callback) {
    initItem(callback);
    _originalScale = 1.0f;
    _colorBackup = Color3B(255, 255, 255);
    _disabledColor = Color3B(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    if (label == _label)
        return;
    // Tested before the old label is removed, so a refused label leaves the current one in place.
    if (label && (label->getParent() || label == this)) {
        log("MenuItemLabel::setLabel: the label already has a parent");
        return;
    }
    RefPtr<Node> keep(label); // removing the old label may run scripts
    if (_label)
        removeChild(_label, true); // onChildDetached clears _label
    // For null the work ends here: the old label is gone and the item keeps its last content size.
    if (!label)
        return;
    label->setAnchorPoint(Vec2(0, 0));
    setContentSize(label->getContentSize());
    addChild(label);
    if (label->getParent() == this)
        _label = label;
}

void MenuItemLabel::onChildDetached(Node* child) {
    MenuItem::onChildDetached(child);
    if (child == _label)
        _label = nullptr;
}

void MenuItemLabel::setString(const std::string& text) {
    if (auto* label = dynamic_cast<LabelProtocol*>(_label)) {
        label->setString(text);
        // New text can change the label's size, and the item's own size must follow it.
        setContentSize(_label->getContentSize());
    }
}

std::string MenuItemLabel::getString() const {
    auto* label = dynamic_cast<const LabelProtocol*>(_label);
    return label ? label->getString() : std::string();
}

void MenuItemLabel::activate() {
    if (!_enabled)
        return;
    stopAllActions();
    // The zoom has just been stopped, perhaps halfway, so the resting scale is put back before the
    // callback runs.
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!_enabled)
        return;
    MenuItem::selected();
    // A zoom still running started from the scale before it: keep that one.
    if (Action* running = getActionByTag(kZoomActionTag))
        stopAction(running);
    else
        _originalScale = getScale();
    // From a resting scale of 2 the target is 2.4. Selected again in mid-zoom at 2.2, the item
    // keeps 2 as its base and aims for 2.4 again; taking 2.2 would make it grow with each
    // selection.
    if (Action* zoom = ScaleTo::create(0.1f, _originalScale * 1.2f)) {
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

void MenuItemLabel::unselected() {
    if (!_enabled)
        return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    if (Action* zoom = ScaleTo::create(0.1f, _originalScale)) {
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

void MenuItemLabel::setEnabled(bool enabled) {
    if (_enabled != enabled) {
        if (!enabled) {
            // Only a real change gets here. A second disable would otherwise save the disabled
            // colour as the backup and lose the normal one.
            _colorBackup = getColor();
            setColor(_disabledColor);
        } else {
            setColor(_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

} // namespace gx
