/*
 * Shows a "load more" row below a table's content and runs a callback when the user reaches it.
 * Both triggers, the table's end-reached hook and the end of a drag, go through beginRefreshing(),
 * which acts only when idle, so one load runs at a time. The owner must then call endRefreshing()
 * or endRefreshingWithNoMoreData(), or no further load starts. attachTo() and detach() are a pair
 * that change the table's inset and hooks and restore the inset.
 */
#include "sdk/kits/RefreshFooter.h"

#include "host/ui/ActivityIndicatorView.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"

namespace sdk {

namespace {

constexpr const char* kIdleTitle = "上拉加载更多";
constexpr const char* kLoadingTitle = "正在加载更多的数据...";

} // namespace

RefreshFooter::RefreshFooter(std::function<void()> refreshing)
    : host::View(host::Rect(0, 0, 0, kHeight)), _refreshing(std::move(refreshing)) {
    _stateLabel = std::make_shared<host::Label>(host::Rect(0, 0, 0, kHeight));
    _stateLabel->setFont(host::Font::system(14));
    _stateLabel->setTextColor(host::Color::rgb(90, 90, 90));
    _stateLabel->setTextAlignment(host::TextAlign::Center);
    _stateLabel->setText(kIdleTitle);
    addSubview(_stateLabel);
    _spinner = std::make_shared<host::ActivityIndicatorView>();
    _spinner->setHidesWhenStopped(true);
    addSubview(_spinner);
}

// The footer must already be owned by a shared_ptr, for shared_from_this(). The table is kept by
// address, so detach() has to run while it still exists.
void RefreshFooter::attachTo(host::TableView& table) {
    // Gives back the inset taken earlier; attaching twice to one table would otherwise add the
    // height twice.
    detach();
    _table = &table;
    host::EdgeInsets inset = table.contentInset();
    inset.bottom += kHeight;
    table.setContentInset(inset);
    std::weak_ptr<host::View> weak = shared_from_this();
    table.setEndReached([weak](host::TableView&) {
        if (auto footer = std::static_pointer_cast<RefreshFooter>(weak.lock()))
            footer->beginRefreshing();
    });
    // The rows' height is known only after the table's layout: the footer places itself in
    // its own layout, which follows the table's.
    table.setLayoutHook([weak](host::View&) {
        if (auto footer = weak.lock())
            footer->setNeedsLayout();
    });
    table.addSubview(shared_from_this());
    setNeedsLayout();
}

// Subtracts its own share instead of restoring a saved inset, so changes others made meanwhile
// survive. The refresh state is not reset.
void RefreshFooter::detach() {
    if (!_table)
        return;
    host::EdgeInsets inset = _table->contentInset();
    inset.bottom -= kHeight;
    _table->setContentInset(inset);
    _table->setEndReached({});
    _table->setLayoutHook({});
    _table = nullptr;
    // Last, because the superview may hold the final reference to this footer.
    removeFromSuperview();
}

void RefreshFooter::layoutSubviews() {
    host::View::layoutSubviews();
    if (!_table)
        return;
    const double width = _table->bounds().width;
    // Directly after the rows, in the space the larger bottom inset opened.
    setFrame({0, _table->contentSize().height, width, kHeight});
    _stateLabel->setFrame({0, 0, width, kHeight});
    _spinner->setCenter({width / 2 - 90, kHeight / 2});
}

void RefreshFooter::scrollViewDidEndDragging(host::ScrollView& scrollView) {
    if (!_table || &scrollView != _table)
        return;
    // The lowest content position in view. With no other bottom inset the height cancels out, so
    // for 1000 of content in a 600 high table a release at offset 400 or more loads. Content
    // shorter than the table passes at offset 0.
    const double shown = scrollView.contentOffset().y + scrollView.bounds().height;
    if (shown >= _table->contentSize().height + scrollView.contentInset().bottom - kHeight)
        beginRefreshing();
}

void RefreshFooter::beginRefreshing() {
    if (_state != State::Idle)
        return;
    // Set before the callback, so that one which finishes at once finds the refreshing state and
    // can end it.
    setState(State::Refreshing);
    if (_refreshing)
        _refreshing();
}

void RefreshFooter::endRefreshing() {
    // A late call after the end of the data was reported must not make the footer idle again.
    if (_state == State::Refreshing)
        setState(State::Idle);
}

void RefreshFooter::endRefreshingWithNoMoreData() {
    setState(State::NoMoreData);
}

void RefreshFooter::resetNoMoreData() {
    // Leaves a running load alone.
    if (_state == State::NoMoreData)
        setState(State::Idle);
}

void RefreshFooter::setNoMoreDataTitle(std::string title) {
    _noMoreDataTitle = std::move(title);
    if (_state == State::NoMoreData)
        _stateLabel->setText(_noMoreDataTitle);
}

// Keeps state, title and spinner in step; assigning _state elsewhere would leave the old title
// showing.
void RefreshFooter::setState(State state) {
    _state = state;
    switch (state) {
    case State::Idle:
        _stateLabel->setText(kIdleTitle);
        _spinner->stopAnimating();
        break;
    case State::Refreshing:
        _stateLabel->setText(kLoadingTitle);
        _spinner->startAnimating();
        break;
    case State::NoMoreData:
        _stateLabel->setText(_noMoreDataTitle);
        _spinner->stopAnimating();
        break;
    }
}

} // namespace sdk
