/*
 * Builds a row of segment buttons over a horizontal pager and keeps the two in step. Loading the
 * view creates the bar, lets the subclass add its pages through `addVcs`, then creates the pager,
 * which places the first page. A tap goes through `doBtnClick`, which moves the selection and
 * scrolls; a swipe ends in `didEndDecelerating`, which places the page and then moves the
 * selection. Both paths meet in `didEndScrollingAnimation`, where a page's view is first loaded.
 * Segment order, button tags and the order of the children must agree, because a page index is
 * turned into each of them.
 */
#include "sdk/usercenter/PyxSegmentPagerVC.h"

#include <cstdlib>

#include "sdk/ui/ColorXTExtention.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/device/Screen.h"
#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/ScrollView.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

namespace sdk {

namespace {

// `atoi` reads just the leading number, so "10.3.1" gives 10 and answers false, while "11.0" goes
// on to the inset test. With no view kit or key window the answer is false too. Nothing is cached:
// the heights below follow the key window of the moment.
bool pagerBesideHomeIndicator() {
    if (std::atoi(host::Screen::main().systemVersion().c_str()) < 11)
        return false;
    host::ViewKit* kit = host::ViewKit::current();
    host::Window* key = kit ? kit->keyWindow() : nullptr;
    return key && key->safeAreaBottomInset() > 0;
}

// The cast drops the fraction, so a page counts until the offset reaches the next one: at width
// 375, offset 374 gives 0 and 750 gives 2. A view without width, or a negative offset, gives 0,
// which avoids a division by zero and a negative value cast to an unsigned type.
std::size_t pageIndexAt(const host::ScrollView& view) {
    const double width = view.bounds().width;
    if (width <= 0)
        return 0;
    const double index = view.contentOffset().x / width;
    return index > 0 ? static_cast<std::size_t>(index) : 0;
}

} // namespace

// No views are made here. `addVcs` is pure virtual, so it can only be called once the subclass is
// fully constructed; that happens from `viewDidLoad`.
PyxSegmentPagerVC::PyxSegmentPagerVC(std::string navTitle, std::vector<std::string> segmentTitles,
                                     double barWidth)
    : _navTitle(std::move(navTitle)), _segmentTitles(std::move(segmentTitles)), _barWidth(barWidth) {
    // The bar and the pages sit below the navigation bar and above the tab bar by the
    // phone's heights (`barTop`, `bottomReserve`).
    setExtendsUnderBars(true);
}

double PyxSegmentPagerVC::barTop() {
    return pagerBesideHomeIndicator() ? 109 : 85;
}

double PyxSegmentPagerVC::bottomReserve() {
    return pagerBesideHomeIndicator() ? 83 : 49;
}

void PyxSegmentPagerVC::viewDidLoad() {
    host::ViewController::viewDidLoad();
    _initUI();
}

void PyxSegmentPagerVC::_initUI() {
    UserCenterLayouts::setPageTitle(*this, _navTitle);
    navigationItem().setLeftBarButtonItem(
        std::make_shared<host::BarButtonItem>(backBtn().shared_from_this()));
    view().setBackgroundColor(ColorXTExtention::colorWithHexString("#F9F9F9"));
    view().addSubview(topView().shared_from_this());
    // The pages must be children before `scrollView()` is first called, since creating the pager
    // at once places the child at index 0. With the order reversed it would find no child and the
    // first page would stay blank.
    addVcs();
    view().addSubview(scrollView().shared_from_this());
}

// Created on the first call and kept; later calls return the same bar, so the buttons are made
// once.
host::View& PyxSegmentPagerVC::topView() {
    if (_topView)
        return *_topView;
    _topView = std::make_shared<host::View>(barFrame());
    _topView->setBackgroundColor(host::Color::white());
    const host::Color accent = ColorXTExtention::colorWithHexString("6137E7");
    _topView->layer().setBorderWidth(1);
    _topView->layer().setBorderColor(accent);
    _topView->layer().setCornerRadius(kBarHeight / 2);
    _topView->setClipsToBounds(true);
    _topView->setAccessibilityIdentifier("topView");

    const double width = _topView->bounds().width;
    // Equal shares of the bar: 311 wide with four segments gives 77.75 each. The empty case is
    // handled apart so that the width is not divided by zero.
    const double buttonWidth = _segmentTitles.empty() ? width : width / _segmentTitles.size();
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < _segmentTitles.size(); ++i) {
        auto button = std::make_shared<host::Button>(host::Rect(i * buttonWidth, 0, buttonWidth, kBarHeight));
        button->setTag(kFirstTag + static_cast<int>(i));
        button->setTitle(_segmentTitles[i]);
        button->titleLabel().setFont(host::Font::system(14));
        button->setTitleColor(ColorXTExtention::colorWithHexString("#333333"));
        button->setTitleColor(host::Color::white(), host::kControlStateSelected);
        button->setBackgroundImage(ImagePyxColor::imageWithColor(host::Color::white()));
        button->setBackgroundImage(ImagePyxColor::imageWithColor(accent), host::kControlStateSelected);
        button->setAccessibilityIdentifier("segment_" + std::to_string(i));
        // The controller owns the button and the button owns this closure, so a strong capture
        // would form a cycle and neither would be freed.
        button->addTarget(host::kControlEventTouchUpInside, [weak](host::Control& sender) {
            if (auto pager = std::static_pointer_cast<PyxSegmentPagerVC>(weak.lock()))
                pager->doBtnClick(static_cast<host::Button&>(sender));
        });
        _topView->addSubview(button);
        _buttons.push_back(button);
    }
    // The first segment is marked directly. `doBtnClick` would create the pager here, before
    // `addVcs` has run.
    if (!_buttons.empty()) {
        _buttons.front()->setSelected(true);
        _nowBtn = _buttons.front();
    }
    return *_topView;
}

