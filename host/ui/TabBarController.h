#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "host/ui/ViewController.h"

namespace host {

class TabBar;

// Pages side by side behind a tab bar: the selected page fills the view above the bar (the
// whole view while the bar is hidden, or when the page extends under the bars), and only it
// appears and disappears with the tab bar controller. A tap on a tab selects its page.
class TabBarController : public ViewController {
public:
    TabBarController();
    // The bar and the screens' items may outlive this controller: their handlers are cut.
    ~TabBarController() override;

    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers);
    std::vector<std::shared_ptr<ViewController>> viewControllers() const { return children(); }
    long selectedIndex() const { return _selected; }
    void setSelectedIndex(long index);
    ViewController* selectedViewController() const;

    TabBar& tabBar() const { return *_bar; }
    // Set by a navigation controller inside while a page that hides the bottom bar is pushed.
    void setTabBarHidden(bool hidden);
    bool isTabBarHidden() const { return _barHidden; }

    const char* className() const override { return "TabBarController"; }

protected:
    void loadView() override;
    void layoutContainedViews() override;
    std::vector<ViewController*> appearingChildren() const override;

private:
    std::shared_ptr<ViewController> heldSelected() const;
    void refreshItems();
    double barHeight() const;

    std::shared_ptr<TabBar> _bar;
    long _selected = -1;
    bool _barHidden = false;
};

} // namespace host
