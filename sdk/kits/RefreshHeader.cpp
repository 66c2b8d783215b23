/*
 * Turns a scroll view's pull distance into a refresh cycle. While a finger drags,
 * scrollViewDidScroll only switches between Idle and Pulling; the drag end measures again and may
 * call beginRefreshing. That widens the top inset and runs the callback, and the inset stays until
 * endRefreshing takes it back. The header has to be attached first, since without a scroll view
 * nothing starts.
 */
#include "sdk/kits/RefreshHeader.h"

#include "host/ui/ActivityIndicatorView.h"
#include "host/ui/Label.h"
#include "host/ui/ScrollView.h"

namespace sdk {

RefreshHeader::RefreshHeader(std::function<void()> refreshing)
    : host::View(host::Rect(0, -kHeight, 0, kHeight)), _refreshing(std::move(refreshing)) {
    _stateLabel = std::make_shared<host::Label>(host::Rect(0, 0, 0, kHeight));
    _stateLabel->setFont(host::Font::system(14));
    _stateLabel->setTextColor(host::Color::rgb(90, 90, 90));
    _stateLabel->setTextAlignment(host::TextAlign::Center);
    _stateLabel->setText("下拉可以刷新");
    addSubview(_stateLabel);
    _spinner = std::make_shared<host::ActivityIndicatorView>();
    _spinner->setHidesWhenStopped(true);
    addSubview(_spinner);
}

void RefreshHeader::attachTo(host::ScrollView& scrollView) {
    detach();
    _scrollView = &scrollView;
    const double width = scrollView.bounds().width;
    setFrame({0, -kHeight, width, kHeight});
    _stateLabel->setFrame({0, 0, width, kHeight});
    _spinner->setCenter({width / 2, kHeight / 2});
    scrollView.addSubview(shared_from_this());
}

void RefreshHeader::detach() {
    if (!_scrollView)
        return;
    // This must run while _scrollView is still set, or the added inset would stay behind on it.
    if (_state == State::Refreshing)
        endRefreshing();
    _scrollView = nullptr;
    removeFromSuperview();
}

void RefreshHeader::scrollViewDidScroll(host::ScrollView& scrollView) {
    if (&scrollView != _scrollView || _state == State::Refreshing || !scrollView.isDragging())
        return;
    // At rest the offset is minus the top inset, so this is zero. With inset 20, an offset of -80
    // gives 60, past the 54 needed for Pulling.
    const double pulled = -(scrollView.contentOffset().y + scrollView.contentInset().top);
    setState(pulled > kHeight ? State::Pulling : State::Idle);
}

void RefreshHeader::scrollViewDidEndDragging(host::ScrollView& scrollView) {
    if (&scrollView != _scrollView || _state == State::Refreshing)
        return;
    const double pulled = -(scrollView.contentOffset().y + scrollView.contentInset().top);
    if (pulled > kHeight)
        beginRefreshing();
    else
        setState(State::Idle);
}

void RefreshHeader::beginRefreshing() {
    if (_state == State::Refreshing || !_scrollView)
        return;
    // The state changes first, so scroll events caused by the new inset and offset are ignored.
    setState(State::Refreshing);
    host::EdgeInsets inset = _scrollView->contentInset();
    inset.top += kHeight;
    _scrollView->setContentInset(inset);
    _scrollView->setContentOffset({_scrollView->contentOffset().x, -inset.top});
    // Runs last, so a callback that calls endRefreshing at once finds the inset already grown.
    if (_refreshing)
        _refreshing();
}

void RefreshHeader::endRefreshing() {
    if (_state != State::Refreshing)
        return;
    setState(State::Idle);
    if (!_scrollView)
        return;
    host::EdgeInsets inset = _scrollView->contentInset();
    inset.top -= kHeight;
    _scrollView->setContentInset(inset);
    // Scrolls back only if the gap is still in view: with the inset at 20 again, offset -74 moves
    // to -20 while 300 stays.
    if (_scrollView->contentOffset().y < -inset.top)
        _scrollView->setContentOffset({_scrollView->contentOffset().x, -inset.top}, true);
}

void RefreshHeader::setState(State state) {
    if (_state == state)
        return;
    _state = state;
    switch (state) {
    case State::Idle:
        _stateLabel->setText("下拉可以刷新");
        _spinner->stopAnimating();
        break;
    case State::Pulling:
        _stateLabel->setText("松开立即刷新");
        break;
    case State::Refreshing:
        _stateLabel->setText("正在刷新数据中...");
        _spinner->startAnimating();
        break;
    }
}

} // namespace sdk
