/*
 * Runs a stack of pages, held as child controllers, under one navigation bar. `push()` and
 * `popTop()` change the stack first and then call `slide()`, which swaps the page views, animates
 * them and pairs the appearance calls. `_transitioning` shuts out further pushes, pops and swipes
 * until the slide's `finish` step has run. An edge swipe moves the top page by hand and ends in
 * `popTop()` or in a slide back. Before the view is loaded only the stack and the bar change, and
 * `loadView()` shows the result.
 */
#include "host/ui/NavigationController.h"

#include "host/device/SystemLog.h"
#include "host/ui/GestureRecognizer.h"
#include "host/ui/NavigationBar.h"
#include "host/ui/TabBarController.h"
#include "host/ui/View.h"
#include "host/ui/Window.h"

#include <algorithm>

namespace host {
namespace {
constexpr double kSlideDuration = 0.3;
constexpr double kUnderShift = 0.3; // of the width: how far the page below moves
constexpr double kEdgeWidth = 20.0;

// A pan that remembers where its finger came down, to tell an edge swipe.
class BackSwipeRecognizer : public PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;
    void touchesBegan(const std::vector<Touch>& touches) override {
        // Stored before the base class handles the touch, so it is set whenever `onSwipe()` runs.
        // The list must not be empty.
        down = touches.front().location;
        PanGestureRecognizer::touchesBegan(touches);
    }
    Point down; // in the window
};
} // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
    : _bar(std::make_shared<NavigationBar>()),
      _edgeSwipe(std::make_shared<BackSwipeRecognizer>([this](GestureRecognizer&) { onSwipe(); })) {
    if (root)
        addChild(root);
}

NavigationController::~NavigationController() {
    // A slide this controller does not outlive ends silently: its pages hear the end here.
    for (const std::shared_ptr<ViewController>& page : {_slideFrom.lock(), _slideTo.lock()})
        if (page)
            page->endAppearanceTransition();
    // The handlers capture this controller, and pages may be held elsewhere after it is gone.
    for (const auto& child : children())
        child->navigationItem().setChangeHandler({});
}

ViewController* NavigationController::topViewController() const {
    return children().empty() ? nullptr : children().back().get();
}

void NavigationController::loadView() {
    ViewController::loadView();
    view().setBackgroundColor(Color::clear());
    // The bar must be in the view before `showTop()`, which inserts the page below it.
    view().addSubview(_bar);
    view().addGestureRecognizer(_edgeSwipe);
    showTop();
}

// With bounds of 320 x 548 and a status bar of 20, a page that extends under the bars gets (0,
// -20, 320, 568). Another page gets (0, 44, 320, 504), or the whole bounds when the bar is hidden.
Rect NavigationController::pageFrame(const ViewController* page) const {
    const Rect b = const_cast<NavigationController*>(this)->view().bounds();
    if (page && page->extendsUnderBars()) {
        const double strip = Window::statusBarHeight();
        return Rect(0, -strip, b.width, b.height + strip);
    }
    const double top = _barHidden ? 0.0 : NavigationBar::kHeight;
    return Rect(0, top, b.width, std::max(0.0, b.height - top));
}

// Passes the top page's choice up, so that a container around this one can ask the same question.
bool NavigationController::extendsUnderBars() const {
    const ViewController* top = topViewController();
    return top && top->extendsUnderBars();
}

void NavigationController::layoutContainedViews() {
    const Rect b = view().bounds();
    _bar->setFrame(Rect(0, 0, b.width, NavigationBar::kHeight));
    _bar->setHidden(_barHidden);
    if (ViewController* top = topViewController())
        if (!_transitioning && !_swiping)
            top->view().setFrame(pageFrame(top));
    // The bar lies over the pages.
    view().bringSubviewToFront(_bar.get());
}

std::vector<ViewController*> NavigationController::appearingChildren() const {
    if (ViewController* top = topViewController())
        return {top};
    return {};
}

void NavigationController::showTop() {
    if (!isViewLoaded())
        return;
    ViewController* top = topViewController();
    // `isViewLoaded()` is asked before `view()`, so that covered pages are not loaded just to be
    // removed.
    for (const auto& child : children())
        if (child.get() != top && child->isViewLoaded() && child->view().superview() == &view())
            child->view().removeFromSuperview();
    if (top && top->view().superview() != &view()) {
        top->view().setFrame(pageFrame(top));
        view().insertSubviewBelow(top->viewPointer(), _bar.get());
    }
    refreshBar();
    refreshBottomBar();
}

