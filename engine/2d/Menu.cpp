/*
 * Tracks a single touch over the menu's items and computes positions for its children. The
 * listener made in initWithArray drives the touch handlers: a touch that begins on an item moves
 * the state from IDLE to TRACKING, moves shift the selection, and an end or a cancel returns to
 * IDLE, with only the end activating. _selectedItem owns nothing, so onChildDetached clears it,
 * and the handlers hold references while item code runs. The align methods go over the children
 * twice, first to measure and then to place.
 */
#include "2d/Menu.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "2d/MenuItem.h"
#include "3d/Camera.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/ScriptEngineHolder.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerTouch.h"
#include "event/Touch.h"

namespace gx {

namespace {

// Sizes come from scripts: a layout takes them within 2^24 points (past which a float has no
// whole points left) and adds them up in 64 bits, so no size past an int is converted or summed
// into one.
constexpr float kLargestSize = 16777216.0f;

// The larger of the two, truncated; a NaN size keeps the current one.
unsigned int widen(unsigned int current, float size) {
    // The limit is applied before the cast because converting a float beyond the integer's range
    // is undefined. With 40 as the current value, 55.9 gives 55, while 30 or a negative size
    // leaves 40.
    return static_cast<unsigned int>(size > static_cast<float>(current) ? std::min(size, kLargestSize)
                                                                        : static_cast<float>(current));
}

// A size plus a margin, truncated, within the largest size either way; NaN as the margin alone.
long long withMargin(float size, float margin) {
    const float sum = size + margin;
    // Only NaN differs from itself. It is tested first because clamp would let it through to an
    // undefined conversion. A size of 30.7 with margin 5 gives 35.
    return sum == sum ? static_cast<long long>(std::clamp(sum, -kLargestSize, kLargestSize))
                      : static_cast<long long>(margin);
}

} // namespace

Menu* Menu::create() {
    return createWithArray(Vector<MenuItem*>());
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

// The loop stops at the first null, so a call without a closing null would read past its
// arguments. A null first item gives an empty menu.
Menu* Menu::create(MenuItem* item, ...) {
    Vector<MenuItem*> items;
    va_list args;
    va_start(args, item);
    for (MenuItem* next = item; next; next = va_arg(args, MenuItem*))
        items.pushBack(next);
    va_end(args);
    return createWithArray(items);
}

Menu* Menu::createWithItem(MenuItem* item) {
    return create(item, nullptr);
}

bool Menu::init() {
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items) {
    if (!Layer::init())
        return false;
    _enabled = true;
    const Size size = Director::exists() ? Director::getInstance()->getWinSize() : Size();
    // With the anchor point ignored, the position places the menu's origin: in an 800 by 600
    // window the origin lands at (400,300), and children aligned around it appear centred.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    setPosition(Vec2(size.width / 2, size.height / 2));

    int z = 0;
    for (MenuItem* item : items)
        addChild(item, z++);

    _selectedItem = nullptr;
    _state = MenuState::IDLE;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    if (_eventDispatcher) {
        auto* listener = EventListenerTouchOneByOne::create();
        // A touch claimed by onTouchBegan is not passed on to the listeners behind the menu.
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
    return true;
}

std::string Menu::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<Menu | Tag = %d>", _tag);
    return text;
}

void Menu::addChild(Node* child) {
    Layer::addChild(child);
}

void Menu::addChild(Node* child, int localZOrder) {
    Layer::addChild(child, localZOrder);
}

void Menu::addChild(Node* child, int localZOrder, int tag) {
    Layer::addChild(child, localZOrder, tag);
}

void Menu::addChild(Node* child, int localZOrder, const std::string& name) {
    Layer::addChild(child, localZOrder, name);
}

// Keeps _selectedItem from outliving its item. The state stays TRACKING, so the same touch can
// still select another item, or end without activating one.
void Menu::onChildDetached(Node* child) {
    Layer::onChildDetached(child);
    if (child == _selectedItem)
        _selectedItem = nullptr;
}

void Menu::onEnter() {
    // When the script handler reports the event as handled, the native onEnter is skipped; onExit
    // follows the same rule.
    if (_scriptType == kScriptTypeManaged &&
        ScriptEngineHolder::sendNodeEventToScriptExtended(this, kNodeOnEnter))
        return;
    Layer::onEnter();
}

void Menu::onExit() {
    if (_scriptType == kScriptTypeManaged &&
        ScriptEngineHolder::sendNodeEventToScriptExtended(this, kNodeOnExit))
        return;
    // A menu that leaves in the middle of a touch must return to IDLE itself, since onTouchBegan
    // refuses touches in the other state.
    if (_state == MenuState::TRACKING) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = MenuState::IDLE;
    }
    Layer::onExit();
}

// Touches

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
    const Camera* camera = Camera::getVisitingCamera();
    // A second finger is turned away here, because the state is no longer IDLE while the first is
    // tracked.
    if (_state != MenuState::IDLE || !_visible || !_enabled || !camera)
        return false;
    // The menu's own flag says nothing about its ancestors, and one hidden ancestor is enough to
    // refuse the touch.
    for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible())
            return false;
    }
    _selectedItem = itemForTouch(touch, camera);
    if (!_selectedItem)
        return false;
    _state = MenuState::TRACKING;
    // Later moves are tested through the camera the touch began with, whichever camera is being
    // visited by then.
    _selectedWithCamera.reset(camera);
    RefPtr<Menu> keep(this); // the item's handlers may run scripts
    RefPtr<MenuItem> item(_selectedItem);
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/) {
    // The camera may be gone since the touch began: then no item is under the finger.
    const Camera* camera = _selectedWithCamera.get();
    MenuItem* current = camera ? itemForTouch(touch, camera) : nullptr;
    // Also covers a finger that stays outside the items, where both are null, so an item is not
    // told twice of the same state.
    if (current == _selectedItem)
        return;
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> previous(_selectedItem);
    RefPtr<MenuItem> next(current);
    _selectedItem = current;
    if (previous)
        previous->unselected();
    // The previous item's handler may have removed the next one from the menu. onChildDetached has
    // then cleared _selectedItem, and the removed item must not be selected.
    if (next && _selectedItem == next.get())
        next->selected();
}

