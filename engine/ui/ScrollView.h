#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "base/RefPtr.h"
#include "base/Types.h"
#include "math/Vec2.h"
#include "ui/Layout.h"

namespace gx {
namespace ui {

class ScrollViewBar;

// A clipping layout whose widget children live in one inner container that the user drags;
// after release the container keeps moving (inertia), comes back from the edges when
// bouncing is on, and scrolls or jumps to edges, corners and percentages on request. What
// happens is told through scroll events; one or two scroll bars show the visible part.
//
// ScrollView.cpp holds life, children, sizes, bars, layout and the clone; ScrollViewMotion.cpp
// the drag, the automatic scrolls, the destinations and the touch handling.
class ScrollView : public Layout {
public:
    enum class ScrollDirection : std::int32_t { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    // The numbers reach the scripts and the widget event callback.
    enum class EventType {
        SCROLLED_TO_TOP = 0,
        SCROLLED_TO_BOTTOM = 1,
        SCROLLED_TO_LEFT = 2,
        SCROLLED_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCED_TOP = 5,
        BOUNCED_BOTTOM = 6,
        BOUNCED_LEFT = 7,
        BOUNCED_RIGHT = 8,
        CONTAINER_MOVED = 9,
        DRAG_SCROLL_BEGAN = 10,
        DRAG_SCROLL_ENDED = 11,
        AUTO_SCROLL_FINISHED = 12,
    };
    enum class BoundaryEdge { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };
    typedef std::function<void(Ref*, EventType)> ScrollViewCallback;

    // Autoreleased; null when init fails.
    static ScrollView* create();
    // The object factory's creator.
    static Ref* createInstance();

    ScrollView();
    ~ScrollView() override;

    bool init() override;
    std::string getDescription() const override;
    void onEnter() override;
    // Steps the automatic scroll and wipes the drag samples every 0.1 s; it replaces a
    // script update handler registered on the view.
    void update(float dt) override;

    // Children live in the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    Layout* getInnerContainer() const { return _innerContainer.get(); }
    // A size below the view's is enlarged to it; stops any automatic scroll.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    virtual void setDirection(ScrollDirection direction);
    ScrollDirection getDirection() const { return _direction; }

    virtual void stopAutoScroll();
    // Automatic scrolls; the corner and both-direction forms only for the direction BOTH.
    virtual void scrollToBottom(float timeInSec, bool attenuated);
    virtual void scrollToTop(float timeInSec, bool attenuated);
    virtual void scrollToLeft(float timeInSec, bool attenuated);
    virtual void scrollToRight(float timeInSec, bool attenuated);
    virtual void scrollToTopLeft(float timeInSec, bool attenuated);
    virtual void scrollToTopRight(float timeInSec, bool attenuated);
    virtual void scrollToBottomLeft(float timeInSec, bool attenuated);
    virtual void scrollToBottomRight(float timeInSec, bool attenuated);
    virtual void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);
    // Immediate moves; one out of boundary bounces back when bouncing is on.
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);

    // 0 at the top (left), 100 at the bottom (right); 0 when the inner container is exactly
    // as large as the view on that axis.
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    // (horizontal, vertical).
    Vec2 getScrolledPercentBothDirection() const;
    bool isScrolling() const { return _scrolling; }
    bool isAutoScrolling() const { return _autoScrolling; }

    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    void setTouchTotalTimeThreshold(float seconds) { _touchTotalTimeThreshold = seconds; }
    float getTouchTotalTimeThreshold() const { return _touchTotalTimeThreshold; }

