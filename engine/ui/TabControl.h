#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "ui/TabHeader.h"
#include "ui/Widget.h"

namespace gx {
namespace ui {

class Layout;

// Tabs: a row or column of header buttons along one edge and, filling the rest, one
// container per tab of which only the selected tab's is shown. The selected header is
// drawn above the others, enlarged by the selected zoom.
class TabControl : public Widget {
public:
    enum class TabDock { TOP = 0, LEFT = 1, BOTTOM = 2, RIGHT = 3 };
    // The one event the tab-changed callback is given; the number reaches the scripts.
    static constexpr int TAB_CHANGED = 0;
    typedef std::function<void(int selectedIndex, int event)> TabChangedCallback;

    // Autoreleased, 200 x 200 anchored at its lower left; null when init fails.
    static TabControl* create();

    TabControl();
    ~TabControl() override;

    std::string getDescription() const override;

    // Nothing for an index below 0 or beyond the count, or for a header or container the
    // protected list refuses (one of another parent, one holding this control). The first tab
    // is selected.
    void insertTab(int index, GX_NOT_NULL TabHeader* header, GX_NOT_NULL Layout* container);
    // Nothing outside 0..count - 1; removing the selected tab leaves none selected.
    void removeTab(int index);
    std::size_t getTabCount() const { return _tabs.size(); }
    // Null outside 0..count - 1.
    TabHeader* getTabHeader(int index) const;
    Layout* getTabContainer(int index) const;
    // -1 when absent.
    int indexOfTabHeader(const TabHeader* header) const;

    // An invalid index leaves no tab selected and is still reported, as -1.
    void setSelectTab(int index);
    void setSelectTab(TabHeader* header);
    // -1 without a selection.
    int getSelectedTabIndex() const;

    // Stored as whole points.
    void setHeaderWidth(float headerWidth);
    int getHeaderWidth() const { return _headerWidth; }
    void setHeaderHeight(float headerHeight);
    int getHeaderHeight() const { return _headerHeight; }
    void setHeaderDockPlace(TabDock dockPlace);
    TabDock getHeaderDockPlace() const { return _headerDockPlace; }
    void setHeaderSelectedZoom(float zoom);
    float getHeaderSelectedZoom() const { return _selectedHeaderZoom; }
    // Headers take the header width and height instead of their images' size.
    void ignoreHeadersTextureSize(bool ignore);
    bool isIgnoreHeadersTextureSize() const { return _ignoreHeaderTextureSize; }

    // Replaces the callback set before.
    void setTabChangedEventListener(const TabChangedCallback& callback) { _tabChangedCallback = callback; }

protected:
    // Also the headers and containers.
    void listHolds(std::vector<const Ref*>& holds) const override;

    void handleSizeChanged() override;
    void copyTypeSpecificProperties(Widget* model) override;

private:
    // Protected children, kept alive: a script may take them out of the protected list.
    struct Tab {
        RefPtr<TabHeader> header;
        RefPtr<Layout> container;
    };

    void setUpInsertedTab(int index);
    void handleTabSelection(int index, TabHeader::EventType type);
    void activateTab(Tab* tab);
    void deactivateTab(Tab* tab);
    void placeTabHeaders(int startIndex);
    void layoutTabContainers();
    Vec2 headerAnchor() const;
    int indexOfTab(const Tab* tab) const;

    TabChangedCallback _tabChangedCallback;
    Tab* _selectedTab = nullptr;
    int _headerHeight = 20;
    int _headerWidth = 50;
    TabDock _headerDockPlace = TabDock::TOP;
    Vec2 _containerPosition;
    Size _containerSize;
    float _selectedHeaderZoom = 0.1f;
    bool _ignoreHeaderTextureSize = true;
    std::vector<std::unique_ptr<Tab>> _tabs;
};

} // namespace ui
} // namespace gx
