// The paged list base and the pull-to-refresh kit: the footer's state after first and next
// pages, the show flags, the header's pull and the page counter after failed next pages.

#include "sdk/kits/RefreshFooter.h"
#include "sdk/kits/RefreshHeader.h"
#include "sdk/usercenter/PyxRefreshViewController.h"

#include "host/app/MainQueue.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "host/ui/TableViewCell.h"
#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using sdk::PyxRefreshViewController;
using sdk::RefreshFooter;

// A page that records its loads and shows one plain row a record.
class CountingPage : public PyxRefreshViewController {
public:
    // The page only notes that a load was asked for and does not answer it. A test plays the
    // server by calling the accept, fail or refuse methods itself, so it can look at the state
    // while a load is still open.
    int firstLoads = 0;
    std::vector<int> nextPages;
    void tableViewDidTriggerHeaderRefresh() override { ++firstLoads; }
    // beginNextPage() gives the number of the page to ask for, one past the page shown, so this
    // list holds what a real page would have sent.
    void tableViewDidTriggerFooterRefresh() override { nextPages.push_back(beginNextPage()); }
    std::size_t numberOfRows(host::TableView&) override { return dataSource().size(); }
    std::shared_ptr<host::TableViewCell> cellForRow(host::TableView& table, std::size_t) override {
        return table.dequeueReusableCell("row");
    }

protected:
    void viewDidLoad() override {
        PyxRefreshViewController::viewDidLoad();
        tableView().setFrame(view().bounds());
        tableView().setRowHeight(60);
        // The name has to match the one cellForRow() asks for.
        tableView().registerCell("row", [] { return std::make_shared<host::TableViewCell>("row"); });
    }
};

// The records carry no content, since the tests look at how many there are.
std::vector<std::shared_ptr<sdk::PagedRecord>> records(int n) {
    std::vector<std::shared_ptr<sdk::PagedRecord>> made;
    for (int i = 0; i < n; ++i)
        made.push_back(std::make_shared<sdk::PagedRecord>());
    return made;
}

// Shows a CountingPage in the game window and drives it from both sides: gestures,
// beginRefreshing() and the show flags start loads, and the accept, fail and refuse calls end
// them.
class PyxRefreshViewControllerTest : public ::testing::Test {
protected:
    testsupport::ViewKitDriver driver{testsupport::DeviceProfile{{375, 667}, 1.0}};
    std::shared_ptr<CountingPage> page = std::make_shared<CountingPage>();

    void SetUp() override {
        driver.kit().gameWindow().setRootViewController(page);
        driver.advance(0.1);
    }
    // Called after each answer and before any state is read, so that the rows and the footer have
    // settled and the table is laid out with them.
    void finish() {
        driver.advance(0.1);
        page->tableView().layoutIfNeeded();
    }
};

TEST_F(PyxRefreshViewControllerTest, TheFirstPageDecidesWhetherTheFooterCanLoad) {
    struct Case {
        int nowPage;
        int pageCount;
        RefreshFooter::State state;
    };
    // A footer can load while the page shown is below the page count. 1 of 1 has reached the end,
    // 0 of 0 is a list with no pages, and 1 of 3 has two left. The last case follows two that
    // ended the footer, so it also shows that a first page sets it loading again.
    const Case cases[] = {{1, 1, RefreshFooter::State::NoMoreData},
                          {0, 0, RefreshFooter::State::NoMoreData},
                          {1, 3, RefreshFooter::State::Idle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nowPage) + " of " + std::to_string(c.pageCount));
        page->acceptFirstPage(records(3), c.nowPage, c.pageCount);
        finish();
        // The footer comes with the first accepted page; no test step here turned it on.
        ASSERT_NE(page->refreshFooter(), nullptr);
        EXPECT_EQ(page->refreshFooter()->state(), c.state);
        EXPECT_EQ(page->refreshFooter()->accessibilityIdentifier(), "refresh_footer");
        if (c.state == RefreshFooter::State::NoMoreData) {
            EXPECT_EQ(page->refreshFooter()->stateLabel().text(), "已全部加载完毕");
        }
        // The same page takes three first pages in a row, so adding would give 6 and then 9 rows.
        EXPECT_EQ(page->tableView().numberOfRows(), 3u) << "the rows are replaced, not added";
    }
}

TEST_F(PyxRefreshViewControllerTest, NextPagesAdvanceAndFailuresPutThePageBack) {
    page->acceptFirstPage(records(2), 3, 5);
    finish();
    // Starting the footer calls the page's footer trigger, which moves from page 3 to 4 and notes
    // the 4.
    page->refreshFooter()->beginRefreshing();
    EXPECT_EQ(page->nextPages, std::vector<int>{4});
    EXPECT_TRUE(page->isFooterRefreshing());
    // Puts the counter back from 4 to 3. Left at 4, the next pull-up would ask for page 5 and the
    // rows of page 4 would be skipped.
    page->failNextPage();
    finish();
    EXPECT_EQ(page->page(), 3);
    EXPECT_FALSE(page->isFooterRefreshing());
    page->refreshFooter()->beginRefreshing();
    EXPECT_EQ(page->nextPages, (std::vector<int>{4, 4})) << "the same page again";
    page->acceptNextPage(records(2), 4);
    finish();
    // Two rows of the first page and two of the next; the failed load added none. Page 4 of 5
    // leaves one more, so the footer is idle.
    EXPECT_EQ(page->dataSource().size(), 4u);
    EXPECT_EQ(page->refreshFooter()->state(), RefreshFooter::State::Idle);
    page->refreshFooter()->beginRefreshing();
    page->acceptNextPage(records(1), 5);
    finish();
    EXPECT_EQ(page->refreshFooter()->state(), RefreshFooter::State::NoMoreData);
    // The footer ignores this call in its end state, so the list stays at the three loads for
    // pages 4, 4 and 5.
    page->refreshFooter()->beginRefreshing();
    EXPECT_EQ(page->nextPages.size(), 3u) << "no load after the last page";

    // A later first page with pages left makes the footer loadable again.
    page->acceptFirstPage(records(2), 1, 2);
    finish();
    EXPECT_EQ(page->refreshFooter()->state(), RefreshFooter::State::Idle);
    // The five rows collected so far are replaced by the two of the new first page.
    EXPECT_EQ(page->dataSource().size(), 2u);
}

