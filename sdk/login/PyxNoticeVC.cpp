/*
 * Puts a notice on a centred card and reports the tap on its close button. registerLayout()
 * registers a factory for the page; loadView() builds the views, viewDidLoad() locks the text, and
 * viewDidLayoutSubviews() places the card once the page has a size. The notice text is not set
 * here: the owner writes it through textView(). Closing is also left to the owner, since the
 * button just runs the callback.
 */
#include "sdk/login/PyxNoticeVC.h"

#include <algorithm>

#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/TextView.h"
#include "host/ui/View.h"

namespace sdk {

namespace {

constexpr double kCardWidth = 320.0;
constexpr double kCardHeight = 300.0;
constexpr double kCardTitleHeight = 44.0;
constexpr double kCloseHeight = 40.0;

} // namespace

void PyxNoticeVC::registerLayout() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    host::LayoutRegistry::shared().registerController("PyxUserShow", "PyxNoticeVC",
                                                      [] { return std::make_shared<PyxNoticeVC>(); });
}

void PyxNoticeVC::loadView() {
    // The root takes the card's size for now; viewDidLayoutSubviews() works from the bounds it has
    // later.
    auto root = std::make_shared<host::View>(host::Rect(0, 0, kCardWidth, kCardHeight));
    root->setBackgroundColor(host::Color::black().withAlpha(0.2));
    auto card = std::make_shared<host::View>(host::Rect(0, 0, kCardWidth, kCardHeight));
    card->setBackgroundColor(host::Color::white());
    card->layer().setCornerRadius(8.0);
    card->setClipsToBounds(true);
    card->setAccessibilityIdentifier("noticeCard");

    auto title = std::make_shared<host::Label>(host::Rect(0, 0, kCardWidth, kCardTitleHeight));
    title->setText("公告");
    title->setFont(host::Font::boldSystem(17));
    title->setTextAlignment(host::TextAlign::Center);
    card->addSubview(title);

    // The text takes what the title and button leave: 300 - 44 - 40 - 10 = 206 high, so it ends at
    // 250, 10 above the button at 260.
    _textView = std::make_shared<host::TextView>(host::Rect(
        15, kCardTitleHeight, kCardWidth - 30, kCardHeight - kCardTitleHeight - kCloseHeight - 10));
    _textView->setAccessibilityIdentifier("textView");
    _textView->setFont(host::Font::system(14));
    card->addSubview(_textView);

    auto close =
        std::make_shared<host::Button>(host::Rect(0, kCardHeight - kCloseHeight, kCardWidth, kCloseHeight));
    close->setTitle("确定");
    close->setTitleColor(host::Color::rgb(255, 102, 0));
    close->setAccessibilityIdentifier("closeBtn");
    // The page must already be owned by a shared pointer, as it is through the factory's
    // make_shared; otherwise this weak pointer is empty and the button does nothing.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    close->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
        if (auto page = std::static_pointer_cast<PyxNoticeVC>(weak.lock()))
            page->doCloseBtnClick();
    });
    card->addSubview(close);

    root->addSubview(card);
    _card = card;
    setView(root);
}

void PyxNoticeVC::viewDidLayoutSubviews() {
    // The card stays centred in whatever the login window gives the page.
    const host::Rect b = view().bounds();
    // In a page of 400 by 340 the card lands at x = 40, y = 20.
    _card->setFrame(host::Rect((b.width - kCardWidth) / 2, (b.height - kCardHeight) / 2, kCardWidth,
                               std::min(kCardHeight, b.height)));
}

void PyxNoticeVC::viewDidLoad() {
    host::ViewController::viewDidLoad();
    // _textView exists by now because loadView() creates it.
    _textView->setEditable(false);
}

void PyxNoticeVC::doCloseBtnClick() {
    // The tap handler holds a shared pointer to the page during this call, so the callback may
    // drop the owner's reference.
    if (_noticeHiddenBlock)
        _noticeHiddenBlock(*this);
}

} // namespace sdk
