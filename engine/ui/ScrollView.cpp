/*
 * Scrolls an inner container, at least as large as the view, behind the view's clipped area. Child
 * calls on the view are passed on to that container, while the container and the scroll bars are
 * protected children of the view itself. setInnerContainerPosition moves the container, marks the
 * cached out-of-boundary amount stale and then tells the listeners; the update of each frame
 * drives auto scrolling and clears old drag samples. Listeners and child handlers may free the
 * view, so update, event firing and the calls that add or remove children hold it while they run.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <new>

#include "2d/CalloutHold.h"
#include "base/ObjectFactory.h"
#include "base/TrackedRef.h"
#include "ui/ScrollViewBar.h"

namespace gx {
namespace ui {

namespace {

// Ties the class name to createInstance, so that a view can be made from the name alone.
const ObjectFactory::TInfo scrollViewFactoryEntry("ScrollView", &ScrollView::createInstance);

const int kInnerContainerTag = 1;
const int kInnerContainerZOrder = 1;
// Above the container's order, so that the bars are drawn over the content.
const int kScrollBarZOrder = 2;

} // namespace

// The layout that holds the view's widget children: it tells the view of every child that
// leaves it, by whatever route.
class ScrollView::InnerContainer : public Layout {
public:
    static InnerContainer* create(ScrollView* view) {
        auto* container = new (std::nothrow) InnerContainer();
        if (container && container->init()) {
            // Set only after init has succeeded; a child detached before that would find no view
            // and be handled by Layout alone.
            container->_view.reset(view);
            container->autorelease();
            return container;
        }
        delete container;
        return nullptr;
    }

protected:
    void onChildDetached(Node* child) override {
        // The base class finishes its own work first, so the view hears of the child after Layout
        // has dealt with its leaving.
        Layout::onChildDetached(child);
        // A container that a script took out of its view may outlive it.
        if (ScrollView* view = _view.get())
            view->onInnerChildDetached(child);
    }

private:
    // Does not own the view: the view already holds the container, and an owning reference back
    // would keep both alive for good.
    TrackedRef<ScrollView> _view;
};

ScrollView* ScrollView::create() {
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// The form the factory entry needs, returning the base type. The view is autoreleased, so a caller
// that keeps it must retain it.
Ref* ScrollView::createInstance() {
    return create();
}

ScrollView::ScrollView() = default;

// The protected child list releases the bars and the inner container.
ScrollView::~ScrollView() = default;

bool ScrollView::init() {
    // Has to come first: the container is made in createRenderers, and the lines below use it
    // without a null test.
    if (!Layout::init())
        return false;
    // A scroll view keeps its own touches from its parent.
    setTouchEnabled(true);
    setPropagateTouchEvents(false);
    setClippingEnabled(true);
    // The container covers the whole view, so it is kept out of touch handling and leaves the
    // touches to the view.
    _innerContainer->setTouchEnabled(false);
    if (_scrollBarEnabled)
        createScrollBars();
    return true;
}

std::string ScrollView::getDescription() const {
    return "ScrollView";
}

void ScrollView::createRenderers() {
    Layout::createRenderers();
    // Made after Layout's own renderers and before anything that sizes the view or adds children,
    // since those calls go straight to the container.
    _innerContainer.reset(InnerContainer::create(this));
    skipFarChildren(_innerContainer.get());
    _innerContainer->setColor(Color3B(255, 255, 255));
    _innerContainer->setOpacity(255);
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    // Added as a protected child because the view's own addChild would try to put the container
    // into itself.
    addProtectedChild(_innerContainer.get(), kInnerContainerZOrder, kInnerContainerTag);
}

void ScrollView::onEnter() {
    Layout::onEnter();
    // Without this, update would not be called, so auto scrolling would stand still and old drag
    // samples would pile up.
    scheduleUpdate();
}

void ScrollView::update(float dt) {
    // Held: a listener may remove the view at any scroll event of the step.
    RefPtr<ScrollView> hold(this);
    if (_autoScrolling)
        stepAutoScroll(dt);
    // Runs freely: at release the velocity comes from the samples since the last wipe.
    _sampleClearTimer += dt;
    // With steps of 0.03 seconds the timer reaches 0.12 at the fourth step and both lists are
    // emptied. They are cleared together so that displacements and time deltas stay matched, and
    // the timer restarts at zero, dropping the excess.
    if (_sampleClearTimer >= 0.1f) {
        _sampleClearTimer = 0.0f;
        _dragDisplacements.clear();
        _dragTimeDeltas.clear();
    }
}

void ScrollView::addChild(Node* child) {
    // The child's own order and tag are read here, so a null child is passed over before the full
    // overload is reached.
    if (child)
        addChild(child, child->getLocalZOrder(), child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder) {
    if (child)
        addChild(child, localZOrder, child->getTag());
}

// The view's own add and remove calls hold the view too: the child's handlers may free it, and
// a wrapper (a list's) goes on with it afterwards.
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    // Taken before the container is called, so that the view outlives whatever the child's
    // handlers do during the add.
    const CalloutHold keep(this);
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    const CalloutHold keep(this);
    _innerContainer->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const {
    return _innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    return _innerContainer->getChildByName(name);
}

Vector<Node*>& ScrollView::getChildren() {
    // The container's list, so the bars and the container itself do not appear in it. Changing it
    // through this reference goes past the holds taken in addChild and removeChild.
    return _innerContainer->getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const {
    // The cast picks the const overload; through the plain pointer the call would choose the one
    // that returns a list open to change.
    return static_cast<const Layout*>(_innerContainer.get())->getChildren();
}

ssize_t ScrollView::getChildrenCount() const {
    return _innerContainer->getChildrenCount();
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    const CalloutHold keep(this);
    _innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    const CalloutHold keep(this);
    _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

// The plain view keeps no records about its children, so one that leaves needs no work here.
void ScrollView::onInnerChildDetached(Node* /*child*/) {}

