/*
 * Shows a short text in a box over a view, then fades and removes it without further calls. The
 * label is sized first, because boxFrame derives the box's size and place from it. After that the
 * view hierarchy holds the box, and the animation's completion takes it out.
 */
#include "sdk/ui/DovMessage.h"

#include "sdk/ui/DovWindowManager.h"

#include "host/ui/Label.h"
#include "host/ui/TextLayout.h"
#include "host/ui/Window.h"

#include <memory>

namespace sdk {

void DovMessage::showMessage(const std::optional<std::string>& text, host::View* superView) {
    // Only a missing text stops here; an empty one still goes on and puts up a box.
    if (!text || !superView)
        return;
    auto background = std::make_shared<host::View>();
    background->setBackgroundColor(host::Color::black());
    background->setAlpha(1.0);
    background->layer().setCornerRadius(5);
    background->setClipsToBounds(true);
    superView->addSubview(background);

    const host::Font bold = host::Font::boldSystem(16);
    auto label = std::make_shared<host::Label>();
    const double measured = getWidthWithText(text, host::TextLayout::lineHeight(bold), 16);
    // The 40 points are 10 of padding and 10 of margin on each side: in a view 320 wide the label
    // gets at most 280 and the box 300.
    const double widest = superView->frame().width - 40;
    if (measured > widest) {
        label->setFrame(host::Rect(0, 0, widest, 0));
        // 0 means no limit on lines, so a long text wraps within the fixed width.
        label->setNumberOfLines(0);
    } else {
        label->setFrame(host::Rect(0, 0, measured, 0));
    }
    label->setFrame(host::Rect(10, 10, label->frame().width, 0));
    label->setText(*text);
    label->setTextColor(host::Color::white());
    label->setTextAlignment(host::TextAlign::Center);
    label->setBackgroundColor(host::Color::clear());
    label->setFont(bold);
    // Finds the label's height, so it must follow the text, font and width and come before
    // boxFrame reads the size.
    label->sizeToFit();
    background->addSubview(label);
    background->setFrame(boxFrame(superView->frame().size(), label->frame().size()));

    // The blocks hold the box weakly: if its view goes away during the fade, they find nothing and
    // do nothing.
    std::weak_ptr<host::View> weak = background;
    host::View::animate(
        kFade, kDelay, host::kAnimationAllowUserInteraction,
        [weak] {
            if (auto box = weak.lock())
                box->setAlpha(0.0);
        },
        [weak](bool) {
            if (auto box = weak.lock())
                box->removeFromSuperview();
        });
}

void DovMessage::showMessage(const std::optional<std::string>& text) {
    showMessage(text, DovWindowManager::topWindow());
}

double DovMessage::getWidthWithText(const std::optional<std::string>& text, double height, double fontSize) {
    (void)height; // the box is unlimited in width; one line is as wide as it is at any height
    const std::string measured = text && !text->empty() ? *text : std::string("无");
    return host::TextLayout::measure(measured, host::Font::system(fontSize > 0 ? fontSize : 13.0)).width;
}

host::Rect DovMessage::boxFrame(host::Size viewSize, host::Size labelSize) {
    // The 20 is the 10-point padding on both sides. A 100 x 20 label in a 320 x 480 view gives a
    // 120 x 40 box at x 100, y 293.3.
    return host::Rect((viewSize.width - labelSize.width - 20) / 2,
                      (viewSize.height - labelSize.height - 20) / 3 * 2, labelSize.width + 20,
                      labelSize.height + 20);
}

} // namespace sdk
