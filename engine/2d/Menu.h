#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/BindingAnnotations.h"
#include "base/TrackedRef.h"
#include "base/Value.h"

namespace gx {

class Camera;
class MenuItem;

// IDLE: no touch tracked; TRACKING: a touch that began on an item is tracked.
enum class MenuState : int { IDLE = 0, TRACKING = 1 };

// A layer that turns one finger at a time into item activations: it claims a touch that
// begins on one of its enabled, visible items, keeps the item under the finger selected
// while it moves, and activates the item under the finger when it lifts. It also lines
// its items up in a column, a row or a grid.
class Menu : public Layer {
public:
    // Autoreleased; null when initialisation fails.
    static Menu* create();
    // Items take local z orders 0, 1, 2, ... in list order.
    static Menu* createWithArray(const Vector<MenuItem*>& items);
    // Null-terminated.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithItem(MenuItem* item);

    bool init() override;
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithArray(const Vector<MenuItem*>& items);
    std::string getDescription() const override;

    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }

    // Alignments place the children around the menu's origin; the menu stays where it is.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // counts[r] items in row r, top row first; counts[c] items in column c, left first.
    // Counts that are not all positive or do not add up to the children log and change
    // nothing.
    void alignItemsInColumns(const ValueVector& counts);
    void alignItemsInRows(const ValueVector& counts);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void onEnter() override;
    void onExit() override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    MenuState getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

    // The first enabled, visible item child under the touch as seen through the camera.
    virtual MenuItem* itemForTouch(Touch* touch, const Camera* camera);

protected:
    bool countsCoverChildren(const ValueVector& counts, const char* operation) const;
    void onChildDetached(Node* child) override;

    bool _enabled = false;
    MenuState _state = MenuState::IDLE;
    MenuItem* _selectedItem = nullptr; // a child; cleared when it leaves
    TrackedRef<const Camera> _selectedWithCamera;
};

} // namespace gx
