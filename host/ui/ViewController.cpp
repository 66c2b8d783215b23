/*
 * Makes a controller's view on first access, keeps the controller tree and runs the appearance
 * calls. The view's layout hook leads back into layoutFromView(), which puts the container's
 * layout between the will and did calls. Parents own their children, while the links back are raw
 * pointers that have to be cleared whenever either side goes. An appearance change comes as a
 * begin and a later end, both passed on to the children that show.
 */
#include "host/ui/ViewController.h"

#include "host/ui/NavigationController.h"
#include "host/ui/TabBarController.h"
#include "host/ui/View.h"
#include "host/ui/ViewKit.h"

#include <algorithm>

namespace host {

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // Children and the presented controller may outlive this one through other holders, and would
    // keep a dangling pointer.
    for (auto& child : _children)
        child->_parent = nullptr;
    if (_presented)
        _presented->_presenting = nullptr;
}

View& ViewController::view() {
    return *viewPointer();
}

const std::shared_ptr<View>& ViewController::viewPointer() {
    if (!_view) {
        // _view is still empty here, so a loadView() that asks for view() before setting one would
        // start loading again. One that sets nothing gets an empty view below.
        loadView();
        if (!_view)
            setView(std::make_shared<View>());
        viewDidLoad();
    }
    return _view;
}

void ViewController::setView(std::shared_ptr<View> view) {
    _view = std::move(view);
    if (!_view)
        return;
    // A weak pointer, because the controller owns the view and the view owns the hook: a shared
    // one would keep both alive for good.
    std::weak_ptr<ViewController> self = weak_from_this();
    ViewController* raw = this;
    // False when no shared pointer owns the controller yet, as in a constructor. The hook then
    // uses the raw pointer, so such a controller must outlive its view.
    const bool owned = !self.expired();
    _view->setLayoutHook([self, raw, owned](View&) {
        if (!owned) {
            raw->layoutFromView();
            return;
        }
        if (auto controller = self.lock())
            controller->layoutFromView();
    });
}

void ViewController::layoutFromView() {
    viewWillLayoutSubviews();
    layoutContainedViews();
    viewDidLayoutSubviews();
}

void ViewController::loadView() {
    ViewKit* kit = ViewKit::current();
    const Size screen = kit ? kit->screenSize() : Size{960, 640};
    auto view = std::make_shared<View>(Rect(0, 0, screen.width, screen.height));
    view->setBackgroundColor(Color::white());
    setView(std::move(view));
}

void ViewController::setTitle(const std::string& title) {
    _title = title;
    _navigationItem.setTitle(title);
}

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this || child->_parent == this)
        return;
    // Leaving the old parent first keeps a controller in one child list at a time.
    child->removeFromParent();
    child->_parent = this;
    _children.push_back(child);
}

void ViewController::removeFromParent() {
    if (!_parent)
        return;
    auto& siblings = _parent->_children;
    auto self =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    // Cleared before the erase, while this object is sure to exist.
    _parent = nullptr;
    if (self != siblings.end())
        siblings.erase(self); // may release this controller: nothing follows
}

NavigationController* ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller does not find itself, and the nearest one
    // wins.
    for (ViewController* c = _parent; c; c = c->_parent)
        if (auto* nav = dynamic_cast<NavigationController*>(c))
            return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* c = _parent; c; c = c->_parent)
        if (auto* tabs = dynamic_cast<TabBarController*>(c))
            return tabs;
    return nullptr;
}

std::vector<ViewController*> ViewController::appearingChildren() const {
    std::vector<ViewController*> shown;
    for (const auto& child : _children)
        shown.push_back(child.get());
    return shown;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // The appearance calls are the screens' own code, which may dismiss or pop this controller
    // or remove a sibling: this one and the children are held, and a child that left is skipped.
    std::shared_ptr<ViewController> hold = weak_from_this().lock();
    if (appearing) {
        // A repeated begin is ignored, but a reversal is not: Appearing may turn to Disappearing
        // without viewDidAppear() in between.
        if (_appearance == Appearance::Appeared || _appearance == Appearance::Appearing)
            return;
        _appearance = Appearance::Appearing;
        // Loads the view if needed, so viewDidLoad() comes before viewWillAppear().
        view();
        viewWillAppear(animated);
    } else {
        if (_appearance == Appearance::Disappeared || _appearance == Appearance::Disappearing)
            return;
        _appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    _appearingAnimated = animated;
    for (const auto& child : heldAppearingChildren())
        if (child->_parent == this)
            child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    std::shared_ptr<ViewController> hold = weak_from_this().lock();
    if (_appearance == Appearance::Appearing) {
        _appearance = Appearance::Appeared;
        viewDidAppear(_appearingAnimated);
    } else if (_appearance == Appearance::Disappearing) {
        _appearance = Appearance::Disappeared;
        viewDidDisappear(_appearingAnimated);
    } else {
        // An end without a begin stops here and does not reach the children.
        return;
    }
    for (const auto& child : heldAppearingChildren())
        if (child->_parent == this)
            child->endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> ViewController::heldAppearingChildren() const {
    std::vector<std::shared_ptr<ViewController>> held;
    for (ViewController* child : appearingChildren())
        if (auto kept = child->weak_from_this().lock())
            held.push_back(std::move(kept));
    return held;
}

} // namespace host
