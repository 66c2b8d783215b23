#include "2d/MenuItemToggle.h"

#include <new>

#include "base/Log.h"

namespace gx {

MenuItemToggle* MenuItemToggle::create() {
    return create(nullptr);
}

MenuItemToggle* MenuItemToggle::create(MenuItem* item) {
    auto* toggle = new (std::nothrow) MenuItemToggle();
    if (toggle && toggle->initWithItem(item)) {
        toggle->autorelease();
        return toggle;
    }
    delete toggle;
    return nullptr;
}

bool MenuItemToggle::initWithItem(MenuItem* item) {
    initItem(Callback());
    if (item)
        _subItems.pushBack(item);
    _selectedIndex = kNoSelection;
    if (!_subItems.empty())
        setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (item)
        _subItems.pushBack(item);
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index == _selectedIndex)
        return;
    if (index >= static_cast<unsigned int>(_subItems.size())) {
        log("MenuItemToggle::setSelectedIndex: index %u is past the %d sub items", index,
            static_cast<int>(_subItems.size()));
        return;
    }
    _selectedIndex = index;
    if (_selectedItem)
        _selectedItem->removeFromParentAndCleanup(false);
    _selectedItem = _subItems.at(index);
    addChild(_selectedItem);
    const Size& size = _selectedItem->getContentSize();
    setContentSize(size);
    _selectedItem->setPosition(Vec2(size.width / 2, size.height / 2));
}

// The shown item taken away by any route: the next selection must not remove it again.
void MenuItemToggle::onChildDetached(Node* child) {
    MenuItem::onChildDetached(child);
    if (child == _selectedItem)
        _selectedItem = nullptr;
}

MenuItem* MenuItemToggle::getSelectedItem() {
    if (_selectedIndex >= static_cast<unsigned int>(_subItems.size()))
        return nullptr;
    return _subItems.at(_selectedIndex);
}

void MenuItemToggle::activate() {
    if (!_enabled)
        return;
    if (!_subItems.empty())
        setSelectedIndex((_selectedIndex + 1) % static_cast<unsigned int>(_subItems.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem())
        item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem())
        item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : _subItems)
        item->setEnabled(enabled);
}

void MenuItemToggle::cleanup() {
    // A copy that holds them: a cleanup handler may change the items.
    const Vector<MenuItem*> items = _subItems;
    for (MenuItem* item : items)
        if (_subItems.contains(item))
            item->cleanup();
    Node::cleanup();
}

} // namespace gx