host::ScrollView& PyxSegmentPagerVC::scrollView() {
    if (_scrollView)
        return *_scrollView;
    // Makes sure the buttons and the initial selection exist before the pager can report a scroll.
    topView();
    _scrollView = std::make_shared<host::ScrollView>(pagerFrame());
    // One page width per segment; the height of 0 leaves nothing to scroll vertically.
    _scrollView->setContentSize({_segmentTitles.size() * view().bounds().width, 0});
    _scrollView->setShowsHorizontalScrollIndicator(false);
    _scrollView->setBackgroundColor(host::Color::clear());
    _scrollView->setPagingEnabled(true);
    _scrollView->setBounces(false);
    _scrollView->setDelegate(this);
    _scrollView->setAccessibilityIdentifier("scrollView");
    // No scroll has happened yet, so the delegate method is called by hand to load and place the
    // first page.
    didEndScrollingAnimation(*_scrollView);
    return *_scrollView;
}

// In a view 375 wide, the default width is 311 and x is 187.5 - 155.5 = 32; a `_barWidth` of 200
// gives x 87.5.
host::Rect PyxSegmentPagerVC::barFrame() {
    const double viewWidth = view().bounds().width;
    const double width = _barWidth > 0 ? _barWidth : viewWidth - 64;
    // Centred: x is the view's middle less half the width.
    return {viewWidth / 2 - width / 2, barTop(), width, kBarHeight};
}

// Without a home indicator the top is 85 + 36 + 21 = 142, and a view 667 high leaves 667 - 142 -
// 49 = 476 for the pages.
host::Rect PyxSegmentPagerVC::pagerFrame() {
    const host::Rect bounds = view().bounds();
    const double top = barTop() + kBarHeight + 21;
    return {0, top, bounds.width, bounds.height - top - bottomReserve()};
}

