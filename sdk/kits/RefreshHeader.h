#pragma once

#include <functional>
#include <memory>

#include "host/ui/View.h"

namespace host {
class ActivityIndicatorView;
class Label;
class ScrollView;
} // namespace host

namespace sdk {

// The pull-down half of the pull-to-refresh kit: it lies above a scroll view's content and
// starts refreshing when the content is pulled down past its height and let go. While it
// refreshes it stays in view (the top inset grows by its height) until endRefreshing. The
// scroll view's delegate hands it the scroll and drag-end events.
class RefreshHeader : public host::View {
public:
    enum class State { Idle, Pulling, Refreshing };
    static constexpr double kHeight = 54.0;

    explicit RefreshHeader(std::function<void()> refreshing);

    void attachTo(host::ScrollView& scrollView);
    void detach();
    host::ScrollView* scrollView() const { return _scrollView; }

    void scrollViewDidScroll(host::ScrollView& scrollView);
    void scrollViewDidEndDragging(host::ScrollView& scrollView);

    void beginRefreshing();
    void endRefreshing();
    bool isRefreshing() const { return _state == State::Refreshing; }
    State state() const { return _state; }

    host::Label& stateLabel() const { return *_stateLabel; }

    const char* className() const override { return "RefreshHeader"; }

private:
    void setState(State state);

    std::function<void()> _refreshing;
    host::ScrollView* _scrollView = nullptr;
    State _state = State::Idle;
    std::shared_ptr<host::Label> _stateLabel;
    std::shared_ptr<host::ActivityIndicatorView> _spinner;
};

} // namespace sdk
