/*
 * Lays out a small payment result panel in code and routes its two buttons to blocks supplied by
 * the owner. buildNib creates the subviews and needs a panel already held by a shared_ptr, since
 * it calls shared_from_this; awakeFromNib then styles the panel itself. A tap passes through a
 * weak pointer to doCancel or doGo, which do nothing unless their block is set.
 */
#include "sdk/pay/PyxPayNoticeView.h"

#include "host/ui/Button.h"
#include "host/ui/Label.h"

namespace sdk {

PyxPayNoticeView::PyxPayNoticeView(host::Rect frame) : View(frame) {}

void PyxPayNoticeView::buildNib() {
    setBackgroundColor(host::Color::white());
    const double w = frame().width;
    auto title = std::make_shared<host::Label>(host::Rect(0, 10, w, 30));
    title->setText("支付结果");
    title->setFont(host::Font::boldSystem(17));
    title->setTextAlignment(host::TextAlign::Center);
    addSubview(title);
    auto status = std::make_shared<host::Label>(host::Rect(15, 50, w - 30, 40));
    status->setFont(host::Font::system(16));
    status->setTextColor(host::Color::rgb(51, 51, 51));
    status->setTextAlignment(host::TextAlign::Center);
    status->setAccessibilityIdentifier("statusL");
    _statusL = status.get();
    addSubview(status);
    // The button handlers hold the panel weakly: it holds the buttons as subviews, so a strong
    // capture would form a cycle and keep it alive.
    std::weak_ptr<host::View> weak = shared_from_this();
    struct Choice {
        const char* title;
        const char* identifier;
        host::Color background;
        host::Color text;
        void (PyxPayNoticeView::*action)();
    };
    const Choice choices[] = {
        {"返回游戏", "doCancel", host::Color::rgb(238, 238, 238), host::Color::rgb(51, 51, 51),
         &PyxPayNoticeView::doCancel},
        {"前往盒子", "doGo", host::Color::rgb(255, 128, 0), host::Color::white(), &PyxPayNoticeView::doGo},
    };
    // Two side margins and one gap of 15 make 45. At width 300 each button is 127.5 wide; the
    // second starts at 157.5 and ends at 285.
    const double buttonWidth = (w - 45) / 2;
    for (int i = 0; i < 2; ++i) {
        const Choice& c = choices[i];
        auto button =
            std::make_shared<host::Button>(host::Rect(15 + i * (buttonWidth + 15), 104, buttonWidth, 36));
        button->setTitle(c.title);
        button->setTitleColor(c.text);
        button->titleLabel().setFont(host::Font::system(15));
        button->setBackgroundColor(c.background);
        button->layer().setCornerRadius(4);
        button->setAccessibilityIdentifier(c.identifier);
        auto action = c.action;
        button->addTarget(host::kControlEventTouchUpInside, [weak, action](host::Control&) {
            if (auto panel = std::static_pointer_cast<PyxPayNoticeView>(weak.lock()))
                ((*panel).*action)();
        });
        addSubview(button);
    }
}

void PyxPayNoticeView::awakeFromNib() {
    layer().setCornerRadius(5);
    // Without clipping, subviews could draw over the rounded corners.
    setClipsToBounds(true);
}

void PyxPayNoticeView::doCancel() {
    // Checked before the removal, so a panel without this block stays on screen.
    if (!goToGameBlock)
        return;
    // The panel may be the last owner of itself once it leaves its superview.
    auto keep = shared_from_this();
    removeFromSuperview();
    goToGameBlock(payError, payStatus);
}

void PyxPayNoticeView::doGo() {
    if (goToApplyBlock)
        goToApplyBlock(payError, payStatus);
}

} // namespace sdk
