#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/BarButtonItem.h"

namespace host {

class View;

// What a navigation bar shows for a controller: a title or a title view, and left and right
// items. The bar showing it follows each change.
class NavigationItem {
public:
    const std::string& title() const { return _title; }
    void setTitle(std::string title);
    const std::shared_ptr<View>& titleView() const { return _titleView; }
    void setTitleView(std::shared_ptr<View> view);
    const std::shared_ptr<BarButtonItem>& leftBarButtonItem() const { return _left; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    const std::shared_ptr<BarButtonItem>& rightBarButtonItem() const { return _right; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return _hidesBackButton; }
    void setHidesBackButton(bool hides);

    // For the bar: called after every change.
    void setChangeHandler(std::function<void()> handler) { _changed = std::move(handler); }

private:
    void changed();

    std::string _title;
    std::shared_ptr<View> _titleView;
    std::shared_ptr<BarButtonItem> _left;
    std::shared_ptr<BarButtonItem> _right;
    bool _hidesBackButton = false;
    std::function<void()> _changed;
};

} // namespace host
