// The message centre against the fake account server: paging to the last page, the footer's
// end state, marking a message read and the profile's badge, and a failed next page.

#include "sdk/usercenter/UserCentreFixture.h"

#include "sdk/kits/RefreshFooter.h"
#include "sdk/usercenter/PyxSuWebVC.h"
#include "sdk/usercenter/PyxUserMsgCell.h"
#include "sdk/usercenter/PyxUserMsgModel.h"
#include "sdk/usercenter/PyxUserMsgVC.h"

#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "support/GoldenImage.h"

#include <set>

namespace {

using sdk::JsonValue;
using sdk::PyxUserMsgVC;

// Runs the message list through real drags and row selections against a server whose messages each
// test defines. messages() has to come before loggedIn() and openCentre(), and openMessages() then
// goes from the profile to the list and waits for page one. From there pullUp() asks for further
// pages and returns the request that was sent, so a test can compare the page asked for with the
// rows, page number and footer state that result.
class PyxUserMsgVCTest : public UserCentreFixture {
protected:
    // `total` messages, `size` a page; the ids in `read` are read, entry 2 has no status.
    void messages(int total, int size, const std::vector<int>& read = {}) {
        JsonValue list{JsonValue::Array()};
        // Ids run from 1 in list order, so row r shows the message with id r + 1; the read-mark
        // test relies on this.
        for (int id = 1; id <= total; ++id) {
            JsonValue entry{JsonValue::Object()};
            entry.set("id", id);
            entry.set("title", "消息" + std::to_string(id));
            entry.set("content", "第" + std::to_string(id) + "条消息的内容");
            // The remainder keeps the last digit between 1 and 9: id 8 gives 9 and id 9 gives 1.
            entry.set("addtime", "2026-12-0" + std::to_string(1 + id % 9));
            entry.set("url", server.baseURL() + "Agreement/page1");
            // Leaving the field out, rather than sending "0", checks that a message without a
            // status counts as unread.
            if (id != 2)
                entry.set("status", std::find(read.begin(), read.end(), id) != read.end() ? "1" : "0");
            list.append(entry);
        }
        JsonValue order{JsonValue::Object()};
        order.set("name", kPlayer);
        order.set("messages", list);
        order.set("pageSize", size);
        ASSERT_TRUE(server.control("messages", order));
    }

    // The profile's messages entry, once the first page is shown.
    PyxUserMsgVC* openMessages() {
        sdk::PyxSuUserVC* page = profile();
        // A function that returns a value cannot use ASSERT, so the failure is recorded here and
        // the caller gets null.
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        const std::size_t before = server.log().size();
        page->goToOtherVC(11);
        driver->advance(1.0);
        settle(PyxUserMsgVC::kListPath, before);
        driver->advance(0.5);
        host::NavigationController* nav = profileNav();
        // The page on top of the stack; the cast gives null if something other than the message
        // list was pushed.
        return nav ? dynamic_cast<PyxUserMsgVC*>(nav->viewControllers().back().get()) : nullptr;
    }

    // A finger pulls the list up from its top; waits for the next page's reply (or, given a
    // bound, for that long: to see that nothing is asked).
    JsonValue pullUp(PyxUserMsgVC& page, double seconds = sdktest::kPatience) {
        host::TableView& table = page.tableView();
        // Each pull starts from the same place, whatever offset the previous one left behind.
        table.setContentOffset({0, 0});
        driver->advance(0.1);
        const std::size_t before = server.log().size();
        const host::Rect shown = inWindow(table);
        const double x = shown.width / 2;
        // Starts 20 points above the list's lower edge, so the finger goes down on the list
        // itself, and moves 450 points up to drag the footer into reach.
        const double bottom = shown.maxY() - 20;
        driver->drag({{x, bottom}, {x, bottom - 150}, {x, bottom - 300}, {x, bottom - 450}});
        // If no request arrives in the given time this is an absent value, not a test failure,
        // which lets a caller check that nothing was asked.
        const JsonValue sent = settle(PyxUserMsgVC::kListPath, before, seconds);
        driver->advance(1.0);
        return sent;
    }