void PyxSegmentPagerVC::viewWillLayoutSubviews() {
    host::ViewController::viewWillLayoutSubviews();
    // The view takes its final size after it loaded: follow it, staying on the same page.
    const host::Rect pager = pagerFrame();
    // An unchanged size ends the pass here. Going on would set the offset to a page's start and so
    // cut short a swipe in progress.
    if (host::ScrollView* current = _scrollView.get();
        current && current->frame().width == pager.width && current->frame().height == pager.height)
        return;
    // The page must be read before the pager is resized, as the index depends on the old width. At
    // width 320 and offset 640 it is 2; with a new width of 375 the offset becomes 750, still page
    // 2.
    const std::size_t index = _scrollView ? pageIndexAt(*_scrollView) : 0;
    const host::Rect bar = barFrame();
    topView().setFrame(bar);
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        const double w = bar.width / _buttons.size();
        _buttons[i]->setFrame({i * w, 0, w, kBarHeight});
    }
    host::ScrollView& scroll = scrollView();
    scroll.setFrame(pager);
    scroll.setContentSize({_segmentTitles.size() * pager.width, 0});
    scroll.setContentOffset({index * pager.width, 0});
    // Pages not yet visited are skipped, because asking for their view would load it and start
    // their first request early. They get their frame when first shown.
    for (std::size_t i = 0; i < children().size(); ++i)
        if (children()[i]->isViewLoaded())
            children()[i]->view().setFrame({i * pager.width, 0, pager.width, pager.height});
}

host::Button& PyxSegmentPagerVC::backBtn() {
    if (!_backBtn) {
        _backBtn = std::make_shared<host::Button>(host::Rect(0, 0, 25, 25));
        _backBtn->setImage(ImagePyxColor::sdkImageNamed("Pyx_nav_back.png"));
        _backBtn->setAccessibilityIdentifier("backBtn");
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        _backBtn->addTarget(host::kControlEventTouchUpInside, [weak](host::Control&) {
            if (auto pager = std::static_pointer_cast<PyxSegmentPagerVC>(weak.lock()))
                pager->goBack();
        });
    }
    return *_backBtn;
}

// Also called after a swipe, when the pager already rests on the target page. The tag gives the
// page: tag 12 is segment 2, so at width 375 the offset becomes 750. The page itself is placed
// when the animated scroll ends.
void PyxSegmentPagerVC::doBtnClick(host::Button& sender) {
    auto current = _nowBtn.lock();
    if (current.get() == &sender)
        return;
    sender.setSelected(true);
    if (current)
        current->setSelected(false);
    _nowBtn = std::static_pointer_cast<host::Button>(sender.shared_from_this());
    host::ScrollView& pager = scrollView();
    pager.setContentOffset({(sender.tag() - kFirstTag) * pager.bounds().width, pager.contentOffset().y},
                           true);
}

void PyxSegmentPagerVC::didEndScrollingAnimation(host::ScrollView& view) {
    const std::size_t index = pageIndexAt(view);
    // The subclass may have added fewer children than there are segments; such a segment shows an
    // empty page.
    if (index >= children().size())
        return;
    const std::shared_ptr<host::ViewController>& page = children()[index];
    // A loaded page has been placed already, and `viewWillLayoutSubviews` keeps its frame current.
    if (page->isViewLoaded())
        return;
    const host::Rect bounds = view.bounds();
    page->view().setFrame({view.contentOffset().x, 0, bounds.width, bounds.height});
    view.addSubview(page->viewPointer());
}

// Reads the loaded state without touching `view()`, so the call loads no page. The pointers are
// borrowed from `children()`.
std::vector<host::ViewController*> PyxSegmentPagerVC::appearingChildren() const {
    std::vector<host::ViewController*> shown;
    for (const auto& page : children())
        if (page->isViewLoaded())
            shown.push_back(page.get());
    return shown;
}

// The page is placed first, then the button found by its tag is selected. If the swipe fell back
// to the same page, `doBtnClick` sees the current button and does nothing.
void PyxSegmentPagerVC::didEndDecelerating(host::ScrollView& view) {
    didEndScrollingAnimation(view);
    const int tag = kFirstTag + static_cast<int>(pageIndexAt(view));
    if (auto* button = dynamic_cast<host::Button*>(topView().viewWithTag(tag)))
        doBtnClick(*button);
}

void PyxSegmentPagerVC::goBack() {
    UserCenterLayouts::closeUserCentre(*this);
}

} // namespace sdk