    // Scroll bars.
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    void setScrollBarPositionFromCorner(const Vec2& positionFromCorner);
    void setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner);
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& positionFromCorner);
    // (0, 0) without the bar.
    Vec2 getScrollBarPositionFromCornerForVertical() const;
    Vec2 getScrollBarPositionFromCornerForHorizontal() const;
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const;
    void setScrollBarColor(const Color3B& color);
    Color3B getScrollBarColor() const;
    void setScrollBarOpacity(std::uint8_t opacity);
    std::uint8_t getScrollBarOpacity() const;
    void setScrollBarAutoHideEnabled(bool enabled);
    bool isScrollBarAutoHideEnabled() const;
    void setScrollBarAutoHideTime(float seconds);
    float getScrollBarAutoHideTime() const;

    // Replaces the stored callback.
    virtual void addEventListener(const ScrollViewCallback& callback);

    // Layout type and focus search belong to the inner container.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // The drag distance in inches beyond which a child's touch becomes a scroll.
    static constexpr float kChildFocusCancelDistance = 0.04375f;

protected:
    // Also its inner container and scroll bars.
    void listHolds(std::vector<const Ref*>& holds) const override;

    class InnerContainer;

    // A widget child left the inner container, by any route; it still lives.
    virtual void onInnerChildDetached(Node* child);
    void createRenderers() override;
    void handleSizeChanged() override;
    Widget* createCloneInstance() override;
    void copyTypeSpecificProperties(Widget* model) override;
    void cloneChildWidgets(Widget* model) override;

    virtual void createScrollBars();
    virtual void destroyScrollBars();
    // How far the container would be out of boundary after the extra move: the vector
    // that brings it back inside.
    virtual Vec2 measureOutOfBoundary(const Vec2& addition);
    // The same against the given boundaries; a zero addition reads and fills the cache.
    Vec2 measureOutOfBoundaryWithin(const Vec2& addition, float leftBoundary, float rightBoundary,
                                    float topBoundary, float bottomBoundary);
    virtual void shiftInnerContainer(const Vec2& delta, bool mayBounceBack);
    virtual void startDecelerationScroll(const Vec2& delta, const Vec2& velocity);
    virtual void dragInnerContainer(const Vec2& delta);
    virtual void onDragPressed(Touch* touch);
    virtual void onDragMoved(Touch* touch);
    virtual void onDragReleased(Touch* touch);
    virtual float getAutoScrollEndTolerance() const;

    bool isOutOfBoundaryAt(BoundaryEdge edge);
    Vec2 outOfBoundaryAmount() { return measureOutOfBoundary(Vec2()); }
    Vec2 maskByDirection(const Vec2& vector) const;
    bool bounceBackIfOutOfBoundary();
    void fireScrollEvent(EventType type);
    void reportScrolling();
    bool resolveTouchPoints(Touch* touch, Vec2* current, Vec2* previous) const;
    void recordDragSample(const Vec2& displacement);
    Vec2 computeDragVelocity() const;
    void beginAutoScroll(const Vec2& delta, float timeInSec, bool attenuated);
    void beginAutoScrollTo(const Vec2& destination, float timeInSec, bool attenuated);
    bool checkAutoScrollBrake();
    void stepAutoScroll(float dt);
    void jumpTo(const Vec2& destination);
    void updateScrollBars();
    float pointsToInches(const Vec2& distance) const;

    RefPtr<Layout> _innerContainer; // a protected child, kept alive
    ScrollDirection _direction = ScrollDirection::VERTICAL;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    bool _pressed = false;
    float _childFocusCancelDistance = kChildFocusCancelDistance;
    std::deque<Vec2> _dragDisplacements;
    std::deque<float> _dragTimeDeltas;
    std::int64_t _previousSampleTime = 0;
    float _touchTotalTimeThreshold = 0.5f;
    bool _scrolling = false;
    bool _autoScrolling = false;
    bool _autoScrollAttenuated = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0.0f;
    float _autoScrollAccumulatedTime = 0.0f;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;
    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;
    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;
    bool _scrollBarEnabled = true;
    RefPtr<ScrollViewBar> _verticalScrollBar;   // a protected child, kept alive
    RefPtr<ScrollViewBar> _horizontalScrollBar; // a protected child, kept alive
    ScrollViewCallback _scrollViewEventCallback;
    float _sampleClearTimer = 0.0f;
};

} // namespace ui
} // namespace gx
