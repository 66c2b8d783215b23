/*
 * Base for pages that show a server list a page at a time, with a pull-down header to reload and a
 * footer to load more. A subclass overrides the two trigger methods and sends its request through
 * requestFirstPageUnderC or requestNextPage; the reply then ends in an accept, refuse or fail
 * method. Those update the rows and page numbers, and tableViewDidFinishTriggerHeader brings the
 * table, header and footer into line with them on the main queue. A next page has to be opened
 * with beginNextPage, which saves the number that a failure restores.
 */
#include "sdk/usercenter/PyxRefreshViewController.h"

#include <cstdlib>
#include <string>

#include "sdk/core/DovSdpNetTool.h"
#include "sdk/kits/JsonValue.h"
#include "sdk/kits/RefreshFooter.h"
#include "sdk/kits/RefreshHeader.h"
#include "sdk/ui/DovMessage.h"

#include "host/app/MainQueue.h"
#include "host/device/Screen.h"
#include "host/device/SystemLog.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "host/ui/TableViewCell.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"

namespace sdk {

// Subclasses call this before their own setup, since the flags and the page number are reset here.
void PyxRefreshViewController::viewDidLoad() {
    host::ViewController::viewDidLoad();
    // Called for its side effect: the first call creates the label and installs it as the title
    // view.
    navTitleL();
    _page = 0;
    _showRefreshHeader = false;
    _showRefreshFooter = false;
    view().setBackgroundColor(host::Color::white());
    view().addSubview(tableView().shared_from_this());
}

// 88 needs a system version of 11 or later and a key window with a bottom inset; if either is
// missing, or there is no key window yet, the answer is 64.
double PyxRefreshViewController::tableTop() {
    if (std::atoi(host::Screen::main().systemVersion().c_str()) >= 11) {
        host::ViewKit* kit = host::ViewKit::current();
        host::Window* key = kit ? kit->keyWindow() : nullptr;
        if (key && key->safeAreaBottomInset() > 0)
            return 88;
    }
    return 64;
}

host::Label& PyxRefreshViewController::navTitleL() {
    if (!_navTitleL) {
        _navTitleL = std::make_shared<host::Label>();
        _navTitleL->setFont(host::Font::system(18, host::FontWeight::Medium));
        _navTitleL->setTextColor(host::Color::black());
        _navTitleL->setAccessibilityIdentifier("navTitleL");
        _navTitleL->sizeToFit();
        navigationItem().setTitleView(_navTitleL);
    }
    return *_navTitleL;
}

host::TableView& PyxRefreshViewController::tableView() {
    if (!_tableView) {
        // A provisional size; the pages give the table its real frame when they lay out.
        _tableView = std::make_shared<host::TableView>(host::Rect(0, 0, 375, 667));
        _tableView->setDataSource(this);
        _tableView->setDelegate(this);
        _tableView->setTableFooterView(defaultFooterView().shared_from_this());
        _tableView->setShowsVerticalScrollIndicator(false);
        _tableView->setAccessibilityIdentifier("tableView");
    }
    return *_tableView;
}

host::View& PyxRefreshViewController::defaultFooterView() {
    if (!_defaultFooterView)
        _defaultFooterView = std::make_shared<host::View>(host::Rect(0, 0, 0, 0));
    return *_defaultFooterView;
}

// Asking for the state already set does nothing, so a header that is in the middle of refreshing
// is not replaced. The header belongs to the page, so its callback holds the page weakly to avoid
// a ring of owners.
void PyxRefreshViewController::setShowRefreshHeader(bool show) {
    if (show == _showRefreshHeader)
        return;
    _showRefreshHeader = show;
    if (show) {
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        _header = std::make_shared<RefreshHeader>([weak] {
            if (auto page = std::static_pointer_cast<PyxRefreshViewController>(weak.lock()))
                page->tableViewDidTriggerHeaderRefresh();
        });
        _header->attachTo(tableView());
        _header->stateLabel().setHidden(true);
        _header->setAccessibilityIdentifier("refresh_header");
    } else if (_header) {
        _header->detach();
        _header.reset();
    }
}

// Works as the header does. The early return matters more here, because acceptFirstPage asks for
// the footer after each successful reload and must find the existing one kept.
void PyxRefreshViewController::setShowRefreshFooter(bool show) {
    if (show == _showRefreshFooter)
        return;
    _showRefreshFooter = show;
    if (show) {
        std::weak_ptr<host::ViewController> weak = weak_from_this();
        _footer = std::make_shared<RefreshFooter>([weak] {
            if (auto page = std::static_pointer_cast<PyxRefreshViewController>(weak.lock()))
                page->tableViewDidTriggerFooterRefresh();
        });
        _footer->setNoMoreDataTitle(kNoMoreData);
        _footer->attachTo(tableView());
        _footer->setAccessibilityIdentifier("refresh_footer");
    } else if (_footer) {
        _footer->detach();
        _footer.reset();
    }
}

// Ends a load of either kind, despite the name: isHeader tells a first page from a next one, and
// reload is false when the rows have not changed. The work is queued, so the page numbers are read
// when the block runs, not when this is called.
void PyxRefreshViewController::tableViewDidFinishTriggerHeader(bool isHeader, bool reload) {
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    host::MainQueue::main().async([weak, isHeader, reload] {
        auto page = std::static_pointer_cast<PyxRefreshViewController>(weak.lock());
        if (!page)
            return;
        if (reload)
            page->tableView().reloadData();
        // On page 2 of 3 there is more to load; on 3 of 3, or 1 of 1, the footer switches to its
        // no-more-data state.
        const bool more = page->_page < page->_totalPage;
        if (isHeader) {
            if (page->_header)
                page->_header->endRefreshing();
            if (page->_footer) {
                if (more)
                    page->_footer->resetNoMoreData();
                else
                    page->_footer->endRefreshingWithNoMoreData();
            }
            return;
        }
        if (!page->_footer)
            return;
        if (more)
            page->_footer->endRefreshing();
        else
            page->_footer->endRefreshingWithNoMoreData();
    });
}

// Does nothing unless the header is shown. It starts the load directly and does not put the header
// into its refreshing state.
void PyxRefreshViewController::autoTriggerHeaderRefresh() {
    if (_header)
        tableViewDidTriggerHeaderRefresh();
}

bool PyxRefreshViewController::isHeaderRefreshing() const {
    return _header && _header->isRefreshing();
}

bool PyxRefreshViewController::isFooterRefreshing() const {
    return _footer && _footer->isRefreshing();
}

// Replaces the rows, unlike acceptNextPage, which appends. The page numbers are the server's own.
void PyxRefreshViewController::acceptFirstPage(std::vector<std::shared_ptr<PagedRecord>> records, int nowPage,
                                               int pageCount) {
    _dataSource = std::move(records);
    _page = nowPage;
    _totalPage = pageCount;
    // The footer is turned on even for a single page; the call below then marks it as having no
    // more data.
    setShowRefreshFooter(true);
    tableViewDidFinishTriggerHeader(true, true);
}

// For a reply that arrived but did not report success: the server's message is shown and the page
// numbers stay as they were, so loading more continues from the same place.
void PyxRefreshViewController::refuseFirstPage(const std::optional<std::string>& message) {
    DovMessage::showMessage(message, &view());
    // The rows and the footer stay; only a running pull-down ends.
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    host::MainQueue::main().async([weak] {
        auto page = std::static_pointer_cast<PyxRefreshViewController>(weak.lock());
        if (page && page->_header)
            page->_header->endRefreshing();
    });
}

// For a request that got no usable reply. No message is shown; the header stops and the footer is
// set again from the unchanged page numbers.
void PyxRefreshViewController::failFirstPage() {
    tableViewDidFinishTriggerHeader(true, false);
}

// From page 2 this saves 2 and returns 3. Each call has to be settled by acceptNextPage or
// failNextPage before the next, because a second call would overwrite the saved number.
int PyxRefreshViewController::beginNextPage() {
    _pageBeforeNext = _page;
    return ++_page;
}

void PyxRefreshViewController::acceptNextPage(std::vector<std::shared_ptr<PagedRecord>> records,
                                              int nowPage) {
    // A server that answers a page number shown already would have its rows shown twice.
    if (nowPage <= _pageBeforeNext) {
        host::SystemLog::write(("paged list: page " + std::to_string(nowPage) + " came for page " +
                                std::to_string(_page) + ", shown already: not added")
                                   .c_str());
        failNextPage();
        return;
    }
    for (auto& record : records)
        _dataSource.push_back(std::move(record));
    // The server's number wins over the one asked for. The total still dates from the last
    // accepted first page.
    _page = nowPage;
    tableViewDidFinishTriggerHeader(false, true);
}

// With the old number restored, the next pull on the footer asks for the same page again.
void PyxRefreshViewController::failNextPage() {
    _page = _pageBeforeNext;
    tableViewDidFinishTriggerHeader(false, false);
}

// The reader decides whether a reply is usable; false is treated like a network error. The
// callbacks hold the page weakly, so a reply for a page that is gone is dropped.
void PyxRefreshViewController::requestNextPage(const std::string& path, const JsonValue& parameters,
                                               NextPageReader read) {
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    DovSdpNetTool::sharedTool().PostWithURLString(
        path, parameters,
        [weak, read = std::move(read)](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxRefreshViewController>(weak.lock());
            if (!page)
                return;
            std::vector<std::shared_ptr<PagedRecord>> records;
            int nowPage = 0;
            if (read(reply, records, nowPage))
                page->acceptNextPage(std::move(records), nowPage);
            else
                page->failNextPage();
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxRefreshViewController>(weak.lock()))
                page->failNextPage();
        });
}