void Menu::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {
    // The activation may drop the last other reference to the menu or to the item.
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item(_selectedItem);
    // Reset before the item's code runs, so that a handler taking the menu off the scene finds it
    // idle. _selectedItem is left as it is until the next touch or the item's removal.
    _state = MenuState::IDLE;
    _selectedWithCamera.reset();
    if (item) {
        // Comes first so that the activation callback sees the item already unselected. The local
        // reference lets activation go ahead even if this call detaches the item.
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item(_selectedItem);
    _state = MenuState::IDLE;
    _selectedWithCamera.reset();
    if (item)
        item->unselected();
}

MenuItem* Menu::itemForTouch(Touch* touch, const Camera* camera) {
    const Vec2 location = touch->getLocation();
    for (Node* child : _children) {
        // Children that are not menu items may be present; they take no touches.
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        const Size& size = item->getContentSize();
        // The rectangle is in the item's own space and the touch is brought there by the item's
        // transform, so the item's scale and rotation need no handling here.
        const Rect rect(0, 0, size.width, size.height);
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(), rect, nullptr))
            return item;
    }
    return nullptr;
}

// Alignment

void Menu::alignItemsVertically() {
    alignItemsVerticallyWithPadding(5.0f);
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // The loop adds one padding per child, one more than there are gaps; starting at minus one
    // padding cancels it. Heights 20, 30 and 40 with padding 5 give 100, so the column runs from
    // 50 down to -50 with centres at 40, 10 and -30.
    float height = -padding;
    for (Node* child : _children)
        height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* child : _children) {
        const float childHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0, y - childHeight / 2.0f));
        y -= childHeight + padding;
    }
}

void Menu::alignItemsHorizontally() {
    alignItemsHorizontallyWithPadding(5.0f);
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Same scheme from left to right: widths 20 and 30 with padding 5 give 55, so x starts at
    // -27.5 and the centres fall at -17.5 and 12.5.
    float width = -padding;
    for (Node* child : _children)
        width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* child : _children) {
        const float childWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + childWidth / 2.0f, 0));
        x += childWidth + padding;
    }
}