void ScrollView::handleSizeChanged() {
    Layout::handleSizeChanged();
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    const Size innerSize = _innerContainer->getContentSize();
    // The container grows with the view but does not shrink with it, so it still covers the view
    // on both axes.
    _innerContainer->setContentSize(
        Size(std::max(innerSize.width, _contentSize.width), std::max(innerSize.height, _contentSize.height)));
    // Lines the tops up. With a view 400 high and a container 500 high, y is 400 - 500 = -100,
    // which puts the container's top edge at 400. Any earlier scroll position is given up.
    setInnerContainerPosition(Vec2(0.0f, _contentSize.height - _innerContainer->getContentSize().height));
    // A size change is no scroll: the bars stay hidden until the first one.
    const Vec2 amount = outOfBoundaryAmount();
    if (_verticalScrollBar)
        _verticalScrollBar->fitToContainer(amount);
    if (_horizontalScrollBar)
        _horizontalScrollBar->fitToContainer(amount);
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    const Size oldSize = _innerContainer->getContentSize();
    // A request below the view's size is enlarged to it.
    _innerContainer->setContentSize(Size(std::max(size.width, width), std::max(size.height, height)));
    // Read back because the size in force may be larger than the one asked for.
    const Size newSize = _innerContainer->getContentSize();

    // Keeps the top edge in place, as y runs upwards. Growing from 300 to 500 gives -200, so the
    // added height goes below.
    const float offsetY = oldSize.height - newSize.height;
    // The left edge stays put unless the right edge has come inside the view. In a view 300 wide,
    // a container at -200 shrinking from 500 to 400 ends at 200; the shift of 100 brings its right
    // edge back to 300.
    const float offsetX = _innerContainer->getRightBoundary() <= width ? oldSize.width - newSize.width : 0.0f;
    if (offsetX != 0.0f || offsetY != 0.0f)
        setInnerContainerPosition(getInnerContainerPosition() + Vec2(offsetX, offsetY));

    // Keep the container covering the view; a later test overrides an earlier one.
    Vec2 position = getInnerContainerPosition();
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    // The formula puts the left edge at 0 for whatever anchor the container has.
    if (_innerContainer->getLeftBoundary() > 0.0f)
        position.x = anchor.x * newSize.width;
    if (_innerContainer->getRightBoundary() < width)
        position.x = width - (1.0f - anchor.x) * newSize.width;
    if (position.y > 0.0f)
        position.y = anchor.y * newSize.height;
    if (_innerContainer->getTopBoundary() < height)
        position.y = height - (1.0f - anchor.y) * newSize.height;
    setInnerContainerPosition(position);

    // A zero amount can be passed because the container has just been placed to cover the view.
    if (_verticalScrollBar)
        _verticalScrollBar->fitToContainer(Vec2());
    if (_horizontalScrollBar)
        _horizontalScrollBar->fitToContainer(Vec2());
    // A running auto scroll works from a start position and target chosen for the old size.
    stopAutoScroll();
}

