#pragma once

#include <memory>
#include <vector>

#include "host/ui/Geometry.h"
#include "host/ui/ViewController.h"

namespace host {

class NavigationBar;
class PanGestureRecognizer;

// A stack of pages under a navigation bar: a page fills the room below the bar, or, when it
// extends under the bars, the whole view from the status bar's height above it. Push and
// pop slide the pages over 0.3 s when animated; the pages hear will and did appear and
// disappear as they come and go (while the navigation controller itself is on screen). A
// page that hides the bottom bar when pushed hides the tab bar of the tab bar controller
// around while it is in the stack. A swipe from the left edge pops the top page; the
// full-screen back swipe lets it start anywhere. Neither starts on the root page or during
// a transition.
class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    std::vector<std::shared_ptr<ViewController>> viewControllers() const { return children(); }
    ViewController* topViewController() const;
    void push(const std::shared_ptr<ViewController>& controller, bool animated);
    // The page popped; null on the root page or during a transition.
    std::shared_ptr<ViewController> pop(bool animated);
    void popToRoot(bool animated);
    bool isTransitioning() const { return _transitioning; }

    NavigationBar& navigationBar() const { return *_bar; }
    bool isNavigationBarHidden() const { return _barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    PanGestureRecognizer& interactivePopGestureRecognizer() const { return *_edgeSwipe; }
    // The back swipe starts anywhere on the page, not only at the left edge.
    void enableFullScreenBackSwipe() { _fullScreenSwipe = true; }
    bool isFullScreenBackSwipeEnabled() const { return _fullScreenSwipe; }

    // As its top page does.
    bool extendsUnderBars() const override;

    const char* className() const override { return "NavigationController"; }

protected:
    void loadView() override;
    void layoutContainedViews() override;
    std::vector<ViewController*> appearingChildren() const override;

private:
    void showTop();
    void refreshBar();
    void refreshBottomBar();
    Rect pageFrame(const ViewController* page) const;
    std::shared_ptr<ViewController> popTop(bool animated, double startShift);
    void slide(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
               bool forward, bool animated, double startShift = 0.0);
    void onSwipe();

    std::shared_ptr<NavigationBar> _bar;
    bool _barHidden = false;
    bool _transitioning = false;
    // The pages of a slide under way, whose transitions end with it or with this controller.
    std::weak_ptr<ViewController> _slideFrom;
    std::weak_ptr<ViewController> _slideTo;
    std::shared_ptr<PanGestureRecognizer> _edgeSwipe;
    bool _fullScreenSwipe = false;
    bool _swiping = false;
};

} // namespace host