void PyxRefreshViewController::requestFirstPageUnderC(const std::string& path, const JsonValue& parameters,
                                                      RowsOf rowsOf) {
    std::weak_ptr<host::ViewController> weak = weak_from_this();
    DovSdpNetTool::sharedTool().PostWithURLString(
        path, parameters,
        [weak, rowsOf](const JsonValue& reply) {
            auto page = std::static_pointer_cast<PyxRefreshViewController>(weak.lock());
            if (!page)
                return;
            // "a" equal to 1 means success. Otherwise "b" carries the message to show, and "c" is
            // not read.
            if (reply["a"].intValue() != 1) {
                page->refuseFirstPage(reply["b"].textOrNumber());
                return;
            }
            const JsonValue& c = reply["c"];
            page->acceptFirstPage(rowsOf(c["lists"]), c["now_page"].intValue(), c["total_page"].intValue());
        },
        [weak](const NetError&) {
            if (auto page = std::static_pointer_cast<PyxRefreshViewController>(weak.lock()))
                page->failFirstPage();
        });
}

// For replies that carry the list at the top level, where an array under "lists" is the sole sign
// of success. An empty array still counts, so the page number advances without new rows. On false
// the outputs are left untouched.
PyxRefreshViewController::NextPageReader PyxRefreshViewController::listsAtTop(RowsOf rowsOf) {
    return
        [rowsOf](const JsonValue& reply, std::vector<std::shared_ptr<PagedRecord>>& records, int& nowPage) {
            if (!reply["lists"].isArray())
                return false;
            records = rowsOf(reply["lists"]);
            nowPage = reply["now_page"].intValue();
            return true;
        };
}

