/*
 * Puts a spinner card on a full-size overlay above a view and takes it off again. No overlay is
 * remembered here: the view's subviews are the only record, and hiding finds an overlay by its
 * identifier and class name. Each show therefore needs its own hide.
 */
#include "sdk/kits/ProgressOverlay.h"

#include "host/ui/ActivityIndicatorView.h"
#include "host/ui/View.h"

#include <memory>
#include <string>

namespace sdk {

namespace {

// Swallows the fingers that land on the covered view while a request runs.
class OverlayView : public host::View {
public:
    using host::View::View;
    // The empty bodies do the work: none calls the base class, so a touch ends here.
    void touchesBegan(const std::vector<host::Touch>&) override {}
    void touchesMoved(const std::vector<host::Touch>&) override {}
    void touchesEnded(const std::vector<host::Touch>&) override {}
    void touchesCancelled(const std::vector<host::Touch>&) override {}
    // hideHUDForView compares this text, so the two must change together.
    const char* className() const override { return "ProgressOverlay"; }
};

constexpr double kCard = 90.0;

} // namespace

void ProgressOverlay::showHUDAddedTo(host::View& view, bool animated) {
    const host::Rect b = view.bounds();
    // Sized once from the bounds at this moment; nothing here follows a later resize of the view.
    auto overlay = std::make_shared<OverlayView>(host::Rect(0, 0, b.width, b.height));
    overlay->setAccessibilityIdentifier(kIdentifier);
    auto card = std::make_shared<host::View>(host::Rect(0, 0, kCard, kCard));
    card->setCenter({b.width / 2, b.height / 2});
    card->setBackgroundColor(host::Color::black().withAlpha(0.75));
    card->layer().setCornerRadius(8);
    auto spinner = std::make_shared<host::ActivityIndicatorView>(host::ActivityIndicatorView::Style::Large);
    spinner->setColor(host::Color::white());
    spinner->sizeToFit();
    // In the card's own coordinates, where the middle is 45, 45.
    spinner->setCenter({kCard / 2, kCard / 2});
    spinner->startAnimating();
    card->addSubview(spinner);
    overlay->addSubview(card);
    view.addSubview(overlay);
    if (animated) {
        // Cleared before the animation starts, so the fade has something to rise from. The weak
        // pointer keeps a running fade from holding an overlay that was removed meanwhile.
        overlay->setAlpha(0.0);
        std::weak_ptr<host::View> weak = overlay;
        host::View::animate(kFade, [weak] {
            if (auto shown = weak.lock())
                shown->setAlpha(1.0);
        });
    }
}

bool ProgressOverlay::hideHUDForView(host::View& view, bool animated) {
    std::shared_ptr<host::View> overlay;
    // Walks from the last subview, the topmost, and stops at the first match.
    for (auto it = view.subviews().rbegin(); it != view.subviews().rend() && !overlay; ++it)
        if ((*it)->accessibilityIdentifier() == kIdentifier &&
            std::string((*it)->className()) == "ProgressOverlay")
            overlay = *it;
    if (!overlay)
        return false;
    // Gone from the view's overlays at once, so a second hide finds the next one.
    overlay->setAccessibilityIdentifier({});
    if (!animated) {
        overlay->removeFromSuperview();
        return true;
    }
    // The view still owns the overlay during the fade, so it stays in place until the completion
    // removes it.
    std::weak_ptr<host::View> weak = overlay;
    host::View::animate(
        kFade,
        [weak] {
            if (auto shown = weak.lock())
                shown->setAlpha(0.0);
        },
        [weak](bool) {
            if (auto shown = weak.lock())
                shown->removeFromSuperview();
        });
    return true;
}

} // namespace sdk
