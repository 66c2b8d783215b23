/*
 * Keeps a list of tabs, each a header and a container added as protected children, and shows at
 * most one container. A header reports its selection through the callback insertTab gives it, and
 * setSelectTab enters the same handleTabSelection, which takes the old tab down, puts the new one
 * up and then tells the tab-changed callback. Layout comes from the content size, the docked edge
 * and the header width and height. _selectedTab points into the list, so it is cleared before its
 * record is erased.
 */
#include "ui/TabControl.h"

#include "base/ClampedInt.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "ui/Layout.h"
#include "ui/TabHeader.h"

#include <algorithm>

namespace gx {
namespace ui {

namespace {

constexpr int kContainerZOrder = -3;
constexpr int kHeaderZOrder = -2;
constexpr int kSelectedHeaderZOrder = -1;
constexpr int kTabTag = -1;

} // namespace

TabControl* TabControl::create() {
    return createAutoreleased<TabControl>();
}

TabControl::TabControl() {
    setAnchorPoint(Vec2(0.0f, 0.0f));
    setContentSize(Size(200.0f, 200.0f));
}

// Headers may outlive the control when something else holds them, and both their callback and
// _tabControl keep a bare pointer to it.
TabControl::~TabControl() {
    for (auto& tab : _tabs) {
        tab->header->_tabSelectedCallback = nullptr;
        tab->header->_tabControl = nullptr;
    }
}

std::string TabControl::getDescription() const {
    return "TabControl";
}

// Both children are checked before either is added, so a refusal leaves nothing half inserted. An
// index equal to the count appends.
void TabControl::insertTab(int index, TabHeader* header, Layout* container) {
    const int count = static_cast<int>(_tabs.size());
    if (index < 0 || index > count || !header || !container) {
        log("TabControl: cannot insert a tab at %d of %d without a header and a container", index, count);
        return;
    }
    if (!mayTakeChild(container, "TabControl::insertTab") || !mayTakeChild(header, "TabControl::insertTab"))
        return;
    addProtectedChild(container, kContainerZOrder, kTabTag);
    addProtectedChild(header, kHeaderZOrder, kTabTag);
    // Recorded only when both stayed: an enter handler may have taken one away again.
    if (container->getParent() != this || header->getParent() != this) {
        // Whichever child is still here goes too, so that neither stays without a record.
        if (container->getParent() == this)
            removeProtectedChild(container, true);
        if (header->getParent() == this)
            removeProtectedChild(header, true);
        return;
    }
    // Enter handlers may also have removed tabs meanwhile: index 3, valid among 3 tabs, becomes 2
    // if one is gone.
    index = std::min(index, static_cast<int>(_tabs.size()));
    // Each record is allocated on its own, so _selectedTab stays valid when the vector grows or
    // shifts.
    _tabs.insert(_tabs.begin() + index,
                 std::unique_ptr<Tab>(new Tab{RefPtr<TabHeader>(header), RefPtr<Layout>(container)}));
    header->_tabControl = this;
    header->_tabSelectedCallback = [this](int selected, TabHeader::EventType type) {
        handleTabSelection(selected, type);
    };
    setUpInsertedTab(index);
}

void TabControl::setUpInsertedTab(int index) {
    Tab* tab = _tabs[index].get();
    TabHeader* header = tab->header.get();
    // The first tab is selected in full and so reported to the tab-changed callback; later ones
    // start hidden and unreported.
    if (_tabs.size() == 1)
        handleTabSelection(0, TabHeader::EventType::SELECTED);
    else
        deactivateTab(tab);

    header->setContentSize(Size(static_cast<float>(_headerWidth), static_cast<float>(_headerHeight)));
    header->setAnchorPoint(headerAnchor());
    // The two flags have opposite senses: true means the images' size for the header, but the
    // header width and height for the control. Equal flags therefore call for a switch, and the
    // size is given again before the fit.
    if (_ignoreHeaderTextureSize == header->isIgnoreContentAdaptWithSize()) {
        header->ignoreContentAdaptWithSize(!_ignoreHeaderTextureSize);
        if (_ignoreHeaderTextureSize)
            header->setContentSize(Size(static_cast<float>(_headerWidth), static_cast<float>(_headerHeight)));
        header->fitRenderers();
    }
    placeTabHeaders(index);
    // An empty stored size has all containers laid out afresh; otherwise the stored values serve
    // the new one, as an insertion changes no other.
    if (_containerSize.equals(Size())) {
        layoutTabContainers();
    } else {
        tab->container->setPosition(_containerPosition);
        tab->container->setContentSize(_containerSize);
    }
}

void TabControl::listHolds(std::vector<const Ref*>& holds) const {
    Widget::listHolds(holds);
    for (const auto& tab : _tabs) {
        holds.push_back(tab->header.get());
        holds.push_back(tab->container.get());
    }
}

// No other tab is selected in place of a removed one, and the tab-changed callback is not called.
void TabControl::removeTab(int index) {
    if (index < 0 || index >= static_cast<int>(_tabs.size()))
        return;
    Tab* tab = _tabs[index].get();
    // _selectedTab would otherwise point to a record that the erase destroys.
    if (tab == _selectedTab)
        _selectedTab = nullptr;
    // The record goes first; the two nodes are held until removed.
    const RefPtr<TabHeader> header = tab->header;
    const RefPtr<Layout> container = tab->container;
    _tabs.erase(_tabs.begin() + index);
    header->_tabSelectedCallback = nullptr;
    header->_tabControl = nullptr;
    removeProtectedChild(header.get(), true);
    removeProtectedChild(container.get(), true);
    placeTabHeaders(index);
}

TabHeader* TabControl::getTabHeader(int index) const {
    if (index < 0 || index >= static_cast<int>(_tabs.size()))
        return nullptr;
    return _tabs[index]->header.get();
}

Layout* TabControl::getTabContainer(int index) const {
    if (index < 0 || index >= static_cast<int>(_tabs.size()))
        return nullptr;
    return _tabs[index]->container.get();
}

int TabControl::indexOfTabHeader(const TabHeader* header) const {
    for (std::size_t i = 0; i < _tabs.size(); ++i) {
        if (_tabs[i]->header == header)
            return static_cast<int>(i);
    }
    return -1;
}

int TabControl::indexOfTab(const Tab* tab) const {
    for (std::size_t i = 0; i < _tabs.size(); ++i) {
        if (_tabs[i].get() == tab)
            return static_cast<int>(i);
    }
    return -1;
}

void TabControl::setSelectTab(int index) {
    handleTabSelection(index, TabHeader::EventType::SELECTED);
}

// The header already selected is left alone, while the overload taking an index repeats the change
// and its report. A header of no tab here gives -1 and clears the selection.
void TabControl::setSelectTab(TabHeader* header) {
    const int index = indexOfTabHeader(header);
    if (_selectedTab && _selectedTab->header == header && index != -1)
        return;
    handleTabSelection(index, TabHeader::EventType::SELECTED);
}

int TabControl::getSelectedTabIndex() const {
    return indexOfTab(_selectedTab);
}

// The tab-changed callback, if set, runs even when nothing changed and is given the resulting
// selection, not the index passed in: UNSELECTED for tab 2 while tab 0 is selected reports 0.
void TabControl::handleTabSelection(int index, TabHeader::EventType type) {
    // The callback may drop the last reference to the control, which must last until this returns.
    RefPtr<TabControl> hold(this);
    const bool valid = index >= 0 && index < static_cast<int>(_tabs.size());
    if (type == TabHeader::EventType::SELECTED) {
        if (_selectedTab)
            deactivateTab(_selectedTab);
        _selectedTab = nullptr;
        if (valid) {
            _selectedTab = _tabs[index].get();
            activateTab(_selectedTab);
        }
    } else if (valid && _tabs[index].get() == _selectedTab) {
        deactivateTab(_selectedTab);
        _selectedTab = nullptr;
    }
    // The copy keeps the function alive if it replaces the listener while it runs.
    if (TabChangedCallback callback = _tabChangedCallback)
        callback(getSelectedTabIndex(), TAB_CHANGED);
}

// The scale is set outright, not multiplied: a zoom of 0.1 gives 1.1 whatever scale the header had
// before.
void TabControl::activateTab(Tab* tab) {
    tab->header->setLocalZOrder(kSelectedHeaderZOrder);
    tab->header->setScale(1.0f + _selectedHeaderZoom);
    tab->header->setSelected(true);
    tab->container->setVisible(true);
    _reorderProtectedChildDirty = true;
}

void TabControl::deactivateTab(Tab* tab) {
    tab->header->setLocalZOrder(kHeaderZOrder);
    tab->header->setScale(1.0f);
    tab->header->setSelected(false);
    tab->container->setVisible(false);
    _reorderProtectedChildDirty = true;
}

// Each anchor lies on the side facing the container, so an enlarged header grows away from it: at
// the top, upwards from its bottom middle.
Vec2 TabControl::headerAnchor() const {
    switch (_headerDockPlace) {
    case TabDock::LEFT:
        return Vec2(1.0f, 0.5f);
    case TabDock::BOTTOM:
        return Vec2(0.5f, 1.0f);
    case TabDock::RIGHT:
        return Vec2(0.0f, 0.5f);
    case TabDock::TOP:
        break;
    }
    return Vec2(0.5f, 0.0f);
}

// Each place follows from the index alone, so a start in the middle is enough when earlier tabs
// are unchanged. At 200 x 200 with headers 50 x 20, the top row starts at (25, 180) and steps by
// 50, putting the third header at (125, 180).
void TabControl::placeTabHeaders(int startIndex) {
    const float hw = static_cast<float>(_headerWidth);
    const float hh = static_cast<float>(_headerHeight);
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    Vec2 origin(hw / 2.0f, height - hh);
    Vec2 step;
    switch (_headerDockPlace) {
    case TabDock::TOP:
        step = Vec2(hw, 0.0f);
        break;
    case TabDock::LEFT:
        origin = Vec2(hw, height - hh / 2.0f);
        step = Vec2(0.0f, -hh);
        break;
    case TabDock::BOTTOM:
        origin = Vec2(hw / 2.0f, hh);
        step = Vec2(hw, 0.0f);
        break;
    case TabDock::RIGHT:
        origin = Vec2(width - hw, height - hh / 2.0f);
        step = Vec2(0.0f, -hh);
        break;
    }
    for (int i = std::max(startIndex, 0); i < static_cast<int>(_tabs.size()); ++i)
        _tabs[i]->header->setPosition(origin + step * static_cast<float>(i));
}

// The containers take what the header strip leaves: at the defaults 200 x 180 at (0, 0) for the
// top, 150 x 200 at (50, 0) for the left. The result is kept for tabs inserted later.
void TabControl::layoutTabContainers() {
    const float hw = static_cast<float>(_headerWidth);
    const float hh = static_cast<float>(_headerHeight);
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    switch (_headerDockPlace) {
    case TabDock::TOP:
        _containerPosition = Vec2(0.0f, 0.0f);
        _containerSize = Size(width, height - hh);
        break;
    case TabDock::LEFT:
        _containerPosition = Vec2(hw, 0.0f);
        _containerSize = Size(width - hw, height);
        break;
    case TabDock::BOTTOM:
        _containerPosition = Vec2(0.0f, hh);
        _containerSize = Size(width, height - hh);
        break;
    case TabDock::RIGHT:
        _containerPosition = Vec2(0.0f, 0.0f);
        _containerSize = Size(width - hw, height);
        break;
    }
    for (auto& tab : _tabs) {
        tab->container->setPosition(_containerPosition);
        tab->container->setContentSize(_containerSize);
    }
}

void TabControl::setHeaderWidth(float headerWidth) {
    _headerWidth = clampedInt(headerWidth);
    if (_headerDockPlace == TabDock::TOP || _headerDockPlace == TabDock::BOTTOM)
        placeTabHeaders(0);
    else
        layoutTabContainers();
}

void TabControl::setHeaderHeight(float headerHeight) {
    _headerHeight = clampedInt(headerHeight);
    if (_headerDockPlace == TabDock::LEFT || _headerDockPlace == TabDock::RIGHT)
        placeTabHeaders(0);
    else
        layoutTabContainers();
}

// Header positions are meant for the anchor of the docked edge, so the anchors have to change with
// them.
void TabControl::setHeaderDockPlace(TabDock dockPlace) {
    if (dockPlace == _headerDockPlace)
        return;
    _headerDockPlace = dockPlace;
    placeTabHeaders(0);
    layoutTabContainers();
    const Vec2 anchor = headerAnchor();
    for (auto& tab : _tabs)
        tab->header->setAnchorPoint(anchor);
}

void TabControl::setHeaderSelectedZoom(float zoom) {
    if (zoom == _selectedHeaderZoom)
        return;
    _selectedHeaderZoom = zoom;
    if (_selectedTab)
        _selectedTab->header->setScale(1.0f + zoom);
}

// The header's own flag has the opposite sense, hence the negation; tabs inserted later are
// matched in setUpInsertedTab.
void TabControl::ignoreHeadersTextureSize(bool ignore) {
    if (ignore == _ignoreHeaderTextureSize)
        return;
    _ignoreHeaderTextureSize = ignore;
    for (auto& tab : _tabs) {
        TabHeader* header = tab->header.get();
        header->ignoreContentAdaptWithSize(!ignore);
        if (ignore)
            header->setContentSize(Size(static_cast<float>(_headerWidth), static_cast<float>(_headerHeight)));
        header->fitRenderers();
    }
}

void TabControl::handleSizeChanged() {
    placeTabHeaders(0);
    layoutTabContainers();
}

void TabControl::copyTypeSpecificProperties(Widget* widget) {
    auto* model = dynamic_cast<TabControl*>(widget);
    if (!model)
        return;
    _headerHeight = model->_headerHeight;
    _headerWidth = model->_headerWidth;
    _headerDockPlace = model->_headerDockPlace;
    _selectedHeaderZoom = model->_selectedHeaderZoom;
    _tabChangedCallback = model->_tabChangedCallback;
}

} // namespace ui
} // namespace gx
