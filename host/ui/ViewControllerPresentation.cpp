#include "host/ui/ViewController.h"

#include "host/app/MainQueue.h"
#include "host/device/SystemLog.h"
#include "host/ui/View.h"
#include "host/ui/Window.h"

namespace host {
namespace {

constexpr double kPresentationDuration = 0.3;

// Runs the end of a transition after the animation, or on the next drain without one.
void afterTransition(bool animated, View& view, ModalTransitionStyle style, bool appearing,
                     std::function<void()> finish) {
    if (!animated) {
        MainQueue::main().async(std::move(finish));
        return;
    }
    const Rect frame = view.frame();
    if (style == ModalTransitionStyle::CrossDissolve) {
        if (appearing)
            view.setAlpha(0.0);
        View::animate(
            kPresentationDuration, [&view, appearing] { view.setAlpha(appearing ? 1.0 : 0.0); },
            [finish](bool) { finish(); });
        return;
    }
    const double below = frame.midY() + frame.height;
    if (appearing)
        view.setCenter({frame.midX(), below});
    View::animate(
        kPresentationDuration,
        [&view, appearing, frame, below] {
            view.setCenter({frame.midX(), appearing ? frame.midY() : below});
        },
        [finish](bool) { finish(); });
}

} // namespace

void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion) {
    // The controller at the root of this one's tree presents, as on the phone.
    ViewController* presenter = this;
    while (presenter->_parent)
        presenter = presenter->_parent;
    if (!controller || controller.get() == presenter || controller->_presenting || controller->_parent) {
        SystemLog::write("view controller: cannot present a controller that is shown elsewhere");
        return;
    }
    if (presenter->_presented) {
        SystemLog::write("view controller: already presenting; present from the presented controller");
        return;
    }
    Window* window = presenter->isViewLoaded() ? presenter->view().window() : nullptr;
    if (!window) {
        SystemLog::write("view controller: cannot present from a controller whose view is not in a window");
        return;
    }
    // The appearance calls are the screens' own code, which may drop the presenter, the
    // window or the caller's hold of the controller: all three are held.
    std::shared_ptr<ViewController> keep = controller;
    std::shared_ptr<ViewController> keepPresenter = presenter->weak_from_this().lock();
    std::shared_ptr<View> keepWindow = window->weak_from_this().lock();
    presenter->_presented = controller;
    controller->_presenting = presenter;
    controller->_inTransition = true;
    View& shown = controller->view();
    shown.setFrame(window->bounds());
    const bool fullScreen = controller->_presentationStyle == ModalPresentationStyle::FullScreen;
    // The page going away hears of it first, as on the phone.
    if (fullScreen)
        presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    shown.removeAllAnimations();
    shown.setAlpha(1.0);
    window->addSubview(controller->viewPointer());
    shown.layoutIfNeeded();

    afterTransition(animated, shown, controller->_transitionStyle, true,
                    [keep, keepPresenter, presenter, fullScreen, completion] {
                        keep->_inTransition = false;
                        if (fullScreen && keep->_presenting == presenter) {
                            presenter->view().setHidden(true);
                            presenter->endAppearanceTransition();
                        }
                        keep->endAppearanceTransition();
                        if (completion)
                            completion();
                    });
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    if (_presented) {
        dismissPresented(animated, std::move(completion));
        return;
    }
    // Up the tree to the controller that was presented, then to the one that presented it;
    // each may answer on its own (a subclass that keeps itself up, say).
    if (_parent) {
        _parent->dismiss(animated, std::move(completion));
        return;
    }
    if (_presenting)
        _presenting->dismiss(animated, std::move(completion));
}

void ViewController::removePresented() {
    if (!_presented)
        return;
    std::shared_ptr<ViewController> gone = _presented;
    std::shared_ptr<ViewController> keepSelf = weak_from_this().lock(); // the calls may close it
    gone->removePresented();
    const bool fullScreen = gone->_presentationStyle == ModalPresentationStyle::FullScreen;
    gone->beginAppearanceTransition(false, false);
    if (fullScreen) {
        view().setHidden(false);
        beginAppearanceTransition(true, false);
    }
    gone->view().removeFromSuperview();
    gone->_inTransition = false;
    gone->endAppearanceTransition();
    if (fullScreen)
        endAppearanceTransition();
    gone->_presenting = nullptr;
    _presented.reset();
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    std::shared_ptr<ViewController> gone = _presented;
    if (gone->_inTransition) {
        SystemLog::write("view controller: dismissal while a presentation runs is ignored");
        return;
    }
    // The appearance calls are the screens' own code, which may close this controller.
    std::shared_ptr<ViewController> keepSelf = weak_from_this().lock();
    // Whatever the closing controller presents goes with it.
    gone->removePresented();
    gone->_inTransition = true;
    const bool fullScreen = gone->_presentationStyle == ModalPresentationStyle::FullScreen;
    gone->beginAppearanceTransition(false, animated);
    if (fullScreen) {
        view().setHidden(false);
        beginAppearanceTransition(true, animated);
    }
    afterTransition(animated, gone->view(), gone->_transitionStyle, false,
                    [this, keepSelf, gone, fullScreen, completion] {
                        gone->view().removeFromSuperview();
                        gone->view().setAlpha(1.0);
                        gone->_inTransition = false;
                        gone->endAppearanceTransition();
                        if (fullScreen)
                            endAppearanceTransition();
                        gone->_presenting = nullptr;
                        if (_presented == gone)
                            _presented.reset();
                        if (completion)
                            completion();
                    });
}

} // namespace host