// The grid layouts index counts without a bounds check and rely on this test: with counts of at
// least 1 that add up to the children, the index passes the last count only after the last child.
// The 64-bit sum keeps large counts from wrapping. An empty menu with no counts passes.
bool Menu::countsCoverChildren(const ValueVector& counts, const char* operation) const {
    long long total = 0;
    for (const Value& count : counts) {
        const int n = count.asInt();
        if (n < 1) {
            log("Menu::%s: a count of %d items", operation, n);
            return false;
        }
        total += n;
    }
    if (total != _children.size()) {
        log("Menu::%s: the counts add up to %lld items, the menu has %d", operation, total,
            static_cast<int>(_children.size()));
        return false;
    }
    return true;
}

void Menu::alignItemsInColumns(const ValueVector& counts) {
    if (!countsCoverChildren(counts, "alignItemsInColumns"))
        return;
    // Starts at -5 to cancel the gap added after the last row. Counts 2 and 1 with heights 20, 30
    // and 40 give rows of 30 and 40, a total of 75, and a first row top at 37 after integer
    // division.
    long long height = -5;
    std::size_t row = 0;
    unsigned int rowHeight = 0;
    int occupied = 0;
    for (Node* child : _children) {
        const int n = counts[row].asInt();
        rowHeight = widen(rowHeight, child->getContentSize().height);
        ++occupied;
        if (occupied >= n) {
            height += static_cast<long long>(rowHeight) + 5;
            occupied = 0;
            rowHeight = 0;
            ++row;
        }
    }

    const float width = _contentSize.width;
    // occupied needs no reset: the counts match the children exactly, so the last child closed the
    // last row and left it at 0.
    row = 0;
    rowHeight = 0;
    int n = 0;
    float step = 0.0f;
    float x = 0.0f;
    long long y = height / 2;
    for (Node* child : _children) {
        if (n == 0) {
            n = counts[row].asInt();
            // Dividing by one more than the count leaves equal steps at both edges. In a width of
            // 300, two items sit at -50 and 50, and a single one at 0.
            step = width / static_cast<float>(1 + n);
            x = step;
        }
        rowHeight = widen(rowHeight, child->getContentSize().height);
        child->setPosition(
            Vec2(x - width / 2.0f, static_cast<float>(y) - child->getContentSize().height / 2.0f));
        x += step;
        ++occupied;
        if (occupied >= n) {
            y -= static_cast<long long>(rowHeight) + 5;
            occupied = 0;
            n = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

void Menu::alignItemsInRows(const ValueVector& counts) {
    if (!countsCoverChildren(counts, "alignItemsInRows"))
        return;
    // Placing a child takes its column's widest item and total height, known only once the whole
    // column has been measured, so the first pass stores both per column.
    std::vector<long long> widths;
    std::vector<long long> heights;
    long long width = -10;
    long long columnHeight = -5;
    std::size_t column = 0;
    unsigned int columnWidth = 0;
    int occupied = 0;
    for (Node* child : _children) {
        const int n = counts[column].asInt();
        columnWidth = widen(columnWidth, child->getContentSize().width);
        columnHeight += withMargin(child->getContentSize().height, 5);
        ++occupied;
        if (occupied >= n) {
            widths.push_back(static_cast<long long>(columnWidth));
            heights.push_back(columnHeight);
            width += static_cast<long long>(columnWidth) + 10;
            occupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }

    const float height = _contentSize.height;
    column = 0;
    columnWidth = 0;
    int n = 0;
    float x = static_cast<float>(-width / 2);
    float y = 0.0f;
    for (Node* child : _children) {
        if (n == 0) {
            n = counts[column].asInt();
            y = static_cast<float>(heights[column]);
        }
        columnWidth = widen(columnWidth, child->getContentSize().width);
        // Half the column's width centres its items on one line: widths 40 and 60 store 60, and
        // both items sit 30 to the right of the column's left edge.
        child->setPosition(Vec2(x + static_cast<float>(widths[column] / 2), y - height / 2.0f));
        y -= child->getContentSize().height + 10;
        ++occupied;
        if (occupied >= n) {
            x += static_cast<float>(columnWidth) + 5;
            occupied = 0;
            n = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

} // namespace gx
