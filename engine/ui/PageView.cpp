/*
 * Lays out pages side by side, or one below the other, and turns them by dragging. Touches arrive
 * either on the view itself or through interceptTouchEvent from a child; both lead to
 * onPageDragMoved while the finger moves and to onPageDragReleased at the end. The release picks a
 * page and starts a scroll, which update advances until it arrives and the TURNING event is sent.
 * Pages are kept both as children and in _pages, whose order is the page order. A layout puts the
 * pages at their resting places and breaks off a running scroll.
 */
#include "ui/PageView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefPtr.h"
#include "event/Touch.h"

namespace gx {
namespace ui {

namespace {

const ObjectFactory::TInfo pageViewFactoryEntry("PageView", &PageView::createInstance);

} // namespace

PageView* PageView::create() {
    auto* view = new (std::nothrow) PageView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    // Frees a view whose init failed; when the allocation itself failed, deleting null does
    // nothing.
    delete view;
    return nullptr;
}

Ref* PageView::createInstance() {
    return create();
}

PageView::PageView() = default;

PageView::~PageView() {
    _pageViewEventCallback = nullptr;
    _pages.clear();
}

bool PageView::init() {
    if (!Layout::init())
        return false;
    setTouchEnabled(true);
    // Neighbouring pages lie just outside the view's bounds, and clipping keeps them from being
    // drawn there.
    setClippingEnabled(true);
    return true;
}

std::string PageView::getDescription() const {
    return "PageView";
}

void PageView::onEnter() {
    Layout::onEnter();
    // update drives the page scroll; without this a released page would stay where the finger left
    // it.
    scheduleUpdate();
}

void PageView::update(float dt) {
    // Held: a listener may remove the view at the end of a turn.
    RefPtr<PageView> hold(this);
    if (_autoScrolling)
        stepPageScroll(dt);
}

void PageView::addPage(Layout* page) {
    if (!page) {
        log("PageView: cannot add a null page");
        return;
    }
    if (_pages.contains(page))
        return;
    addChild(page);
    // Kept once the add took it: the view itself, a node holding it or one of another parent
    // is refused, and an enter handler may have taken the page away again.
    if (page->getParent() != this || _pages.contains(page))
        return;
    _pages.pushBack(page);
    // The first page added to an empty view becomes the current one; -1 stands for no page.
    if (_curPageIndex == -1)
        _curPageIndex = 0;
    requestDoLayout();
}

// An index at or past the end appends, and a negative one is refused. Inserting at or before the
// current page leaves _curPageIndex as it is, so the number then refers to a different page.
void PageView::insertPage(Layout* page, int index) {
    if (!page || index < 0 || _pages.contains(page))
        return;
    if (index >= _pages.size()) {
        addPage(page);
        return;
    }
    addChild(page);
    // As addPage; the enter handler may have removed pages meanwhile.
    if (page->getParent() != this || _pages.contains(page))
        return;
    // addChild can run handlers that shorten the list, so the index is clamped again to stay
    // within it.
    _pages.insert(std::min<ssize_t>(index, _pages.size()), page);
    if (_curPageIndex == -1)
        _curPageIndex = 0;
    requestDoLayout();
}

void PageView::removePage(Layout* page) {
    if (!page)
        return;
    // The next placement clamps the current index.
    removeChild(page, true);
    _pages.eraseObject(page);
    requestDoLayout();
}

void PageView::removePageAtIndex(ssize_t index) {
    if (Layout* page = getPage(index))
        removePage(page);
}

void PageView::removeAllPages() {
    // A copy: each removal takes its page out of the list.
    const Vector<Layout*> pages = _pages;
    for (Layout* page : pages)
        removeChild(page, true);
    _pages.clear();
}

// With forceCreate, an index past the end makes one new page at the end, not at that index: with
// two pages, index 7 puts the widget on page 2.
void PageView::addWidgetToPage(Widget* widget, ssize_t pageIdx, bool forceCreate) {
    if (!widget || pageIdx < 0)
        return;
    if (Layout* page = getPage(pageIdx)) {
        page->addChild(widget);
        return;
    }
    if (!forceCreate)
        return;
    Layout* page = Layout::create();
    if (!page)
        return;
    page->setContentSize(_contentSize);
    page->addChild(widget);
    addPage(page);
}

void PageView::listHolds(std::vector<const Ref*>& holds) const {
    Layout::listHolds(holds);
    holds.insert(holds.end(), _pages.begin(), _pages.end());
}

Layout* PageView::getPage(ssize_t index) const {
    if (index < 0 || index >= _pages.size())
        return nullptr;
    return _pages.at(index);
}

// Jumps without a scroll: the next layout places the pages around the new index, and no TURNING
// event is sent for it. An index without a page is ignored.
void PageView::setCurPageIndex(ssize_t index) {
    if (!getPage(index))
        return;
    _curPageIndex = index;
    requestDoLayout();
}

void PageView::setCustomScrollThreshold(float threshold) {
    _customScrollThreshold = threshold;
    // From now on the given distance is used in place of half the view's size, also after the view
    // is resized.
    _usingCustomScrollThreshold = true;
}

void PageView::addEventListener(const PageViewCallback& callback) {
    _pageViewEventCallback = callback;
}

// The type is ignored, since doLayout sets the pages' positions itself.
void PageView::setLayoutType(Type /*type*/) {}

Layout::Type PageView::getLayoutType() const {
    return Type::ABSOLUTE;
}

void PageView::handleSizeChanged() {
    Layout::handleSizeChanged();
    // The far edge along the page axis, which dragPages uses as the limit for the outer pages.
    _highBoundary = _direction == PageDirection::HORIZONTAL ? _contentSize.width : _contentSize.height;
    requestDoLayout();
}

// Keeps _pages in step when a page leaves by another way than removePage.
void PageView::onChildDetached(Node* child) {
    Layout::onChildDetached(child);
    // A child that isn't a Layout casts to null, which is not in the list because the add methods
    // refuse null, so the index comes back negative.
    const ssize_t index = _pages.getIndex(dynamic_cast<Layout*>(child));
    if (index < 0)
        return;
    // The next placement clamps the current index.
    _pages.erase(index);
    requestDoLayout();
}

// Puts the current page at the origin and the others around it by their distance in the list. With
// a width of 300 and current index 1, three pages land at x = -300, 0 and 300. Vertically the sign
// is turned, so later pages lie below.
void PageView::doLayout() {
    if (!_layoutDirty)
        return;
    const ssize_t count = _pages.size();
    if (count == 0) {
        _curPageIndex = -1;
    } else {
        // Removals don't touch the index, so it may point past the end by now; the last page
        // becomes the current one.
        if (_curPageIndex >= count)
            _curPageIndex = count - 1;
        // The pages are about to be set to their final places, and a scroll still running would
        // move them away again. The scroll ends here without a TURNING event.
        _autoScrolling = false;
        for (ssize_t i = 0; i < count; ++i) {
            const float offset = static_cast<float>(i - _curPageIndex);
            Vec2 position;
            if (_direction == PageDirection::HORIZONTAL)
                position = Vec2(_contentSize.width * offset, 0.0f);
            else if (_direction == PageDirection::VERTICAL)
                position = Vec2(0.0f, -_contentSize.height * offset);
            _pages.at(i)->setPosition(position);
        }
    }
    for (Layout* page : _pages)
        page->setContentSize(_contentSize);
    _layoutDirty = false;
}

void PageView::shiftPages(const Vec2& offset) {
    for (Layout* page : _pages)
        page->setPosition(page->getPosition() + offset);
}

// Moves the pages but stops at the outer ones. Moving left with the far edge at 400, a last page
// whose right side is at 420 and an offset of -50 would end at 370, so the pages move by -20 only
// and the result is false. The limit is chosen by the last touch direction, not by the sign of the
// offset; this holds as well when stepPageScroll calls it.
bool PageView::dragPages(const Vec2& offset) {
    if (_pages.empty())
        return false;
    Layout* firstPage = _pages.front();
    Layout* lastPage = _pages.back();
    switch (_touchMoveDirection) {
    case PageMoveDirection::LEFT:
        if (lastPage->getRightBoundary() + offset.x <= _highBoundary) {
            shiftPages(Vec2(_highBoundary - lastPage->getRightBoundary(), 0.0f));
            return false;
        }
        break;
    case PageMoveDirection::RIGHT:
        if (firstPage->getLeftBoundary() + offset.x >= _lowBoundary) {
            shiftPages(Vec2(_lowBoundary - firstPage->getLeftBoundary(), 0.0f));
            return false;
        }
        break;
    case PageMoveDirection::UP:
        if (lastPage->getBottomBoundary() + offset.y >= _lowBoundary) {
            shiftPages(Vec2(0.0f, _lowBoundary - lastPage->getBottomBoundary()));
            return false;
        }
        break;
    case PageMoveDirection::DOWN:
        if (firstPage->getTopBoundary() + offset.y <= _highBoundary) {
            shiftPages(Vec2(0.0f, _highBoundary - firstPage->getTopBoundary()));
            return false;
        }
        break;
    }
    shiftPages(offset);
    return true;
}

void PageView::onPageDragMoved(Touch* touch) {
    const Vec2 delta = touch->getLocation() - touch->getPreviousLocation();
    Vec2 offset;
    // Only the movement along the page axis counts. A delta of zero keeps the previous direction.
    if (_direction == PageDirection::HORIZONTAL) {
        if (delta.x < 0.0f)
            _touchMoveDirection = PageMoveDirection::LEFT;
        else if (delta.x > 0.0f)
            _touchMoveDirection = PageMoveDirection::RIGHT;
        offset = Vec2(delta.x, 0.0f);
    } else {
        if (delta.y > 0.0f)
            _touchMoveDirection = PageMoveDirection::UP;
        else if (delta.y < 0.0f)
            _touchMoveDirection = PageMoveDirection::DOWN;
        offset = Vec2(0.0f, delta.y);
    }
    dragPages(offset);
}

// Decides by how far the current page has been moved from the origin. In a horizontal view 400
// wide the default threshold is 200: at x = -200 the next page is scrolled in, at 200 the previous
// one, and anything between goes back to the current page. Vertically a positive y leads to the
// next page, as later pages lie below.
void PageView::onPageDragReleased(Touch* /*touch*/) {
    Layout* page = getPage(_curPageIndex);
    if (_pages.empty() || !page)
        return;
    const Vec2 position = page->getPosition();
    float threshold = _customScrollThreshold;
    if (!_usingCustomScrollThreshold) {
        threshold =
            (_direction == PageDirection::HORIZONTAL ? _contentSize.width : _contentSize.height) / 2.0f;
        // Stored without setting the flag, so the next release computes it anew from the size the
        // view has then.
        _customScrollThreshold = threshold;
    }
    const ssize_t last = _pages.size() - 1;
    if (_direction == PageDirection::HORIZONTAL) {
        if (position.x <= -threshold) {
            if (_curPageIndex >= last)
                dragPages(Vec2(position.x, 0.0f));
            else
                scrollToPage(_curPageIndex + 1);
        } else if (position.x >= threshold) {
            if (_curPageIndex <= 0)
                dragPages(Vec2(position.x, 0.0f));
            else
                scrollToPage(_curPageIndex - 1);
        } else {
            scrollToPage(_curPageIndex);
        }
    } else if (_direction == PageDirection::VERTICAL) {
        if (position.y >= threshold) {
            if (_curPageIndex >= last)
                dragPages(Vec2(0.0f, position.y));
            else
                scrollToPage(_curPageIndex + 1);
        } else if (position.y <= -threshold) {
            if (_curPageIndex <= 0)
                dragPages(Vec2(0.0f, position.y));
            else
                scrollToPage(_curPageIndex - 1);
        } else {
            scrollToPage(_curPageIndex);
        }
    }
}

// Starts a scroll that brings the page to the origin. The index changes at once, before the page
// has arrived. A page at x = 200 gets the distance -200 and the direction LEFT.
void PageView::scrollToPage(ssize_t index) {
    Layout* page = getPage(index);
    if (!page)
        return;
    _curPageIndex = index;
    const Vec2& position = page->getPosition();
    if (_direction == PageDirection::HORIZONTAL) {
        _autoScrollDistance = -position.x;
        _autoScrollDirection = position.x < 0.0f ? PageMoveDirection::RIGHT : PageMoveDirection::LEFT;
    } else if (_direction == PageDirection::VERTICAL) {
        _autoScrollDistance = -position.y;
        // These directions give the sign of the movement: LEFT and UP move by negative amounts,
        // RIGHT and DOWN by positive ones. On the vertical axis that is the reverse of
        // _touchMoveDirection, where UP is a positive delta, so the two can't be exchanged.
        _autoScrollDirection = position.y < 0.0f ? PageMoveDirection::DOWN : PageMoveDirection::UP;
    }
    // The speed follows from the distance, so a short way back takes as long as a full page.
    _autoScrollSpeed = std::abs(_autoScrollDistance) / kPageTurnTime;
    _autoScrolling = true;
}

// _autoScrollDistance holds what is left, with its sign, and shrinks towards 0. From -200 with
// steps of 50 it goes to -150, -100 and -50. The fourth step would reach 0, so the rest is moved
// in one go, which lands the page exactly even when a long frame would overshoot.
void PageView::stepPageScroll(float dt) {
    const float step = _autoScrollSpeed * dt;
    float move;
    if (_autoScrollDirection == PageMoveDirection::LEFT || _autoScrollDirection == PageMoveDirection::UP) {
        if (_autoScrollDistance + step < 0.0f) {
            _autoScrollDistance += step;
            move = -step;
        } else {
            move = _autoScrollDistance;
            _autoScrollDistance = 0.0f;
            _autoScrolling = false;
        }
    } else {
        if (_autoScrollDistance - step > 0.0f) {
            _autoScrollDistance -= step;
            move = step;
        } else {
            move = _autoScrollDistance;
            _autoScrollDistance = 0.0f;
            _autoScrolling = false;
        }
    }
    dragPages(_direction == PageDirection::HORIZONTAL ? Vec2(move, 0.0f) : Vec2(0.0f, move));
    // Sent after the last move, when the pages are in place. A release without any movement also
    // gets here, through a scroll of distance 0, so the event doesn't prove that the page changed.
    if (!_autoScrolling)
        firePageTurning();
}

void PageView::firePageTurning() {
    RefPtr<PageView> hold(this);
    // Called through a copy, so a handler that sets another listener doesn't destroy the function
    // that is running. The hold above keeps the view alive for the dispatch that follows.
    if (PageViewCallback callback = _pageViewEventCallback)
        callback(this, EventType::TURNING);
    dispatchWidgetEvent(static_cast<int>(EventType::TURNING));
}

bool PageView::handleTouchBegan(Touch* touch, Event* event) {
    dropInterceptionOfAGoneChild();
    return Layout::handleTouchBegan(touch, event);
}

void PageView::handleTouchMoved(Touch* touch, Event* event) {
    Layout::handleTouchMoved(touch, event);
    // While a child's touch is intercepted, interceptTouchEvent moves the pages; moving them here
    // too would count the same touch twice.
    if (!_interceptTouch)
        onPageDragMoved(touch);
}

void PageView::handleTouchEnded(Touch* touch, Event* event) {
    Layout::handleTouchEnded(touch, event);
    if (!_interceptTouch)
        onPageDragReleased(touch);
    // Cleared only after the test above, so the next touch starts without an interception.
    _interceptTouch = false;
}

void PageView::handleTouchCancelled(Touch* touch, Event* event) {
    Layout::handleTouchCancelled(touch, event);
    if (!_interceptTouch)
        onPageDragReleased(touch);
    _interceptTouch = false;
}

// Receives the touches of child widgets, so that a swipe starting on a button can still turn the
// page. With touch disabled the view takes no part and leaves the event to Layout.
void PageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    const Vec2 location = touch->getLocation();
    switch (event) {
    case TouchEventType::BEGAN:
        _touchBeganPosition = location;
        _interceptTouch = true;
        followTouchingChild(_interceptingChild, sender);
        // The first child touched keeps the lead until its touch ends; a second finger on another
        // child doesn't replace it.
        if (!touchingChild(_drivingChild))
            followTouchingChild(_drivingChild, sender);
        break;
    case TouchEventType::MOVED: {
        // Measured from where the touch began and along the page axis only, so a vertical movement
        // in a horizontal view doesn't cancel the child's highlight.
        const Vec2 offset = location - sender->getTouchBeganPosition();
        float distance = 0.0f;
        if (_direction == PageDirection::HORIZONTAL)
            distance = std::abs(offset.x);
        else if (_direction == PageDirection::VERTICAL)
            distance = std::abs(offset.y);
        _touchMovePosition = location;
        // Within the offset the child keeps its tap; only the first child's touch moves the pages.
        if (distance > _childFocusCancelOffset) {
            sender->setHighlighted(false);
            if (sender == touchingChild(_drivingChild))
                onPageDragMoved(touch);
        }
        break;
    }
    // Ended and cancelled touches both come here and settle the pages in the same way.
    default:
        if (sender == touchingChild(_drivingChild))
            _drivingChild = TouchingChild();
        _touchEndPosition = location;
        onPageDragReleased(touch);
        // If the child doesn't swallow its touches, the flag stays on, so that the view's own end
        // or cancel handler skips a second release and then clears it.
        if (sender->isSwallowTouches())
            _interceptTouch = false;
        break;
    }
}

Widget* PageView::createCloneInstance() {
    return create();
}

// Clones go in through addPage, which enters them both as children and in _pages. Children of the
// model that aren't pages are not copied here.
void PageView::cloneChildWidgets(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model)
        return;
    for (Layout* page : model->_pages) {
        if (auto* copy = dynamic_cast<Layout*>(page->clone()))
            addPage(copy);
    }
}

// The current index isn't copied: a clone starts at its first page, set by addPage.
void PageView::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model)
        return;
    Layout::copyTypeSpecificProperties(model);
    _pageViewEventCallback = model->_pageViewEventCallback;
    _eventCallback = model->_eventCallback;
    _customScrollThreshold = model->_customScrollThreshold;
    _usingCustomScrollThreshold = model->_usingCustomScrollThreshold;
    _direction = model->_direction;
}

} // namespace ui
} // namespace gx
