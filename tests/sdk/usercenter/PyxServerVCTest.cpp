// The server list against the fake account server: the dynamic-opening explanation, the
// footer's end state on a single page, and a failed pull-up asked for again.

#include "sdk/usercenter/WelfareTabFixture.h"

#include "sdk/kits/RefreshFooter.h"
#include "sdk/usercenter/PyxServerCell.h"
#include "sdk/usercenter/PyxServerVC.h"

#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "support/GoldenImage.h"

#include <algorithm>

namespace {

using sdk::JsonValue;
using sdk::PyxServerVC;

// servers() has to run before openServers(), because the page asks for its first list while it
// opens. pullUp() then drives the next pages by a real drag and returns the request that was sent.
class PyxServerVCTest : public WelfareTabFixture {
protected:
    // Row n is named after n and opens on day 10 + n, so row 1 has "12-11"; rows 1 to 3 are open
    // and the rest are still to come. The server cuts the list into pages of `pageSize`.
    void servers(int total, int pageSize, bool dynamic) {
        JsonValue list{JsonValue::Array()};
        for (int n = 1; n <= total; ++n)
            list.append(JsonValue::Object{{"servername", "双线" + std::to_string(n) + "服"},
                                          {"day", "12-" + std::to_string(10 + n)},
                                          {"hour", "10:00"},
                                          {"status", n <= 3 ? 1 : 0}});
        welfare(JsonValue::Object{{"servers", list}, {"serverPageSize", pageSize}, {"auto", dynamic}});
    }

    PyxServerVC* openServers() {
        if (!openWelfare())
            return nullptr;
        showSegment(3, PyxServerVC::kListPath);
        return page<PyxServerVC>(3);
    }

    JsonValue pullUp(PyxServerVC& page) {
        host::TableView& table = page.tableView();
        layOut();
        // From the last screen of rows, so the drag reaches the end of the list (reaching it
        // may already start the load).
        const std::size_t before = server.log().size();
        // Scrolls to the last screen of rows. The lower bound of 0 is for a list shorter than the
        // table, where the difference would be negative.
        table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().height)});
        driver->advance(0.1);
        layOut();
        // The drag works in screen coordinates, so the point is converted. Starting 20 points
        // above the table's lower edge keeps the touch inside it.
        const host::Point bottom = table.convertTo({187, table.bounds().height - 20}, nullptr);
        driver->drag(
            {bottom, {bottom.x, bottom.y - 150}, {bottom.x, bottom.y - 300}, {bottom.x, bottom.y - 400}});
        const JsonValue sent = settle(PyxServerVC::kListPath, before);
        // Lets the footer and the table come to rest, so the caller can read their state or pull
        // again.
        driver->advance(1.0);
        return sent;
    }
};

TEST_F(PyxServerVCTest, ADynamicGameExplainsItAboveTheRowsAndOnePageEndsTheFooter) {
    // Six rows fit in one page of ten, so the first page is also the last and the footer is at its
    // end at once.
    servers(6, 10, true);
    PyxServerVC* page = openServers();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(settle(PyxServerVC::kListPath)["gid"].text(), "77");
    EXPECT_EQ(page->refreshHeader(), nullptr) << "no pull-down";
    ASSERT_NE(page->tableView().tableHeaderView(), nullptr);
    EXPECT_EQ(page->tableView().tableHeaderView()->frame().height, 80);
    EXPECT_NE(driver->findByText("开服说明：动态开服"), nullptr);
    ASSERT_NE(page->refreshFooter(), nullptr);
    EXPECT_EQ(page->refreshFooter()->state(), sdk::RefreshFooter::State::NoMoreData);
    EXPECT_EQ(page->refreshFooter()->stateLabel().text(), "已全部加载完毕");

    layOut();
    auto* open = dynamic_cast<sdk::PyxServerCell*>(page->tableView().cellForRow(0));
    // Index 4 is the fifth server, past the three that are open, so it shows the other status
    // text.
    auto* coming = dynamic_cast<sdk::PyxServerCell*>(page->tableView().cellForRow(4));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(coming, nullptr);
    EXPECT_EQ(open->timeL()->text(), "12-11 10:00");
    EXPECT_EQ(open->statusL()->text(), "已开服");
    EXPECT_EQ(coming->statusL()->text(), "未开服");
    driver->advance(1.0);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-servers", {8, 80}));
}

TEST_F(PyxServerVCTest, WithoutDynamicOpeningThereIsNoExplanation) {
    servers(2, 10, false);
    PyxServerVC* page = openServers();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->tableView().tableHeaderView(), nullptr);
    EXPECT_EQ(page->dataSource().size(), 2u);
}

// Fifteen servers in pages of ten make two pages: ten rows at first and five more from the second.
TEST_F(PyxServerVCTest, AFailedPullUpIsAskedForAgain) {
    servers(15, 10, false);
    PyxServerVC* page = openServers();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->totalPage(), 2);
    ASSERT_NE(page->refreshFooter(), nullptr);
    EXPECT_EQ(page->refreshFooter()->state(), sdk::RefreshFooter::State::Idle);
    // Set after the page has opened, so the cut hits the pull-up and not the first list.
    scriptCut(PyxServerVC::kListPath);
    EXPECT_EQ(pullUp(*page)["pagecode"].text(), "2");
    EXPECT_EQ(page->dataSource().size(), 10u);
    // The failed load put the counter back to 1, which is why the second pull-up asks for "2"
    // again and not for a page 3 that does not exist.
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(pullUp(*page)["pagecode"].text(), "2");
    EXPECT_EQ(page->dataSource().size(), 15u);
    // Page 2 of 2 has now arrived, so the footer reaches its end.
    EXPECT_EQ(page->refreshFooter()->state(), sdk::RefreshFooter::State::NoMoreData);
}

} // namespace
