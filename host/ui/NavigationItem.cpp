/*
 * Stores what a navigation bar shows for a page and runs a single handler after every setter. The
 * setters don't compare old and new, so setting an equal value calls the handler too; with no
 * handler set, the change is just stored.
 */
#include "host/ui/NavigationItem.h"

#include "host/ui/View.h"

namespace host {

void NavigationItem::setTitle(std::string title) {
    _title = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    _titleView = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    _left = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    _right = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    _hidesBackButton = hides;
    changed();
}

void NavigationItem::changed() {
    // Through a copy: the navigation controller's handler sets every item's handler again.
    if (const std::function<void()> handler = _changed)
        handler();
}

} // namespace host
