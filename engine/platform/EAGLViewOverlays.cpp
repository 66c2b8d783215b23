/*
 * Keeps native views above the game in one container that has the same frame as the game view.
 * Adding a view creates the container when needed and hangs it in the kit's window; removing the
 * last view takes it out again but keeps it for reuse.
 */
#include "platform/EAGLView.h"

#include <algorithm>

#include "host/ui/View.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

namespace gx {

void EAGLView::setFrame(const Rect& frame) {
    _frame = frame;
    placeOverlayContainer();
}

void EAGLView::placeOverlayContainer() {
    if (_overlayContainer)
        _overlayContainer->setFrame(
            host::Rect(_frame.origin.x, _frame.origin.y, _frame.size.width, _frame.size.height));
}

void EAGLView::addOverlayView(const std::shared_ptr<host::View>& view) {
    if (!view)
        return;
    // Adding a view a second time moves it to the end of the order instead of listing it twice.
    removeOverlayView(view.get());
    _overlayViews.push_back(view);
    if (!_overlayContainer) {
        _overlayContainer = std::make_shared<host::View>();
        // Fingers pass on to the game: a touch there ends the editing of a native control.
        _overlayContainer->setUserInteractionEnabled(false);
        placeOverlayContainer();
    }
    // Without a view kit the container stays unattached, and the next add tries again.
    if (_overlayContainer->superview() == nullptr) {
        if (host::ViewKit* kit = host::ViewKit::current())
            kit->gameWindow().addSubview(_overlayContainer);
    }
    _overlayContainer->addSubview(view);
}

void EAGLView::removeOverlayView(const host::View* view) {
    auto found =
        std::find_if(_overlayViews.begin(), _overlayViews.end(),
                     [view](const std::shared_ptr<host::View>& entry) { return entry.get() == view; });
    if (found == _overlayViews.end())
        return;
    // This copy keeps the view alive once its list entry is erased.
    std::shared_ptr<host::View> removed = *found;
    _overlayViews.erase(found);
    if (removed->superview() == _overlayContainer.get())
        removed->removeFromSuperview();
    if (_overlayViews.empty() && _overlayContainer)
        _overlayContainer->removeFromSuperview();
}

} // namespace gx
