/*
 * Lays widget children out as a scrollable row or column of items, reports which one was touched
 * and brings items to chosen places of the view. Children live in the scroll view's inner
 * container, while _items mirrors the widgets among them in layout order; adds list them and
 * onInnerChildDetached takes them out. Changes to items, paddings or gravity only raise
 * _innerLayoutDirty, and doLayout later sets margins, fits the container and arranges it. Queries,
 * jumps and magnetic snapping work from the resulting item positions and translate between view
 * space and container space.
 */
#include "ui/ListView.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "ui/LinearLayoutParameter.h"

namespace gx {
namespace ui {

namespace {

// A namespace-scope constant, so the entry pairing the name with its creator is built during
// static initialization, without a call from elsewhere.
const ObjectFactory::TInfo listViewFactoryEntry("ListView", &ListView::createInstance);

using Gravity = LinearLayoutParameter::LinearGravity;

} // namespace

// The nothrow new gives null on failed allocation, and delete accepts null, so both kinds of
// failure share the last two lines.
ListView* ListView::create() {
    auto* view = new (std::nothrow) ListView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Ref* ListView::createInstance() {
    return create();
}

ListView::ListView() = default;

ListView::~ListView() {
    _items.clear();
    _model.reset();
    _listViewEventCallback = nullptr;
}

// The base must be set up first, since setDirection passes both the layout type and the direction
// on to it. The call also makes a new list vertical.
bool ListView::init() {
    if (!ScrollView::init())
        return false;
    setDirection(ScrollDirection::VERTICAL);
    return true;
}

std::string ListView::getDescription() const {
    return "ListView";
}

// The layout type has to follow the direction, because the container's linear layout does the
// placing. For a direction that is neither vertical nor horizontal the former layout type stays.
void ListView::setDirection(ScrollDirection direction) {
    if (direction == ScrollDirection::VERTICAL)
        setLayoutType(Type::VERTICAL);
    else if (direction == ScrollDirection::HORIZONTAL)
        setLayoutType(Type::HORIZONTAL);
    ScrollView::setDirection(direction);
}

// The forms without a tag or with the child alone end in the overload taking a name, which does
// the listing. Null is dropped here, before the child is read.
void ListView::addChild(Node* child) {
    if (child)
        addChild(child, child->getLocalZOrder(), child->getName());
}

void ListView::addChild(Node* child, int localZOrder) {
    if (child)
        addChild(child, localZOrder, child->getName());
}

// The base adds first, because listItem judges by the child's parent whether the add succeeded.
void ListView::addChild(Node* child, int localZOrder, int tag) {
    ScrollView::addChild(child, localZOrder, tag);
    listItem(child);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    ScrollView::addChild(child, localZOrder, name);
    listItem(child);
}

// The list itself or a node with another parent is refused by the add; listed, the list would
// lay out, draw and clone itself without end.
void ListView::listItem(Node* child) {
    // Three cases end here: a node that is no widget, a widget the container did not take, and one
    // already listed, which would otherwise appear twice in _items.
    auto* widget = dynamic_cast<Widget*>(child);
    if (!widget || widget->getParent() != getInnerContainer() || getIndex(widget) >= 0)
        return;
    _items.pushBack(widget);
    markItemsChanged();
}

// Keeps _items and the selection in step with the container, so the removal methods need not touch
// either. With item 3 selected, removing item 1 makes the selection 2, and removing item 3 itself
// makes it -1.
void ListView::onInnerChildDetached(Node* child) {
    ScrollView::onInnerChildDetached(child);
    auto* widget = dynamic_cast<Widget*>(child);
    // A node that is no widget is null after the cast; getIndex turns that into -1 and the method
    // ends.
    const ssize_t index = getIndex(widget);
    if (index < 0)
        return;
    if (_curSelectedIndex > index)
        --_curSelectedIndex;
    else if (_curSelectedIndex == index)
        _curSelectedIndex = -1;
    _items.erase(index);
    markItemsChanged();
    requestDoLayout();
}

// Both checks come before the reset, so a refusal leaves the former model in place. Null counts as
// success but does not clear the model.
bool ListView::setItemModel(Widget* model) {
    if (!model)
        return true;
    if (holdWouldCloseLoop(this, model)) {
        log("ListView::setItemModel: the model is the list or holds it, a cycle");
        return false;
    }
    if (!mayHoldPart(model, "ListView::setItemModel"))
        return false;
    _model.reset(model);
    return true;
}

// Adds the references this class keeps to those the scroll view reports, so a walk over holders
// reaches the items and the model as well.
void ListView::listHolds(std::vector<const Ref*>& holds) const {
    ScrollView::listHolds(holds);
    holds.insert(holds.end(), _items.begin(), _items.end());
    if (_model)
        holds.push_back(_model.get());
}

// The clone goes through the custom-item path, so a null clone ends in the log line there.
void ListView::pushBackDefaultItem() {
    if (_model)
        pushBackCustomItem(_model->clone());
}

void ListView::insertDefaultItem(ssize_t index) {
    if (_model)
        insertCustomItem(_model->clone(), index);
}

void ListView::pushBackCustomItem(Widget* item) {
    if (!item) {
        log("ListView: cannot add a null item");
        return;
    }
    // A new item is not listed yet, so its index is -1 here and these margins are provisional.
    // doLayout sets them again once the real index is known.
    applyItemLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

// Unlike pushBackCustomItem, this bypasses the list's own addChild, which would append the item at
// the end of _items instead of at the index.
void ListView::insertCustomItem(Widget* item, ssize_t index) {
    if (!item) {
        log("ListView: cannot insert a null item");
        return;
    }
    // The items vector would be written outside its range.
    if (index < 0 || index > _items.size()) {
        log("ListView: refused to insert an item at index %zd of %zd items", index, _items.size());
        return;
    }
    // Straight into the inner container, and listed once it took the item: the list itself, a
    // node holding it or one of another parent is refused, and an enter handler may have taken
    // the item away again or changed the items.
    ScrollView::addChild(item, item->getLocalZOrder(), item->getTag());
    if (item->getParent() != getInnerContainer() || getIndex(item) >= 0)
        return;
    // The range was checked before the add, but the item count may have dropped since. With index
    // 5 of 5 items and two removed meanwhile, the item goes in at 3.
    index = std::min(index, _items.size());
    // The selection stays on the same widget: inserting at 1 while item 1 is selected moves the
    // selection to 2. An empty selection stays -1.
    if (_curSelectedIndex != -1 && _curSelectedIndex >= index)
        ++_curSelectedIndex;
    _items.insert(index, item);
    markItemsChanged();
    // Called after the insertion, so the lookup by index already finds the item's real place.
    applyItemLayoutParameter(item);
    requestDoLayout();
}

// Goes through the child removal; _items and the selection are corrected by onInnerChildDetached.
void ListView::removeItem(ssize_t index) {
    if (Widget* item = getItem(index))
        removeChild(item, true);
}

// On an empty list the index is -1, for which getItem returns null, so nothing happens.
void ListView::removeLastItem() {
    removeItem(_items.size() - 1);
}

void ListView::removeAllItems() {
    removeAllChildren();
}

Widget* ListView::getItem(ssize_t index) const {
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.at(index);
}

// Accepting null lets callers pass the result of a failed cast directly.
ssize_t ListView::getIndex(Widget* item) const {
    return item ? _items.getIndex(item) : -1;
}

void ListView::setGravity(ListGravity gravity) {
    if (_gravity == gravity)
        return;
    _gravity = gravity;
    requestDoLayout();
}

void ListView::setItemsMargin(float margin) {
    if (_itemsMargin == margin)
        return;
    _itemsMargin = margin;
    requestDoLayout();
}

// Four changed values raise the same flag four times but cost a single layout pass.
void ListView::setPadding(float left, float top, float right, float bottom) {
    setLeftPadding(left);
    setTopPadding(top);
    setRightPadding(right);
    setBottomPadding(bottom);
}

void ListView::setLeftPadding(float padding) {
    if (_leftPadding == padding)
        return;
    _leftPadding = padding;
    requestDoLayout();
}

void ListView::setTopPadding(float padding) {
    if (_topPadding == padding)
        return;
    _topPadding = padding;
    requestDoLayout();
}

void ListView::setRightPadding(float padding) {
    if (_rightPadding == padding)
        return;
    _rightPadding = padding;
    requestDoLayout();
}

void ListView::setBottomPadding(float padding) {
    if (_bottomPadding == padding)
        return;
    _bottomPadding = padding;
    requestDoLayout();
}

void ListView::setScrollDuration(float seconds) {
    if (seconds >= 0.0f)
        _scrollDuration = seconds;
}

// The cached out-of-boundary amount may depend on the sizes of the first and last item, as
// measureOutOfBoundary shows, so a change of items makes it stale.
void ListView::markItemsChanged() {
    _outOfBoundaryAmountDirty = true;
}

void ListView::applyItemLayoutParameter(Widget* item) {
    applyItemLayoutParameterAt(item, getIndex(item), _items.size());
}

// Index and count are passed in so that doLayout need not search _items for every item. An
// existing linear parameter is changed in place; any other kind, or none, is replaced by a new
// one.
void ListView::applyItemLayoutParameterAt(Widget* item, ssize_t index, ssize_t count) {
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    const bool fresh = parameter == nullptr;
    if (fresh)
        parameter = LinearLayoutParameter::create();

    const bool vertical = _direction == ScrollDirection::VERTICAL;
    const bool horizontal = _direction == ScrollDirection::HORIZONTAL;
    // A gravity takes effect only when it acts across the scroll direction. The default,
    // CENTER_VERTICAL, therefore leaves the items of a vertical list with the gravity their
    // parameter already has.
    switch (_gravity) {
    case ListGravity::LEFT:
        if (vertical)
            parameter->setGravity(Gravity::LEFT);
        break;
    case ListGravity::RIGHT:
        if (vertical)
            parameter->setGravity(Gravity::RIGHT);
        break;
    case ListGravity::CENTER_HORIZONTAL:
        if (vertical)
            parameter->setGravity(Gravity::CENTER_HORIZONTAL);
        break;
    case ListGravity::TOP:
        if (horizontal)
            parameter->setGravity(Gravity::TOP);
        break;
    case ListGravity::BOTTOM:
        if (horizontal)
            parameter->setGravity(Gravity::BOTTOM);
        break;
    case ListGravity::CENTER_VERTICAL:
        if (horizontal)
            parameter->setGravity(Gravity::CENTER_VERTICAL);
        break;
    }

    // The paddings go to the outer margins of the end items, the items margin between them.
    if (vertical) {
        // With top padding 10, bottom padding 5, items margin 8 and three items, the top margins
        // are 10, 8 and 8, and only the last item has the bottom margin 5. A sole item takes the
        // first branch; its bottom padding then shows only in the length from
        // fitInnerContainerToItems.
        if (index == 0)
            parameter->setMargin(Margin(_leftPadding, _topPadding, _rightPadding, 0.0f));
        else if (index == count - 1)
            parameter->setMargin(Margin(_leftPadding, _itemsMargin, _rightPadding, _bottomPadding));
        else
            parameter->setMargin(Margin(_leftPadding, _itemsMargin, _rightPadding, 0.0f));
    } else if (horizontal) {
        if (index == 0)
            parameter->setMargin(Margin(_leftPadding, _topPadding, 0.0f, _bottomPadding));
        else if (index == count - 1)
            parameter->setMargin(Margin(_itemsMargin, _topPadding, _rightPadding, _bottomPadding));
        else
            parameter->setMargin(Margin(_itemsMargin, _topPadding, 0.0f, _bottomPadding));
    }
    // A new parameter is handed over only when its gravity and margins are complete.
    if (fresh)
        item->setLayoutParameter(parameter);
}

void ListView::requestDoLayout() {
    _innerLayoutDirty = true;
}

// The base pass runs each time, the item pass only when something was marked. Z-orders are set to
// the indexes, so later items have higher ones whatever value they were added with.
void ListView::doLayout() {
    ScrollView::doLayout();
    if (!_innerLayoutDirty)
        return;
    const ssize_t count = _items.size();
    for (ssize_t i = 0; i < count; ++i) {
        Widget* item = _items.at(i);
        item->setLocalZOrder(static_cast<int>(i));
        applyItemLayoutParameterAt(item, i, count);
    }
    // The container gets its size before it is arranged, so that the layout places the items
    // within the new length.
    fitInnerContainerToItems();
    _innerContainer->forceDoLayout();
    // Cleared last, so marks raised by the steps above do not cause another pass.
    _innerLayoutDirty = false;
}

// Sums the length along the scroll direction and takes the other side from the view. Three items
// 40 high with paddings 10 and 5 and margin 8 give 10 + 5 + 2 * 8 + 120 = 151. An empty list gets
// length 0, without its paddings.
void ListView::fitInnerContainerToItems() {
    const ssize_t count = _items.size();
    float length = 0.0f;
    if (_direction == ScrollDirection::VERTICAL) {
        if (count > 0) {
            length = _topPadding + _bottomPadding + _itemsMargin * static_cast<float>(count - 1);
            for (Widget* item : _items)
                length += item->getContentSize().height;
        }
        setInnerContainerSize(Size(_contentSize.width, length));
    } else if (_direction == ScrollDirection::HORIZONTAL) {
        if (count > 0) {
            length = _leftPadding + _rightPadding + _itemsMargin * static_cast<float>(count - 1);
            for (Widget* item : _items)
                length += item->getContentSize().width;
        }
        setInnerContainerSize(Size(length, _contentSize.height));
    }
}

// The container's cross side is copied from the view, so a resized view needs a new item pass.
void ListView::handleSizeChanged() {
    ScrollView::handleSizeChanged();
    requestDoLayout();
}

// Here and in the other jumps the target depends on the container's length, which is stale after
// an item was added until a pass has run. When nothing is marked, the item pass is skipped.
void ListView::jumpToBottom() {
    doLayout();
    ScrollView::jumpToBottom();
}

void ListView::jumpToTop() {
    doLayout();
    ScrollView::jumpToTop();
}

void ListView::jumpToLeft() {
    doLayout();
    ScrollView::jumpToLeft();
}

void ListView::jumpToRight() {
    doLayout();
    ScrollView::jumpToRight();
}

void ListView::jumpToTopLeft() {
    doLayout();
    ScrollView::jumpToTopLeft();
}

void ListView::jumpToTopRight() {
    doLayout();
    ScrollView::jumpToTopRight();
}

void ListView::jumpToBottomLeft() {
    doLayout();
    ScrollView::jumpToBottomLeft();
}

void ListView::jumpToBottomRight() {
    doLayout();
    ScrollView::jumpToBottomRight();
}

void ListView::jumpToPercentVertical(float percent) {
    doLayout();
    ScrollView::jumpToPercentVertical(percent);
}

void ListView::jumpToPercentHorizontal(float percent) {
    doLayout();
    ScrollView::jumpToPercentHorizontal(percent);
}

void ListView::jumpToPercentBothDirection(const Vec2& percent) {
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// The y axis points up, so TOP has y = 1. BOTH_ENDS yields the start of either direction, left for
// a row and top for a column; startDecelerationScroll picks a side before asking.
Vec2 ListView::magneticAnchorOf(MagneticType type) {
    switch (type) {
    case MagneticType::CENTER:
        return Vec2(0.5f, 0.5f);
    case MagneticType::BOTH_ENDS:
        return Vec2(0.0f, 1.0f);
    case MagneticType::LEFT:
        return Vec2(0.0f, 0.5f);
    case MagneticType::RIGHT:
        return Vec2(1.0f, 0.5f);
    case MagneticType::TOP:
        return Vec2(0.5f, 1.0f);
    case MagneticType::BOTTOM:
        return Vec2(0.5f, 0.0f);
    default:
        return Vec2(0.0f, 0.0f);
    }
}

// The result is in the container's space. An item with its left edge at 20 and a width of 100 has
// its anchor 0.5 at x = 70.
Vec2 ListView::itemAnchorPosition(const Widget* item, const Vec2& anchor) {
    const Size& size = item->getContentSize();
    return Vec2(item->getLeftBoundary() + size.width * anchor.x,
                item->getBottomBoundary() + size.height * anchor.y);
}

// Only the two end distances are measured here; the search measures the others as it needs them.
// For a single item both ends are the same and the search returns at once.
Widget* ListView::getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) const {
    if (_items.empty())
        return nullptr;
    const ssize_t last = _items.size() - 1;
    const float firstDistance = targetPosition.distance(itemAnchorPosition(_items.at(0), itemAnchorPoint));
    const float lastDistance = targetPosition.distance(itemAnchorPosition(_items.at(last), itemAnchorPoint));
    return searchClosestItem(targetPosition, itemAnchorPoint, 0, last, firstDistance, lastDistance);
}

// A bisection: the items lie in order along the list, so the nearer end tells which half
// holds the closest one.
Widget* ListView::searchClosestItem(const Vec2& target, const Vec2& anchor, ssize_t first, ssize_t last,
                                    float firstDistance, float lastDistance) const {
    // Each distance always belongs to the item at its end of the range. With anchors at 0, 100,
    // 200, 300 and 400 and the target at 130, the end distances are 130 and 270, so the range
    // becomes 0 to 2 with distances 130 and 70. Then it becomes 1 to 2 with 30 and 70, and item 1
    // is returned.
    while (true) {
        if (first == last)
            return _items.at(first);
        // Two neighbours must be settled here: their middle would be the first again, and the
        // range could stop shrinking. A tie goes to the earlier item.
        if (last - first == 1)
            return firstDistance <= lastDistance ? _items.at(first) : _items.at(last);
        const ssize_t middle = (first + last) / 2;
        const float middleDistance = target.distance(itemAnchorPosition(_items.at(middle), anchor));
        if (firstDistance <= lastDistance) {
            last = middle;
            lastDistance = middleDistance;
        } else {
            first = middle;
            firstDistance = middleDistance;
        }
    }
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                        const Vec2& itemAnchorPoint) const {
    const Vec2 target(_contentSize.width * positionRatioInView.x,
                      _contentSize.height * positionRatioInView.y);
    // Subtracting the container's position turns a view point into a container point. In a view
    // 200 wide, ratio 0.5 is 100; with the container at -300 it becomes 400.
    return getClosestItemToPosition(target - getInnerContainerPosition(), itemAnchorPoint);
}

Widget* ListView::getCenterItemInCurrentView() const {
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

// The view's left edge is compared with the items' centres, not with their left edges. The three
// methods below work alike for the other sides.
Widget* ListView::getLeftmostItemInCurrentView() const {
    if (_direction != ScrollDirection::HORIZONTAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(0.0f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getRightmostItemInCurrentView() const {
    if (_direction != ScrollDirection::HORIZONTAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(1.0f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getTopmostItemInCurrentView() const {
    if (_direction != ScrollDirection::VERTICAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 1.0f), Vec2(0.5f, 0.5f));
}

Widget* ListView::getBottommostItemInCurrentView() const {
    if (_direction != ScrollDirection::VERTICAL)
        return nullptr;
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.0f), Vec2(0.5f, 0.5f));
}

// Gives the container position, not an offset. For the middle of a view 300 high and an item
// anchor at y = 400, it is 150 - 400 = -250, which brings the anchor to 150 in the view.
Vec2 ListView::itemDestination(const Vec2& positionRatioInView, const Widget* item,
                               const Vec2& itemAnchorPoint) const {
    const Vec2 point(_contentSize.width * positionRatioInView.x, _contentSize.height * positionRatioInView.y);
    return point - itemAnchorPosition(item, itemAnchorPoint);
}

void ListView::jumpToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    Widget* item = getItem(index);
    if (!item)
        return;
    // The item's position is read next and must reflect all pending changes.
    doLayout();
    Vec2 destination = itemDestination(positionRatioInView, item, itemAnchorPoint);
    // Without bouncing nothing would bring the container back, so the jump itself must end inside
    // the boundary. The measure takes a movement from the current position, hence the subtraction,
    // and returns the correction to add.
    if (!_bounceEnabled)
        destination += measureOutOfBoundary(destination - getInnerContainerPosition());
    jumpTo(destination);
}

void ListView::scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    scrollToItem(index, positionRatioInView, itemAnchorPoint, _scrollDuration);
}

void ListView::scrollToItem(ssize_t index, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                            float timeInSec) {
    Widget* item = getItem(index);
    if (!item)
        return;
    beginAutoScrollTo(itemDestination(positionRatioInView, item, itemAnchorPoint), timeInSec, true);
}

// The type decides which boundaries measureOutOfBoundary applies, so the cached amount is stale.
// The snap starts at once, without waiting for a drag.
void ListView::setMagneticType(MagneticType type) {
    _magneticType = type;
    _outOfBoundaryAmountDirty = true;
    snapToMagneticItem();
}

void ListView::setMagneticAllowedOutOfBoundary(bool allowed) {
    _magneticAllowedOutOfBoundary = allowed;
    // The boundaries the cached amount was measured against change with it.
    _outOfBoundaryAmountDirty = true;
}

// Finds the item whose anchor is nearest to the view's anchor and scrolls until the two coincide.
// The same fraction serves for view and item, so LEFT aligns left edge with left edge.
void ListView::snapToMagneticItem() {
    if (_items.empty() || _magneticType == MagneticType::NONE)
        return;
    const Vec2 anchor = magneticAnchorOf(_magneticType);
    const Vec2& inner = getInnerContainerPosition();
    const Vec2 magneticPosition(_contentSize.width * anchor.x - inner.x,
                                _contentSize.height * anchor.y - inner.y);
    Widget* target = getClosestItemToPosition(magneticPosition, anchor);
    scrollToItem(getIndex(target), anchor, anchor, _scrollDuration);
}

// The base decides first whether to scroll on its own, and the flag tested below shows the
// outcome.
void ListView::onDragReleased(Touch* touch) {
    ScrollView::onDragReleased(touch);
    // Neither a bounce back nor an inertia scroll took over.
    if (!_autoScrolling)
        snapToMagneticItem();
}

// Changes only the distance of the flick, so that it ends on an item; the velocity is passed on as
// it came.
void ListView::startDecelerationScroll(const Vec2& delta, const Vec2& velocity) {
    Vec2 adjusted = delta;
    if (!_items.empty() && _magneticType != MagneticType::NONE) {
        adjusted = maskByDirection(delta);
        const Vec2 outside = measureOutOfBoundary(adjusted);
        // Out of boundary the bounce back takes over.
        if (outside.x == 0.0f && outside.y == 0.0f) {
            MagneticType type = _magneticType;
            // The end that the movement uncovers is the one to align. A container moving up (y
            // above 0) reveals items at the bottom, one moving right reveals items at the left.
            if (type == MagneticType::BOTH_ENDS) {
                if (_direction == ScrollDirection::VERTICAL)
                    type = adjusted.y > 0.0f ? MagneticType::BOTTOM : MagneticType::TOP;
                else if (_direction == ScrollDirection::HORIZONTAL)
                    type = adjusted.x > 0.0f ? MagneticType::LEFT : MagneticType::RIGHT;
            }
            const Vec2 anchor = magneticAnchorOf(type);
            const Vec2& inner = getInnerContainerPosition();
            const Vec2 magneticPosition(_contentSize.width * anchor.x - inner.x,
                                        _contentSize.height * anchor.y - inner.y);
            // The item that would lie under the anchor after the flick lands exactly on it.
            Widget* target = getClosestItemToPosition(magneticPosition - adjusted, anchor);
            // For a row with CENTER, a view 300 wide and the container at -200, the anchor lies at
            // 350 in the container. A flick of -120 aims at 470; if the nearest item centre is
            // 450, the distance becomes 350 - 450 = -100. The container stops at -300 and the
            // centre at 150.
            adjusted = magneticPosition - itemAnchorPosition(target, anchor);
        }
    }
    ScrollView::startDecelerationScroll(adjusted, velocity);
}

// Widens the allowed range so that the end items can reach the anchor; otherwise the bounce back
// would pull them away from it. NONE and BOTH_ENDS need no extra room and use the plain
// boundaries.
Vec2 ListView::measureOutOfBoundary(const Vec2& addition) {
    if (!_magneticAllowedOutOfBoundary || _items.empty() || _magneticType == MagneticType::NONE ||
        _magneticType == MagneticType::BOTH_ENDS)
        return ScrollView::measureOutOfBoundary(addition);
    const Vec2 view(_contentSize.width, _contentSize.height);
    const Size& firstSize = _items.at(0)->getContentSize();
    const Size& lastSize = _items.at(_items.size() - 1)->getContentSize();
    const Vec2 first(firstSize.width, firstSize.height);
    const Vec2 last(lastSize.width, lastSize.height);
    Vec2 firstAdjustment, lastAdjustment;
    switch (_magneticType) {
    // In a view 300 wide with end items 100 wide, CENTER lets the container's edge come 100 inside
    // the view at either end. LEFT and TOP need room only behind the last item, here 200; RIGHT
    // and BOTTOM need it only before the first.
    case MagneticType::CENTER:
        firstAdjustment = (view - first) * 0.5f;
        lastAdjustment = (view - last) * 0.5f;
        break;
    case MagneticType::LEFT:
    case MagneticType::TOP:
        lastAdjustment = view - last;
        break;
    default:
        firstAdjustment = view - first;
        break;
    }
    // The end items may rest at the anchor, leaving the container partly out of its boundary.
    return measureOutOfBoundaryWithin(addition, _leftBoundary + firstAdjustment.x,
                                      _rightBoundary - lastAdjustment.x, _topBoundary - firstAdjustment.y,
                                      _bottomBoundary + lastAdjustment.y);
}

// The sender may lie deep inside an item, such as a button in a row, so the walk goes up until the
// parent is the inner container. If it ends without meeting the container, the selection stays as
// it was.
void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (!_touchEnabled || event == TouchEventType::MOVED)
        return;
    for (Widget* widget = sender; widget;) {
        Node* parent = widget->getParent();
        if (parent == _innerContainer.get()) {
            _curSelectedIndex = getIndex(widget);
            break;
        }
        widget = dynamic_cast<Widget*>(parent);
    }
    // The selection follows the touch in any case, but the event is reported only while the sender
    // is highlighted.
    if (sender->isHighlighted())
        fireItemSelectEvent(event);
}

// Each phase other than BEGAN is reported as ITEM_SELECT_ENDED. The hold keeps the list alive if a
// listener releases it, since dispatchWidgetEvent still runs afterwards.
void ListView::fireItemSelectEvent(TouchEventType phase) {
    RefPtr<ListView> hold(this);
    const EventType type =
        phase == TouchEventType::BEGAN ? EventType::ITEM_SELECT_STARTED : EventType::ITEM_SELECT_ENDED;
    // A copy is called, so the listener may replace or clear the stored callback while it runs.
    if (ListViewCallback callback = _listViewEventCallback)
        callback(this, type);
    dispatchWidgetEvent(static_cast<int>(type));
}

// Selecting the index that is already selected reports the event again.
void ListView::setCurSelectedIndex(int index) {
    if (!getItem(index))
        return;
    _curSelectedIndex = index;
    fireItemSelectEvent(TouchEventType::ENDED);
}

// One callback is kept; a new one replaces it, and an empty one ends these calls.
void ListView::addEventListener(const ListViewCallback& callback) {
    _listViewEventCallback = callback;
}

Widget* ListView::createCloneInstance() {
    return create();
}

// Walks the model's items rather than its children, so nodes that are no widgets are not copied
// here. Each copy is appended, which keeps the order; its margins are provisional until doLayout.
void ListView::cloneChildWidgets(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model)
        return;
    for (Widget* item : model->_items) {
        Widget* copy = item->clone();
        applyItemLayoutParameter(copy);
        addChild(copy);
        requestDoLayout();
    }
}

void ListView::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model)
        return;
    ScrollView::copyTypeSpecificProperties(model);
    // The copy shares the model object instead of cloning it. If the source has none, the null is
    // ignored and this list keeps what it had.
    setItemModel(model->_model.get());
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    _listViewEventCallback = model->_listViewEventCallback;
}

} // namespace ui
} // namespace gx