void NavigationController::refreshBar() {
    const auto& stack = children();
    // Each page gets the handler, not just the top one: the title of the page below is the back
    // button's title. Setting it again on each refresh covers newly added pages.
    for (const auto& child : stack)
        child->navigationItem().setChangeHandler([this] { refreshBar(); });
    if (stack.empty()) {
        _bar->showItem(nullptr, false, {}, {});
        return;
    }
    const bool hasBack = stack.size() > 1;
    const std::string backTitle = hasBack ? stack[stack.size() - 2]->navigationItem().title() : std::string();
    _bar->showItem(&stack.back()->navigationItem(), hasBack, backTitle, [this] { pop(true); });
}

void NavigationController::refreshBottomBar() {
    TabBarController* tabs = tabBarController();
    if (!tabs)
        return;
    const auto& stack = children();
    // The root is skipped, as it was not pushed; the 0 keeps an empty stack from stepping past its
    // end. One hiding page anywhere above the root is enough: with root, A (hides) and B, the tab
    // bar stays hidden on B and returns at the root.
    const bool hide = std::any_of(stack.begin() + (stack.empty() ? 0 : 1), stack.end(),
                                  [](const auto& c) { return c->hidesBottomBarWhenPushed(); });
    tabs->setTabBarHidden(hide);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    (void)animated;
    _barHidden = hidden;
    if (isViewLoaded())
        view().setNeedsLayout();
}

void NavigationController::push(const std::shared_ptr<ViewController>& controller, bool animated) {
    if (!controller || controller->parent() || controller->presentingViewController()) {
        SystemLog::write("navigation controller: cannot push a controller that is shown elsewhere");
        return;
    }
    if (_transitioning) {
        SystemLog::write("navigation controller: push during a transition is ignored");
        return;
    }
    // Taken before `addChild()`, after which the last child is the new page.
    std::shared_ptr<ViewController> from = children().empty() ? nullptr : children().back();
    addChild(controller);
    // There is nothing to slide yet; `showTop()` puts the page up when the view loads.
    if (!isViewLoaded()) {
        refreshBar();
        return;
    }
    slide(from, controller, true, animated);
}

std::shared_ptr<ViewController> NavigationController::pop(bool animated) {
    return popTop(animated, 0.0);
}

// `startShift` is how far a swipe has already moved the top page, 0 for a plain pop. Returns null
// when only the root is left or a slide is running.
std::shared_ptr<ViewController> NavigationController::popTop(bool animated, double startShift) {
    if (children().size() < 2 || _transitioning)
        return nullptr;
    // Held by shared pointer, since the page leaves the stack below but is still needed for the
    // slide and as the result.
    std::shared_ptr<ViewController> from = children().back();
    std::shared_ptr<ViewController> to = children()[children().size() - 2];
    // Gone from the stack at once, as on the phone; its view still slides away.
    from->navigationItem().setChangeHandler({});
    from->removeFromParent();
    if (!isViewLoaded()) {
        refreshBar();
        return from;
    }
    slide(from, to, false, animated, startShift);
    return from;
}

// Takes out the pages between root and top first, so that one slide leads straight back. Root, A,
// B, C loses B, then A, and the final pop slides from C to the root. During a transition nothing
// is removed.
void NavigationController::popToRoot(bool animated) {
    while (children().size() > 2 && !_transitioning)
        children()[children().size() - 2]->removeFromParent();
    pop(animated);
}

