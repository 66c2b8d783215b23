#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/BindingAnnotations.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Vec2.h"
#include "ui/Layout.h"

namespace gx {
namespace ui {

// Shows one page at a time out of a row (or column) of pages placed side by side at whole
// multiples of the view's size. A drag moves them all; on release the view turns to the
// next or previous page when the drag went far enough, else back, in a linear 0.2 s
// movement that ends with a TURNING event.
class PageView : public Layout {
public:
    enum class PageDirection : std::int32_t { HORIZONTAL = 0, VERTICAL = 1 };
    enum class PageMoveDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    // The number reaches the scripts and the widget event callback.
    enum class EventType { TURNING = 0 };
    typedef std::function<void(Ref*, EventType)> PageViewCallback;

    // Autoreleased; null when init fails.
    static PageView* create();
    // The object factory's creator.
    static Ref* createInstance();

    PageView();
    ~PageView() override;

    bool init() override;
    std::string getDescription() const override;
    void onEnter() override;
    // Steps the page movement only: it replaces a script update handler registered on the view.
    void update(float dt) override;

    // Pages; null pages, pages already in the view and invalid indexes are ignored.
    void addPage(GX_NOT_NULL Layout* page);
    // An index at or beyond the count appends; the current index does not shift.
    void insertPage(GX_NOT_NULL Layout* page, int index);
    void removePage(Layout* page);
    void removePageAtIndex(ssize_t index);
    // Keeps the current index until the next layout pass.
    void removeAllPages();
    // Beyond the pages, with forceCreate, the widget goes on a new page of the view's size
    // appended whatever the index.
    void addWidgetToPage(GX_NOT_NULL Widget* widget, ssize_t pageIdx, bool forceCreate);
    Vector<Layout*>& getPages() { return _pages; }
    // Null outside 0..count - 1.
    Layout* getPage(ssize_t index) const;

    ssize_t getCurPageIndex() const { return _curPageIndex; }
    // Placed at the next layout pass, without movement or event.
    void setCurPageIndex(ssize_t index);
    // A 0.2 s movement ending with TURNING, also to the current page.
    void scrollToPage(ssize_t index);

    // Takes effect at the next placement or size change.
    void setDirection(PageDirection direction) { _direction = direction; }
    PageDirection getDirection() const { return _direction; }

    // How far the current page must be dragged to turn; half the view's length (stored at
    // the first release) unless a custom one is used.
    void setCustomScrollThreshold(float threshold);
    float getCustomScrollThreshold() const { return _customScrollThreshold; }
    void setUsingCustomScrollThreshold(bool use) { _usingCustomScrollThreshold = use; }
    bool isUsingCustomScrollThreshold() const { return _usingCustomScrollThreshold; }

    // Replaces the page-turning callback.
    void addEventListener(const PageViewCallback& callback);

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // The view places its pages itself: the type stays ABSOLUTE.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    // Every page movement, short or long, takes this many seconds.
    static constexpr float kPageTurnTime = 0.2f;

protected:
    // Also the pages.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void handleSizeChanged() override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;
    void cloneChildWidgets(Widget* model) override;

    // Moves every page by the offset, clamped where an end page would pass the edge;
    // false when clamped or without pages.
    virtual bool dragPages(const Vec2& offset);
    virtual void onPageDragMoved(Touch* touch);
    virtual void onPageDragReleased(Touch* touch);

    // A page that leaves the view, by any route, leaves the pages.
    void onChildDetached(Node* child) override;
    void shiftPages(const Vec2& offset);
    void stepPageScroll(float dt);
    void firePageTurning();

    bool _autoScrolling = false;
    float _autoScrollDistance = 0.0f;
    float _autoScrollSpeed = 0.0f;
    PageMoveDirection _autoScrollDirection = PageMoveDirection::LEFT;
    PageDirection _direction = PageDirection::HORIZONTAL;
    ssize_t _curPageIndex = -1;
    Vector<Layout*> _pages;
    PageMoveDirection _touchMoveDirection = PageMoveDirection::LEFT;
    float _lowBoundary = 0.0f;
    float _highBoundary = 0.0f;
    float _customScrollThreshold = 0.0f;
    bool _usingCustomScrollThreshold = false;
    float _childFocusCancelOffset = 5.0f;
    PageViewCallback _pageViewEventCallback;
    // The child whose touch drives the pages: the first that began among those touching.
    TouchingChild _drivingChild;
};

} // namespace ui
} // namespace gx
