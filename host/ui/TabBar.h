#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "host/ui/View.h"

namespace host {

class Image;
class TabBarItem;

// The bar of a tab bar controller: a slot per item, equal widths, each the item's image (its
// selected image while selected) over its title; the selected title in the tint colour.
// A background image fills the bar and a shadow image lies along its upper edge. 49 points
// high plus the window's bottom inset.
class TabBar : public View {
public:
    static constexpr double kHeight = 49.0;

    TabBar();

    void setItems(std::vector<TabBarItem*> items);
    const std::vector<TabBarItem*>& items() const { return _items; }
    long selectedIndex() const { return _selected; }
    void setSelectedIndex(long index);

    Color tintColor() const { return _tint; }
    void setTintColor(Color color);
    Color unselectedItemTintColor() const { return _unselectedTint; }
    void setUnselectedItemTintColor(Color color);
    const std::shared_ptr<Image>& backgroundImage() const { return _backgroundImage; }
    void setBackgroundImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& shadowImage() const { return _shadowImage; }
    void setShadowImage(std::shared_ptr<Image> image);
    Color barTintColor() const { return _barTint; }
    void setBarTintColor(Color color);

    // A tap on a slot.
    void setSelectionHandler(std::function<void(std::size_t)> handler) { _onSelect = std::move(handler); }

    // The slot of an item, in the bar's bounds.
    Rect slotRect(std::size_t index) const;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override { (void)touches; }
    void touchesCancelled(const std::vector<Touch>& touches) override { (void)touches; }
    const char* className() const override { return "TabBar"; }
    std::string displayedText() const override;

protected:
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    std::vector<TabBarItem*> _items;
    long _selected = -1;
    Color _tint = Color::rgb(0, 122, 255);
    Color _unselectedTint = Color::grey(0.57);
    Color _barTint = Color::grey(0.97);
    std::shared_ptr<Image> _backgroundImage;
    std::shared_ptr<Image> _shadowImage;
    std::function<void(std::size_t)> _onSelect;
    long _touched = -1;
};

} // namespace host
