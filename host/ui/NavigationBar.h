#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/TitleTextAttributes.h"
#include "host/ui/View.h"

namespace host {

class Image;
class NavigationItem;

// The bar over a navigation controller's pages: its background (a colour or an image), a
// shadow image along its lower edge, and the top page's item: a back button (when a page
// lies below and the item has no left item), the left and right items, and the title view
// or the title in the title attributes. The item's views are the bar's subviews, found by tag.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44.0;

    NavigationBar();

    Color barTintColor() const { return _barTint; }
    void setBarTintColor(Color color);
    // The colour of titled bar button items and of the back button.
    Color tintColor() const { return _tint; }
    void setTintColor(Color color);
    const TitleTextAttributes& titleTextAttributes() const { return _titleAttributes; }
    void setTitleTextAttributes(TitleTextAttributes attributes);
    const std::shared_ptr<Image>& shadowImage() const { return _shadowImage; }
    void setShadowImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& backgroundImage() const { return _backgroundImage; }
    void setBackgroundImage(std::shared_ptr<Image> image);
    bool isTranslucent() const { return _translucent; }
    void setTranslucent(bool translucent) { _translucent = translucent; }

    // What the bar shows: the item (null: nothing), and the back button's title and action
    // when a page lies below.
    void showItem(NavigationItem* item, bool hasBack, const std::string& backTitle,
                  std::function<void()> back);
    NavigationItem* item() const { return _item; }

    void layoutSubviews() override;
    const char* className() const override { return "NavigationBar"; }

protected:
    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    void rebuild();
    std::shared_ptr<View> viewForItem(const std::shared_ptr<class BarButtonItem>& item);

    Color _barTint = Color::grey(0.97);
    Color _tint = Color::rgb(0, 122, 255);
    TitleTextAttributes _titleAttributes;
    std::shared_ptr<Image> _shadowImage;
    std::shared_ptr<Image> _backgroundImage;
    bool _translucent = true;
    NavigationItem* _item = nullptr;
    bool _hasBack = false;
    std::string _backTitle;
    std::function<void()> _back;
    std::vector<std::shared_ptr<View>> _itemViews;
    std::shared_ptr<View> _leftView;
    std::shared_ptr<View> _rightView;
    std::shared_ptr<View> _centreView;
};

} // namespace host