void NavigationController::slide(const std::shared_ptr<ViewController>& from,
                                 const std::shared_ptr<ViewController>& to, bool forward, bool animated,
                                 double startShift) {
    // The pages' appearance calls are the screens' own code, which may close this controller.
    std::shared_ptr<ViewController> hold = weak_from_this().lock();
    // Read once and reused in `finish`, so that begin and end calls match even if visibility
    // changes during the slide.
    const bool onScreen = isVisible();
    View& toView = to->view(); // loaded first: the page may say how it lays out as it loads
    const Rect frame = pageFrame(to.get());
    // The two pages may differ in whether they extend under the bars, so each has its own resting
    // frame.
    const Rect fromFrame = from ? pageFrame(from.get()) : frame;
    const double width = frame.width;
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    toView.setFrame(frame);
    // A pushed page comes in over the old one but under the bar; on a pop the returning page lies
    // beneath the one leaving.
    if (forward || !from)
        view().insertSubviewBelow(to->viewPointer(), _bar.get());
    else
        view().insertSubviewBelow(to->viewPointer(), &from->view());
    // Lays out the page's subviews at its resting size before the movement starts.
    toView.layoutIfNeeded();
    refreshBar();
    _transitioning = true;
    // Captures the pages by shared pointer, which keeps them alive through the slide, but takes
    // the controller as an argument so that the animation does not hold on to it.
    auto finish = [from, to, onScreen, frame, fromFrame](NavigationController& self) {
        if (from) {
            from->view().removeFromSuperview();
            // The slide left this view off to one side; its resting frame is put back for the next
            // time it is shown.
            from->view().setFrame(fromFrame);
        }
        to->view().setFrame(frame);
        // The transition state is cleared before the end calls, so that page code run by them can
        // push or pop again.
        self._transitioning = false;
        self._slideFrom.reset();
        self._slideTo.reset();
        if (onScreen) {
            if (from)
                from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        self.refreshBottomBar();
    };
    // Without animation, or without a page to leave, the final state is set at once and
    // `_slideFrom` and `_slideTo` stay unset.
    if (!animated || !from) {
        finish(*this);
        return;
    }
    _slideFrom = from;
    _slideTo = to;
    View& fromView = from->view();
    if (forward) {
        toView.setCenter({frame.midX() + width, frame.midY()});
    } else {
        // The page below starts nearer its place the further the swipe has come. At a width of 320
        // it begins 0.3 * 320 = 96 to the left for a plain pop, but 0.3 * (320 - 120) = 60 after a
        // swipe of 120.
        toView.setCenter({frame.midX() - kUnderShift * (width - startShift), frame.midY()});
        fromView.setCenter({fromFrame.midX() + startShift, fromFrame.midY()});
    }
    View::animate(
        kSlideDuration,
        [&] {
            toView.setCenter({frame.midX(), frame.midY()});
            // On a push the old page drifts 96 of 320 to the left; on a pop it leaves by its full
            // width to the right.
            fromView.setCenter(
                {fromFrame.midX() + (forward ? -kUnderShift * width : width), fromFrame.midY()});
        },
        // The slide may outlive the controller (a centre closed mid-slide): then it ends silently.
        [finish, weak = weak_from_this()](bool) {
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
                finish(*self);
        });
}

void NavigationController::onSwipe() {
    PanGestureRecognizer& pan = *_edgeSwipe;
    const auto state = pan.state();
    ViewController* top = topViewController();
    if (state == GestureRecognizer::State::Began) {
        // The place where the finger landed decides, not where it is now, as a pan may be
        // recognised only after some movement.
        const Point down = view().convertFrom(static_cast<BackSwipeRecognizer&>(pan).down, nullptr);
        // Decided once at the start; a pan that does not qualify is ignored in its later states.
        _swiping =
            children().size() > 1 && !_transitioning && top && (_fullScreenSwipe || down.x <= kEdgeWidth);
        return;
    }
    if (!_swiping || !top)
        return;
    const Rect frame = pageFrame(top);
    // Movement to the left counts as 0, so the page cannot be dragged past its resting place.
    const double shift = std::max(0.0, pan.translationInView(&view()).x);
    if (state == GestureRecognizer::State::Changed) {
        top->view().setCenter({frame.midX() + shift, frame.midY()});
        return;
    }
    _swiping = false;
    // At a width of 320 the swipe must pass about 107 to go back. A shorter or cancelled one
    // slides the page home.
    if (state == GestureRecognizer::State::Ended && shift > frame.width / 3.0) {
        // Passing the shift lets the slide go on from where the finger left the page.
        popTop(true, shift);
        return;
    }
    View& page = top->view();
    View::animate(kSlideDuration, [&] { page.setCenter({frame.midX(), frame.midY()}); });
}

} // namespace host