const Size& ScrollView::getInnerContainerSize() const {
    return _innerContainer->getContentSize();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    const Vec2& current = _innerContainer->getPosition();
    // An unchanged position ends here, so a listener that sets the same position again does not
    // start a loop of events.
    if (position.x == current.x && position.y == current.y)
        return;
    _innerContainer->setPosition(position);
    // Must precede the edge tests below, which would otherwise answer from the amount cached for
    // the old position.
    _outOfBoundaryAmountDirty = true;
    if (_bounceEnabled) {
        static const struct {
            BoundaryEdge edge;
            EventType event;
        } bounces[] = {
            {BoundaryEdge::TOP, EventType::BOUNCED_TOP},
            {BoundaryEdge::BOTTOM, EventType::BOUNCED_BOTTOM},
            {BoundaryEdge::LEFT, EventType::BOUNCED_LEFT},
            {BoundaryEdge::RIGHT, EventType::BOUNCED_RIGHT},
        };
        // Pushing past a corner fires two bounce events, one for each edge. The amount is asked
        // for anew each time, so a move made by one listener counts for the next test.
        for (const auto& bounce : bounces) {
            if (isOutOfBoundaryAt(bounce.edge))
                fireScrollEvent(bounce.event);
        }
    }
    fireScrollEvent(EventType::CONTAINER_MOVED);
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return _innerContainer->getPosition();
}

void ScrollView::setDirection(ScrollDirection direction) {
    _direction = direction;
    if (_scrollBarEnabled) {
        // The new bars start with their own defaults: width, colour and the like were kept only in
        // the old bars. Set the direction before styling them.
        destroyScrollBars();
        createScrollBars();
    }
}

void ScrollView::addEventListener(const ScrollViewCallback& callback) {
    _scrollViewEventCallback = callback;
}

void ScrollView::fireScrollEvent(EventType type) {
    // Keeps the view alive between the two notifications, since the first listener may drop the
    // last other reference.
    RefPtr<ScrollView> hold(this);
    // Called through a copy, so a listener may replace or clear the stored callback without
    // destroying the function that is running.
    if (ScrollViewCallback callback = _scrollViewEventCallback)
        callback(this, type);
    dispatchWidgetEvent(static_cast<int>(type));
}

void ScrollView::reportScrolling() {
    if (!_scrolling) {
        // Set before the event, so that a listener which scrolls further does not cause a second
        // begin event.
        _scrolling = true;
        fireScrollEvent(EventType::DRAG_SCROLL_BEGAN);
    }
    fireScrollEvent(EventType::SCROLLING);
}

Vec2 ScrollView::measureOutOfBoundary(const Vec2& addition) {
    return measureOutOfBoundaryWithin(addition, _leftBoundary, _rightBoundary, _topBoundary, _bottomBoundary);
}

