#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ui/ScrollViewDelegate.h"
#include "host/ui/ViewController.h"

namespace host {
class Button;
class ScrollView;
class View;
} // namespace host

namespace sdk {

// A tab root of the user centre that holds pages behind a row of segment buttons: a
// rounded bar under the navigation bar and, below it, a horizontal pager with one page per
// segment. Pages are the controller's children in segment order; a page's view is loaded
// and placed the first time it shows, so its first request goes out then and only then.
// Subclasses give the title, the segment titles and the bar width, and make the pages in
// addVcs.
class PyxSegmentPagerVC : public host::ViewController, public host::ScrollViewDelegate {
public:
    // Segment i's button carries the tag kFirstTag + i.
    static constexpr int kFirstTag = 10;
    static constexpr double kBarHeight = 36;

    // barWidth 0: the view's width less 32 on each side.
    PyxSegmentPagerVC(std::string navTitle, std::vector<std::string> segmentTitles, double barWidth = 0);

    host::View& topView();
    host::ScrollView& scrollView();
    host::Button& backBtn();
    host::Button* nowBtn() const { return _nowBtn.lock().get(); }
    const std::vector<std::shared_ptr<host::Button>>& segmentButtons() const { return _buttons; }

    // Switches to the sender's segment (nothing when it is already selected).
    void doBtnClick(host::Button& sender);
    // Dismisses the user centre; the floating button returns unless switched off.
    void goBack();

    // Shows the page under the offset; a swipe's end also moves the selection there.
    void didEndScrollingAnimation(host::ScrollView& view) override;
    void didEndDecelerating(host::ScrollView& view) override;

    // The bar's top: 109 beside a home indicator (system 11 or later), else 85.
    static double barTop();
    // What the pager leaves free at the bottom: 83 beside a home indicator, else 49.
    static double bottomReserve();

    const char* className() const override { return "PyxSegmentPagerVC"; }

protected:
    void viewDidLoad() override;
    // Makes the pages and adds them as children, in segment order.
    virtual void addVcs() = 0;

private:
    void _initUI();

    std::string _navTitle;
    std::vector<std::string> _segmentTitles;
    double _barWidth;
    std::shared_ptr<host::View> _topView;
    std::shared_ptr<host::ScrollView> _scrollView;
    std::shared_ptr<host::Button> _backBtn;
    std::vector<std::shared_ptr<host::Button>> _buttons;
    std::weak_ptr<host::Button> _nowBtn;
};

} // namespace sdk
