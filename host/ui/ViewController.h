#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/device/Screen.h"
#include "host/ui/NavigationItem.h"
#include "host/ui/TabBarItem.h"

namespace host {

class NavigationController;
class TabBarController;
class View;
class Window;

enum class ModalPresentationStyle { FullScreen, OverFullScreen, Custom };
enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

// Sets of interface orientations: bit n stands for the orientation numbered n.
enum InterfaceOrientationMask : unsigned {
    kOrientationMaskPortrait = 1u << kOrientationPortrait,
    kOrientationMaskPortraitUpsideDown = 1u << kOrientationPortraitUpsideDown,
    kOrientationMaskLandscapeRight = 1u << kOrientationLandscapeRight,
    kOrientationMaskLandscapeLeft = 1u << kOrientationLandscapeLeft,
    kOrientationMaskLandscape = kOrientationMaskLandscapeLeft | kOrientationMaskLandscapeRight,
    kOrientationMaskAll =
        kOrientationMaskPortrait | kOrientationMaskPortraitUpsideDown | kOrientationMaskLandscape,
};

// A screen's controller: its view is made on first access (loadView, then viewDidLoad
// once), and it hears will appear, will lay out, did lay out and did appear as its view comes
// on screen, will and did disappear as it goes. It may hold child controllers, and present
// another controller over its window and dismiss it. Held by shared pointer; main thread only.
// ViewController.cpp holds the view and the life cycle, ViewControllerPresentation.cpp
// presenting and dismissing.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Loads the view when it has none yet.
    View& view();
    const std::shared_ptr<View>& viewPointer();
    bool isViewLoaded() const { return _view != nullptr; }
    void setView(std::shared_ptr<View> view);

    const std::string& title() const { return _title; }
    virtual void setTitle(const std::string& title);
    NavigationItem& navigationItem() { return _navigationItem; }
    TabBarItem& tabBarItem() { return _tabBarItem; }
    bool hidesBottomBarWhenPushed() const { return _hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool hides) { _hidesBottomBar = hides; }
    // A page that lays itself out as the phone's full-screen pages do, from the top of the
    // screen with its content below the status bar and navigation bar and above the tab bar
    // by their heights: a navigation controller starts its view the status bar's height above
    // its own top (the kit draws no status bar: its navigation bar sits at the very top), and
    // a tab bar controller lets it reach under the tab bar. Other pages get the room between
    // the bars.
    virtual bool extendsUnderBars() const { return _extendsUnderBars; }
    void setExtendsUnderBars(bool extends) { _extendsUnderBars = extends; }

    // The tree of controllers.
    ViewController* parent() const { return _parent; }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return _children; }
    void addChild(const std::shared_ptr<ViewController>& child);
    void removeFromParent();
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // Presenting: the presented controller's view covers the presenter's window; full screen
    // hides the presenter's view (it disappears and comes back), the other styles leave it.
    // Animated: it slides up over 0.3 s, or fades in with the cross-dissolve transition. The
    // completion runs once it is up (did appear has come).
    void present(const std::shared_ptr<ViewController>& controller, bool animated,
                 std::function<void()> completion = {});
    // Closes what this controller (or the nearest ancestor that presents or is presented)
    // presents; a presented controller with nothing over it closes itself.
    virtual void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return _presented.get(); }
    ViewController* presentingViewController() const { return _presenting; }
    ModalPresentationStyle modalPresentationStyle() const { return _presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { _presentationStyle = style; }
    ModalTransitionStyle modalTransitionStyle() const { return _transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { _transitionStyle = style; }
    bool isBeingPresented() const { return _inTransition; }

    // Orientation answers, for the code that asks.
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const { return kOrientationMaskAll; }
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const {
        return kOrientationPortrait;
    }

    // Drives the appearance calls of this controller and those of its children that show.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isVisible() const { return _appearance == Appearance::Appeared; }

    virtual const char* className() const { return "ViewController"; }

protected:
    // A plain view as big as the screen, white.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Lays out what a container shows, between will and did lay out.
    virtual void layoutContainedViews() {}
    // The children whose appearance follows this controller's (all, unless a container
    // shows only some).
    virtual std::vector<ViewController*> appearingChildren() const;
    // The same, held for the appearance calls.
    std::vector<std::shared_ptr<ViewController>> heldAppearingChildren() const;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    void dismissPresented(bool animated, std::function<void()> completion);
    // Takes the presented controller (and what it presents) off the screen now.
    void removePresented();
    void layoutFromView();

    std::shared_ptr<View> _view;
    std::string _title;
    NavigationItem _navigationItem;
    TabBarItem _tabBarItem;
    bool _hidesBottomBar = false;
    bool _extendsUnderBars = false;
    ViewController* _parent = nullptr;
    std::vector<std::shared_ptr<ViewController>> _children;
    std::shared_ptr<ViewController> _presented;
    ViewController* _presenting = nullptr;
    ModalPresentationStyle _presentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle _transitionStyle = ModalTransitionStyle::CoverVertical;
    bool _inTransition = false;
    Appearance _appearance = Appearance::Disappeared;
    bool _appearingAnimated = false;
};

} // namespace host