// A server that answers a page shown already (or no page number) for the next page: its rows
// are not added, and the next pull-up asks for the same page again.
TEST_F(PyxRefreshViewControllerTest, APageNumberShownAlreadyAddsNoRows) {
    page->acceptFirstPage(records(7), 1, 3);
    finish();
    // Page 2 is asked for each time. 1 is the page already shown, while 0 and -4 are no page
    // numbers at all; none of them is past page 1, so the answer is dropped.
    const int repeats[] = {1, 0, -4};
    for (const int repeated : repeats) {
        SCOPED_TRACE(repeated);
        page->refreshFooter()->beginRefreshing();
        page->acceptNextPage(records(7), repeated);
        finish();
        EXPECT_EQ(page->dataSource().size(), 7u);
        EXPECT_EQ(page->page(), 1);
        // The footer must go back to idle even though nothing was added, or the next pull-up in
        // this loop could not start.
        EXPECT_EQ(page->refreshFooter()->state(), RefreshFooter::State::Idle);
    }
    EXPECT_EQ(page->nextPages, (std::vector<int>{2, 2, 2}));
    page->refreshFooter()->beginRefreshing();
    page->acceptNextPage(records(7), 2);
    finish();
    // Page 2 is new this time, so its rows are added, 7 + 7, and the next load asks for page 3.
    // The answer to that names page 2 again and is dropped.
    EXPECT_EQ(page->dataSource().size(), 14u);
    page->refreshFooter()->beginRefreshing();
    page->acceptNextPage(records(7), 2);
    finish();
    EXPECT_EQ(page->dataSource().size(), 14u) << "page 2 again, for page 3";
    EXPECT_EQ(page->nextPages, (std::vector<int>{2, 2, 2, 2, 3}));
}

TEST_F(PyxRefreshViewControllerTest, ShowFlagsInstallOnceAndTheHeaderNeedsItself) {
    // The trigger works through the header, so without one it does nothing.
    page->autoTriggerHeaderRefresh();
    EXPECT_EQ(page->firstLoads, 0) << "no header, no load";
    EXPECT_FALSE(page->isHeaderRefreshing());
    EXPECT_FALSE(page->isFooterRefreshing());

    page->setShowRefreshHeader(true);
    // Kept to compare by address: setting the flag again must leave this same header in place,
    // since a second one would lose the first one's state.
    sdk::RefreshHeader* header = page->refreshHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->accessibilityIdentifier(), "refresh_header");
    EXPECT_TRUE(header->stateLabel().isHidden());
    page->setShowRefreshHeader(true);
    EXPECT_EQ(page->refreshHeader(), header) << "the same value installs nothing";
    page->autoTriggerHeaderRefresh();
    EXPECT_EQ(page->firstLoads, 1);

    page->setShowRefreshFooter(true);
    RefreshFooter* footer = page->refreshFooter();
    page->setShowRefreshFooter(true);
    EXPECT_EQ(page->refreshFooter(), footer);
    page->setShowRefreshFooter(false);
    // Turning the footer off twice must do no harm, and the room it took at the table's bottom
    // must come off just once.
    page->setShowRefreshFooter(false);
    EXPECT_EQ(page->refreshFooter(), nullptr);
    EXPECT_EQ(page->tableView().contentInset().bottom, 0) << "the footer's room goes with it";
}

TEST_F(PyxRefreshViewControllerTest, PullingTheHeaderPastItsHeightLoadsUntilTheFirstPageEnds) {
    page->setShowRefreshHeader(true);
    host::TableView& table = page->tableView();
    // A short pull springs back without a load.
    driver.drag({{187, 200}, {187, 220}, {187, 240}});
    // A drag of 40 points is too short to load. The full second lets the table spring back, so the
    // next drag starts from rest.
    driver.advance(1.0);
    EXPECT_EQ(page->firstLoads, 0);
    driver.drag({{187, 200}, {187, 260}, {187, 330}, {187, 400}});
    driver.advance(0.1);
    EXPECT_EQ(page->firstLoads, 1);
    // CountingPage does not answer the load, so the header is still refreshing and the table keeps
    // an inset of the header's height.
    EXPECT_TRUE(page->isHeaderRefreshing());
    EXPECT_EQ(table.contentInset().top, sdk::RefreshHeader::kHeight) << "the header stays in view";
    // A refused first page ends the spinner too.
    page->refuseFirstPage(std::string("稍后再试"));
    finish();
    // A refusal brings no rows, but it has to end the load like an accepted page does, or the
    // header would stay in view and its inset would remain.
    EXPECT_FALSE(page->isHeaderRefreshing());
    EXPECT_EQ(table.contentInset().top, 0);
    EXPECT_EQ(page->refreshFooter(), nullptr) << "no footer before a first page";
}

} // namespace
