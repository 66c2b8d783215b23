#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/TableViewDelegate.h"
#include "host/ui/ViewController.h"
#include "sdk/usercenter/PagedRecord.h"

namespace host {
class Label;
class TableView;
class View;
} // namespace host

namespace sdk {

class JsonValue;

class RefreshFooter;
class RefreshHeader;

// The base of the user centre's paged list pages: a table of row models loaded a page at a
// time ("pagecode" 1 first, then the next page when the list is scrolled to its end), the
// page counters, and the pull-down header and auto-loading footer. Pages override the two
// load hooks and report each reply through the accept / refuse / fail operations below,
// which keep the list and the counters sound: a next page that fails, is refused, has no
// list or names a page shown already appends nothing and puts `page` back, so the next
// pull-up asks for it again.
class PyxRefreshViewController : public host::ViewController,
                                 public host::TableViewDataSource,
                                 public host::TableViewDelegate {
public:
    static constexpr const char* kNoMoreData = "已全部加载完毕";
    static constexpr const char* kPageCode = "pagecode";

    // The pages place their content below the bars by the phone's heights (`tableTop`).
    PyxRefreshViewController() { setExtendsUnderBars(true); }

    // Loads the first page / the next page; empty here.
    virtual void tableViewDidTriggerHeaderRefresh() {}
    virtual void tableViewDidTriggerFooterRefresh() {}

    bool showRefreshHeader() const { return _showRefreshHeader; }
    void setShowRefreshHeader(bool show);
    bool showRefreshFooter() const { return _showRefreshFooter; }
    void setShowRefreshFooter(bool show);

    // Ends a load on the main queue (callable from any thread): reloads when asked, ends
    // the header's or footer's spinner and decides whether the footer can load again.
    void tableViewDidFinishTriggerHeader(bool isHeader, bool reload);
    // Loads the first page when the header is installed.
    void autoTriggerHeaderRefresh();
    bool isHeaderRefreshing() const;
    bool isFooterRefreshing() const;

    // The replies of the paging contract.
    // A first page the page accepted: its rows replace the list.
    void acceptFirstPage(std::vector<std::shared_ptr<PagedRecord>> records, int nowPage, int pageCount);
    // A first page the server refused: its message as a toast; the rows stay.
    void refuseFirstPage(const std::optional<std::string>& message);
    void failFirstPage();
    // Advances `page` for a next-page request and answers it.
    int beginNextPage();
    void acceptNextPage(std::vector<std::shared_ptr<PagedRecord>> records, int nowPage);
    // A next page that failed, was refused or had no list.
    void failNextPage();
    // Reads a next page's rows and page number from its reply; false when the reply has none.
    using NextPageReader = std::function<bool(
        const JsonValue& reply, std::vector<std::shared_ptr<PagedRecord>>& records, int& nowPage)>;
    // Posts a next-page request and answers it through `read` (failed when the page is gone).
    void requestNextPage(const std::string& path, const JsonValue& parameters, NextPageReader read);
    using RowsOf = std::vector<std::shared_ptr<PagedRecord>> (*)(const JsonValue& list);
    // Readers of the two usual replies: "lists" beside "now_page", or both under "c" with "a" 1.
    static NextPageReader listsAtTop(RowsOf rowsOf);
    static NextPageReader listsUnderC(RowsOf rowsOf);
    // Posts a first-page request whose reply holds, with "a" 1, the rows under "c" beside
    // "now_page" and "total_page"; "b" is the message of a refusal.
    void requestFirstPageUnderC(const std::string& path, const JsonValue& parameters, RowsOf rowsOf);

    host::Label& navTitleL();
    host::TableView& tableView();
    std::vector<std::shared_ptr<PagedRecord>>& dataSource() { return _dataSource; }
    int page() const { return _page; }
    void setPage(int page) { _page = page; }
    int totalPage() const { return _totalPage; }
    void setTotalPage(int total) { _totalPage = total; }
    host::View& defaultFooterView();
    RefreshHeader* refreshHeader() const { return _header.get(); }
    RefreshFooter* refreshFooter() const { return _footer.get(); }

    std::size_t numberOfRows(host::TableView& table) override;
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t row) override;
    void didScroll(host::ScrollView& view) override;
    void didEndDragging(host::ScrollView& view, bool decelerate) override;

    const char* className() const override { return "PyxRefreshViewController"; }

    // The table's top: 88 beside a home indicator (system 11 or later), else 64.
    static double tableTop();

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<host::Label> _navTitleL;
    std::shared_ptr<host::TableView> _tableView;
    std::vector<std::shared_ptr<PagedRecord>> _dataSource;
    int _page = 0;
    int _pageBeforeNext = 0;
    int _totalPage = 0;
    bool _showRefreshHeader = false;
    bool _showRefreshFooter = false;
    std::shared_ptr<host::View> _defaultFooterView;
    std::shared_ptr<RefreshHeader> _header;
    std::shared_ptr<RefreshFooter> _footer;
};

} // namespace sdk
