/*
 * Shows one navigation item as subviews and paints the bar's background and shadow. `showItem()`
 * stores what to show, and `rebuild()` makes the left, right and centre views afresh from it.
 * Those views are sized when built but only placed in `layoutSubviews()`, which `rebuild()` asks
 * for at the end. Settings that are copied into the item views need a rebuild, while those read
 * during painting need only a redraw.
 */
#include "host/ui/NavigationBar.h"

#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/Label.h"
#include "host/ui/NavigationItem.h"

#include <cairo.h>

#include <algorithm>

namespace host {
namespace {
constexpr double kSideMargin = 8.0;
}

// Starts with a usable size before any owner lays the bar out.
NavigationBar::NavigationBar() {
    setFrame(Rect(0, 0, 320, kHeight));
}

void NavigationBar::setBarTintColor(Color color) {
    _barTint = color;
    setNeedsDisplay();
}

void NavigationBar::setTintColor(Color color) {
    _tint = color;
    // The tint is copied into the buttons as they are made, so a redraw alone would leave the old
    // colour.
    rebuild();
}

void NavigationBar::setTitleTextAttributes(TitleTextAttributes attributes) {
    _titleAttributes = attributes;
    rebuild();
}

void NavigationBar::setShadowImage(std::shared_ptr<Image> image) {
    _shadowImage = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::setBackgroundImage(std::shared_ptr<Image> image) {
    _backgroundImage = std::move(image);
    setNeedsDisplay();
}

// The item is kept as a raw pointer and read again by later rebuilds, for instance after a tint
// change. It must stay alive until another item or null is shown.
void NavigationBar::showItem(NavigationItem* item, bool hasBack, const std::string& backTitle,
                             std::function<void()> back) {
    _item = item;
    _hasBack = hasBack;
    _backTitle = backTitle;
    _back = std::move(back);
    rebuild();
}

std::shared_ptr<View> NavigationBar::viewForItem(const std::shared_ptr<BarButtonItem>& item) {
    if (!item)
        return nullptr;
    // A custom view is used as it is, without the title attributes, and the same object comes back
    // on each rebuild.
    if (item->customView())
        return item->customView();
    auto button = std::make_shared<Button>();
    const TitleTextAttributes attributes = item->titleTextAttributes();
    button->setTitle(item->title());
    button->setTitleColor(attributes.color.value_or(_tint));
    button->titleLabel().setFont(attributes.font.value_or(Font::system(17)));
    button->sizeToFit();
    // The button keeps a copy of the action as it was when built and does not refer to the item
    // when tapped.
    BarButtonItem::Action action = item->action();
    button->addTarget(kControlEventTouchUpInside, [action](Control&) {
        if (action)
            action();
    });
    return button;
}

void NavigationBar::rebuild() {
    // A custom or title view may have been given to another parent since the last rebuild; the
    // check avoids pulling it out of there.
    for (auto& v : _itemViews)
        if (v->superview() == this)
            v->removeFromSuperview();
    _itemViews.clear();
    _leftView = _rightView = _centreView = nullptr;
    // Without an item the bar is left with no item views.
    if (_item) {
        _leftView = viewForItem(_item->leftBarButtonItem());
        // A left item takes the place of the back button, and an item can also hide the button
        // outright.
        if (!_leftView && _hasBack && !_item->hidesBackButton()) {
            auto back = std::make_shared<Button>();
            back->setTitle("\xE2\x80\xB9 " + (_backTitle.empty() ? std::string("Back") : _backTitle));
            back->setTitleColor(_tint);
            back->titleLabel().setFont(Font::system(17));
            back->sizeToFit();
            std::function<void()> action = _back;
            back->addTarget(kControlEventTouchUpInside, [action](Control&) {
                if (action)
                    action();
            });
            _leftView = back;
        }
        _rightView = viewForItem(_item->rightBarButtonItem());
        _centreView = _item->titleView();
        if (!_centreView && !_item->title().empty()) {
            auto title = std::make_shared<Label>();
            title->setText(_item->title());
            title->setFont(_titleAttributes.font.value_or(Font::system(17, FontWeight::Semibold)));
            title->setTextColor(_titleAttributes.color.value_or(Color::black()));
            title->sizeToFit();
            _centreView = title;
        }
    }
    // The title goes in first and the buttons after it, so they come later in the subview order.
    for (auto* v : {&_centreView, &_leftView, &_rightView})
        if (*v) {
            addSubview(*v);
            _itemViews.push_back(*v);
        }
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    // Moves a view without resizing it and centres it vertically: a height of 30 in a bar of 44
    // gives y = 7.
    auto place = [&](View& v, double x) {
        Rect f = v.frame();
        f.x = x;
        f.y = (b.height - f.height) / 2.0;
        v.setFrame(f);
    };
    if (_leftView)
        place(*_leftView, kSideMargin);
    // In a bar 320 wide, a right view 50 wide lands at 320 - 8 - 50 = 262.
    if (_rightView)
        place(*_rightView, b.width - kSideMargin - _rightView->frame().width);
    if (_centreView) {
        Rect f = _centreView->frame();
        f.width = std::min(f.width, b.width);
        f.height = std::min(f.height, b.height);
        place(*_centreView, (b.width - f.width) / 2.0);
    }
}

void NavigationBar::drawContent(cairo_t* cr, const Rect& bounds) const {
    // A background image replaces the bar tint altogether.
    if (_backgroundImage) {
        _backgroundImage->draw(cr, bounds);
    } else {
        cairo_set_source_rgba(cr, _barTint.r, _barTint.g, _barTint.b, _barTint.a);
        cairo_rectangle(cr, bounds.x, bounds.y, bounds.width, bounds.height);
        cairo_fill(cr);
    }
    // The shadow lies along the lower edge, just outside the bar.
    const Rect shadow(bounds.x, bounds.maxY(), bounds.width, 1.0);
    // Without an image of its own the bar still gets a line, in black at 30% opacity.
    if (_shadowImage) {
        _shadowImage->draw(cr, shadow);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_rectangle(cr, shadow.x, shadow.y, shadow.width, shadow.height);
        cairo_fill(cr);
    }
}

} // namespace host