    // The cast is unchecked: it relies on each record of this page being a PyxUserMsgModel. A
    // missing title becomes an empty string.
    static std::vector<std::string> titles(PyxUserMsgVC& page) {
        std::vector<std::string> found;
        for (const auto& record : page.dataSource())
            found.push_back(static_cast<sdk::PyxUserMsgModel&>(*record).title.value_or(""));
        return found;
    }
};

TEST_F(PyxUserMsgVCTest, PagesUntilTheLastAndTheFooterSaysSo) {
    // Twelve messages at five a page make three pages of 5, 5 and 2, so the row count goes 5, 10,
    // 12.
    messages(12, 5);
    loggedIn();
    ASSERT_NE(openCentre(), nullptr);
    PyxUserMsgVC* page = openMessages();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->navTitleL().text(), "消息中心");
    EXPECT_EQ(page->tableView().frame().y, 64);
    EXPECT_EQ(page->dataSource().size(), 5u);
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(page->totalPage(), 3);
    EXPECT_EQ(page->refreshHeader(), nullptr) << "no pull-down on the messages";
    ASSERT_NE(page->refreshFooter(), nullptr);
    EXPECT_EQ(page->refreshFooter()->state(), sdk::RefreshFooter::State::Idle);

    EXPECT_EQ(pullUp(*page)["pagecode"].text(), "2");
    EXPECT_EQ(page->dataSource().size(), 10u);
    EXPECT_EQ(pullUp(*page)["pagecode"].text(), "3");
    EXPECT_EQ(page->dataSource().size(), 12u);
    EXPECT_EQ(page->page(), 3);
    EXPECT_EQ(page->refreshFooter()->state(), sdk::RefreshFooter::State::NoMoreData);
    EXPECT_EQ(page->refreshFooter()->stateLabel().text(), "已全部加载完毕");
    const std::size_t before = server.log().size();
    // Bounded to one second, because no request is expected and the default would wait out the
    // full patience.
    pullUp(*page, 1.0);
    EXPECT_EQ(count(PyxUserMsgVC::kListPath, before), 0u) << "nothing loads past the last page";
    // Lets the pulled list come to rest, so the image does not catch it in motion.
    driver->advance(2.0);
    page->tableView().layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-messages-end", {8, 80}));
}

