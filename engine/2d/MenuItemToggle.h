#pragma once

#include "2d/MenuItem.h"
#include "base/BindingAnnotations.h"

namespace gx {

// An item that shows one of its sub items at a time and moves to the next one, round
// the list, each time it is activated.
class MenuItemToggle : public MenuItem {
public:
    // Autoreleased, without sub items.
    static MenuItemToggle* create();
    // Autoreleased, showing the one item.
    static MenuItemToggle* create(MenuItem* item);

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new") bool initWithItem(MenuItem* item);

    // Null, or an item that is this toggle or holds it (one above it, say), which would never
    // be freed, is refused with a log line, and false.
    bool addSubItem(MenuItem* item);
    // As addSubItem for each item; one refused leaves the list as it was.
    bool setSubItems(const Vector<MenuItem*>& items);
    const Vector<MenuItem*>& getSubItems() const { return _subItems; }

    // Shows sub item index at the toggle's centre; the toggle takes its size. An index
    // past the sub items (any index when there are none) logs and changes nothing.
    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return _selectedIndex; }
    // Null while no sub item is shown.
    MenuItem* getSelectedItem();

    // The next index first, so the callback already sees it.
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void cleanup() override;

    static constexpr unsigned int kNoSelection = 4294967295u;

protected:
    // Also the sub items.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void onChildDetached(Node* child) override;
    bool mayHoldSubItem(const MenuItem* item, const char* operation) const;

    unsigned int _selectedIndex = kNoSelection;
    MenuItem* _selectedItem = nullptr; // a child
    Vector<MenuItem*> _subItems;
};

} // namespace gx
