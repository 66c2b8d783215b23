/*
 * Draws the tab slots and turns a touch that begins and ends in the same slot into a call of the
 * selection handler. Drawing and hit testing both take their geometry from slotRect, so what is
 * seen and what is tapped agree. A tap does not change _selected here: that is left to the
 * handler, and a new index comes in through setSelectedIndex. The setters here store a value and
 * ask for a redraw.
 */
#include "host/ui/TabBar.h"

#include "host/ui/Image.h"
#include "host/ui/TabBarItem.h"
#include "host/ui/TextLayout.h"

#include <cairo.h>

namespace host {
namespace {
constexpr double kImageSide = 25.0;
constexpr double kImageTop = 5.0;
constexpr double kTitleFontSize = 10.0;
} // namespace

TabBar::TabBar() {
    setFrame(Rect(0, 0, 320, kHeight));
}

void TabBar::setItems(std::vector<TabBarItem*> items) {
    _items = std::move(items);
    // A selection past the end of a shorter list falls back to the first item, or to -1 when the
    // list is empty. A selection of -1 stays -1.
    if (_selected >= static_cast<long>(_items.size()))
        _selected = _items.empty() ? -1 : 0;
    setNeedsDisplay();
}

// The index is not checked: one that matches no item, such as -1, leaves all tabs in the
// unselected tint.
void TabBar::setSelectedIndex(long index) {
    _selected = index;
    setNeedsDisplay();
}

void TabBar::setTintColor(Color color) {
    _tint = color;
    setNeedsDisplay();
}

void TabBar::setUnselectedItemTintColor(Color color) {
    _unselectedTint = color;
    setNeedsDisplay();
}

void TabBar::setBackgroundImage(std::shared_ptr<Image> image) {
    _backgroundImage = std::move(image);
    setNeedsDisplay();
}

void TabBar::setShadowImage(std::shared_ptr<Image> image) {
    _shadowImage = std::move(image);
    setNeedsDisplay();
}

void TabBar::setBarTintColor(Color color) {
    _barTint = color;
    setNeedsDisplay();
}

Rect TabBar::slotRect(std::size_t index) const {
    if (_items.empty())
        return {};
    // Four items in a bar 320 wide get 80 each, so index 2 starts at x = 160. The height stays
    // kHeight even when the frame is taller, so images and titles keep to the top and the extra
    // strip shows only background.
    const double width = bounds().width / static_cast<double>(_items.size());
    return Rect(width * static_cast<double>(index), 0, width, kHeight);
}

std::string TabBar::displayedText() const {
    std::string text;
    for (const TabBarItem* item : _items)
        text += (text.empty() ? "" : " | ") + item->title();
    return text;
}

void TabBar::touchesBegan(const std::vector<Touch>& touches) {
    const Point p = convertFrom(touches.front().location, nullptr);
    _touched = -1;
    for (std::size_t i = 0; i < _items.size(); ++i)
        if (slotRect(i).contains(p))
            _touched = static_cast<long>(i);
}

void TabBar::touchesEnded(const std::vector<Touch>& touches) {
    const Point p = convertFrom(touches.front().location, nullptr);
    const long touched = _touched;
    // Cleared before the handler runs, so code called from there finds no touch in progress.
    _touched = -1;
    if (touched >= 0 && slotRect(static_cast<std::size_t>(touched)).contains(p) && _onSelect) {
        // Through a copy: the choice may replace the handler or close the bar's owner.
        const auto onSelect = _onSelect;
        onSelect(static_cast<std::size_t>(touched));
    }
}

void TabBar::drawContent(cairo_t* cr, const Rect& bounds) const {
    if (_backgroundImage) {
        _backgroundImage->draw(cr, bounds);
    } else {
        cairo_set_source_rgba(cr, _barTint.r, _barTint.g, _barTint.b, _barTint.a);
        cairo_rectangle(cr, bounds.x, bounds.y, bounds.width, bounds.height);
        cairo_fill(cr);
    }
    // One unit above the bounds, so the shadow falls on whatever lies over the bar and takes no
    // room from the slots.
    const Rect shadow(bounds.x, bounds.y - 1.0, bounds.width, 1.0);
    if (_shadowImage) {
        _shadowImage->draw(cr, shadow);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_rectangle(cr, shadow.x, shadow.y, shadow.width, shadow.height);
        cairo_fill(cr);
    }
    for (std::size_t i = 0; i < _items.size(); ++i) {
        const TabBarItem& item = *_items[i];
        const bool selected = static_cast<long>(i) == _selected;
        const Rect slot = slotRect(i);
        const Color tint = selected ? _tint : _unselectedTint;
        // An item without a selected image keeps its plain one while selected; only the tint
        // changes.
        const std::shared_ptr<Image>& image =
            selected && item.selectedImage() ? item.selectedImage() : item.image();
        if (image)
            image->draw(cr, Rect(slot.midX() - kImageSide / 2, slot.y + kImageTop, kImageSide, kImageSide),
                        tint);
        if (!item.title().empty()) {
            TextStyle style;
            style.font = Font::system(kTitleFontSize, FontWeight::Medium);
            style.color = tint;
            TextLayout title(AttributedText(item.title()), style, -1.0);
            const Size size = title.size();
            title.draw(cr, slot.midX() - size.width / 2, slot.y + kImageTop + kImageSide + 2.0);
        }
    }
}

} // namespace host