TEST_F(PyxUserMsgVCTest, AFailedNextPageIsAskedForAgainWithoutDuplicates) {
    messages(12, 5);
    loggedIn();
    ASSERT_NE(openCentre(), nullptr);
    PyxUserMsgVC* page = openMessages();
    ASSERT_NE(page, nullptr);
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // The cases share one open page on purpose. If a failure moved the page number on, the next
    // round would ask for page 3 instead of 2, and if it added rows the count would leave 5.
    const Case cases[] = {
        {"transport failure", [this] { scriptCut(PyxUserMsgVC::kListPath); }},
        {"refused",
         [this] {
             script(PyxUserMsgVC::kListPath, JsonValue::Object{{"a", 0}, {"b", "稍后再试"}});
         }},
        {"no list",
         [this] {
             // The reply reports success and page 2 but carries no list; the page number must stay
             // at 1 all the same.
             script(PyxUserMsgVC::kListPath, JsonValue::Object{{"a", 1}, {"nowpage", 2}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        EXPECT_EQ(pullUp(*page)["pagecode"].text(), "2");
        EXPECT_EQ(page->page(), 1);
        EXPECT_EQ(page->dataSource().size(), 5u);
        EXPECT_EQ(page->refreshFooter()->state(), sdk::RefreshFooter::State::Idle);
    }
    // Nothing is scripted for this request, so the server answers with the real second page.
    EXPECT_EQ(pullUp(*page)["pagecode"].text(), "2");
    const std::vector<std::string> shown = titles(*page);
    EXPECT_EQ(shown.size(), 10u);
    // Titles carry the id and are therefore distinct; a row loaded twice would make the set
    // smaller than the list.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size()) << "no row twice";
}

TEST_F(PyxUserMsgVCTest, OpeningMessagesMarksOnlyUnreadOnesAndLowersTheBadge) {
    messages(3, 10, {1});
    // The badge comes from the home reply, not from the list, so its count is set by hand to match
    // the two unread messages, 2 and 3.
    home(JsonValue::Object{{"weidu", 2}});
    loggedIn();
    ASSERT_NE(openCentre(), nullptr);
    sdk::PyxSuUserVC* profilePage = profile();
    ASSERT_NE(profilePage, nullptr);
    EXPECT_FALSE(profilePage->msgNumL().isHidden());
    EXPECT_EQ(profilePage->msgNumL().text(), "2");
    PyxUserMsgVC* page = openMessages();
    ASSERT_NE(page, nullptr);
    // Lays out and looks the cell up on each call, so the checks do not hold on to a cell that the
    // table may have replaced after a read mark.
    auto cell = [&](std::size_t row) {
        page->tableView().layoutIfNeeded();
        return dynamic_cast<sdk::PyxUserMsgCell*>(page->tableView().cellForRow(row));
    };
    ASSERT_NE(cell(0), nullptr);
    EXPECT_TRUE(cell(0)->pointView()->isHidden()) << "read";
    EXPECT_FALSE(cell(1)->pointView()->isHidden()) << "no status: unread";
    EXPECT_FALSE(cell(2)->pointView()->isHidden());
    EXPECT_EQ(cell(2)->nameL()->text(), "消息3");

    // A read message opens its page and sends no read mark.
    std::size_t before = server.log().size();
    page->didSelectRow(page->tableView(), 0);
    driver->advance(1.0);
    auto* web = dynamic_cast<sdk::PyxSuWebVC*>(profileNav()->viewControllers().back().get());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->name, "消息1");
    EXPECT_TRUE(web->isShowSuperVc);
    // Waits for open transfers, so that a read mark sent by mistake would be in the log before it
    // is counted.
    EXPECT_TRUE(sdktest::settleTransfers());
    EXPECT_EQ(count(PyxUserMsgVC::kReadPath, before), 0u);
    profileNav()->pop(false);
    driver->advance(1.0);

    // Rows 1 and 2 hold ids 2 and 3, hence row + 1 in the request. Each one is popped before the
    // next is selected, and its point must be gone by then.
    for (std::size_t row : {1u, 2u}) {
        before = server.log().size();
        page->didSelectRow(page->tableView(), row);
        EXPECT_EQ(settle(PyxUserMsgVC::kReadPath, before)["id"].text(), std::to_string(row + 1));
        profileNav()->pop(false);
        driver->advance(1.0);
        ASSERT_NE(cell(row), nullptr);
        EXPECT_TRUE(cell(row)->pointView()->isHidden());
    }
    // The profile is the root of the same navigation stack, so its pointer stays valid while pages
    // are pushed and popped above it.
    EXPECT_TRUE(profilePage->msgNumL().isHidden()) << "2, 1, then hidden at 0";
}

// The list starts at 88 instead of 64, the same 24 points lower as on the welfare tab. One message
// with ten a page fills a single page, so the footer is at its end state without any pull.
TEST_F(PyxUserMsgVCTest, TheListStartsBelowTheTallerBarBesideAHomeIndicator) {
    useDevice({{375, 812}, 1.0, 34.0, "12.0"});
    messages(1, 10);
    loggedIn();
    ASSERT_NE(openCentre(), nullptr);
    PyxUserMsgVC* page = openMessages();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->tableView().frame().y, 88);
    EXPECT_EQ(page->refreshFooter()->state(), sdk::RefreshFooter::State::NoMoreData) << "1 of 1";
}

} // namespace