// Measures how far the container must move to cover the boundaries again, once the addition is
// applied. A zero addition asks about the present position, and that answer is cached until the
// container is moved.
Vec2 ScrollView::measureOutOfBoundaryWithin(const Vec2& addition, float leftBoundary, float rightBoundary,
                                            float topBoundary, float bottomBoundary) {
    const bool zeroAddition = addition.x == 0.0f && addition.y == 0.0f;
    if (zeroAddition && !_outOfBoundaryAmountDirty)
        return _outOfBoundaryAmount;
    const float left = _innerContainer->getLeftBoundary() + addition.x;
    const float right = _innerContainer->getRightBoundary() + addition.x;
    const float top = _innerContainer->getTopBoundary() + addition.y;
    const float bottom = _innerContainer->getBottomBoundary() + addition.y;
    Vec2 amount;
    // The sign is that of the move back: a left edge at 10 with the boundary at 0 gives -10. The
    // left test comes first, so it decides when both edges are inside.
    if (left > leftBoundary)
        amount.x = leftBoundary - left;
    else if (right < rightBoundary)
        amount.x = rightBoundary - right;
    // A top edge at 280 with the boundary at 300 gives 20. When neither side has a gap, the
    // component stays zero.
    if (top < topBoundary)
        amount.y = topBoundary - top;
    else if (bottom > bottomBoundary)
        amount.y = bottomBoundary - bottom;
    // Only the answer for the present position is stored; one for a planned move would be wrong
    // for later callers.
    if (zeroAddition) {
        _outOfBoundaryAmount = amount;
        _outOfBoundaryAmountDirty = false;
    }
    return amount;
}

// Reads the edge from the sign: positive y is a gap at the top and negative y one at the bottom;
// negative x is a gap on the left and positive x one on the right.
bool ScrollView::isOutOfBoundaryAt(BoundaryEdge edge) {
    const Vec2 amount = outOfBoundaryAmount();
    switch (edge) {
    case BoundaryEdge::TOP:
        return amount.y > 0.0f;
    case BoundaryEdge::BOTTOM:
        return amount.y < 0.0f;
    case BoundaryEdge::LEFT:
        return amount.x < 0.0f;
    default:
        return amount.x > 0.0f;
    }
}

// Drops the component the view may not scroll along: a vector of 5, 8 becomes 0, 8 in a vertical
// view and stays whole when both directions are allowed.
Vec2 ScrollView::maskByDirection(const Vec2& vector) const {
    switch (_direction) {
    case ScrollDirection::VERTICAL:
        return Vec2(0.0f, vector.y);
    case ScrollDirection::HORIZONTAL:
        return Vec2(vector.x, 0.0f);
    default:
        return vector;
    }
}

void ScrollView::updateScrollBars() {
    const Vec2 amount = outOfBoundaryAmount();
    if (_verticalScrollBar)
        _verticalScrollBar->updateForScroll(amount);
    if (_horizontalScrollBar)
        _horizontalScrollBar->updateForScroll(amount);
}

void ScrollView::createScrollBars() {
    // Stated as "not horizontal" so that a view scrolling both ways gets both bars. The null test
    // keeps a repeated call from adding a second one.
    if (_direction != ScrollDirection::HORIZONTAL && !_verticalScrollBar) {
        _verticalScrollBar.reset(ScrollViewBar::create(this, ScrollDirection::VERTICAL));
        // Kept only once it is a protected child (the tree's depth cap may refuse it).
        if (_verticalScrollBar && !tryAddProtectedChild(_verticalScrollBar.get(), kScrollBarZOrder))
            _verticalScrollBar.reset();
    }
    if (_direction != ScrollDirection::VERTICAL && !_horizontalScrollBar) {
        _horizontalScrollBar.reset(ScrollViewBar::create(this, ScrollDirection::HORIZONTAL));
        if (_horizontalScrollBar && !tryAddProtectedChild(_horizontalScrollBar.get(), kScrollBarZOrder))
            _horizontalScrollBar.reset();
    }
}

void ScrollView::destroyScrollBars() {
    if (_verticalScrollBar) {
        // Taken out of the tree before the reference is dropped, since the removal needs the
        // pointer.
        removeProtectedChild(_verticalScrollBar.get(), true);
        _verticalScrollBar.reset();
    }
    if (_horizontalScrollBar) {
        removeProtectedChild(_horizontalScrollBar.get(), true);
        _horizontalScrollBar.reset();
    }
}

