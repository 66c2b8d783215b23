// The activities page against the fake account server: the empty placeholder and its
// removal by a pull-down, the row fill, and a row opening its post.

#include "sdk/usercenter/WelfareTabFixture.h"

#include "sdk/kits/RefreshFooter.h"
#include "sdk/ui/ColorXTExtention.h"
#include "sdk/usercenter/PyxActivityCell.h"
#include "sdk/usercenter/PyxActivityVC.h"
#include "sdk/usercenter/PyxSuWebVC.h"

#include "host/ui/Label.h"
#include "host/ui/NavigationController.h"
#include "host/ui/TableView.h"
#include "support/GoldenImage.h"

namespace {

using sdk::JsonValue;
using sdk::PyxActivityVC;

class PyxActivityVCTest : public WelfareTabFixture {
protected:
    // Odd numbers get one label and even ones the other. The number also runs through title, date
    // and address, so a row can be traced to its post: 2 gives 2026-12-12 and Agreement/page2. The
    // remainder keeps the day at two digits, 10 giving 2026-12-10.
    JsonValue activity(int n, const char* colour) {
        return JsonValue::Object{{"flag", n % 2 ? "活动" : "公告"},
                                 {"flag_color", colour},
                                 {"post_title", "冬季庆典第" + std::to_string(n) + "弹"},
                                 {"post_date", "2026-12-1" + std::to_string(n % 10)},
                                 {"pic1", ""},
                                 {"openurl", server.baseURL() + "Agreement/page" + std::to_string(n)}};
    }

    // Replaces the list the fake server hands out; a page already open shows it only after a
    // reload. Post 2 has a colour of five digits, which is not valid, and the even posts from 4 on
    // have one without the hash sign.
    void activities(int total, int pageSize = 10) {
        JsonValue list{JsonValue::Array()};
        for (int n = 1; n <= total; ++n)
            list.append(activity(n, n == 2 ? "#12345" : (n % 2 ? "#FF7A45" : "6137E7")));
        welfare(JsonValue::Object{{"activities", list}, {"activityPageSize", pageSize}});
    }

    // Returns null when the welfare tab does not open. The list must be set before this call,
    // since showing the segment loads it.
    PyxActivityVC* openActivities() {
        if (!openWelfare())
            return nullptr;
        showSegment(1, PyxActivityVC::kListPath);
        return page<PyxActivityVC>(1);
    }

    // Rows count from 0 while posts count from 1, so row 1 is post 2. Layout runs first so that
    // the table has its cells; the result is null if the row has no cell of this class.
    sdk::PyxActivityCell* cell(PyxActivityVC& page, std::size_t row) {
        layOut();
        return dynamic_cast<sdk::PyxActivityCell*>(page.tableView().cellForRow(row));
    }
};

TEST_F(PyxActivityVCTest, AnEmptyFirstPageShowsThePlaceholderUntilAPullDownBringsRows) {
    activities(0);
    PyxActivityVC* page = openActivities();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->refreshHeader(), nullptr) << "pull-down reloads";
    EXPECT_EQ(page->tempView().superview(), &page->view());
    // The centres can be compared only once both views have been laid out.
    layOut();
    EXPECT_EQ(page->tempView().center().x, page->tableView().center().x);
    EXPECT_EQ(page->tempView().center().y, page->tableView().center().y);
    EXPECT_NE(driver->findByText(PyxActivityVC::kEmptyText), nullptr);
    driver->advance(1.0);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-activities-empty", {8, 80}));

    // The server has rows from here on, but the placeholder stays until the pull-down asks again.
    activities(3);
    const std::size_t before = server.log().size();
    layOut();
    // The start is a point in the table's own coordinates, converted for the driver. The finger
    // then goes down 180 points in three steps of 60, far enough to trigger the reload.
    const host::Point top = page->tableView().convertTo({187, 40}, nullptr);
    driver->drag({top, {top.x, top.y + 60}, {top.x, top.y + 120}, {top.x, top.y + 180}});
    const JsonValue sent = settle(PyxActivityVC::kListPath, before);
    driver->advance(1.0);
    // A pull-down starts again from the first page.
    EXPECT_EQ(sent["pagecode"].text(), "1");
    EXPECT_EQ(page->dataSource().size(), 3u);
    EXPECT_EQ(page->tempView().superview(), nullptr);
    EXPECT_FALSE(page->isHeaderRefreshing());
}

TEST_F(PyxActivityVCTest, RowsShowTheirPostsAndOpenThemInTheWebPage) {
    activities(3);
    PyxActivityVC* page = openActivities();
    ASSERT_NE(page, nullptr);
    const JsonValue first = settle(PyxActivityVC::kListPath);
    EXPECT_EQ(first["type"].text(), "ios");
    EXPECT_EQ(first["username"].text(), kPlayer);
    EXPECT_EQ(first["gid"].text(), "77");
    EXPECT_EQ(page->tempView().superview(), nullptr);
    ASSERT_NE(page->refreshFooter(), nullptr);
    // Three posts fit in one page of ten, so there is nothing further to load.
    EXPECT_EQ(page->refreshFooter()->state(), sdk::RefreshFooter::State::NoMoreData) << "page 1 of 1";

    ASSERT_NE(cell(*page, 1), nullptr);
    EXPECT_EQ(cell(*page, 0)->tagL()->backgroundColor(),
              sdk::ColorXTExtention::colorWithHexString("#FF7A45"));
    // Post 2 carries the five-digit colour; the tag falls back to a clear background.
    EXPECT_EQ(cell(*page, 1)->tagL()->backgroundColor(), host::Color::clear()) << "not a hex colour";
    EXPECT_EQ(cell(*page, 1)->tagL()->text(), "公告");
    EXPECT_EQ(cell(*page, 1)->nameL()->text(), "冬季庆典第2弹");
    EXPECT_EQ(cell(*page, 1)->timeL()->text(), "发布时间：2026-12-12");
    driver->advance(1.0);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-activities", {8, 80}));

    // The row is selected by calling the table's handler directly, and the time advanced lets the
    // push finish before the stack is read.
    page->didSelectRow(page->tableView(), 1);
    driver->advance(1.0);
    host::NavigationController* nav = container()->navigationController();
    ASSERT_NE(nav, nullptr);
    auto* web = dynamic_cast<sdk::PyxSuWebVC*>(nav->viewControllers().back().get());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url, server.baseURL() + "Agreement/page2");
    // The post's title is not handed on to the web page.
    EXPECT_EQ(web->name, "");
    EXPECT_TRUE(web->isShowSuperVc);
}

} // namespace
