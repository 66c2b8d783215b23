#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/ui/View.h"

namespace host {
class ActivityIndicatorView;
class Label;
class ScrollView;
class TableView;
} // namespace host

namespace sdk {

// The auto-loading half of the pull-to-refresh kit: it lies below a table's rows (the
// bottom inset grows by its height) and starts loading by itself when the table is scrolled
// to its end (or a drag ends with it in view). Once told there is no more data it shows that title and loads
// nothing until reset.
class RefreshFooter : public host::View {
public:
    enum class State { Idle, Refreshing, NoMoreData };
    static constexpr double kHeight = 44.0;

    explicit RefreshFooter(std::function<void()> refreshing);

    // Takes the table's end signal.
    void attachTo(host::TableView& table);
    void detach();
    host::TableView* table() const { return _table; }

    // A drag that ends with the footer in view starts loading too: a short list never
    // scrolls on to its end again, and a pull-up there is the player's retry.
    void scrollViewDidEndDragging(host::ScrollView& scrollView);

    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    bool isRefreshing() const { return _state == State::Refreshing; }
    State state() const { return _state; }

    void setNoMoreDataTitle(std::string title);
    host::Label& stateLabel() const { return *_stateLabel; }

    void layoutSubviews() override;
    const char* className() const override { return "RefreshFooter"; }

private:
    void setState(State state);

    std::function<void()> _refreshing;
    host::TableView* _table = nullptr;
    State _state = State::Idle;
    std::string _noMoreDataTitle = "没有更多数据了";
    std::shared_ptr<host::Label> _stateLabel;
    std::shared_ptr<host::ActivityIndicatorView> _spinner;
};

} // namespace sdk
