/*
 * Holds a list of menu items and keeps the one at _selectedIndex as its child, so the others are
 * held by the list alone. Activation moves the index and then runs the base activation; selection
 * is passed to the current item, while enabling and cleanup go to the whole list. _selectedItem
 * tracks the actual child and _selectedIndex the choice. Adding or removing a child can run
 * handlers that change both the list and the choice, so setSelectedIndex checks its state again
 * after each such step.
 */
#include "2d/MenuItemToggle.h"

#include <new>

#include "base/Log.h"
#include "base/RefPtr.h"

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
    // Null is allowed here, unlike in addSubItem, and makes an empty toggle.
    if (item && !mayHoldSubItem(item, "MenuItemToggle::initWithItem"))
        return false;
    initItem(Callback());
    if (item)
        _subItems.pushBack(item);
    // Without this reset, setSelectedIndex(0) could find index 0 already chosen and return before
    // adding the child.
    _selectedIndex = kNoSelection;
    if (!_subItems.empty())
        setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool MenuItemToggle::mayHoldSubItem(const MenuItem* item, const char* operation) const {
    if (!item) {
        log("%s: the item is null", operation);
        return false;
    }
    // The toggle would clean itself up, and never be freed.
    if (holdWouldCloseLoop(this, item)) {
        log("%s: the item is the toggle or holds it, a cycle", operation);
        return false;
    }
    return mayHoldPart(item, operation);
}

bool MenuItemToggle::addSubItem(MenuItem* item) {
    if (!mayHoldSubItem(item, "MenuItemToggle::addSubItem"))
        return false;
    _subItems.pushBack(item);
    return true;
}

bool MenuItemToggle::setSubItems(const Vector<MenuItem*>& items) {
    // The whole list is checked before the assignment, so one refused item can't leave it half
    // replaced.
    for (const MenuItem* item : items)
        if (!mayHoldSubItem(item, "MenuItemToggle::setSubItems"))
            return false;
    _subItems = items;
    return true;
}

void MenuItemToggle::listHolds(std::vector<const Ref*>& holds) const {
    MenuItem::listHolds(holds);
    // Hidden sub items are not children, so they have to be reported here.
    holds.insert(holds.end(), _subItems.begin(), _subItems.end());
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index == _selectedIndex)
        return;
    if (index >= static_cast<unsigned int>(_subItems.size())) {
        log("MenuItemToggle::setSelectedIndex: index %u is past the %d sub items", index,
            static_cast<int>(_subItems.size()));
        return;
    }
    // Stored before the old item is removed, so that a handler choosing another index during the
    // removal shows up in the test below.
    _selectedIndex = index;
    if (_selectedItem)
        _selectedItem->removeFromParentAndCleanup(false);
    // The shown item's exit handlers may have changed the sub items, or chosen another.
    if (_selectedIndex != index || index >= static_cast<unsigned int>(_subItems.size()))
        return;
    // Holds the item through addChild, whose handlers may drop it from the list.
    const RefPtr<MenuItem> item(_subItems.at(index));
    addChild(item.get());
    // Kept only once the add took it: an item of another parent stays where it is.
    if (item->getParent() != this)
        return;
    _selectedItem = item.get();
    const Size& size = _selectedItem->getContentSize();
    setContentSize(size);
    // An item of 80 by 40 is placed at (40, 20).
    _selectedItem->setPosition(Vec2(size.width / 2, size.height / 2));
}

// The shown item taken away by any route: the next selection must not remove it again.
void MenuItemToggle::onChildDetached(Node* child) {
    MenuItem::onChildDetached(child);
    if (child == _selectedItem)
        _selectedItem = nullptr;
}

MenuItem* MenuItemToggle::getSelectedItem() {
    // kNoSelection is larger than any real index, so this test covers it as well as an index left
    // behind by a shorter list.
    if (_selectedIndex >= static_cast<unsigned int>(_subItems.size()))
        return nullptr;
    return _subItems.at(_selectedIndex);
}

void MenuItemToggle::activate() {
    if (!_enabled)
        return;
    // With three items, index 2 gives 3 % 3 = 0 and starts again. From kNoSelection the unsigned
    // addition wraps to 0, so the first activation shows the first item. With a single item the
    // index stays 0 and nothing is swapped.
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
    // Hidden items are updated too, so that one shown later has the toggle's state.
    for (MenuItem* item : _subItems)
        item->setEnabled(enabled);
}

void MenuItemToggle::cleanup() {
    // A copy that holds them: a cleanup handler may change the items.
    const Vector<MenuItem*> items = _subItems;
    // An item that an earlier handler took out of the list is skipped.
    for (MenuItem* item : items)
        if (_subItems.contains(item))
            item->cleanup();
    Node::cleanup();
}

} // namespace gx
