#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Vec2.h"
#include "ui/ScrollView.h"

namespace gx {
namespace ui {

// A scroll view whose widget children are items laid out one after another by the inner
// container's linear layout. It tells which item was touched, scrolls or jumps to an item
// at a chosen place of the view and can snap an item to an anchor after every drag.
class ListView : public ScrollView {
public:
    enum class ListGravity : std::int32_t {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5
    };
    enum class MagneticType : std::int32_t {
        NONE = 0,
        CENTER = 1,
        BOTH_ENDS = 2,
        LEFT = 3,
        RIGHT = 4,
        TOP = 5,
        BOTTOM = 6
    };
    // The numbers reach the scripts and the widget event callback.
    enum class EventType { ITEM_SELECT_STARTED = 0, ITEM_SELECT_ENDED = 1 };
    typedef std::function<void(Ref*, EventType)> ListViewCallback;

    // Autoreleased; null when init fails.
    static ListView* create();
    // The object factory's creator.
    static Ref* createInstance();

    ListView();
    ~ListView() override;

    bool init() override;
    std::string getDescription() const override;

    // Every widget child becomes an item.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;

    // Items. Null models are ignored; the default-item operations clone the model and do
    // nothing without one. A model that is this list or holds it (one above it, say), which
    // would never be freed, is refused with a log line, and false.
    bool setItemModel(Widget* model);
    void pushBackDefaultItem();
    void insertDefaultItem(ssize_t index);
    void pushBackCustomItem(GX_NOT_NULL Widget* item);
    // Refused, with a log line, for an index outside 0 to the item count.
    void insertCustomItem(GX_NOT_NULL Widget* item, ssize_t index);
    void removeItem(ssize_t index);
    void removeLastItem();
    void removeAllItems();
    // Null outside 0..count - 1.
    Widget* getItem(ssize_t index) const;
    Vector<Widget*>& getItems() { return _items; }
    // -1 for null or a widget that is not an item.
    ssize_t getIndex(Widget* item) const;

    // Layout; each setter does nothing for the value it already has.
    void setGravity(ListGravity gravity);
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setPadding(float left, float top, float right, float bottom);
    void setLeftPadding(float padding);
    void setTopPadding(float padding);
    void setRightPadding(float padding);
    void setBottomPadding(float padding);
    float getLeftPadding() const { return _leftPadding; }
    float getTopPadding() const { return _topPadding; }
    float getRightPadding() const { return _rightPadding; }
    float getBottomPadding() const { return _bottomPadding; }

    // Magnetic scrolling: after each drag an item comes to rest at the type's anchor.
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    void setMagneticAllowedOutOfBoundary(bool allowed);
    bool getMagneticAllowedOutOfBoundary() const { return _magneticAllowedOutOfBoundary; }
    // Negative durations are ignored.
    void setScrollDuration(float seconds);
    float getScrollDuration() const { return _scrollDuration; }

    // Item queries; positions in the inner container's space, anchors as fractions of the
    // item and ratios as fractions of the view.
    Widget* getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) const;
    Widget* getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                  const Vec2& itemAnchorPoint) const;
    Widget* getCenterItemInCurrentView() const;
    // Null unless the list is horizontal.
    Widget* getLeftmostItemInCurrentView() const;
    Widget* getRightmostItemInCurrentView() const;
    // Null unless the list is vertical.
    Widget* getTopmostItemInCurrentView() const;
    Widget* getBottommostItemInCurrentView() const;

    // Puts the item's anchor point at the ratio point of the view; invalid indexes are
    // ignored.
    void jumpToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint);
    void scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                      float timeInSec);

    ssize_t getCurSelectedIndex() const { return _curSelectedIndex; }
    // A valid index is selected and reported as ITEM_SELECT_ENDED; others are ignored.
    void setCurSelectedIndex(int index);
    // The item-selection callback; the scroll view's scroll-event form stays beside it.
    void addEventListener(const ListViewCallback& callback);
    using ScrollView::addEventListener;

    // Only marks the items for the next layout pass.
    void requestDoLayout() override;
    void doLayout() override;
    void setDirection(ScrollDirection direction) override;

    // The jumps lay the items out first.
    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;

    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // The anchor of each magnetic type, as a fraction of the view and of the item.
    static Vec2 magneticAnchorOf(MagneticType type);

protected:
    // Also the items and the model.
    void listHolds(std::vector<const Ref*>& holds) const override;

    // An item that leaves the container, by any route, leaves the items and the selection.
    void onInnerChildDetached(Node* child) override;
    void handleSizeChanged() override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;
    void cloneChildWidgets(Widget* model) override;
    Vec2 measureOutOfBoundary(const Vec2& addition) override;
    void startDecelerationScroll(const Vec2& delta, const Vec2& velocity) override;
    void onDragReleased(Touch* touch) override;

    virtual void markItemsChanged();
    // Lists a widget the inner container took; a child the add refused is not an item.
    void listItem(Node* child);
    virtual void applyItemLayoutParameter(Widget* item);

    // The margin and gravity of the item at the index of a list of `count` items.
    void applyItemLayoutParameterAt(Widget* item, ssize_t index, ssize_t count);
    void fitInnerContainerToItems();
    static Vec2 itemAnchorPosition(const Widget* item, const Vec2& anchor);
    Widget* searchClosestItem(const Vec2& target, const Vec2& anchor, ssize_t first, ssize_t last,
                              float firstDistance, float lastDistance) const;
    Vec2 itemDestination(const Vec2& positionRatioInView, const Widget* item,
                         const Vec2& itemAnchorPoint) const;
    void snapToMagneticItem();
    void fireItemSelectEvent(TouchEventType phase);

    RefPtr<Widget> _model;
    Vector<Widget*> _items;
    ListGravity _gravity = ListGravity::CENTER_VERTICAL;
    MagneticType _magneticType = MagneticType::NONE;
    bool _magneticAllowedOutOfBoundary = true;
    float _itemsMargin = 0.0f;
    float _leftPadding = 0.0f;
    float _topPadding = 0.0f;
    float _rightPadding = 0.0f;
    float _bottomPadding = 0.0f;
    float _scrollDuration = 1.0f;
    ssize_t _curSelectedIndex = -1;
    bool _innerLayoutDirty = true;
    ListViewCallback _listViewEventCallback;
};

} // namespace ui
} // namespace gx