void ScrollView::setScrollBarEnabled(bool enabled) {
    if (_scrollBarEnabled == enabled)
        return;
    if (_scrollBarEnabled)
        destroyScrollBars();
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled)
        createScrollBars();
}

// Reaches the bars that the direction allows. The value is stored in the bars alone, so with the
// bars switched off the call has no effect.
void ScrollView::setScrollBarPositionFromCorner(const Vec2& positionFromCorner) {
    if (_direction != ScrollDirection::HORIZONTAL)
        setScrollBarPositionFromCornerForVertical(positionFromCorner);
    if (_direction != ScrollDirection::VERTICAL)
        setScrollBarPositionFromCornerForHorizontal(positionFromCorner);
}

void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner) {
    if (_verticalScrollBar)
        _verticalScrollBar->setPositionFromCorner(positionFromCorner);
}

void ScrollView::setScrollBarPositionFromCornerForHorizontal(const Vec2& positionFromCorner) {
    if (_horizontalScrollBar)
        _horizontalScrollBar->setPositionFromCorner(positionFromCorner);
}

Vec2 ScrollView::getScrollBarPositionFromCornerForVertical() const {
    return _verticalScrollBar ? _verticalScrollBar->getPositionFromCorner() : Vec2();
}

Vec2 ScrollView::getScrollBarPositionFromCornerForHorizontal() const {
    return _horizontalScrollBar ? _horizontalScrollBar->getPositionFromCorner() : Vec2();
}

void ScrollView::setScrollBarWidth(float width) {
    if (_verticalScrollBar)
        _verticalScrollBar->setWidth(width);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setWidth(width);
}

float ScrollView::getScrollBarWidth() const {
    // The vertical bar answers when there is one. The setter gives both bars the same width, so
    // they differ only if a bar was changed directly.
    if (_verticalScrollBar)
        return _verticalScrollBar->getWidth();
    return _horizontalScrollBar ? _horizontalScrollBar->getWidth() : 0.0f;
}

void ScrollView::setScrollBarColor(const Color3B& color) {
    if (_verticalScrollBar)
        _verticalScrollBar->setColor(color);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setColor(color);
}

Color3B ScrollView::getScrollBarColor() const {
    if (_verticalScrollBar)
        return _verticalScrollBar->getColor();
    // White stands in when there is no bar, so the caller gets a usable colour without having to
    // test for one.
    return _horizontalScrollBar ? _horizontalScrollBar->getColor() : Color3B(255, 255, 255);
}

void ScrollView::setScrollBarOpacity(std::uint8_t opacity) {
    if (_verticalScrollBar)
        _verticalScrollBar->setOpacity(opacity);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setOpacity(opacity);
}

std::uint8_t ScrollView::getScrollBarOpacity() const {
    if (_verticalScrollBar)
        return _verticalScrollBar->getOpacity();
    return _horizontalScrollBar ? _horizontalScrollBar->getOpacity() : 255;
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled) {
    if (_verticalScrollBar)
        _verticalScrollBar->setAutoHideEnabled(enabled);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setAutoHideEnabled(enabled);
}

bool ScrollView::isScrollBarAutoHideEnabled() const {
    if (_verticalScrollBar)
        return _verticalScrollBar->isAutoHideEnabled();
    return _horizontalScrollBar ? _horizontalScrollBar->isAutoHideEnabled() : false;
}

void ScrollView::setScrollBarAutoHideTime(float seconds) {
    if (_verticalScrollBar)
        _verticalScrollBar->setAutoHideTime(seconds);
    if (_horizontalScrollBar)
        _horizontalScrollBar->setAutoHideTime(seconds);
}

float ScrollView::getScrollBarAutoHideTime() const {
    if (_verticalScrollBar)
        return _verticalScrollBar->getAutoHideTime();
    return _horizontalScrollBar ? _horizontalScrollBar->getAutoHideTime() : 0.0f;
}