// For replies shaped like those of requestFirstPageUnderC: "a" has to be 1 and "lists" has to be
// an array inside "c". The row function is captured by value because the reader is used long after
// this call returns.
PyxRefreshViewController::NextPageReader PyxRefreshViewController::listsUnderC(RowsOf rowsOf) {
    return
        [rowsOf](const JsonValue& reply, std::vector<std::shared_ptr<PagedRecord>>& records, int& nowPage) {
            const JsonValue& c = reply["c"];
            if (reply["a"].intValue() != 1 || !c["lists"].isArray())
                return false;
            records = rowsOf(c["lists"]);
            nowPage = c["now_page"].intValue();
            return true;
        };
}

// An empty table by default; a subclass overrides this together with cellForRow.
std::size_t PyxRefreshViewController::numberOfRows(host::TableView&) {
    return 0;
}

std::shared_ptr<host::TableViewCell> PyxRefreshViewController::cellForRow(host::TableView& table,
                                                                          std::size_t) {
    return table.dequeueReusableCell("UITableViewCell");
}

// The header has to follow the scrolling as it happens, while the footer is told just when a drag
// ends. Both are null until they are shown.
void PyxRefreshViewController::didScroll(host::ScrollView& view) {
    if (_header)
        _header->scrollViewDidScroll(view);
}

void PyxRefreshViewController::didEndDragging(host::ScrollView& view, bool) {
    if (_header)
        _header->scrollViewDidEndDragging(view);
    if (_footer)
        _footer->scrollViewDidEndDragging(view);
}

} // namespace sdk