void ScrollView::setLayoutType(Type type) {
    _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const {
    return _innerContainer->getLayoutType();
}

void ScrollView::doLayout() {
    // The inner container lays out its own children.
    _layoutDirty = false;
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    const Type type = getLayoutType();
    // In a row or column the next widget is sought among the container's children. For other
    // layout types the call goes to Widget directly, passing over Layout's version.
    if (type == Type::VERTICAL || type == Type::HORIZONTAL)
        return _innerContainer->findNextFocusedWidget(direction, current);
    return Widget::findNextFocusedWidget(direction, current);
}

Widget* ScrollView::createCloneInstance() {
    return create();
}

void ScrollView::cloneChildWidgets(Widget* model) {
    Layout::cloneChildWidgets(model);
}

void ScrollView::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<ScrollView*>(widget);
    // A model of another class is ignored, leaving this view as it was.
    if (!model)
        return;
    Layout::copyTypeSpecificProperties(model);
    // Before the bar settings, because changing the direction rebuilds the bars and would lose
    // them.
    setDirection(model->_direction);
    setInnerContainerPosition(model->getInnerContainerPosition());
    setInnerContainerSize(model->getInnerContainerSize());
    _topBoundary = model->_topBoundary;
    _bottomBoundary = model->_bottomBoundary;
    _leftBoundary = model->_leftBoundary;
    _rightBoundary = model->_rightBoundary;
    // The touch and auto-scroll state is copied after setInnerContainerSize, which ends by
    // stopping any auto scroll. A clone of a view in mid-scroll therefore carries on in its own
    // update.
    _pressed = model->_pressed;
    _childFocusCancelDistance = model->_childFocusCancelDistance;
    _dragDisplacements = model->_dragDisplacements;
    _dragTimeDeltas = model->_dragTimeDeltas;
    _previousSampleTime = model->_previousSampleTime;
    _scrolling = model->_scrolling;
    _autoScrolling = model->_autoScrolling;
    _autoScrollAttenuated = model->_autoScrollAttenuated;
    _autoScrollStartPosition = model->_autoScrollStartPosition;
    _autoScrollTargetDelta = model->_autoScrollTargetDelta;
    _autoScrollTotalTime = model->_autoScrollTotalTime;
    _autoScrollAccumulatedTime = model->_autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = model->_autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = model->_autoScrollBraking;
    _autoScrollBrakingStartPosition = model->_autoScrollBrakingStartPosition;
    _inertiaScrollEnabled = model->_inertiaScrollEnabled;
    _bounceEnabled = model->_bounceEnabled;
    // Copied after the container has been moved and resized, so the model's listener hears nothing
    // of those steps.
    _scrollViewEventCallback = model->_scrollViewEventCallback;
    _eventCallback = model->_eventCallback;
    // Creates the bars or removes them to match the model. It has to precede the settings below,
    // which do nothing without a bar.
    setScrollBarEnabled(model->_scrollBarEnabled);
    if (_scrollBarEnabled) {
        if (_direction != ScrollDirection::HORIZONTAL)
            setScrollBarPositionFromCornerForVertical(model->getScrollBarPositionFromCornerForVertical());
        if (_direction != ScrollDirection::VERTICAL)
            setScrollBarPositionFromCornerForHorizontal(model->getScrollBarPositionFromCornerForHorizontal());
        setScrollBarWidth(model->getScrollBarWidth());
        setScrollBarColor(model->getScrollBarColor());
        setScrollBarAutoHideEnabled(model->isScrollBarAutoHideEnabled());
        setScrollBarAutoHideTime(model->getScrollBarAutoHideTime());
    }
}

void ScrollView::listHolds(std::vector<const Ref*>& holds) const {
    Layout::listHolds(holds);
    // Bars that are switched off, or that the direction leaves out, go into the list as null.
    holds.insert(holds.end(), {_innerContainer.get(), _verticalScrollBar.get(), _horizontalScrollBar.get()});
}

} // namespace ui
} // namespace gx
